// The whole program as it starts: the application, the main window and its
// view, driven as a user would, against the simulated processor over
// loopback TCP.
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>

#include "MainWindowFixture.h"
#include "app/DisplayDlg.h"
#include "app/HMX270App.h"
#include "app/HMX270View.h"
#include "app/LockDataDlg.h"
#include "resources/DialogTemplates.h"
#include "app/MainFrm.h"
#include "controls/NumEdit.h"
#include "devsim/FakeHidBackend.h"
#include "devsim/TcpServer.h"
#include "link/LinkGlobals.h"
#include "link/UsbDeviceLock.h"
#include "model/Globals.h"
#include "model/KTV_OutData.h"
#include "pages/input/MixInPutCom.h"
#include "pages/output/DelayDlg.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "pages/output/OutRoute_Dlg.h"
#include "platform/SettingsStore.h"
#include "platform/UserMessages.h"
#include "model/DataDefine.h"
#include "pages/input/Adv_Seting.h"
#include "pages/input/CurSYSDlg.h"
#include "presets/ComboGridCtrl.h"
#include "presets/DataViewDlg.h"
#include "presets/DataLockDlg.h"
#include "presets/ProgramDlg.h"
#include "presets/LockedPageDlg.h"
#include "support/GuiTestHooks.h"
#include "support/LinkTestSupport.h"
#include "support/MessageBoxAnswers.h"
#include "widgets/BitButton.h"
#include "widgets/XPButton.h"

using namespace platform;

namespace {

using MainWindowTest = e2e::MainWindowFixture;

TEST_F(MainWindowTest, StartsOfflineLaidOutAsDesigned)
{
    EXPECT_EQ(app->MainFrame()->size(), QSize(1284, 734));
    EXPECT_EQ(view->CurrentBackground(), CHMX270View::kBackgroundNever);
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(view->Strip(i)->isVisible());
        EXPECT_EQ(view->Strip(i)->geometry(), QRect(205 + 134 * i, 479, 129, 240)) << i;
    }
    EXPECT_TRUE(timers.IsRunning(*view, CHMX270View::IDT_AUTO_CONNECT));
    // The settings popup never offers the advanced dialog; its second entry is the password.
    EXPECT_EQ(MenuTexts(view->SystemMenu()),
              QStringList({"Chinese", "Set Password", "Firmware Update", "Help(&F)", "About(&A)"}));
    // Offline the machine-preset and all-presets entries are greyed, the PC file entries are not.
    EXPECT_EQ(EnabledPresetMenuEntries(), QStringList({"Load PC Presets File(&O)", "Save As PC Presets File(&S)"}));
}

TEST_F(MainWindowTest, LevelPageFromTheOutputPageLiesInsideThePageFrame)
{
    // The output page's Level/Delay button brings the level page up on the
    // page frame, whose client rectangle is 1280 x 413 above the strips.
    QWidget* frame = view->PageFrame();
    EXPECT_EQ(frame->geometry(), QRect(0, 56, 1280, 413));
    QWidget* levelButton = view->OutputPage()->GetDlgItem(COutputDlg::IDC_LEVEL_PAGE);
    ASSERT_NE(levelButton, nullptr);
    QTest::mouseClick(levelButton, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    testing_gui::ProcessEvents();
    CLevel_Delay_Dlg* level = view->LevelPage();
    ASSERT_TRUE(level->isVisible());
    EXPECT_EQ(g_nCurPage, 2);
    EXPECT_TRUE(frame->rect().contains(level->geometry()));
    int shown = 0;
    for (QWidget* w : level->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        ++shown;
        const QRect inFrame(w->mapTo(frame, QPoint(0, 0)), w->size());
        EXPECT_TRUE(frame->rect().contains(inFrame))
            << w->metaObject()->className() << " id " << ControlId(w) << " at " << inFrame.x() << ", " << inFrame.y();
    }
    EXPECT_GT(shown, 0);
    EXPECT_LE(frame->geometry().bottom(), view->Strip(0)->geometry().top());
}

TEST_F(MainWindowTest, TraceWindowIsBuiltHiddenAtStartUpAndStaysHidden)
{
    CLockDataDlg* trace = g_pLockDataDlg;
    ASSERT_NE(trace, nullptr);
    EXPECT_TRUE(trace->IsCreated());
    EXPECT_EQ(trace->GetTemplate(), &resources::DialogTemplateFor(IDD_LOCK_DATA));
    EXPECT_EQ(trace->parentWidget(), view);
    EXPECT_NE(g_pLockDataEditA, nullptr);
    EXPECT_FALSE(trace->isVisible());
    // Start-up goes on: the auto-connect timer, then a connection and its download.
    EXPECT_TRUE(timers.Fire(*view, CHMX270View::IDT_AUTO_CONNECT));
    Connect();
    EXPECT_EQ(g_pLockDataDlg, trace);
    EXPECT_FALSE(trace->isVisible());
}

TEST_F(MainWindowTest, ConnectingWritesBackTheNameAndEditsReachTheDevice)
{
    Connect();
    // After the download the view sends the current name back (after the output map).
    ASSERT_TRUE(PumpUntil([&] { return DeviceGot(0xA1, 9, SYS_ITEM_NAME); }));
    EXPECT_EQ(view->CurrentBackground(), CHMX270View::kBackgroundEight);

    // A level typed on strip 3 goes out as row 31 of output 2.
    COutRoute_Dlg* strip = view->Strip(2);
    core.ClearLog();
    QApplication::setActiveWindow(app->MainFrame());
    strip->m_editLevel.setFocus(Qt::MouseFocusReason);
    testing_gui::ProcessEvents();
    strip->m_editLevel.selectAll();
    QTest::keyClicks(&strip->m_editLevel, "-10");
    strip->setFocus(Qt::OtherFocusReason); // the edit commits when it loses the focus
    testing_gui::ProcessEvents();
    ASSERT_TRUE(PumpUntil([&] { return DeviceGot(0xA1, 4, 2, kOutRowBasic); }));
    EXPECT_EQ(app->Document()->m_data.GetOutData(2)->GetGain(), 500);
}

TEST_F(MainWindowTest, LanguageSwitchTwiceReturnsEveryText)
{
    const QStringList english = MenuTexts(view->ModeMenu());
    ChooseFromPopup(ID_LANGUAGE);
    QTest::mouseClick(view->GetDlgItem(IDC_SETTINGS_BUTTON), Qt::LeftButton);
    EXPECT_EQ(g_bChinese, 1);
    EXPECT_EQ(MenuTexts(view->ModeMenu()).front(), QString::fromUtf8("加载 机器预置场景(&E)"));
    EXPECT_EQ(MenuTexts(view->SystemMenu()).front(), "English");
    QTest::mouseClick(view->GetDlgItem(IDC_SETTINGS_BUTTON), Qt::LeftButton);
    EXPECT_EQ(g_bChinese, 0);
    EXPECT_EQ(MenuTexts(view->ModeMenu()), english);
}

TEST_F(MainWindowTest, PresetFileSavedAndLoadedBackAndADamagedFileChangesNothing)
{
    CKTV_OutData* out = app->Document()->m_data.GetOutData(1);
    out->SetGain(345);
    const QString path = dir.filePath("Living room");
    CHMX270View::SetFileChooserForTesting([&](bool, const QString&, const QString&) { return path; });
    ChooseFromPopup(ID_SAVE_PRESET_FILE);
    QTest::mouseClick(view->GetDlgItem(IDC_MODE_BUTTON), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(path + ".qzds"));
    EXPECT_EQ(view->PresetNameButton()->GetWindowText(), "Living room");

    out->SetGain(100);
    CHMX270View::SetFileChooserForTesting([&](bool, const QString&, const QString&) { return path + ".qzds"; });
    ChooseFromPopup(ID_LOAD_PRESET_FILE);
    QTest::mouseClick(view->GetDlgItem(IDC_MODE_BUTTON), Qt::LeftButton);
    EXPECT_EQ(out->GetGain(), 345);
    EXPECT_EQ(view->Strip(1)->LevelPos(), 345);

    QFile damaged(dir.filePath("damaged.qzds"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("TRV350_File_3.0 but far too short");
    damaged.close();
    CHMX270View::SetFileChooserForTesting([&](bool, const QString&, const QString&) { return damaged.fileName(); });
    QTest::mouseClick(view->GetDlgItem(IDC_MODE_BUTTON), Qt::LeftButton);
    ASSERT_GE(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Read presets file  error!");
    EXPECT_EQ(out->GetGain(), 345);
}

TEST_F(MainWindowTest, DataLockCoversThePagesUntilTheRightPasswordUnlocks)
{
    testing_gui::ModalScript script;
    auto typeAndOk = [](const char* text) {
        return [text](Dialog& d) {
            auto& dlg = static_cast<CDataLockDlg&>(d);
            QTest::keyClicks(dlg.Edit(), text);
            QTest::keyClick(dlg.Edit(), Qt::Key_Return);
            return IDCANCEL;
        };
    };
    script.Then(typeAndOk("s3cret")).Then(typeAndOk("wrong!")).Then(typeAndOk("s3cret"));
    view->LockOrUnlockData(true);
    EXPECT_EQ(g_bDataLocked, 1);
    EXPECT_TRUE(view->LockPage()->isVisible());
    // The delay panel's page switch keeps the cover page while locked.
    QTest::mouseClick(&view->DelayPanel()->m_btnMixer, Qt::LeftButton);
    testing_gui::ProcessEvents();
    EXPECT_TRUE(view->LockPage()->isVisible());
    EXPECT_FALSE(view->MixPage()->isVisible());

    view->LockOrUnlockData(false);
    EXPECT_EQ(g_bDataLocked, 1);
    EXPECT_EQ(boxes.Last().text, "Password and enter the password to encrypt the file does not match!");
    view->LockOrUnlockData(false);
    EXPECT_EQ(g_bDataLocked, 0);
    EXPECT_EQ(g_bClearLockMark, 1);
    EXPECT_FALSE(view->LockPage()->isVisible());
    EXPECT_EQ(view->DataLockButton()->GetCheck(), 0);
}

TEST_F(MainWindowTest, ExitPromptCancelStaysAndNoLeaves)
{
    Connect();
    testing_gui::ModalScript script;
    script.ThenAnswer(IDCANCEL);
    QTest::mouseClick(view->GetDlgItem(IDC_CLOSE), Qt::LeftButton);
    testing_gui::ProcessEvents();
    EXPECT_TRUE(app->MainFrame()->isVisible());
    EXPECT_TRUE(view->IsConnected());

    script.Then([](Dialog& d) {
        QTest::mouseClick(d.GetDlgItem(IDC_SAVE_DATA_NO), Qt::LeftButton);
        return IDOK;
    });
    QTest::mouseClick(view->GetDlgItem(IDC_CLOSE), Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return !app->MainFrame()->isVisible(); }));
    EXPECT_FALSE(view->IsCommThreadAlive());
    EXPECT_TRUE(view->IsExiting());
}

TEST_F(MainWindowTest, PresetMenuOpensTheMachinePresetDialogWithTheDeviceNames)
{
    Connect();
    ChooseFromPopup(ID_MODE_EXPORT);
    testing_gui::ModalScript script;
    QString firstName;
    script.Then([&](Dialog& d) {
        auto* dlg = dynamic_cast<CProgramDlg*>(&d);
        EXPECT_NE(dlg, nullptr);
        if (dlg)
            firstName = dlg->Grid()->GetItemText(1, 1);
        return IDCANCEL;
    });
    QTest::mouseClick(view->GetDlgItem(IDC_MODE_BUTTON), Qt::LeftButton);
    EXPECT_EQ(script.Shown(), 1);
    EXPECT_EQ(firstName, FixedToCString(reinterpret_cast<const char*>(g_PresetImages[0].name), int(kImageNameSize)));
    EXPECT_EQ(g_pProgramDlg, nullptr);
}

TEST_F(MainWindowTest, HiddenCommandsOpenTheSystemPageAdvancedDialogAndReport)
{
    testing_gui::ModalScript script;
    std::vector<std::string> opened;
    auto record = [&](Dialog& d) {
        if (dynamic_cast<CCurSYSDlg*>(&d))
            opened.push_back("system");
        else if (dynamic_cast<CAdv_Seting*>(&d))
            opened.push_back("advanced");
        else if (dynamic_cast<CDataViewDlg*>(&d))
            opened.push_back("report");
        return IDCANCEL;
    };
    script.Then(record).Then(record).Then(record);
    view->OnSystemButton();
    view->OnMenuCommand(ID_ADVANCED);
    view->OnReportButton();
    EXPECT_EQ(opened, (std::vector<std::string>{"system", "advanced", "report"}));
    EXPECT_EQ(g_pAdvDlg, nullptr);
}

} // namespace
