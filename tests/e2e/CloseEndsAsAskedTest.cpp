// Every close ends as it was asked, through the real window against the
// simulator on a used unit. The connect button's close ends with the link
// closed whichever unit answered while it waited, and a unit other than the
// one edited gets nothing. The display's loss (the exit hook Qt's exit()
// runs) sends the edits as SIGTERM does, without painting, a box or the event
// loop. A second signal keeps the first one's budget, and a signal during a
// button's close tells the user once.
#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CloseTerms.h"
#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "controls/NumEdit.h"
#include "model/Filter.h"
#include "model/KTV_OutData.h"
#include "pages/output/OutputDlg.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "support/PaintCounter.h"

namespace {

using namespace e2e;

constexpr Roles kMap{0x03, 0x01, 0x09, 0x07, 0x0f, 0x12, 0x16, 0x17};
// Output 1 plays from 80 Hz to 8 kHz.
const std::vector<uint8_t> kXoverBytes{0x50, 0x00, 0x00, 0x01, 0x40, 0x1f, 0x00, 0x01};
// What a signal gives the close (the program's own figure).
constexpr uint64_t kSignalBudgetMs = 1500;

class CloseEndsAsAskedTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        UseUnit();
    }
    // A used unit: eight outputs at levels 200..207, its own map, stored
    // presets and master volume, output 1's crossover set.
    void UseUnit()
    {
        PrepareDevice(8, kMap, kMap, 200, 52);
        core.SetImageBytes(0, OutAt(0) + kXover, kXoverBytes);
        Connect();
        QApplication::setActiveWindow(app->MainFrame());
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
        ASSERT_EQ(Out().GetHPF()->GetFreq(), 80);
        ClearDeviceLog();
    }
    // A new program on the same unit for the next row of a table, its faults
    // cleared. False where it could not be set up.
    bool NextRow()
    {
        core.ClearFaults();
        StartProgram();
        UseUnit();
        return !HasFatalFailure();
    }
    CKTV_OutData& Out() { return *app->Document()->m_data.GetOutData(0); }
    COutputDlg& OutPage() { return *view->OutputPage(); }
    int DeviceFreq(const devsim::DeviceCore& unit, size_t at) const
    {
        return platform::ReadLE16(unit.Snapshot().m_images[0].data() + OutAt(0) + kXover + at);
    }
    // Types `typed` into `field`, with Enter when `enter`. Returns the
    // device's whole state as it is now with the crossover frequency at `at`
    // set to `held`.
    devsim::DeviceState Type(CNumEdit& field, const char* typed, bool enter, size_t at, int held)
    {
        QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, field.rect().center());
        testing_gui::ProcessEvents();
        EXPECT_TRUE(field.hasFocus());
        devsim::DeviceState expected = core.Snapshot();
        platform::WriteLE16(expected.m_images[0].data() + OutAt(0) + kXover + at, uint16_t(held));
        field.selectAll();
        QTest::keyClicks(&field, typed);
        if (enter)
            QTest::keyClick(&field, Qt::Key_Return);
        return expected;
    }
};

// ------------------------------------------------- the connect button's close

// The WiFi module's pause before it reconnects is long enough for the close
// to be waiting when a unit answers again.
class ConnectButtonCloseTest : public CloseEndsAsAskedTest {
protected:
    ConnectButtonCloseTest()
    {
        devlink::LinkTiming t = linktest::TestTiming();
        t.reconnectSleepMs = uint32_t(testtime::Limit(1000));
        devlink::SetTiming(t);
    }
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Unit B: a copy of unit A whose current levels are 400..407.
        PrepareDevice(8, kMap, kMap, 400, 52);
        core.SetImageBytes(0, OutAt(0) + kXover, kXoverBytes);
        const devsim::DeviceState b = core.Snapshot();
        other.Modify([&](devsim::DeviceState& s) { s = b; });
        UseUnit();
    }
    devsim::DeviceCore other;
    devsim::TcpServer bServer{other};
};

// The connect button clicked with a typed low-pass ramping from 8000 Hz to
// 400 Hz, just as the module drops on the ramp's first step. Whichever unit
// answers while the close waits, the link ends closed and stays closed once
// what the link reported meanwhile has run: unit A itself gets the rest of
// the ramp; another unit gets nothing of A's edits (the close reads it, no
// more), the user is told once that the edits did not go, and unit A keeps
// the step it took.
TEST_F(ConnectButtonCloseTest, TheCloseEndsClosedWhicheverUnitAnswersWhileItWaits)
{
    const struct {
        const char* name;
        bool otherUnit;
    } cases[] = {
        {"unit A comes back", false},
        {"unit B answers at the module's address", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0] && !NextRow())
            return;
        core.AddFault({devsim::FailureMode::DropConnection, 1, kXoverWrite});
        devsim::DeviceState expectedA = Type(OutPage().m_editLpf, "400", true, kLowPass, 400);
        ASSERT_TRUE(PumpUntil([&] { return view->IsNetReconnecting(); }));
        ASSERT_EQ(DeviceFreq(core, kLowPass), 4000) << "the drop came with the ramp's first step";
        const devsim::DeviceState bBefore = other.Snapshot();
        other.ClearLog();
        if (c.otherUnit) {
            expectedA = core.Snapshot();
            const uint16_t port = server.Port();
            server.Stop();
            ASSERT_TRUE(bServer.Start("127.0.0.1", port));
        }
        bool heldWhenTold = false;
        boxes.OnShown([&] { heldWhenTold = view->IsRelinkHeld(); });

        QTest::mouseClick(view->ConnectButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected(); }));
        // What the link posted while the close held it runs now.
        for (int i = 0; i < 5; ++i)
            testing_gui::ProcessEvents();
        boxes.OnShown({});

        EXPECT_FALSE(view->IsConnected()) << "the link opened again";
        EXPECT_FALSE(view->IsCommThreadAlive());
        EXPECT_EQ(g_nConnectType, 0);
        ExpectDeviceHolds(core.Snapshot(), expectedA, "unit A");
        ExpectDeviceHolds(other.Snapshot(), bBefore, "unit B");
        EXPECT_EQ(other.CountFrames({.command = 0xA1}), 0u) << "unit B was written to";
        EXPECT_EQ(other.CountFrames({.command = 0xA2, .type = kBlockSystem, .channel = SYS_ITEM_HANDSHAKE}), 0u)
            << "unit B was read as at a connect";
        if (c.otherUnit) {
            EXPECT_GT(other.ReceivedFrames().size(), 0u) << "unit B never answered while the close waited";
            ASSERT_EQ(boxes.Count(), 1) << BoxTexts();
            EXPECT_EQ(boxes.Last().text.toStdString(), kNotSentText);
            EXPECT_TRUE(heldWhenTold) << "the user was told before unit B answered";
            bServer.Stop();
        } else {
            EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
            EXPECT_EQ(DeviceFreq(core, kLowPass), 400);
        }
    }
}

// ------------------------------------------------------ the display's loss

// The display goes right after a high-pass is typed 80 -> 2000 Hz, on a
// device that answers 20 ms late: Qt's exit() runs the exit hook, which sends
// the typed value and its whole ramp; the window neither repaints nor runs
// its event loop (both would use the broken display) and no box shows.
TEST_F(CloseEndsAsAskedTest, DisplayLossSendsTheTypedValueAndItsWholeRamp)
{
    const struct {
        const char* name;
        bool enter;
    } cases[] = {
        {"taken with Enter", true},
        {"typed and not yet taken", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0] && !NextRow())
            return;
        core.AddFault({devsim::FailureMode::ReplyDelay, -1, {}, 20});
        const devsim::DeviceState expected = Type(OutPage().m_editHpf, "2000", c.enter, kHighPass, 2000);
        int turns = 0;
        QTimer loopProbe;
        loopProbe.setInterval(0);
        QObject::connect(&loopProbe, &QTimer::timeout, [&] { ++turns; });
        loopProbe.start();
        testing_gui::PaintCounter paints(view);
        view->update();

        CHMX270App::StopLinksAtExit();
        loopProbe.stop();

        EXPECT_EQ(DeviceFreq(core, kHighPass), 2000);
        ExpectDeviceHolds(core.Snapshot(), expected, "the device");
        EXPECT_FALSE(view->IsCommThreadAlive());
        EXPECT_EQ(turns, 0) << "the event loop ran";
        EXPECT_EQ(paints.count, 0) << "the window painted";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    }
}

// ------------------------------------------------------------------ signals

// A device that answers the crossover's write far later than a signal's
// budget, within link limits longer still: a close waits until its deadline.
class SlowUnitCloseTest : public CloseEndsAsAskedTest {
protected:
    // Set before the program starts: the link's thread reads the table.
    SlowUnitCloseTest()
    {
        devlink::LinkTiming t = linktest::TestTiming();
        t.netRecvTimeoutMs = t.netReplyLimitMs = 60000;
        devlink::SetTiming(t);
    }
    // A low-pass typed 8000 -> 400 Hz whose first step the device holds and
    // has not answered.
    void StartSlowRamp()
    {
        core.AddFault({devsim::FailureMode::ReplyDelay, -1, kXoverWrite, 20000});
        Type(OutPage().m_editLpf, "400", true, kLowPass, 400);
        ASSERT_TRUE(PumpUntil([&] { return DeviceFreq(core, kLowPass) == 4000; }));
    }
};

// A second SIGTERM 700 ms into the close: the close still ends at the first
// signal's deadline; the display's loss then keeps it too.
TEST_F(SlowUnitCloseTest, ASecondSignalKeepsTheFirstSignalsDeadline)
{
    StartSlowRamp();
    const uint64_t first = platform::GetClock().NowMs();
    uint64_t deadline = 0, deadlineAfterSecond = 0;
    bool secondSent = false;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (secondSent || platform::GetClock().NowMs() - first < 700)
            return;
        secondSent = true;
        deadline = view->CloseDeadline();
        app->CloseForSignal();
        deadlineAfterSecond = view->CloseDeadline();
    });
    probe.start();
    app->CloseForSignal();
    const uint64_t end = platform::GetClock().NowMs();
    probe.stop();

    ASSERT_TRUE(secondSent) << "the close ended before the second signal";
    EXPECT_GE(deadline, first + kSignalBudgetMs);
    EXPECT_EQ(deadlineAfterSecond, deadline) << "the second signal moved the deadline";
    EXPECT_LT(end, first + kSignalBudgetMs + 500) << "the close ran past the first signal's budget";
    EXPECT_FALSE(app->MainFrame()->isVisible());
    EXPECT_FALSE(view->IsCommThreadAlive());
    CHMX270App::StopLinksAtExit();
    EXPECT_EQ(view->CloseDeadline(), deadline);
}

// SIGTERM while the close button's close (its prompt answered No) or the
// connect button's close waits for the slow device: the close keeps waiting
// until the signal's deadline, the user is told once that the edits did not
// go, and the window closes.
class SignalDuringAButtonsCloseTest : public SlowUnitCloseTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SignalDuringAButtonsCloseTest, TellsTheUserOnce)
{
    const bool closeButton = GetParam();
    StartSlowRamp();
    boxes.Clear();
    // The signal once the close waits (its busy cursor shows).
    uint64_t signalled = 0;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const QCursor* cursor = QApplication::overrideCursor();
        if (signalled || !cursor || cursor->shape() != Qt::WaitCursor)
            return;
        signalled = platform::GetClock().NowMs();
        app->CloseForSignal();
    });
    probe.start();
    if (closeButton) {
        testing_gui::ModalScript script;
        script.Then([](platform::Dialog& d) {
            QTest::mouseClick(d.GetDlgItemAs<platform::Button>(IDC_SAVE_DATA_NO), Qt::LeftButton);
            return platform::IDCANCEL;
        });
        EXPECT_TRUE(view->OnCloseButton());
    } else {
        QTest::mouseClick(view->ConnectButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected(); }));
    }
    const uint64_t end = platform::GetClock().NowMs();
    probe.stop();
    ASSERT_TRUE(PumpUntil([&] { return !app->MainFrame()->isVisible(); }));

    ASSERT_NE(signalled, 0u) << "the close never waited";
    EXPECT_GE(end, signalled + kSignalBudgetMs - 100) << "the close did not wait out the signal's budget";
    EXPECT_FALSE(view->IsCommThreadAlive());
    ASSERT_EQ(boxes.Count(), 1) << BoxTexts();
    EXPECT_EQ(boxes.Last().text.toStdString(), kNotSentText);
    EXPECT_EQ(DeviceFreq(core, kLowPass), 4000);
}

INSTANTIATE_TEST_SUITE_P(Buttons, SignalDuringAButtonsCloseTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "CloseButton" : "ConnectButton");
                         });

} // namespace
