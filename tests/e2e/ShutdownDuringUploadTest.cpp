// Closing the program while an upload holds the device's master switch off:
// the shutdown gives the switch the model's state back before the link closes.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "MainWindowFixture.h"
#include "platform/Clock.h"
#include "support/TestTime.h"

namespace {

constexpr size_t kMasterOnByte = 6; // of the device's level item
// Slow enough that the test sees the upload under way, however slow the build.
const uint32_t kBlockReplyDelayMs = uint32_t(testtime::Limit(100));

class ShutdownDuringUploadTest : public e2e::MainWindowFixture {
protected:
    // Answer limits well above the device's slowed block replies, as slow as
    // the build: a sanitizer build on a loaded machine takes seconds for an
    // exchange the device delays, which the program's own limit would call a
    // lost link.
    static devlink::LinkTiming Slower()
    {
        devlink::LinkTiming t = linktest::TestTiming(4);
        for (uint32_t devlink::LinkTiming::*limit :
             {&devlink::LinkTiming::usbReportTimeoutMs, &devlink::LinkTiming::usbReplyLimitMs,
              &devlink::LinkTiming::netRecvTimeoutMs, &devlink::LinkTiming::netReplyLimitMs,
              &devlink::LinkTiming::closeMasterWaitMs})
            t.*limit = uint32_t(testtime::Limit(int(devlink::LinkTiming{}.*limit)));
        return t;
    }
    linktest::ScopedTiming slower{Slower()};

    uint8_t DeviceMasterOn() const { return core.Snapshot().m_sysLevel[kMasterOnByte]; }
    size_t OutputBlockWrites() const { return core.CountFrames({.command = 0xA1, .type = kBlockOut}); }

    // Connects with the master switch on, then loads a preset file, which the
    // program uploads with the master held off; returns once the device has
    // switched its master off and the upload is still under way.
    void HoldMasterOffInAnUpload(bool usb = false)
    {
        core.Modify([](devsim::DeviceState& s) { s.m_sysLevel[kMasterOnByte] = 1; });
        if (usb)
            ConnectUsb();
        else
            Connect();
        ASSERT_EQ(g_byMasterOn, 1);
        const QString file = dir.filePath("Song.qzds");
        AnswerFileDialogs(file);
        PresetMenu(ID_SAVE_PRESET_FILE);
        ASSERT_TRUE(QFile::exists(file));

        core.AddFault({devsim::FailureMode::ReplyDelay, -1, {.command = 0xA1, .type = kBlockOut}, kBlockReplyDelayMs});
        ClearDeviceLog();
        PresetMenu(ID_LOAD_PRESET_FILE);
        ASSERT_TRUE(PumpUntil([&] { return DeviceMasterOn() == 0; }));
        ASSERT_LT(OutputBlockWrites(), size_t(g_nOutChannels)); // still uploading
        ASSERT_EQ(g_byMasterOn, 1);                              // the switch as the model holds it
    }

    // `close` runs while an upload holds the master off; `restSent` says
    // whether it sends the rest of the upload before the switch.
    void CloseDuringUpload(const std::function<void()>& close, bool restSent)
    {
        HoldMasterOffInAnUpload();
        if (HasFatalFailure())
            return;
        close();
        EXPECT_FALSE(view->IsCommThreadAlive());
        EXPECT_EQ(DeviceMasterOn(), 1);
        if (restSent) {
            EXPECT_EQ(OutputBlockWrites(), size_t(g_nOutChannels));
        } else {
            // The rest of the batch was not waited for.
            EXPECT_LT(OutputBlockWrites(), size_t(g_nOutChannels));
        }
    }
};

TEST_F(ShutdownDuringUploadTest, WindowCloseGivesTheMasterSwitchBack)
{
    CloseDuringUpload([&] { app->MainFrame()->close(); }, false);
}

// A recall holds the switch off until its data is in: a close while the
// device's replies are still coming gives the switch back too.
TEST_F(ShutdownDuringUploadTest, WindowCloseDuringARecallGivesTheMasterSwitchBack)
{
    core.Modify([](devsim::DeviceState& s) { s.m_sysLevel[kMasterOnByte] = 1; });
    Connect();
    ASSERT_EQ(g_byMasterOn, 1);
    const devsim::FrameFilter recall{.command = 0xA2, .type = kBlockOut, .slot = 2, .row = 0};
    core.AddFault({devsim::FailureMode::ReplyDelay, -1, recall, kBlockReplyDelayMs});
    ClearDeviceLog();
    RecallDevicePreset(2, [&] { return DeviceMasterOn() == 0 && core.CountFrames(recall) > 0; });
    ASSERT_LT(core.CountFrames(recall), size_t(g_nOutChannels)); // still recalling
    app->MainFrame()->close();
    EXPECT_FALSE(view->IsCommThreadAlive());
    EXPECT_EQ(DeviceMasterOn(), 1);
}

TEST_F(ShutdownDuringUploadTest, CloseWithoutAMuteHoldSendsNoMasterSwitch)
{
    Connect();
    ClearDeviceLog();
    app->MainFrame()->close();
    EXPECT_FALSE(view->IsCommThreadAlive());
    EXPECT_EQ(core.CountFrames({.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_LEVEL}), 0u);
}

// The close that SIGTERM and SIGINT make: the rest of the upload goes within
// the signal's budget, then the switch.
TEST_F(ShutdownDuringUploadTest, SignalGivesTheMasterSwitchBack)
{
    CloseDuringUpload(
        [&] {
            // The signal's budget (the program's own figure), scaled with
            // slower builds as the device's late answers are.
            view->SetCloseDeadline(platform::GetClock().NowMs() + uint64_t(testtime::Limit(1500)));
            app->CloseForSignal();
        },
        true);
}

// A device that stops answering, or refuses the master frame, while an upload
// holds its master off: the close gives the master one try and ends at the
// first silence or refusal; nothing is sent twice and no reconnect waits.
TEST_F(ShutdownDuringUploadTest, MisbehavingDeviceDoesNotHoldTheClose)
{
    const devsim::FrameFilter level{.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_LEVEL};
    struct Case {
        const char* name;
        devsim::Fault fault;
    };
    const Case cases[] = {
        {"silent from the next frame on", {devsim::FailureMode::Silence}},
        {"the master frame unanswered", {devsim::FailureMode::Silence, -1, level}},
        {"the master frame refused with a retry", {devsim::FailureMode::RetryAlways, -1, level}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0])
            StartProgram(); // the last case closed it
        core.ClearFaults();
        HoldMasterOffInAnUpload();
        if (HasFatalFailure())
            return;
        const size_t before = core.ReceivedFrames().size();
        core.AddFault(c.fault);
        if (c.fault.filter.command < 0) { // closes once a frame has reached the silent device
            ASSERT_TRUE(PumpUntil([&] { return core.ReceivedFrames().size() > before; }));
        }

        const size_t connections = server.Connections();
        app->MainFrame()->close();
        EXPECT_FALSE(view->IsCommThreadAlive());
        testing_gui::ProcessEvents();
        EXPECT_EQ(boxes.Count(), 0); // nothing is left to report after the close
        app->ExitInstance();
        EXPECT_EQ(server.Connections(), connections); // no reconnect

        // One try: no frame reached the device twice, the master frame at most once.
        const std::vector<devsim::Frame> all = core.ReceivedFrames();
        const std::vector<devsim::Frame> sent(all.begin() + std::ptrdiff_t(before), all.end());
        EXPECT_LE(std::count_if(sent.begin(), sent.end(), [&](const devsim::Frame& f) { return level.Matches(f); }), 1);
        for (auto f = sent.begin(); f != sent.end(); ++f)
            EXPECT_EQ(std::find(f + 1, sent.end(), *f), sent.end()) << "sent again: " << f->Describe();
    }
}

// A USB device that goes silent during the close: the link's failure, reported
// while the close waits, shows nothing and restarts nothing once the window is
// closed.
TEST_F(ShutdownDuringUploadTest, SilenceOverUsbDuringTheCloseShowsNothingAfterIt)
{
    HoldMasterOffInAnUpload(true);
    if (HasFatalFailure())
        return;
    core.AddFault({devsim::FailureMode::Silence});
    app->MainFrame()->close();
    EXPECT_FALSE(view->IsCommThreadAlive());
    testing_gui::ProcessEvents();
    EXPECT_EQ(boxes.Count(), 0) << boxes.Last().text.toStdString();
    EXPECT_FALSE(view->NetSocket().IsPolling());
}

// However long the link would wait for a silent device, the close waits its
// own budget only: with a USB read limit of a minute the close still ends
// (long before the limit; without the budget it would wait all of it).
TEST_F(ShutdownDuringUploadTest, TheCloseWaitsItsOwnBudgetWhateverTheLinksLimits)
{
    devlink::LinkTiming t = Slower();
    t.usbReportTimeoutMs = t.usbReplyLimitMs = 60000;
    devlink::SetTiming(t);
    HoldMasterOffInAnUpload(true);
    if (HasFatalFailure())
        return;
    core.AddFault({devsim::FailureMode::Silence});
    const auto start = std::chrono::steady_clock::now();
    app->MainFrame()->close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(t.usbReportTimeoutMs / 2));
    EXPECT_FALSE(view->IsCommThreadAlive());
}

// A WiFi module that falls silent while an upload holds the master off: the
// link closes its connection and pauses before connecting again. The close
// waits for the same unit within its own budget only (the window manager's
// close its master wait, a signal its deadline): with a pause far longer than
// either, the close ends within it, and the link neither connects again nor
// sends anything.
TEST_F(ShutdownDuringUploadTest, CloseWhileTheLinkPausesToReconnectWaitsNoLongerThanItsBudget)
{
    devlink::LinkTiming t = Slower();
    t.reconnectSleepMs = t.netReplyLimitMs = 60000;
    t.closeMasterWaitMs = uint32_t(testtime::Limit(500));
    devlink::SetTiming(t);
    for (const bool signal : {false, true}) {
        SCOPED_TRACE(signal ? "SIGTERM" : "the window manager's close");
        if (signal) {
            core.ClearFaults();
            StartProgram(); // the last case closed it
        }
        HoldMasterOffInAnUpload();
        if (HasFatalFailure())
            return;
        core.AddFault({devsim::FailureMode::Silence});
        ASSERT_TRUE(PumpUntil([&] { return view->IsNetReconnecting(); }, testtime::Limit(8000)));
        const size_t connections = server.Connections();
        const size_t frames = core.ReceivedFrames().size();

        const auto start = std::chrono::steady_clock::now();
        if (signal)
            app->CloseForSignal();
        else
            app->MainFrame()->close();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(t.reconnectSleepMs / 2));
        EXPECT_FALSE(view->IsCommThreadAlive());
        testing_gui::ProcessEvents();
        EXPECT_EQ(boxes.Count(), 0);
        app->ExitInstance();
        EXPECT_EQ(server.Connections(), connections); // no reconnect
        EXPECT_EQ(core.ReceivedFrames().size(), frames);
    }
}

} // namespace
