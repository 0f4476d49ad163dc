// A WiFi module that answers the connect and then falls silent to the
// status polls is reported lost as soon on the link that follows a firmware
// update stopped during its erase as on the program's first link: after as
// many silent polls, reconnects and read-backs, since the new link starts
// from nothing the links before it knew.
#include "MainWindowFixture.h"
#include "app/UpgradeDlg.h"
#include "support/FirmwareFiles.h"

namespace e2e {
namespace {

const devsim::FrameFilter kStatusPolls{.command = 0xA2, .type = kBlockSystem, .channel = SYS_ITEM_STATUS};
const devsim::FrameFilter kErase{.command = 0xA1, .type = kBlockSystem, .channel = IAP_DSP_REQUEST_INFO};

class SilentModuleAfterUpdateTest : public MainWindowFixture {
protected:
    SilentModuleAfterUpdateTest()
    {
        devlink::LinkTiming t = linktest::TestTiming();
        // The erase ends by Quit, however slowly the test gets to it.
        t.fwNetEraseMs = devlink::LinkTiming{}.fwNetEraseMs;
        devlink::SetTiming(t);
    }
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        path = dir.filePath("update.bin");
        fwtest::WriteFile(path.toStdString(), fwtest::DspFile());
        g_bCommAbort = 0;
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        g_strFirmwarePath.clear();
        g_bUpgradeMode = 0;
    }
    bool BoxShown(const QString& text) const
    {
        for (const auto& look : boxes.Shown())
            if (look.text == text)
                return true;
        return false;
    }

    struct Report {
        size_t polls = 0;       // status polls the module received before the loss was told
        size_t connections = 0; // connections the link opened meanwhile
        size_t otherFrames = 0; // frames other than status polls
    };
    // Connects over WiFi; the module then falls silent to the status polls,
    // and the link is reported lost.
    Report SilentPollsReported()
    {
        Report r;
        view->NetSocket().SetTarget("127.0.0.1", server.Port());
        view->NetSocket().SetReachable(1);
        EXPECT_TRUE(view->ConnectNet());
        EXPECT_TRUE(ConnectSettled()) << BoxTexts();
        boxes.Clear();
        ClearDeviceLog();
        const size_t connections = server.Connections();
        core.AddFault({devsim::FailureMode::Silence, -1, kStatusPolls});
        EXPECT_TRUE(PumpUntil([&] { return BoxShown("Connection failure!"); }, 60000)) << BoxTexts();
        r.polls = core.CountFrames(kStatusPolls);
        r.connections = server.Connections() - connections;
        r.otherFrames = core.FramesReceived() - r.polls;
        core.ClearFaults();
        EXPECT_TRUE(PumpUntil([&] { return !view->IsConnected(); }));
        view->NetSocket().SetTarget("127.0.0.1", 1); // keep the poll off the simulator
        PumpUntilIdle();
        return r;
    }
    // The settings popup's firmware update over WiFi, stopped by Quit and Yes
    // while the module erases.
    void UpdateStoppedInTheErase()
    {
        core.SetEraseDelayMs(3000);
        view->NetSocket().SetTarget("127.0.0.1", server.Port());
        view->NetSocket().SetReachable(1);
        RunUpdateDialog([&](CUpgradeDlg& dlg) {
            dlg.PathEdit()->setText(path);
            QTest::mouseClick(dlg.GetDlgItem(IDC_UPGRADE_UPDATE), Qt::LeftButton);
            ASSERT_TRUE(PumpUntil([&] { return core.CountFrames(kErase) >= 1; }, 20000));
            boxes.Answer(platform::IDYES);
            QTest::mouseClick(dlg.GetDlgItem(IDC_UPGRADE_QUIT), Qt::LeftButton);
        });
        testing_gui::ProcessEvents();
        EXPECT_TRUE(BoxShown("The firmware update failed!")) << BoxTexts();
        view->NetSocket().SetTarget("127.0.0.1", 1);
        PumpUntilIdle();
        core.SetEraseDelayMs(20);
        core.PowerCycle();
        boxes.Clear();
    }

    QString path;
};

TEST_F(SilentModuleAfterUpdateTest, IsReportedAsSoonAsOnAFirstLink)
{
    const Report first = SilentPollsReported();
    UpdateStoppedInTheErase();
    ASSERT_FALSE(HasFatalFailure());
    const Report after = SilentPollsReported();
    // The same silent polls, reconnects and read-backs before the loss is told.
    EXPECT_EQ(after.polls, first.polls);
    EXPECT_EQ(after.connections, first.connections);
    EXPECT_EQ(after.otherFrames, first.otherFrames);
}

} // namespace
} // namespace e2e
