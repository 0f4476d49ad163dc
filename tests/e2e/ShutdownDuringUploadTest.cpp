// Closing the program while an upload holds the device's master switch off:
// the shutdown gives the switch the model's state back before the link closes.
#include <functional>

#include "MainWindowFixture.h"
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
              &devlink::LinkTiming::netRecvTimeoutMs, &devlink::LinkTiming::netReplyLimitMs})
            t.*limit = uint32_t(testtime::Limit(int(devlink::LinkTiming{}.*limit)));
        return t;
    }
    linktest::ScopedTiming slower{Slower()};

    uint8_t DeviceMasterOn() const { return core.Snapshot().m_sysLevel[kMasterOnByte]; }
    size_t OutputBlockWrites() const { return core.CountFrames({.command = 0xA1, .type = kBlockOut}); }

    // Connects with the master switch on, then loads a preset file, which the
    // program uploads with the master held off; `close` runs once the device
    // has switched its master off and the upload is still under way.
    void CloseDuringUpload(const std::function<void()>& close)
    {
        core.Modify([](devsim::DeviceState& s) { s.m_sysLevel[kMasterOnByte] = 1; });
        Connect();
        ASSERT_EQ(g_byMasterOn, 1);
        const QString file = dir.filePath("Song.qzds");
        AnswerFileDialogs(file);
        PresetMenu(ID_SAVE_PRESET_FILE);
        ASSERT_TRUE(QFile::exists(file));

        core.AddFault({devsim::FailureMode::ReplyDelay, -1, {.command = 0xA1, .type = kBlockOut}, kBlockReplyDelayMs});
        core.ClearLog();
        PresetMenu(ID_LOAD_PRESET_FILE);
        ASSERT_TRUE(PumpUntil([&] { return DeviceMasterOn() == 0; }));
        ASSERT_LT(OutputBlockWrites(), size_t(g_nOutChannels)); // still uploading
        ASSERT_EQ(g_byMasterOn, 1);                              // the switch as the model holds it

        close();
        EXPECT_FALSE(view->IsCommThreadAlive());
        EXPECT_EQ(DeviceMasterOn(), 1);
        // The rest of the batch was not waited for.
        EXPECT_LT(OutputBlockWrites(), size_t(g_nOutChannels));
    }
};

TEST_F(ShutdownDuringUploadTest, WindowCloseGivesTheMasterSwitchBack)
{
    CloseDuringUpload([&] { app->MainFrame()->close(); });
}

TEST_F(ShutdownDuringUploadTest, CloseWithoutAMuteHoldSendsNoMasterSwitch)
{
    Connect();
    core.ClearLog();
    app->MainFrame()->close();
    EXPECT_FALSE(view->IsCommThreadAlive());
    EXPECT_EQ(core.CountFrames({.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_LEVEL}), 0u);
}

// The close that SIGTERM and SIGINT make.
TEST_F(ShutdownDuringUploadTest, SignalGivesTheMasterSwitchBack)
{
    CloseDuringUpload([&] { app->CloseForSignal(); });
}

} // namespace
