// The whole program as it starts: the application, the main window and its
// view, driven as a user would, against the simulated processor over
// loopback TCP.
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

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
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/PresetImage.h"
#include "model/SendScheduler.h"
#include "pages/input/InPutDlg.h"
#include "pages/input/MixInPutCom.h"
#include "pages/input/RouteMixCom.h"
#include "pages/output/DelayDlg.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "pages/output/OutRoute_Dlg.h"
#include "platform/SettingsStore.h"
#include "platform/UserMessages.h"
#include "model/DataDefine.h"
#include "pages/input/Adv_Seting.h"
#include "pages/input/CurSYSDlg.h"
#include "widgets/grid/ComboGridCtrl.h"
#include "report/DataViewDlg.h"
#include "presets/DataLockDlg.h"
#include "presets/ProgramDlg.h"
#include "presets/SaveDlg.h"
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
    // Before any connection the window opens at 1284 by 734 with no background, and the eight
    // strips sit 134 pixels apart, so strip i starts at x = 205 + 134 * i: strip 0 at 205 and
    // strip 7 at 1143, all at y 479.
    EXPECT_EQ(app->MainFrame()->size(), QSize(1284, 734));
    EXPECT_EQ(view->CurrentBackground(), CHMX270View::kBackgroundNever);
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(view->Strip(i)->isVisible());
        EXPECT_EQ(view->Strip(i)->geometry(), QRect(205 + 134 * i, 479, 129, 240)) << i;
    }
    // The auto-connect timer is only checked here, never fired, so this test makes no connection
    // attempt.
    EXPECT_TRUE(timers.IsRunning(*view, CHMX270View::IDT_AUTO_CONNECT));
    // The settings popup never offers the advanced dialog; its second entry is the password.
    EXPECT_EQ(MenuTexts(view->SystemMenu()),
              QStringList({"Chinese", "Set Password", "Firmware Update", "Help(&F)", "About(&A)"}));
    // Offline the machine-preset and all-presets entries are greyed, the PC file entries are not.
    EXPECT_EQ(EnabledPresetMenuEntries(), QStringList({"Load PC Presets File(&O)", "Save As PC Presets File(&S)"}));
}

TEST_F(MainWindowTest, PagesLieOnTheTabControlWithTheViewsLook)
{
    // The page frame is a tab control without tabs, in the dialogs' colour,
    // painted wholly by the class with every custom-look flag on.
    CEnTabCtrl* tab = view->PageFrame();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(platform::ControlId(tab), IDC_PAGE_FRAME);
    EXPECT_EQ(tab->geometry(), QRect(0, 56, 1280, 413));
    EXPECT_EQ(tab->GetItemCount(), 0);
    EXPECT_EQ(tab->GetBkgndColor(), RGB(227, 228, 238));
    EXPECT_EQ(tab->GetDrawMode(), 2);
    EXPECT_EQ(CEnTabCtrl::CustomLook(), 31u);
    // All four pages share the tab frame as parent and fill its whole client rectangle, so they
    // overlap exactly; at start only the output page is expected to be visible.
    const QWidget* pages[] = {view->InputPage(), view->OutputPage(), view->LevelPage(), view->LockPage()};
    for (const QWidget* page : pages) {
        EXPECT_EQ(page->parentWidget(), tab);
        EXPECT_EQ(page->geometry(), tab->rect());
    }
    EXPECT_TRUE(view->OutputPage()->isVisible());
}

TEST_F(MainWindowTest, LevelPageFromTheOutputPageLiesInsideThePageFrame)
{
    // The output page's Level/Delay button brings the level page up on the
    // page frame, whose client rectangle is 1280 x 413 above the strips.
    QWidget* frame = view->PageFrame();
    EXPECT_EQ(frame->geometry(), QRect(0, 56, 1280, 413));
    // The Level/Delay button is looked up by its control id on the output page.
    QWidget* levelButton = view->OutputPage()->GetDlgItem(COutputDlg::IDC_LEVEL_PAGE);
    ASSERT_NE(levelButton, nullptr);
    QTest::mouseClick(levelButton, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    testing_gui::ProcessEvents();
    CLevel_Delay_Dlg* level = view->LevelPage();
    ASSERT_TRUE(level->isVisible());
    EXPECT_EQ(g_nCurPage, 2);
    EXPECT_TRUE(frame->rect().contains(level->geometry()));
    int shown = 0;
    // Each visible child of the level page is mapped into frame coordinates and must lie wholly
    // inside the frame's client rectangle; the failure text names the class, id and position of
    // any child that sticks out.
    for (QWidget* w : level->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        ++shown;
        const QRect inFrame(w->mapTo(frame, QPoint(0, 0)), w->size());
        EXPECT_TRUE(frame->rect().contains(inFrame))
            << w->metaObject()->className() << " id " << ControlId(w) << " at " << inFrame.x() << ", " << inFrame.y();
    }
    // Counting the visible children keeps the loop from passing when nothing at all is shown.
    EXPECT_GT(shown, 0);
    // The frame spans y 56 to 468, since QRect::bottom is 56 + 413 - 1; the strips start at 479,
    // so the pages never cover them.
    EXPECT_LE(frame->geometry().bottom(), view->Strip(0)->geometry().top());
}

TEST_F(MainWindowTest, TraceWindowIsBuiltHiddenAtStartUpAndStaysHidden)
{
    // The trace dialog exists before any connection, built from the IDD_LOCK_DATA template,
    // parented to the view and hidden.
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
    // After the connection and its download the global still points at the same dialog, and it is
    // still hidden.
    EXPECT_EQ(g_pLockDataDlg, trace);
    EXPECT_FALSE(trace->isVisible());
}

TEST_F(MainWindowTest, ConnectingWritesBackTheNameAndEditsReachTheDevice)
{
    Connect();
    // After the download the view sends the current name back (after the output map).
    ASSERT_TRUE(PumpUntil([&] { return DeviceGot(0xA1, 9, SYS_ITEM_NAME); }));
    // Once connected the background changes from kBackgroundNever to kBackgroundEight.
    EXPECT_EQ(view->CurrentBackground(), CHMX270View::kBackgroundEight);

    // A level typed on strip 3 goes out as row 31 of output 2.
    COutRoute_Dlg* strip = view->Strip(2);
    // The log is cleared so the wait below counts only frames caused by the typed level.
    ClearDeviceLog();
    // The main frame is made active first so the edit really takes the keyboard focus before the
    // keys are typed.
    QApplication::setActiveWindow(app->MainFrame());
    strip->m_editLevel.setFocus(Qt::MouseFocusReason);
    testing_gui::ProcessEvents();
    strip->m_editLevel.selectAll();
    QTest::keyClicks(&strip->m_editLevel, "-10");
    strip->setFocus(Qt::OtherFocusReason); // the edit commits when it loses the focus
    testing_gui::ProcessEvents();
    // Waits for the write to output index 2's basic row, the strip's own level row.
    ASSERT_TRUE(PumpUntil([&] { return DeviceGot(0xA1, 4, 2, kOutRowBasic); }));
    // The model keeps the level as a count: -10 typed becomes 500, as -15 becomes 450 in the
    // strip-linking scenario.
    EXPECT_EQ(app->Document()->m_data.GetOutData(2)->GetGain(), 500);
}

TEST_F(MainWindowTest, LanguageSwitchTwiceReturnsEveryText)
{
    const QStringList english = MenuTexts(view->ModeMenu());
    // ChooseFromPopup sets which popup entry is picked on the next button click, and the click on
    // the settings button applies it.
    ChooseFromPopup(ID_LANGUAGE);
    QTest::mouseClick(view->GetDlgItem(IDC_SETTINGS_BUTTON), Qt::LeftButton);
    EXPECT_EQ(g_bChinese, 1);
    EXPECT_EQ(MenuTexts(view->ModeMenu()).front(), QString::fromUtf8("加载 机器预置场景(&E)"));
    EXPECT_EQ(MenuTexts(view->SystemMenu()).front(), "English");
    // A second click with no new choice turns g_bChinese back to 0 and the mode menu back to the
    // captured English texts.
    QTest::mouseClick(view->GetDlgItem(IDC_SETTINGS_BUTTON), Qt::LeftButton);
    EXPECT_EQ(g_bChinese, 0);
    EXPECT_EQ(MenuTexts(view->ModeMenu()), english);
}

TEST_F(MainWindowTest, PresetFileSavedAndLoadedBackAndADamagedFileChangesNothing)
{
    CKTV_OutData* out = app->Document()->m_data.GetOutData(1);
    out->SetGain(345);
    // The path carries no extension; the saved file gains ".qzds", and the name without the
    // extension becomes the preset button's text.
    const QString path = dir.filePath("Living room");
    // The file chooser is replaced by a lambda that returns the path, so no file dialog opens.
    CHMX270View::SetFileChooserForTesting([&](bool, const QString&, const QString&) { return path; });
    ChooseFromPopup(ID_SAVE_PRESET_FILE);
    QTest::mouseClick(view->GetDlgItem(IDC_MODE_BUTTON), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(path + ".qzds"));
    EXPECT_EQ(view->PresetNameButton()->GetWindowText(), "Living room");

    // The gain is changed to 100 so the load can visibly bring 345 back to both the model and
    // strip 2's fader.
    out->SetGain(100);
    CHMX270View::SetFileChooserForTesting([&](bool, const QString&, const QString&) { return path + ".qzds"; });
    ChooseFromPopup(ID_LOAD_PRESET_FILE);
    QTest::mouseClick(view->GetDlgItem(IDC_MODE_BUTTON), Qt::LeftButton);
    EXPECT_EQ(out->GetGain(), 345);
    EXPECT_EQ(view->Strip(1)->LevelPos(), 345);

    QFile damaged(dir.filePath("damaged.qzds"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The file begins like a presets header but is far too short to be read.
    damaged.write("TRV350_File_3.0 but far too short");
    damaged.close();
    CHMX270View::SetFileChooserForTesting([&](bool, const QString&, const QString&) { return damaged.fileName(); });
    // The same load entry is used again; reading fails, one error box is shown, and the gain stays
    // 345.
    QTest::mouseClick(view->GetDlgItem(IDC_MODE_BUTTON), Qt::LeftButton);
    ASSERT_GE(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Read presets file  error!");
    EXPECT_EQ(out->GetGain(), 345);
}

TEST_F(MainWindowTest, DataLockCoversThePagesUntilTheRightPasswordUnlocks)
{
    // The script answers the three modal lock dialogs in order: set the password, try a wrong one,
    // then the right one.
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
    // Locking shows the cover page over the page area.
    view->LockOrUnlockData(true);
    EXPECT_EQ(g_bDataLocked, 1);
    EXPECT_TRUE(view->LockPage()->isVisible());
    // The delay panel's page switch keeps the cover page while locked.
    QTest::mouseClick(&view->DelayPanel()->m_btnMixer, Qt::LeftButton);
    testing_gui::ProcessEvents();
    EXPECT_TRUE(view->LockPage()->isVisible());
    EXPECT_FALSE(view->MixPage()->isVisible());

    // A wrong password keeps the data locked and reports the mismatch in a message box.
    view->LockOrUnlockData(false);
    EXPECT_EQ(g_bDataLocked, 1);
    EXPECT_EQ(boxes.Last().text, "Password and enter the password to encrypt the file does not match!");
    // The right password unlocks, sets g_bClearLockMark, hides the cover page and unchecks the
    // data-lock button.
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
    // Cancelling the exit prompt keeps the window open and the connection up.
    script.ThenAnswer(IDCANCEL);
    QTest::mouseClick(view->GetDlgItem(IDC_CLOSE), Qt::LeftButton);
    testing_gui::ProcessEvents();
    EXPECT_TRUE(app->MainFrame()->isVisible());
    EXPECT_TRUE(view->IsConnected());

    // The second prompt is answered by clicking the "don't save" button inside it; the window then
    // hides, the link thread stops and the view reports it is exiting.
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
    // The export entry opens the machine-preset dialog, which is cancelled after reading its grid.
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
    // Grid cell (1, 1) shows the first preset image's name, read as a fixed-size field of
    // kImageNameSize bytes.
    EXPECT_EQ(firstName, FixedToCString(reinterpret_cast<const char*>(g_PresetImages[0].name), int(kImageNameSize)));
    // Once the dialog closes, g_pProgramDlg is null again.
    EXPECT_EQ(g_pProgramDlg, nullptr);
}

TEST_F(MainWindowTest, PresetNameDialogOpensOverThePresetsDialog)
{
    // No window manager places dialogs here: the program itself does.
    Connect();
    ChooseFromPopup(ID_MODE_IMPORT);
    testing_gui::ModalScript script;
    QRect presets, name;
    script.Then([&](Dialog& d) {
        auto* dlg = dynamic_cast<CProgramDlg*>(&d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return IDCANCEL;
        presets = dlg->frameGeometry();
        QRect cell;
        EXPECT_TRUE(dlg->Grid()->GetCellRect(2, 1, &cell));
        // Double-clicking row 2 of the presets grid opens the name dialog inside the presets
        // dialog's loop, so it is the script's second step.
        QTest::mouseDClick(dlg->Grid(), Qt::LeftButton, {}, cell.center());
        testing_gui::ProcessEvents();
        return IDCANCEL;
    });
    script.Then([&](Dialog& d) {
        EXPECT_NE(dynamic_cast<CSaveDlg*>(&d), nullptr);
        name = d.frameGeometry();
        return IDCANCEL;
    });
    QTest::mouseClick(view->GetDlgItem(IDC_MODE_BUTTON), Qt::LeftButton);
    ASSERT_EQ(script.Shown(), 2);
    EXPECT_TRUE(presets.contains(name.center())) << "name dialog at " << name.x() << "," << name.y();
    // The name dialog's centre must lie inside the presets dialog and within 8 pixels, measured as
    // a Manhattan distance, of its centre.
    EXPECT_LE((name.center() - presets.center()).manhattanLength(), 8); // centred, give or take rounding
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
    // Each of the three calls opens one modal dialog; the same recorder answers all three and
    // notes their types in order.
    script.Then(record).Then(record).Then(record);
    view->OnSystemButton();
    view->OnMenuCommand(ID_ADVANCED);
    view->OnReportButton();
    EXPECT_EQ(opened, (std::vector<std::string>{"system", "advanced", "report"}));
    // After the advanced dialog closes, g_pAdvDlg is null again.
    EXPECT_EQ(g_pAdvDlg, nullptr);
}

// The simulator's current setting as a record set writes it: output 0 named
// (its name row carries the lock marker's byte when locked), distinct levels
// and mix rows.
void PutNamedDeviceSetting(devsim::DeviceCore& core, CKTV_Data& program)
{
    // The global current image is saved so it can be written through here and then restored.
    const PresetImage saved = g_CurrentImage;
    {
        // A separate record set is used so the program's own document is left untouched.
        CKTV_Data records;
        for (int o = 0; o < 8; ++o) {
            CKTV_OutData* out = records.GetOutData(o);
            out->SetName(QString("Out %1").arg(o + 1));
            // The levels run 400, 420, ..., 540, so each output can be told apart after the
            // download.
            out->SetGain(400 + 20 * o);
            // Output o turns off mix index o % 4: output 0 turns off mix 1, and output 5 turns off
            // mix 2.
            out->SetMixLevel(o % 4, 0); // mix level o % 4 + 1 off
        }
        records.WriteAllToImage();
        for (int o = 0; o < 8; ++o)
            records.GetOutData(o)->SendWholeChannel(0);
        const char name[] = "Studio A";
        std::memset(g_CurrentImage.name, 0, kImageNameSize);
        // The name is copied without its terminator into a field zeroed first.
        std::memcpy(g_CurrentImage.name, name, sizeof name - 1);
        const uint8_t* image = g_CurrentImage.Bytes();
        // The whole image becomes the simulator's current setting 0.
        core.SetImageBytes(0, 0, std::vector<uint8_t>(image, image + dev::kImageSize));
    }
    // The program's own records and links as they were.
    g_CurrentImage = saved;
    // The edited flag is cleared and the links are re-initialised, so the program starts the test
    // as if nothing had been edited.
    g_bEditedSinceLoad = 0;
    program.InitLinks();
}

TEST_F(MainWindowTest, ANamedFirstOutputDownloadsUnlockedAndIsNotSentBack)
{
    PutNamedDeviceSetting(core, app->Document()->m_data);
    // The output blocks are captured before connecting, to prove later that the download wrote
    // none of them back.
    const std::vector<uint8_t> outputs = core.ImageBytes(0, kOutBlockOffset, 8 * kOutBlockSize);
    Connect();
    ASSERT_TRUE(PumpUntil([&] { return DeviceGot(0xA1, 9, SYS_ITEM_NAME); }));
    EXPECT_EQ(g_bDataLocked, 0);
    EXPECT_FALSE(view->LockPage()->isVisible());
    EXPECT_EQ(boxes.Count(), 0);
    for (int o = 0; o < 8; ++o) {
        const CKTV_OutData* out = app->Document()->m_data.GetOutData(o);
        EXPECT_EQ(out->GetGain(), 400 + 20 * o) << o;
        EXPECT_EQ(view->Strip(o)->LevelPos(), 400 + 20 * o) << o;
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(view->Strip(o)->m_bMixOn[k - 1], k == o % 4 + 1 ? 0 : 1) << o << " switch " << k;
        EXPECT_EQ(view->MixPage()->Strip(o)->Fader(o % 4 + 1).GetPos(), 0) << o;
    }
    // Showing the device's data is no edit: the outputs stay as the device
    // holds them and the name is the device's.
    ClearDeviceLog();
    ASSERT_TRUE(OutputWritesSettled());
    // After settling, no output-block write may appear at all: showing downloaded data must not
    // count as an edit.
    for (const devsim::Frame& f : core.ReceivedFrames())
        EXPECT_FALSE(f.command == 0xA1 && f.type == kBlockOut) << int(f.channel) << "/" << int(f.row);
    EXPECT_EQ(core.ImageBytes(0, kOutBlockOffset, 8 * kOutBlockSize), outputs);
    EXPECT_EQ(view->PresetNameButton()->GetWindowText(), "Studio A");

    // Switching mix 2 of output 2 back on mixes music input 2 in: the second
    // byte of its mix row, as the mix page's second fader shows.
    QTest::mouseClick(&view->Strip(1)->m_btnMix[1], Qt::LeftButton);
    testing_gui::ProcessEvents();
    EXPECT_EQ(app->Document()->m_data.GetOutData(1)->GetMixLevel(1), 100);
    EXPECT_EQ(view->MixPage()->Strip(1)->Fader(2).GetPos(), 100);
    ASSERT_TRUE(PumpUntil([&] { return DeviceGot(0xA1, kBlockOut, 1, kOutRowMix); }));
    // Both the untouched mix 1 byte and the newly switched mix 2 byte of output 2's mix row read
    // 100 on the device.
    EXPECT_EQ(core.ImageBytes(0, kOutBlockOffset + kOutBlockSize + kOutRowMix * kRowSize, 2),
              (std::vector<uint8_t>{100, 100}));
}

TEST_F(MainWindowTest, SignalWithTwoDialogsOpenEndsEveryLoopAndShutsTheLinkDown)
{
    Connect();
    // Two dialogs in their real loops, one opened from the other; then the
    // signal's close. A watchdog ends the loops the close leaves running.
    bool innerReturned = false;
    // watchdogNeeded records whether the watchdog had to step in; the test expects it never to
    // fire.
    bool watchdogNeeded = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // The watchdog ends every visible dialog so a stuck loop fails the test instead of hanging it.
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        watchdogNeeded = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<platform::Dialog*>(w); dialog && dialog->isVisible())
                dialog->EndDialog(IDCANCEL);
    });
    // Fifty milliseconds into the outer About loop, a second About opens from within it, and a
    // signal close is scheduled 100 milliseconds later.
    QTimer::singleShot(50, [&] {
        ASSERT_NE(QApplication::activeModalWidget(), nullptr);
        QTimer::singleShot(100, [&] { app->CloseForSignal(); });
        view->OnMenuCommand(ID_ABOUT);
        innerReturned = true;
    });
    watchdog.start(5000);
    // This call blocks until the outer dialog's loop ends; the close must end both loops without
    // the watchdog.
    view->OnMenuCommand(ID_ABOUT);
    watchdog.stop();
    EXPECT_FALSE(watchdogNeeded);
    EXPECT_TRUE(innerReturned);
    EXPECT_FALSE(app->MainFrame()->isVisible());
    EXPECT_FALSE(view->IsCommThreadAlive());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // What the dialogs' callers do next opens nothing that waits.
    watchdog.start(5000);
    view->OnMenuCommand(ID_ABOUT);
    watchdog.stop();
    EXPECT_FALSE(watchdogNeeded);
}

TEST_F(MainWindowTest, CorruptDownloadAnsweredNoClosesTheWindowWithoutHanging)
{
    // A bandwidth code beyond the table in output 0's first band.
    std::vector<uint8_t> band = core.ImageBytes(0, kOutBlockOffset, kRowSize);
    // Output 0's first band gets a bandwidth code of 400, and the row is written back into the
    // device image.
    EqBand row = EqBand::FromRow(band.data());
    row.wBandwidth = 400;
    row.ToRow(band.data());
    core.SetImageBytes(0, kOutBlockOffset, band);
    QStringList shown;
    // Every message box is answered No after a 100 ms pause, and its text is recorded.
    SetMessageBoxAnswerSource([&shown](const MessageBoxLook& look) {
        shown << look.text;
        // The user takes a moment to answer; the link keeps turning meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return IDNO;
    });
    // The network link is made reachable and connected directly; the download hits the bad band,
    // and answering No closes the window.
    view->NetSocket().SetReachable(1);
    ASSERT_TRUE(view->ConnectNet());
    ASSERT_TRUE(PumpUntil([&] { return !app->MainFrame()->isVisible(); }));
    // Exactly one box appears, its text starting with "File Data Error!", and the link thread is
    // stopped.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().startsWith("File Data Error!"));
    EXPECT_FALSE(view->IsCommThreadAlive());
}

} // namespace
