// The firmware update dialog against the simulated device: its texts, keys,
// link choice, a whole update driven by its buttons, the connect retries and
// the forced quit.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "app/UpgradeDlg.h"
#include "devsim/FakeHidBackend.h"
#include "devsim/TcpServer.h"
#include "link/LinkGlobals.h"
#include "link/LinkUi.h"
#include "link/UsbDeviceLock.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "platform/SettingsStore.h"
#include "platform/UserMessages.h"
#include "support/FirmwareFiles.h"
#include "support/GuiTestHooks.h"
#include "support/LinkTestSupport.h"
#include "support/MessageBoxAnswers.h"
#include "support/TestTime.h"
#include "widgets/SxGroupBox.h"

namespace {

using namespace testing_gui;

// The shell's link display: boxes recorded, the update calls to the dialog.
class DialogUi final : public devlink::LinkUi {
public:
    void ShowMessage(const QString& text, int) override { messages.push_back(text); }
    // These forward to CUpgradeDlg's statics rather than to a dialog pointer, so the link side
    // reaches the fixture's dialog without a reference to it.
    bool UpgradeDialogOpen() override { return CUpgradeDlg::IsOpen(); }
    int UpgradeProgressPos() override { return CUpgradeDlg::ProgressPos(); }
    int UpgradeProgressUpper() override { return CUpgradeDlg::ProgressUpper(); }
    void SetUpgradeProgress(int pos) override { CUpgradeDlg::SetProgress(pos); }
    void SetUpgradeStatus(const QString& text) override { CUpgradeDlg::SetStatus(text); }
    std::vector<QString> messages;
};

// The view's message loop for the link's messages.
class ViewStandIn final : public platform::Wnd {
public:
    CLinkSession* session = nullptr;

protected:
    platform::LRESULT OnMessage(const platform::Message& m) override
    {
        // A message the session handles returns 0; anything else goes to the default handling.
        if (session && session->OnLinkMessage(m))
            return 0;
        return platform::Wnd::OnMessage(m);
    }
};

// Overrides the two interactive steps, so a test sets its answers in advance: popupAnswer is the
// chosen menu id (0 for a dismissed menu), popupItems records the menu that was offered, and
// chosenFile is what the file chooser returns (empty, as for Cancel).
class TestUpgradeDlg final : public CUpgradeDlg {
public:
    using CUpgradeDlg::CUpgradeDlg;
    int popupAnswer = 0;
    std::vector<CLinkSession::PopupItem> popupItems;
    QString chosenFile;

protected:
    int ShowLinkPopup(const std::vector<CLinkSession::PopupItem>& items) override
    {
        popupItems = items;
        return popupAnswer;
    }
    QString ChooseFile(const QString&) override { return chosenFile; }
};

class UpgradeDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        devlink::UsbDeviceLock::SetDirectoryForTesting(linktest::MakeTempDir());
        platform::SettingsStore::SetFileForTesting(dir.filePath("settings.ini"));
        devlink::SetUi(&ui);
        InitData();
        g_bChinese = 0;
        g_nConnectType = 0;
        g_bUpgradeMode = 0;
        g_bUpgradeDone = 0;
        g_bUpgradeTimerOn = 0;
        g_strHidPath.clear();
        g_strWifiIP = "127.0.0.1";
        // The update file lives in the temporary directory; WriteUpdate writes it there.
        g_strFirmwarePath = dir.filePath("update.bin");
        // Shortening the simulated erase and restart to 20 ms keeps a whole update inside the test
        // timeouts.
        core.SetEraseDelayMs(20);
        core.SetRestartDelayMs(20);
        // Port 0 lets the system pick a free port for the simulated module.
        ASSERT_TRUE(server.Start("127.0.0.1", 0));
        bus = std::make_shared<devsim::FakeHidBackend>();
        session = std::make_unique<CLinkSession>(bus, std::make_shared<linktest::TcpConnectProbe>());
        view = std::make_unique<ViewStandIn>();
        view->session = session.get();
        session->SetNotifyTarget(view.get());
        session->NetSocket().SetTarget("127.0.0.1", 1); // no module unless a test says so
        // The dialog is built on the session, so its Update button drives this session.
        dlg = std::make_unique<TestUpgradeDlg>(*session);
        ASSERT_TRUE(dlg->Create(nullptr));
        dlg->show();
    }
    void TearDown() override
    {
        // The dialog refers to the session and the session posts to the view, so each is destroyed
        // before what it refers to.
        dlg.reset();
        session.reset();
        view.reset();
        devlink::SetUi(nullptr);
        platform::SettingsStore::SetFileForTesting({});
        devlink::UsbDeviceLock::SetDirectoryForTesting({});
        g_strFirmwarePath.clear();
        g_bChinese = 0;
        g_bUpgradeMode = 0;
        g_bUpgradeTimerOn = 0;
    }
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 30000)
    {
        // Waits while pumping events; after success, one more pass delivers anything the last step
        // posted.
        if (!testtime::WaitUntil(done, timeoutMs, [this] { ProcessEvents(); }))
            return false;
        ProcessEvents();
        return true;
    }
    void Click(int id) { QTest::mouseClick(dlg->GetDlgItem(id), Qt::LeftButton); }
    QString Text(int id) const { return dlg->GetDlgItemAs<platform::Wnd>(id)->GetWindowText(); }
    void WriteUpdate(const std::vector<uint8_t>& file)
    {
        // Writes the file and puts the same path into the edit, as a user would type it.
        fwtest::WriteFile(g_strFirmwarePath.toStdString(), file);
        dlg->PathEdit()->setText(g_strFirmwarePath);
    }

    QTemporaryDir dir;
    // Applies the link's test timings for as long as the fixture exists.
    linktest::ScopedTiming timing{linktest::TestTiming()};
    DialogUi ui;
    // Records each message box and hands out answers that tests queue with Answer.
    MessageBoxAnswers boxes;
    devsim::DeviceCore core;
    devsim::TcpServer server{core};
    std::shared_ptr<devsim::FakeHidBackend> bus;
    std::unique_ptr<ViewStandIn> view;
    std::unique_ptr<CLinkSession> session;
    std::unique_ptr<TestUpgradeDlg> dlg;
};

TEST_F(UpgradeDlgTest, ShowsItsTextsInEitherLanguage)
{
    struct Case {
        int chinese;
        const char *title, *quit, *group, *update, *browse;
    } cases[] = {
        {0, "Device Firmware Update", "Quit", "Update File", "Update", "Browse file"},
        {1, "设备固件更新", "退出", "Hex文件", "更新", "浏览文件"},
    };
    for (const Case& c : cases) {
        g_bChinese = c.chinese;
        // A fresh dialog for each language, because the texts are set when it is created.
        TestUpgradeDlg d(*session);
        ASSERT_TRUE(d.Create(nullptr));
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(d.GetDlgItemAs<platform::Wnd>(IDC_UPGRADE_QUIT)->GetWindowText(), QString::fromUtf8(c.quit));
        EXPECT_EQ(d.GetDlgItemAs<platform::Wnd>(IDC_UPGRADE_FILE_GROUP)->GetWindowText(), QString::fromUtf8(c.group));
        EXPECT_EQ(d.GetDlgItemAs<platform::Wnd>(IDC_UPGRADE_UPDATE)->GetWindowText(), QString::fromUtf8(c.update));
        EXPECT_EQ(d.GetDlgItemAs<platform::Wnd>(IDC_UPGRADE_BROWSE)->GetWindowText(), QString::fromUtf8(c.browse));
        EXPECT_EQ(d.size(), QSize(397, 160));
        EXPECT_EQ(d.PathEdit()->text(), g_strFirmwarePath);
        EXPECT_TRUE(d.Status().GetWindowText().isEmpty());
        // Creating the dialog points the global progress pointer at its progress bar.
        EXPECT_EQ(g_pUpgradeProgress, &d.Progress());
        for (int hidden : {IDC_UPGRADE_COM_LIST, IDC_UPGRADE_LINK_GROUP, IDC_UPGRADE_TITLE, IDC_UPGRADE_FILE_LABEL,
                           IDC_UPGRADE_RADIO_USB, IDC_UPGRADE_RADIO_WIFI, IDC_UPGRADE_RADIO_COM})
            EXPECT_TRUE(d.GetDlgItem(hidden)->isHidden()) << hidden;
        EXPECT_FALSE(d.ComList()->currentText().isEmpty()); // a port, or "NULL"
        // Both group boxes draw their own etched frame with a 10-point bold caption.
        for (int id : {IDC_UPGRADE_FILE_GROUP, IDC_UPGRADE_LINK_GROUP}) {
            auto* box = dynamic_cast<CSxGroupBox*>(d.GetDlgItem(id));
            ASSERT_NE(box, nullptr) << id;
            const auto [x1, x2] = box->CaptionSpan();
            // The gap left in the frame is exactly as wide as the caption text drawn in that font.
            EXPECT_EQ(x2 - x1, QFontMetrics(CSxLogFont(100, 700, false, "Arial").CreateFont())
                                   .horizontalAdvance(box->GetCaption()));
        }
        CSxGroupBox& file = d.FileGroup();
        EXPECT_EQ(file.GetCaption(), QString::fromUtf8(c.group));
        d.show();
        const QImage shown = d.grab().toImage();
        const QPoint onTopLine = file.geometry().topLeft() + QPoint(3, file.CaptionLineY());
        EXPECT_EQ(shown.pixelColor(onTopLine), QColor(160, 160, 160)); // the frame's first line
        // The midpoint of the caption span lies on the frame's line, yet it is not frame-coloured,
        // because the line is broken under the caption.
        const QPoint inGap = file.geometry().topLeft() + QPoint((file.CaptionSpan().first + file.CaptionSpan().second) / 2,
                                                                file.CaptionLineY());
        EXPECT_NE(shown.pixelColor(inGap), QColor(160, 160, 160));
    }
}

TEST_F(UpgradeDlgTest, EnterAndEscapeLeaveItOpen)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QTest::keyClick(dlg.get(), key);
        // Neither key closes the dialog, whether it goes to the dialog itself or to the path edit.
        QTest::keyClick(dlg->PathEdit(), key);
        EXPECT_TRUE(dlg->isVisible());
    }
}

TEST_F(UpgradeDlgTest, NothingToConnectToSaysSo)
{
    // No device is attached and the network target is port 1, where nothing listens, so no link
    // can open.
    WriteUpdate(fwtest::McuFile(100));
    Click(IDC_UPGRADE_UPDATE);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "No connection can be opened");
    EXPECT_EQ(boxes.Last().code, kCaptionPromptAuto);
    // The device simulator received nothing.
    EXPECT_EQ(core.FramesReceived(), 0u);
    EXPECT_FALSE(session->IsConnected());
}

TEST_F(UpgradeDlgTest, UsbUpdateFromTheButtonsRunsToTheSuccessBox)
{
    const auto file = fwtest::DspFile(120);
    WriteUpdate(file);
    bus->Attach(core, "fake-hid-1");
    Click(IDC_UPGRADE_UPDATE);
    // The progress range is set to the packet count as soon as Update is pressed, before the
    // update runs.
    EXPECT_EQ(dlg->Progress().GetUpper(), g_nFwPacketCount);
    // A finished update ends with the session disconnected; the wait is long because the whole
    // file is sent.
    ASSERT_TRUE(RunUntil([&] { return !session->IsConnected(); }, 60000));
    EXPECT_EQ(dlg->Status().GetWindowText(), "Update successfully");
    EXPECT_EQ(dlg->Progress().GetPos(), dlg->Progress().GetUpper());
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back(), "Update successfully");
    EXPECT_EQ(core.UpdatesCompleted(), 1);
    // The simulated DSP flash must equal the image taken from the file.
    EXPECT_EQ(core.DspFlash(), fwtest::DspImageOf(file));
    EXPECT_EQ(g_bUpgradeSucceeded.load(), 1);
    // The dialog stays for the user to close.
    Click(IDC_UPGRADE_QUIT);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(UpgradeDlgTest, DeviceAndModuleBothThereAsksWhichLink)
{
    WriteUpdate(fwtest::McuFile(100));
    bus->Attach(core, "fake-hid-1");
    session->NetSocket().SetReachable(1);
    // With both a USB device and a reachable module, Update shows a menu; a dismissed menu
    // connects to nothing.
    dlg->popupAnswer = 0; // dismissed
    Click(IDC_UPGRADE_UPDATE);
    ASSERT_EQ(dlg->popupItems.size(), 2u);
    EXPECT_EQ(dlg->popupItems[0].id, CLinkSession::ID_LINK_USB);
    EXPECT_EQ(dlg->popupItems[0].text, "USB");
    EXPECT_EQ(dlg->popupItems[1].id, CLinkSession::ID_LINK_NETWORK);
    EXPECT_EQ(dlg->popupItems[1].text, "127.0.0.1");
    EXPECT_FALSE(session->IsConnected());
    EXPECT_EQ(core.FramesReceived(), 0u);

    devsim::DeviceCore second;
    bus->Attach(second, "fake-hid-2");
    dlg->popupAnswer = CLinkSession::ID_USB_DEVICE_FIRST + 1; // "USB2"
    Click(IDC_UPGRADE_UPDATE);
    // With two devices attached the menu offers both by number, followed by the network entry.
    ASSERT_EQ(dlg->popupItems.size(), 3u);
    EXPECT_EQ(dlg->popupItems[1].text, "USB2");
    EXPECT_TRUE(session->IsConnected());
    // The second device's path becomes the link's HID path.
    EXPECT_EQ(g_strHidPath, "fake-hid-2");
    // A second press while the update runs does nothing.
    dlg->popupItems.clear();
    Click(IDC_UPGRADE_UPDATE);
    EXPECT_TRUE(dlg->popupItems.empty());
    // The abort flag is set only while OnUpgradeFailed runs to stop the update started above, then
    // cleared for later tests.
    g_bCommAbort = 1;
    session->OnUpgradeFailed();
    g_bCommAbort = 0;
}

TEST_F(UpgradeDlgTest, BusyDeviceIsRetriedUntilFreeOrGivenUp)
{
    WriteUpdate(fwtest::McuFile(100));
    bus->Attach(core, "fake-hid-1");
    auto other = bus->Open("fake-hid-1"); // another program holds the device
    Click(IDC_UPGRADE_UPDATE);
    // While another handle holds the device, Update starts the retry timer instead of failing.
    EXPECT_EQ(g_bUpgradeTimerOn.load(), 1);
    EXPECT_TRUE(dlg->RetryThread()->IsTimerRunning());
    // Three retries pass while the device is still held.
    ASSERT_TRUE(RunUntil([&] { return dlg->RetryThread()->Ticks() >= 3; }, 5000));
    other.reset(); // freed: the next quiet attempt opens it
    ASSERT_TRUE(RunUntil([&] { return !session->IsConnected() && g_bUpgradeTimerOn == 0 && core.UpdatesCompleted() == 1; },
                         30000));
    EXPECT_EQ(dlg->Status().GetWindowText(), "Update successfully");

    // Never freed: twenty quiet attempts, then a last one that reports in the UI language.
    g_bChinese = 1;
    ui.messages.clear();
    // (once the updated device is back from its restart: a handle taken
    // before it leaves the bus would hold the old one)
    bus->WaitForRestarts();
    // Open is retried until the restarted device can be held again.
    ASSERT_TRUE(RunUntil([&] { return (other = bus->Open("fake-hid-1")) != nullptr; }, 5000));
    Click(IDC_UPGRADE_UPDATE);
    ASSERT_TRUE(RunUntil([&] { return g_bUpgradeTimerOn == 0 && !ui.messages.empty(); }, 10000));
    // The message box text ends with '!', while the status line has the same words without it.
    EXPECT_EQ(ui.messages.back(), QString::fromUtf8("固件更新失败!"));
    EXPECT_EQ(dlg->Status().GetWindowText(), QString::fromUtf8("固件更新失败"));
    // After the last attempt the retry timer is stopped.
    EXPECT_FALSE(dlg->RetryThread()->IsTimerRunning());
    EXPECT_FALSE(session->IsConnected());
}

TEST_F(UpgradeDlgTest, QuitDuringTheUpdateAsksFirst)
{
    devsim::FrameFilter erase;
    erase.command = 0xA1;
    erase.type = 9;
    erase.channel = IAP_DSP_REQUEST_INFO;
    // The device stops answering frames that match the filter, so the update stalls part-way and
    // Quit meets an update still running.
    core.AddFault({devsim::FailureMode::Silence, -1, erase});
    WriteUpdate(fwtest::DspFile());
    bus->Attach(core, "fake-hid-1");
    Click(IDC_UPGRADE_UPDATE);
    // One matching frame has arrived, so the update is under way when Quit is pressed.
    ASSERT_TRUE(core.WaitForFrames(erase, 1, testtime::Limit(10000)));
    // Answering No keeps both the dialog and the link open.
    boxes.Answer(platform::IDNO);
    Click(IDC_UPGRADE_QUIT);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text,
              "Update is not completed, will be forced to exit the damaged equipment, whether to exit?");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(session->IsConnected());
    // Answering Yes hides the dialog, drops the link, reports failure and clears the update
    // globals.
    boxes.Answer(platform::IDYES);
    Click(IDC_UPGRADE_QUIT);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(session->IsConnected());
    EXPECT_EQ(ui.messages.back(), "The firmware update failed!");
    EXPECT_EQ(g_bUpgradeMode.load(), 0);
    EXPECT_EQ(g_bUpgradeSucceeded.load(), 0);
}

TEST_F(UpgradeDlgTest, RunModalClearsTheUpdateGlobalsAfterwards)
{
    // The fixture's dialog is destroyed first, so the IsOpen check inside the script can only see
    // the dialog that RunModal opens.
    dlg.reset();
    ModalScript script;
    script.Then([](platform::Dialog& d) {
        EXPECT_TRUE(CUpgradeDlg::IsOpen());
        EXPECT_NE(g_pUpgradeProgress, nullptr);
        QTest::mouseClick(d.GetDlgItem(IDC_UPGRADE_QUIT), Qt::LeftButton);
        return platform::IDOK;
    });
    // IDCANCEL rather than the script's IDOK, because the Quit click ended the dialog first.
    EXPECT_EQ(CUpgradeDlg::RunModal(*session, nullptr), platform::IDCANCEL);
    EXPECT_EQ(script.Shown(), 1);
    EXPECT_FALSE(CUpgradeDlg::IsOpen());
    // After RunModal returns, the progress and tip pointers are cleared and the retry flag is off.
    EXPECT_EQ(g_pUpgradeProgress, nullptr);
    EXPECT_EQ(g_pCurHexUpTip, nullptr);
    EXPECT_EQ(g_bUpgradeTimerOn.load(), 0);
}

TEST_F(UpgradeDlgTest, BrowseKeepsOnlyABinFileAsChosen)
{
    struct Case {
        const char* chosen;
        int result;
        const char* shown;
    } cases[] = {
        {"", 0, "/typed/update.bin"},        // Cancel keeps what the edit holds
        {"/fw/new.BIN", 0, "/fw/new.BIN"},   // stored, but the extension is case-sensitive
        {"/fw/new.bin", 1, "/fw/new.bin"},
    };
    for (const Case& c : cases) {
        g_strFirmwarePath = "/old/update.bin";
        dlg->PathEdit()->setText("/typed/update.bin");
        dlg->chosenFile = QString::fromUtf8(c.chosen);
        // SelectFirmwareFile returns 1 only for a lower-case .bin choice.
        EXPECT_EQ(dlg->SelectFirmwareFile(), c.result) << c.chosen;
        dlg->chosenFile = QString::fromUtf8(c.chosen);
        // The same choice is then made through the Browse button, and the edit shows what that
        // path keeps.
        Click(IDC_UPGRADE_BROWSE);
        EXPECT_EQ(dlg->PathEdit()->text(), QString::fromUtf8(c.shown));
    }
}

} // namespace
