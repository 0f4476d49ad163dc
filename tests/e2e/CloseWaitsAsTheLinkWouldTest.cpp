// How long a close waits for a slow unit and for the WiFi link's own
// reconnect, through the real window against the simulator on a used unit.
// A unit that answers late and comes back at once after a drop gets the whole
// ramp to the typed value whichever way the link closes: the close waits
// while the link reads the unit back, each answer within the reply limit. A
// shutdown while an upload, cut by a drop, holds the master switch off waits
// for the same unit within its budget and gives the switch back. A signal
// whose budget the rest of a ramp would outlast sends the typed value at once.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "CloseTerms.h"
#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "controls/NumEdit.h"
#include "pages/output/OutputDlg.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "resources/ResourceIds.h"

namespace {

using namespace e2e;

constexpr Roles kMap{0x03, 0x01, 0x09, 0x07, 0x0f, 0x12, 0x16, 0x17};
constexpr size_t kMasterOnByte = 6; // of the device's level item

// The program against a used unit: eight outputs at levels 200..207, its own
// map, stored presets and master volume, the master switch on, and output 1
// playing from `highPass` to `lowPass` Hz. The link's limits are installed
// before the program starts, so no link thread reads them as they change.
class UsedUnitFixture : public MainWindowFixture {
protected:
    explicit UsedUnitFixture(const devlink::LinkTiming& timing) { devlink::SetTiming(timing); }

    void UseUnit(int highPass, int lowPass)
    {
        PrepareDevice(8, kMap, kMap, 200, 52);
        core.Modify([](devsim::DeviceState& s) { s.m_sysLevel[kMasterOnByte] = 1; });
        std::vector<uint8_t> xover{0, 0, 0x00, 0x01, 0, 0, 0x00, 0x01};
        platform::WriteLE16(xover.data() + kHighPass, uint16_t(highPass));
        platform::WriteLE16(xover.data() + kLowPass, uint16_t(lowPass));
        core.SetImageBytes(0, OutAt(0) + kXover, xover);
        Connect();
        QApplication::setActiveWindow(app->MainFrame());
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
        ASSERT_EQ(g_nCurOutput, 0);
        ASSERT_EQ(g_byMasterOn, 1);
        ClearDeviceLog();
    }
    // Starts the program afresh on a fresh unit for the next row of a table.
    // The used unit for a row of a table: the program already started for
    // the first row, a new one on the same unit, its faults cleared, for
    // every later row. False where it could not be set up.
    bool StartRow(bool first, int highPass, int lowPass)
    {
        if (!first) {
            core.ClearFaults();
            boxes.Clear();
            StartProgram();
        }
        UseUnit(highPass, lowPass);
        return !HasFatalFailure();
    }
    COutputDlg& OutPage() { return *view->OutputPage(); }
    int DeviceFreq(size_t at) const
    {
        return platform::ReadLE16(core.Snapshot().m_images[0].data() + OutAt(0) + kXover + at);
    }
    // Types `typed` into output 1's high-pass (or low-pass) field and
    // presses Enter. Returns the device's whole state as it is now with that
    // frequency at the typed value.
    devsim::DeviceState TypeFrequency(bool highPass, const char* typed, int value)
    {
        CNumEdit& field = highPass ? OutPage().m_editHpf : OutPage().m_editLpf;
        QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, field.rect().center());
        testing_gui::ProcessEvents();
        EXPECT_TRUE(field.hasFocus());
        devsim::DeviceState expected = core.Snapshot();
        platform::WriteLE16(expected.m_images[0].data() + OutAt(0) + kXover + (highPass ? kHighPass : kLowPass),
                            uint16_t(value));
        QTest::keyClicks(&field, typed);
        QTest::keyClick(&field, Qt::Key_Return);
        return expected;
    }
};

// A unit that answers every frame late, well within the reply limit, and a
// reconnect whose read-back of the unit (27 requests in a row) takes longer
// than the pause, the connection and one reply limit together.
devlink::LinkTiming LateUnitTiming()
{
    devlink::LinkTiming t = linktest::TestTiming();
    t.netRecvTimeoutMs = t.netReplyLimitMs = uint32_t(testtime::Limit(1500));
    return t;
}
const uint32_t kLateMs = uint32_t(testtime::Limit(120));

class CloseThroughAReconnectTest : public UsedUnitFixture {
protected:
    CloseThroughAReconnectTest() : UsedUnitFixture(LateUnitTiming()) {}
};

// The close button, the window manager's close and the connect button, each
// while the module has dropped with the ramp's first step and the unit, back
// at once, is being read back: the close waits for the read-back and the
// rest of the ramp, the unit ends at the typed value, and nobody is told
// that the edits did not go.
TEST_F(CloseThroughAReconnectTest, ALateUnitBackAtOnceGetsTheTypedValueWhicheverCloseWaits)
{
    enum class Close { Button, WindowManager, ConnectButton };
    const struct {
        const char* name;
        Close close;
        bool highPass;
        const char* typed;
        int value;
        int step; // the first step of the ramp, cut by the drop
    } cases[] = {
        {"the close button, a low-pass 8000 -> 400", Close::Button, false, "400", 400, 4000},
        {"the window manager's close, a high-pass 80 -> 2000", Close::WindowManager, true, "2000", 2000, 160},
        {"the connect button, a low-pass 8000 -> 400", Close::ConnectButton, false, "400", 400, 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!StartRow(&c == &cases[0], 80, 8000))
            return;
        core.AddFault({devsim::FailureMode::ReplyDelay, -1, {}, kLateMs});
        core.AddFault({devsim::FailureMode::DropConnection, 1, kXoverWrite});
        const devsim::DeviceState expected = TypeFrequency(c.highPass, c.typed, c.value);
        ASSERT_TRUE(PumpUntil([&] { return view->IsNetReconnecting(); }));
        ASSERT_EQ(DeviceFreq(c.highPass ? kHighPass : kLowPass), c.step) << "the drop came with the ramp's first step";

        switch (c.close) {
        case Close::Button:
            CloseByTheCloseButton();
            break;
        case Close::WindowManager:
            app->MainFrame()->close();
            break;
        case Close::ConnectButton:
            QTest::mouseClick(view->ConnectButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected(); }, 60000));
            break;
        }

        EXPECT_FALSE(view->IsConnected());
        if (c.close != Close::ConnectButton) {
            EXPECT_FALSE(app->MainFrame()->isVisible());
        }
        EXPECT_EQ(DeviceFreq(c.highPass ? kHighPass : kLowPass), c.value);
        ExpectDeviceHolds(core.Snapshot(), expected, "the unit");
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    }
}

// A signal's close with output 1's ramp under way on a unit 300 ms late:
// the rest of the ramp would outlast the signal's budget, so the typed value
// goes at once and the unit holds it, never a step nobody chose.
class SignalOnALateUnitTest : public UsedUnitFixture {
protected:
    static devlink::LinkTiming Timing()
    {
        devlink::LinkTiming t = linktest::TestTiming();
        t.netRecvTimeoutMs = t.netReplyLimitMs = uint32_t(testtime::Limit(4000));
        return t;
    }
    SignalOnALateUnitTest() : UsedUnitFixture(Timing()) {}
};

TEST_F(SignalOnALateUnitTest, TheUnitHoldsTheTypedFrequencyNotAStepOfItsRamp)
{
    const struct {
        const char* name;
        bool highPass;
        const char* typed;
        int value;
    } cases[] = {
        {"a high-pass 20 -> 2000", true, "2000", 2000},
        {"a low-pass 20000 -> 400", false, "400", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!StartRow(&c == &cases[0], 20, 20000))
            return;
        core.AddFault({devsim::FailureMode::ReplyDelay, -1, {}, 300});
        const devsim::DeviceState expected = TypeFrequency(c.highPass, c.typed, c.value);
        app->CloseForSignal();
        EXPECT_FALSE(app->MainFrame()->isVisible());
        EXPECT_FALSE(view->IsCommThreadAlive());
        EXPECT_EQ(DeviceFreq(c.highPass ? kHighPass : kLowPass), c.value);
        ExpectDeviceHolds(core.Snapshot(), expected, "the unit");
    }
}

// A preset-file load whose upload holds the master switch off; the module
// drops while the fourth output block waits for its answer, and the unit is
// back at once. A shutdown during the link's pause (a signal, or the window
// manager's close at a logout) waits for the same unit within its budget: the
// unit gets the block the drop cut again and its master switch back; a
// signal's close sends the rest of the upload before the switch, the window
// manager's does not.
class ShutdownInTheReconnectPauseTest : public UsedUnitFixture {
protected:
    // The pause is long enough to close in, and short enough that the same
    // unit is back well within a signal's budget of 1.5 s, however slow the
    // build; the other limits as slow as the build.
    static devlink::LinkTiming Timing()
    {
        devlink::LinkTiming t = linktest::TestTiming(4);
        for (uint32_t devlink::LinkTiming::*limit :
             {&devlink::LinkTiming::netRecvTimeoutMs, &devlink::LinkTiming::netReplyLimitMs,
              &devlink::LinkTiming::closeMasterWaitMs})
            t.*limit = uint32_t(testtime::Limit(int(devlink::LinkTiming{}.*limit)));
        t.reconnectSleepMs = 400;
        return t;
    }
    ShutdownInTheReconnectPauseTest() : UsedUnitFixture(Timing()) {}
};

TEST_F(ShutdownInTheReconnectPauseTest, TheSameUnitGetsItsMasterSwitchBack)
{
    const devsim::FrameFilter blockWrite{.command = 0xA1, .type = kBlockOut};
    const struct {
        const char* name;
        bool signal;
    } cases[] = {
        {"SIGTERM", true},
        {"the window manager's close", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!StartRow(&c == &cases[0], 80, 8000))
            return;
        const QString file = dir.filePath("Song.qzds");
        AnswerFileDialogs(file);
        PresetMenu(ID_SAVE_PRESET_FILE);
        ASSERT_TRUE(QFile::exists(file));
        ClearDeviceLog();

        // The fourth block's answer does not come, and the link waits for it
        // however long the load's menu takes to return; then the module
        // drops, and the link pauses while the test watches.
        core.AddFault({devsim::FailureMode::Silence, 1, {.command = 0xA1, .type = kBlockOut, .channel = 3}});
        PresetMenu(ID_LOAD_PRESET_FILE);
        ASSERT_TRUE(PumpUntil([&] { return core.CountFrames(blockWrite) == 4; }));
        server.DropClient();
        ASSERT_TRUE(PumpUntil([&] { return view->IsNetReconnecting(); }));
        ASSERT_EQ(core.Snapshot().m_sysLevel[kMasterOnByte], 0) << "the upload holds the master switch off";
        ASSERT_EQ(core.CountFrames(blockWrite), 4u);
        devsim::DeviceState expected = core.Snapshot();
        expected.m_sysLevel[kMasterOnByte] = 1;

        const auto start = std::chrono::steady_clock::now();
        if (c.signal) {
            // The signal's budget (the program's own figure), scaled with
            // slower builds.
            view->SetCloseDeadline(platform::GetClock().NowMs() + uint64_t(testtime::Limit(1500)));
            app->CloseForSignal();
        } else {
            app->MainFrame()->close();
        }
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(app->MainFrame()->isVisible());
        EXPECT_FALSE(view->IsCommThreadAlive());
        ExpectDeviceHolds(core.Snapshot(), expected, "the unit");
        // The cut block went again to the same unit; after it the rest of
        // the upload (a signal) or no other block (the window manager).
        EXPECT_EQ(core.CountFrames(blockWrite), c.signal ? size_t(g_nOutChannels) + 1 : 5u);
        EXPECT_LT(took, std::chrono::milliseconds(testtime::Limit(4000)));
    }
}

} // namespace
