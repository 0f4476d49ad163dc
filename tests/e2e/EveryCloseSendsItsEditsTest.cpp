// Every way out of the program or the link sends the edits it started,
// through the real window against the simulator on a used unit. The window
// manager's close of the main window and SIGTERM take a typed high-pass and
// send its whole ramp before the link closes, with a busy cursor and the
// window painted while they wait. The connect button's close as the WiFi
// module drops waits for the module, and the same unit gets the rest of the
// ramp; where the module does not come back the user is told before the link
// closes, and the field shows what the device last acknowledged.
#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "CloseTerms.h"
#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "controls/NumEdit.h"
#include "model/Filter.h"
#include "model/KTV_OutData.h"
#include "pages/output/OutputDlg.h"
#include "platform/ByteOrder.h"
#include "support/PaintCounter.h"

namespace {

using namespace e2e;

constexpr Roles kMap{0x03, 0x01, 0x09, 0x07, 0x0f, 0x12, 0x16, 0x17};

class EveryCloseSendsItsEditsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        UseUnit();
    }
    // A used unit: eight outputs at levels 200..207, its own map, stored
    // presets and master volume; output 1 plays from 80 Hz to 8 kHz.
    void UseUnit()
    {
        PrepareDevice(8, kMap, kMap, 200, 52);
        core.SetImageBytes(0, OutAt(0) + kXover, {0x50, 0x00, 0x00, 0x01, 0x40, 0x1f, 0x00, 0x01});
        Connect();
        QApplication::setActiveWindow(app->MainFrame());
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
        ASSERT_EQ(g_nCurOutput, 0);
        ASSERT_EQ(Out().GetHPF()->GetFreq(), 80);
        ClearDeviceLog();
    }
    CKTV_OutData& Out() { return *app->Document()->m_data.GetOutData(0); }
    COutputDlg& OutPage() { return *view->OutputPage(); }
    // Output 1's crossover frequency at `at` in the device's current setting.
    int DeviceFreq(size_t at) const
    {
        return platform::ReadLE16(core.Snapshot().m_images[0].data() + OutAt(0) + kXover + at);
    }
    // Types `typed` into `field` and presses Enter. Returns the device's whole
    // state as it is now with the crossover frequency at `at` set to `held`.
    devsim::DeviceState TypeAndEnter(CNumEdit& field, const char* typed, size_t at, int held)
    {
        QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, field.rect().center());
        testing_gui::ProcessEvents();
        EXPECT_TRUE(field.hasFocus());
        devsim::DeviceState expected = core.Snapshot();
        platform::WriteLE16(expected.m_images[0].data() + OutAt(0) + kXover + at, uint16_t(held));
        QTest::keyClicks(&field, typed);
        QTest::keyClick(&field, Qt::Key_Return);
        return expected;
    }
};

// The window manager's close (a close event through the real main window)
// and SIGTERM (the close its handler makes), right after Enter and once the
// ramp's first step has reached a device that answers 60 ms late: the device
// gets the typed 2000 Hz, the window shows a busy cursor and repaints while
// the close waits, and no box shows.
TEST_F(EveryCloseSendsItsEditsTest, ClosingTheProgramSendsTheTypedValueAndItsWholeRamp)
{
    const struct {
        const char* name;
        bool signal;
        bool midRamp;
    } cases[] = {
        {"the window manager's close right after Enter", false, false},
        {"the window manager's close mid-ramp", false, true},
        {"SIGTERM right after Enter", true, false},
        {"SIGTERM mid-ramp", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            core.ClearFaults();
            StartProgram();
            UseUnit();
            if (HasFatalFailure())
                return;
        }
        core.AddFault({devsim::FailureMode::ReplyDelay, -1, {}, 60});
        // The ramp's first step is answered later still, within the link's
        // limit: the close comes while the ramp is under way however slow
        // the machine is to see the step arrive.
        if (c.midRamp)
            core.AddFault({devsim::FailureMode::ReplyDelay, 1, kXoverWrite, devlink::Timing().netRecvTimeoutMs / 2});
        const devsim::DeviceState expected = TypeAndEnter(OutPage().m_editHpf, "2000", kHighPass, 2000);
        if (c.midRamp) {
            // The first step (160 Hz) has reached the device.
            ASSERT_TRUE(PumpUntil([&] { return core.CountFrames(kXoverWrite) > 0; }));
            ASSERT_EQ(platform::ReadLE16(core.LastFrame(kXoverWrite)->payload.data() + kHighPass), 160);
        }

        int busy = 0;
        int waits = 0;
        testing_gui::PaintCounter paints(view);
        QTimer probe;
        probe.setInterval(5);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            ++waits;
            const QCursor* cursor = QApplication::overrideCursor();
            busy += cursor && cursor->shape() == Qt::WaitCursor ? 1 : 0;
            view->update();
        });
        probe.start();
        if (c.signal)
            app->CloseForSignal();
        else
            app->MainFrame()->close();
        probe.stop();
        const int paintsDuringClose = paints.count;

        EXPECT_FALSE(app->MainFrame()->isVisible());
        EXPECT_FALSE(view->IsCommThreadAlive());
        EXPECT_EQ(DeviceFreq(kHighPass), 2000);
        ExpectDeviceHolds(core.Snapshot(), expected, "the device");
        EXPECT_GT(waits, 0) << "the window handled nothing while the close waited";
        EXPECT_EQ(busy, waits) << "the cursor was not busy while the close waited";
        EXPECT_GT(paintsDuringClose, 0) << "the window did not repaint while the close waited";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    }
}

// SIGTERM on a device that answers far later than the close's budget, within
// link limits longer still: the close sends what it can and ends within its
// budget (a close that waited for the ramp would take minutes), the link is
// stopped, and the device holds one step of the ramp or the old value.
class SlowDeviceCloseTest : public EveryCloseSendsItsEditsTest {
protected:
    // Set before the program starts: the link's thread reads the table.
    SlowDeviceCloseTest()
    {
        devlink::LinkTiming t = linktest::TestTiming();
        t.netRecvTimeoutMs = t.netReplyLimitMs = 60000;
        devlink::SetTiming(t);
    }
};

TEST_F(SlowDeviceCloseTest, SignalOnASlowDeviceEndsWithinItsBudget)
{
    core.AddFault({devsim::FailureMode::ReplyDelay, -1, kXoverWrite, 20000});
    TypeAndEnter(OutPage().m_editLpf, "400", kLowPass, 400);
    ASSERT_TRUE(PumpUntil([&] { return DeviceFreq(kLowPass) == 4000; }));
    const auto start = std::chrono::steady_clock::now();
    app->CloseForSignal();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10000));
    EXPECT_FALSE(app->MainFrame()->isVisible());
    EXPECT_FALSE(view->IsCommThreadAlive());
    EXPECT_EQ(DeviceFreq(kLowPass), 4000);
}

// The connect button's close just as the WiFi module drops, with the
// low-pass ramping from 8000 Hz to a typed 400 Hz: the close waits for the
// module, the same unit comes back within the reconnect and gets the rest of
// the ramp, and the link closes with the field showing what the device holds.
TEST_F(EveryCloseSendsItsEditsTest, ClosingTheLinkAsTheModuleDropsSendsTheRestToTheSameUnit)
{
    core.AddFault({devsim::FailureMode::DropConnection, 1, kXoverWrite});
    const devsim::DeviceState expected = TypeAndEnter(OutPage().m_editLpf, "400", kLowPass, 400);
    ASSERT_TRUE(PumpUntil([&] { return view->IsNetReconnecting(); }));
    ASSERT_EQ(DeviceFreq(kLowPass), 4000) << "the drop came with the ramp's first step";
    Disconnect();
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    ExpectDeviceHolds(core.Snapshot(), expected, "the device");
    EXPECT_EQ(Out().GetLPF()->GetFreq(), 400);
    EXPECT_EQ(OutPage().m_editLpf.text(), "400Hz");
}

// The same close when the module does not come back: the user is told before
// the link closes, and the field and the record show the value the device
// last acknowledged, not the typed value it never got nor the ramp's first
// step, which the device took but whose answer the drop cut (the next
// connect reads it).
class ModuleStaysAwayCloseTest : public EveryCloseSendsItsEditsTest {
protected:
    // Long enough a pause that the module is gone before the link tries
    // again; set before the program starts: the link's thread reads the table.
    ModuleStaysAwayCloseTest()
    {
        devlink::LinkTiming t = linktest::TestTiming();
        t.reconnectSleepMs = uint32_t(testtime::Limit(1000));
        devlink::SetTiming(t);
    }
};

TEST_F(ModuleStaysAwayCloseTest, ClosingTheLinkWhenTheModuleStaysAwaySaysSoAndShowsWhatTheDeviceAcknowledged)
{
    core.AddFault({devsim::FailureMode::DropConnection, 1, kXoverWrite});
    const devsim::DeviceState expected = TypeAndEnter(OutPage().m_editLpf, "400", kLowPass, 4000);
    ASSERT_TRUE(PumpUntil([&] { return view->IsNetReconnecting(); }));
    server.Stop();
    ASSERT_EQ(DeviceFreq(kLowPass), 4000);

    bool openWhenTold = false;
    boxes.OnShown([&] { openWhenTold = view->IsConnected(); });
    Disconnect();
    ASSERT_EQ(boxes.Count(), 1) << BoxTexts();
    EXPECT_EQ(boxes.Last().text.toStdString(), kNotSentText);
    EXPECT_TRUE(openWhenTold) << "the user was told only after the link closed";
    testing_gui::ProcessEvents();
    EXPECT_EQ(boxes.Count(), 1) << BoxTexts();
    EXPECT_EQ(Out().GetLPF()->GetFreq(), 8000);
    EXPECT_EQ(OutPage().m_editLpf.text(), "8000Hz");
    ExpectDeviceHolds(core.Snapshot(), expected, "the device");
}

} // namespace
