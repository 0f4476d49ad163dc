// A link lost half-way through a download, through the main window: over
// TCP the module closes or goes silent, over USB the device is unplugged.
// The window stays usable, says what happened, keeps the model it had, and a
// later connect downloads as usual.
#include <vector>

#include "MainWindowFixture.h"
#include "controls/Show_Link.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/PresetImage.h"
#include "pages/input/InPutDlg.h"
#include "pages/output/OutRoute_Dlg.h"

namespace {

// Copies taken under the lock: a reply may still be written into the images.
std::vector<uint8_t> StoredImages()
{
    std::lock_guard lock(g_csSend);
    const auto* b = reinterpret_cast<const uint8_t*>(g_PresetImages);
    return {b, b + sizeof g_PresetImages};
}
std::vector<uint8_t> CurrentImage()
{
    std::lock_guard lock(g_csSend);
    const auto* b = reinterpret_cast<const uint8_t*>(&g_CurrentImage);
    return {b, b + sizeof g_CurrentImage};
}

// Requests of the third stored preset: half-way through an all-presets download.
devsim::FrameFilter ThirdPreset() { return {.command = 0xA2, .slot = 3}; }

class FailureChecks : public e2e::MainWindowFixture {
protected:
    // Starts the all-presets download into a file that already exists.
    void StartAllPresetsDownload()
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an earlier file");
        old.close();
        AnswerFileDialogs(target);
        boxes.Clear();
        PresetMenu(ID_SAVE_ALL_FILE);
        // Started: the first stored preset is asked for (on a busy machine the
        // loss may already have ended the download by the time the menu returns).
        ASSERT_TRUE(PumpUntil([&] { return core.CountFrames({.command = 0xA2, .slot = 1}) > 0; }));
    }
    // The window after the loss: disconnected, told, usable, and the model
    // and the earlier file untouched.
    void ExpectUsableAndTold()
    {
        ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected() && boxes.Count() > 0; }));
        testing_gui::ProcessEvents();
        EXPECT_EQ(boxes.Last().text, "Connection failure!");
        EXPECT_EQ(view->LinkText()->GetWindowText(), "Not connected devices");
        EXPECT_EQ(g_bBusy, 0);
        EXPECT_EQ(g_bOnline, 0);
        EXPECT_FALSE(g_pDisplayDlg->isVisible());
        EXPECT_TRUE(view->isEnabled());
        EXPECT_EQ(ReadFile(target), QByteArray("an earlier file"));
        // Pages and menus answer.
        QTest::mouseClick(view->GetDlgItem(IDC_PAGE_INPUT), Qt::LeftButton);
        EXPECT_TRUE(view->InputPage()->isVisible());
        QTest::mouseClick(view->GetDlgItem(IDC_PAGE_OUTPUT), Qt::LeftButton);
        EXPECT_FALSE(view->InputPage()->isVisible());
        EXPECT_EQ(EnabledPresetMenuEntries(), QStringList({"Load PC Presets File(&O)", "Save As PC Presets File(&S)"}));
    }
    // Every strip shows what its record holds.
    void ExpectStripsShowTheRecords()
    {
        for (int o = 0; o < g_nOutChannels; ++o)
            EXPECT_EQ(view->Strip(o)->LevelPos(), app->Document()->m_data.GetOutData(o)->GetGain()) << o;
    }

    QString target = dir.filePath("All.qzda");
};

using MainWindowLinkLossTest = FailureChecks;

TEST_F(MainWindowLinkLossTest, TcpLossDuringADownloadKeepsTheModelAndAReconnectDownloads)
{
    const struct {
        const char* name;
        devsim::FailureMode mode;
    } cases[] = {
        {"the module closes the connection", devsim::FailureMode::DropConnection},
        {"the device stops answering", devsim::FailureMode::Silence},
    };
    // The device's stored presets differ from what the program holds: a
    // half-done download would show.
    for (int slot = 1; slot <= kPresetSlots; ++slot)
        PutDeviceGain(slot, 0, 300 + slot);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Connect();
        // An edit made before the download (it renames the setting "Custom").
        ClearDeviceLog();
        app->Document()->m_data.GetOutData(4)->SetGain(222);
        view->RefreshAllControls();
        ASSERT_TRUE(EditReachedTheDevice(4));
        ASSERT_TRUE(OutputWritesSettled());
        const std::vector<uint8_t> stored = StoredImages();
        const std::vector<uint8_t> current = CurrentImage();

        core.AddFault({c.mode, -1, ThirdPreset()});
        StartAllPresetsDownload();
        ExpectUsableAndTold();
        EXPECT_EQ(StoredImages(), stored);
        EXPECT_EQ(CurrentImage(), current);
        EXPECT_EQ(app->Document()->m_data.GetOutData(4)->GetGain(), 222);
        ExpectStripsShowTheRecords();

        core.ClearFaults();
        Connect();
        EXPECT_EQ(view->LinkText()->GetWindowText(), "Connected device");
        EXPECT_EQ(view->Strip(4)->LevelPos(), 222);
        // As the user does: the link stops before its socket closes.
        QTest::mouseClick(view->GetDlgItem(IDC_CONNECT), Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected(); }));
    }
}

TEST_F(MainWindowLinkLossTest, UsbUnplugDuringADownloadKeepsTheStoredPresetsAndAReplugConnects)
{
    for (int slot = 1; slot <= kPresetSlots; ++slot)
        PutDeviceGain(slot, 0, 300 + slot);
    ConnectUsb();
    const std::vector<uint8_t> stored = StoredImages();

    core.AddFault({devsim::FailureMode::DropConnection, 1, ThirdPreset()});
    StartAllPresetsDownload();
    ExpectUsableAndTold();
    EXPECT_EQ(StoredImages(), stored);
    ExpectStripsShowTheRecords();
    EXPECT_EQ(g_nConnectType, 0);

    // Plugged in again, the device is found and downloaded by itself.
    bus->Attach(core, "fake-hid-1");
    ASSERT_TRUE(PumpUntil([] { return g_bOnline == 1; }));
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(view->LinkText()->GetWindowText(), "Connected device");
    EXPECT_EQ(g_nConnectType, 1);
    ExpectStripsShowTheRecords();
}

// Receive limits that a stalled reply clearly outlasts, and a pause before
// the reconnect long enough for the module to be back at its accept.
class MainWindowStalledReplyTest : public e2e::MainWindowFixture {
protected:
    MainWindowStalledReplyTest() { devlink::SetTiming(stall.timing); }
    const linktest::StalledReply stall = linktest::StalledReplyTiming();
};

TEST_F(MainWindowStalledReplyTest, StatusReplyStalledPartWayThenResentKeepsTheLink)
{
    Connect();
    boxes.Clear();
    const devsim::FrameFilter polls{.type = 9, .channel = SYS_ITEM_STATUS};
    const size_t connections = server.Connections();
    // Two bytes of the next status reply, then a stall: the link connects
    // again and polls again, and the module answers on the new connection.
    core.AddFault({devsim::FailureMode::SplitReply, 1, polls, stall.pieceGapMs, 2});
    ASSERT_TRUE(PumpUntil([&] { return server.Connections() >= connections + 2; }));
    const size_t pollsSoFar = core.CountFrames(polls);
    ASSERT_TRUE(PumpUntil([&] { return core.CountFrames(polls) >= pollsSoFar + 20; }));
    testing_gui::ProcessEvents();
    EXPECT_TRUE(view->IsConnected());
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(view->LinkText()->GetWindowText(), "Connected device");
    EXPECT_EQ(g_bOnline, 1);
}

} // namespace
