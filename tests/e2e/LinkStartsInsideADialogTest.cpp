// A link that starts while a dialog shows is not the link the dialog was
// asked about. The start-up connect waits until the dialog is answered, and
// a WiFi link that finds a unit again while the dialog shows (every module
// answers at the same address) takes none of the dialog's answer to that
// unit: the unit is read afresh once the dialog is gone, and the window then
// shows what it holds. Unit A is a used eight-output device, unit B a used
// six-output one (see TwoUnitsFixture).
#include "TwoUnitsFixture.h"

#include "presets/PWDlg.h"
#include "presets/ProgramDlg.h"
#include "widgets/grid/ComboGridCtrl.h"

namespace e2e {
namespace {

bool IsLinkFailure(const MessageBoxLook& look) { return look.text == "Connection failure!"; }

// ------------------------------------------- the WiFi link found B meanwhile

enum class Asked { PresetFileLoad, PresetsDialogRecall, PresetsDialogStore, DevicePassword, SaveAllFile };

const char* Name(Asked a)
{
    switch (a) {
    case Asked::PresetFileLoad: return "PresetFileLoad";
    case Asked::PresetsDialogRecall: return "PresetsDialogRecall";
    case Asked::PresetsDialogStore: return "PresetsDialogStore";
    case Asked::DevicePassword: return "DevicePassword";
    case Asked::SaveAllFile: return "SaveAllFile";
    }
    return "";
}

class DialogAnswerAfterWifiFoundAnotherUnitTest : public TwoUnitsFixture, public ::testing::WithParamInterface<Asked> {
protected:
    // Unit A connected over WiFi, with a preset file saved from it; the
    // all-presets file a Save All would write is not there.
    void ConnectAWithAPresetFile()
    {
        ConnectAOverWifi();
        ASSERT_TRUE(ConnectSettled());
        presetFile = SaveFileThroughMenu(ID_SAVE_PRESET_FILE, "stage-a");
        ASSERT_FALSE(presetFile.isEmpty());
        allFile = dir.filePath("backup." + g_strAllExt);
    }
    // The WiFi module drops while the dialog shows and unit B answers at its address.
    void BFound()
    {
        bBefore = other.Snapshot();
        DropWifi(&other);
    }
    // The file dialog answers `path` once B has been found while it showed.
    void ChooseAfterBFound(const QString& path)
    {
        CHMX270View::SetFileChooserForTesting([this, path](bool, const QString&, const QString&) {
            BFound();
            return path;
        });
    }
    // In the presets dialog: B is found, then row `slot` is double-clicked.
    testing_gui::ModalScript::Step BFoundThenRow(int slot)
    {
        return [this, slot](platform::Dialog& d) {
            BFound();
            DoubleClickPresetRow(d, slot);
            testing_gui::ProcessEvents();
            return platform::IDCANCEL;
        };
    }
    // Once the dialog is answered B is read as at a connect; neither unit
    // got the answer, and box `refusal` says why it went nowhere.
    void ExpectBReadAndTheAnswerRefused(int refusal)
    {
        ASSERT_TRUE(SettledOn(other)) << BoxTexts();
        EXPECT_EQ(g_nConnectType, 2);
        ASSERT_TRUE(refusal >= 0 && refusal < boxes.Count()) << BoxTexts();
        const QString text = boxes.Shown()[size_t(refusal)].text;
        EXPECT_TRUE(text == "Connection failure!" || text == "No connection can be opened") << BoxTexts();
        ExpectKept(other.Snapshot(), bBefore, "unit B");
        EXPECT_EQ(other.Snapshot().m_password, bBefore.m_password) << "unit B's password";
        ExpectKept(core.Snapshot(), aAtDrop, "unit A");
        ExpectWindowShows(other);
        EXPECT_FALSE(QFile::exists(allFile)) << "a backup of a unit the dialog was not asked about";
    }

    devsim::DeviceState bBefore;
    QString presetFile;
    QString allFile;
};

TEST_P(DialogAnswerAfterWifiFoundAnotherUnitTest, TheAnswerReachesNoUnitAndTheWindowShowsB)
{
    ConnectAWithAPresetFile();
    ASSERT_FALSE(HasFatalFailure());
    boxes.Clear();
    testing_gui::ModalScript script;

    switch (GetParam()) {
    case Asked::PresetFileLoad:
        ChooseAfterBFound(presetFile);
        PresetMenu(ID_LOAD_PRESET_FILE);
        break;
    case Asked::PresetsDialogRecall:
        script.Then(BFoundThenRow(2));
        PresetMenu(ID_MODE_EXPORT);
        break;
    case Asked::PresetsDialogStore:
        // Refused before its name is asked for: the unit listed is gone.
        script.Then(BFoundThenRow(3));
        PresetMenu(ID_MODE_IMPORT);
        break;
    case Asked::DevicePassword:
        script.Then([&](platform::Dialog& d) {
            BFound();
            QTest::keyClicks(static_cast<CPWDlg&>(d).Edit(), "654321");
            QTest::mouseClick(d.GetDlgItemAs<platform::Button>(platform::IDOK), Qt::LeftButton);
            return platform::IDCANCEL; // not reached: OK ended the dialog
        });
        ChooseFromPopup(ID_DEVICE_PASSWORD);
        QTest::mouseClick(view->GetDlgItem(IDC_SETTINGS_BUTTON), Qt::LeftButton);
        break;
    case Asked::SaveAllFile:
        ChooseAfterBFound(allFile);
        PresetMenu(ID_SAVE_ALL_FILE);
        break;
    }
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(script.Done()) << "a dialog did not show";

    ExpectBReadAndTheAnswerRefused(boxes.Count() - 1);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogAnswerAfterWifiFoundAnotherUnitTest,
                         ::testing::Values(Asked::PresetFileLoad, Asked::PresetsDialogRecall,
                                           Asked::PresetsDialogStore, Asked::DevicePassword, Asked::SaveAllFile),
                         [](const ::testing::TestParamInfo<Asked>& info) { return std::string(Name(info.param)); });

// ---------------------- an action chosen from the popup in which B was found

// Unit B answers at the module's address while the preset or settings popup
// shows; the action chosen from it then meets a unit that waits to be read.
// It is refused with a message, leaves nothing of itself on screen, and B
// is read once the dialog is answered.
class ActionFromThePopupInWhichBWasFoundTest : public DialogAnswerAfterWifiFoundAnotherUnitTest {};

TEST_P(ActionFromThePopupInWhichBWasFoundTest, IsRefusedWithAMessageAndTheWindowShowsB)
{
    ConnectAWithAPresetFile();
    ASSERT_FALSE(HasFatalFailure());
    AnswerFileDialogs(GetParam() == Asked::SaveAllFile ? dir.filePath("backup") : presetFile);
    boxes.Clear();
    const int command = [&] {
        switch (GetParam()) {
        case Asked::PresetFileLoad: return ID_LOAD_PRESET_FILE;
        case Asked::PresetsDialogRecall: return ID_MODE_EXPORT;
        case Asked::PresetsDialogStore: return ID_MODE_IMPORT;
        case Asked::DevicePassword: return ID_DEVICE_PASSWORD;
        case Asked::SaveAllFile: return ID_SAVE_ALL_FILE;
        }
        return 0;
    }();
    CHMX270View::SetPopupRunnerForTesting([&](QMenu&, QPoint) {
        BFound();
        return command;
    });
    QString storedName;
    testing_gui::ModalScript script;
    switch (GetParam()) {
    case Asked::PresetsDialogRecall:
    case Asked::PresetsDialogStore:
        script.Then([&](platform::Dialog& d) {
            const int row = GetParam() == Asked::PresetsDialogStore ? 3 : 2;
            storedName = dynamic_cast<CProgramDlg&>(d).Grid()->GetItemText(row, 1);
            DoubleClickPresetRow(d, row);
            EXPECT_TRUE(PumpUntil([&] { return boxes.Count() >= 1; })) << "the action said nothing";
            EXPECT_EQ(dynamic_cast<CProgramDlg&>(d).Grid()->GetItemText(row, 1), storedName);
            EXPECT_EQ(g_bBusy, 0) << "the window waits for a batch that cannot run";
            return platform::IDCANCEL;
        });
        break;
    case Asked::DevicePassword:
        script.Then([&](platform::Dialog& d) {
            QTest::keyClicks(static_cast<CPWDlg&>(d).Edit(), "654321");
            QTest::mouseClick(d.GetDlgItemAs<platform::Button>(platform::IDOK), Qt::LeftButton);
            return platform::IDCANCEL; // not reached: OK ended the dialog
        });
        break;
    default: break;
    }
    QTest::mouseClick(view->GetDlgItem(command == ID_DEVICE_PASSWORD ? IDC_SETTINGS_BUTTON : IDC_MODE_BUTTON),
                      Qt::LeftButton);
    testing_gui::ProcessEvents();
    CHMX270View::SetPopupRunnerForTesting({});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(script.Done()) << "a dialog did not show";

    ExpectBReadAndTheAnswerRefused(0);
    // Nothing of a refused store is shown: the name is B's own.
    EXPECT_NE(FixedToCString(reinterpret_cast<const char*>(g_CurrentImage.name), int(kImageNameSize)), "Stage A");
}

INSTANTIATE_TEST_SUITE_P(Actions, ActionFromThePopupInWhichBWasFoundTest,
                         ::testing::Values(Asked::PresetFileLoad, Asked::PresetsDialogRecall,
                                           Asked::PresetsDialogStore, Asked::DevicePassword, Asked::SaveAllFile),
                         [](const ::testing::TestParamInfo<Asked>& info) { return std::string(Name(info.param)); });

// ------------------------------------------------- the start-up connect

class StartUpConnectInsideADialogTest : public TwoUnitsFixture {};

TEST_F(StartUpConnectInsideADialogTest, UsbChosenInTheLinkPopupOpensTheUnitOnceWithItsPathAndLock)
{
    // A is plugged in before the program starts; the WiFi module is in reach
    // too, so the connect button offers "USB" and "WIFI".
    PlugInUnseen(core);
    view->NetSocket().SetTarget("127.0.0.1", server.Port());
    view->NetSocket().SetReachable(1);
    QStringList offered;
    CHMX270View::SetPopupRunnerForTesting([&](QMenu& menu, QPoint) {
        offered = MenuTexts(&menu);
        FireStartUpConnect();
        EXPECT_FALSE(view->IsConnected()) << "the start-up connect ran inside the popup";
        return CLinkSession::ID_LINK_USB;
    });
    QTest::mouseClick(view->ConnectButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    CHMX270View::SetPopupRunnerForTesting({});
    EXPECT_EQ(offered, QStringList({"USB", "WIFI"}));
    ASSERT_TRUE(ConnectSettled(core)) << BoxTexts();

    ExpectOpenOverUsb(core);
    // The link carries the program's polls, and the unit's removal is its own.
    core.ClearLog();
    ASSERT_TRUE(LinkQuiet(core));
    const int notices = int(std::count_if(boxes.Shown().begin(), boxes.Shown().end(), IsLinkFailure));
    bus->DetachReportedFirst(kPath);
    ASSERT_TRUE(PumpUntil([&] {
        return !view->IsConnected()
            && int(std::count_if(boxes.Shown().begin(), boxes.Shown().end(), IsLinkFailure)) == notices + 1;
    })) << BoxTexts();
    EXPECT_TRUE(devlink::HidPath().isEmpty());
    EXPECT_TRUE(view->IsDevicePathFree(QString::fromStdString(kPath)));
    // Plugged back, it connects again.
    bus->Attach(core, kPath);
    EXPECT_TRUE(ConnectSettled(core));
}

TEST_F(StartUpConnectInsideADialogTest, PresetFileChosenOfflineLoadsIntoTheProgramAndTheUnitKeepsItsOwn)
{
    // A preset file of a used program: unit B's setting.
    bus->Attach(other, kPath);
    OpenUsb(kPath);
    const QString file = SaveFileThroughMenu(ID_SAVE_PRESET_FILE, "stage-b");
    ASSERT_FALSE(file.isEmpty());
    bus->DetachReportedFirst(kPath);
    ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected() && devlink::HidPath().isEmpty(); }));

    // A restart with unit A plugged in; the file is chosen before the
    // start-up connect fires.
    StartProgram();
    view->NetSocket().SetTarget("127.0.0.1", 1);
    PlugInUnseen(core);
    const devsim::DeviceState aBefore = core.Snapshot();
    CHMX270View::SetFileChooserForTesting([&](bool, const QString&, const QString&) {
        FireStartUpConnect();
        EXPECT_FALSE(view->IsConnected()) << "the start-up connect ran inside the file dialog";
        return file;
    });
    PresetMenu(ID_LOAD_PRESET_FILE);
    ASSERT_TRUE(ConnectSettled(core)) << BoxTexts();

    ExpectKept(core.Snapshot(), aBefore, "unit A");
    EXPECT_EQ(platform::ReadLE16(core.Snapshot().m_sysLevel.data()), platform::ReadLE16(aBefore.m_sysLevel.data()))
        << "unit A's master volume";
    ExpectWindowShows(core);
}

} // namespace
} // namespace e2e
