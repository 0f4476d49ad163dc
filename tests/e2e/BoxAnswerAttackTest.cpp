// Units plugged in and pulled while the program's other boxes show: the quit
// prompt, the presets dialog, the file dialogs of the preset loads, the
// disconnect notice with two units arriving at once, and a recall's master
// switch hold cut by a pulled cable. After each the test checks which unit is
// open, every unit's bytes, the HID path and its lock, and what the window
// shows. Cables are pulled with the removal reported first, so that a pull is
// the removal's notice and clean-up, not a failed read's link failure.
#include <cstddef>

#include "TwoUnitsFixture.h"

#include "app/MessageBox.h"
#include "pages/output/OutRoute_Dlg.h"
#include "model/PresetImage.h"

namespace e2e {
namespace {

const std::string kPath2 = "fake-hid-2";
constexpr size_t kMasterOnByte = offsetof(SysLevelBlock, byMasterOn);

bool IsNotice(const MessageBoxLook& look) { return look.text == "Connection failure!"; }

class BoxAnswerAttackTest : public TwoUnitsFixture {
protected:
    void PlugInA()
    {
        bus->Attach(core, kPath);
        ASSERT_TRUE(view->ConnectUsb(QString::fromStdString(kPath)));
        ASSERT_TRUE(PumpUntil([&] { return g_bOnline == 1; }));
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(OutputWritesSettled());
    }
    // Pulls unit A's cable inside a box: the notice shows (answered by
    // `boxes`) and the link closes.
    void PullA()
    {
        atPull = core.Snapshot();
        bus->DetachReportedFirst(kPath);
        EXPECT_TRUE(PumpUntil([&] { return !view->IsConnected() && NoticeCount() >= 1; })) << BoxTexts();
    }
    int NoticeCount() const { return int(std::count_if(boxes.Shown().begin(), boxes.Shown().end(), IsNotice)); }
    std::string BoxTexts() const
    {
        std::string texts;
        for (const auto& box : boxes.Shown())
            texts += " \"" + box.text.toStdString() + "\"";
        return texts;
    }
    bool SettledOn(devsim::DeviceCore& unit)
    {
        if (!PumpUntil([&] {
                return view->IsConnected() && g_bOnline == 1 && g_bBusy == 0 && view->Command().GetQueueCount() == 0;
            }))
            return false;
        for (int round = 0; round < 2; ++round) {
            testing_gui::ProcessEvents();
            const linktest::PollMark mark(unit);
            if (!PumpUntil([&] { return mark.Passed(); }))
                return false;
        }
        return PumpUntilIdle();
    }
    void ExpectOpenOn(const std::string& path)
    {
        EXPECT_TRUE(view->IsConnected());
        EXPECT_EQ(g_nConnectType, 1);
        EXPECT_EQ(devlink::HidPath().toStdString(), path);
        EXPECT_FALSE(view->IsDevicePathFree(QString::fromStdString(path))) << "the open unit's path is not locked";
    }

    devsim::DeviceState atPull;
};

// The quit prompt: a unit plugged in while it shows is held; the program then
// closes without connecting to it (no frame reaches it, nothing is locked).
TEST_F(BoxAnswerAttackTest, AUnitPluggedInWhileTheQuitPromptShowsIsLeftAloneByTheClose)
{
    const uint32_t serial = view->LinkSerial();
    core.ClearLog();
    const devsim::DeviceState before = core.Snapshot();
    testing_gui::ModalScript script;
    script.Then([&](platform::Dialog& d) {
        bus->Attach(core, kPath);
        testing_gui::ProcessEvents();
        EXPECT_FALSE(view->IsConnected()) << "a unit connected inside the quit prompt";
        QTest::mouseClick(d.GetDlgItemAs<platform::Button>(IDC_SAVE_DATA_NO), Qt::LeftButton);
        return platform::IDCANCEL;
    });
    ASSERT_TRUE(view->OnCloseButton());
    ASSERT_TRUE(PumpUntil([&] { return !app->MainFrame()->isVisible(); }));
    // Whatever was queued before the close has run.
    for (int i = 0; i < 5; ++i)
        testing_gui::ProcessEvents();
    EXPECT_EQ(view->LinkSerial(), serial) << "a link started while the program closed";
    EXPECT_EQ(g_nConnectType, 0);
    EXPECT_TRUE(devlink::HidPath().isEmpty());
    EXPECT_TRUE(view->IsDevicePathFree(QString::fromStdString(kPath)));
    EXPECT_EQ(core.ReceivedFrames().size(), 0u) << "the closing program talked to the unit plugged in at its prompt";
    ExpectKept(core.Snapshot(), before, "unit A");
}

// The quit prompt answered Yes after unit A's cable was pulled while it
// showed: the pull's notice has reset the program's outputs, the window shows
// that, and the file saved is what the window shows; the unit keeps
// everything it held when it was pulled, the user's last edit included.
TEST_F(BoxAnswerAttackTest, QuitPromptYesAfterAPullSavesWhatTheWindowShowsAndTheUnitKeepsItsOwn)
{
    PlugInA();
    if (HasFatalFailure())
        return;
    // The user types output 3's level.
    const int unitHeld = DeviceGain(core.Snapshot(), 2);
    CNumEdit& edit = view->Strip(2)->m_editLevel;
    QApplication::setActiveWindow(view->window());
    edit.setFocus(Qt::MouseFocusReason);
    testing_gui::ProcessEvents();
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("-10"));
    edit.parentWidget()->setFocus(Qt::OtherFocusReason); // commits on focus loss
    testing_gui::ProcessEvents();
    const int edited = view->Strip(2)->LevelPos();
    ASSERT_NE(edited, unitHeld);
    ASSERT_TRUE(PumpUntil([&] { return DeviceGain(core.Snapshot(), 2) == edited; }));
    ASSERT_TRUE(OutputWritesSettled());
    const QString path = dir.filePath("at-quit");
    AnswerFileDialogs(path);
    std::vector<int> shown;
    testing_gui::ModalScript script;
    script.Then([&](platform::Dialog& d) {
        PullA();
        for (int o = 0; o < g_nOutChannels; ++o)
            shown.push_back(view->Strip(o)->LevelPos());
        QTest::mouseClick(d.GetDlgItemAs<platform::Button>(platform::IDOK), Qt::LeftButton);
        return platform::IDOK;
    });
    ASSERT_TRUE(view->OnCloseButton());
    ASSERT_TRUE(PumpUntil([&] { return !app->MainFrame()->isVisible(); }));
    EXPECT_EQ(NoticeCount(), 1) << BoxTexts();
    ASSERT_EQ(DeviceGain(atPull, 2), edited);
    ExpectKept(core.Snapshot(), atPull, "unit A");

    const QString file = path + '.' + g_strPresetExt;
    ASSERT_TRUE(app->Document()->LoadPresetFile(file)) << file.toStdString();
    ASSERT_EQ(int(shown.size()), 8);
    for (int o = 0; o < 8; ++o) {
        const uint8_t* level = &g_CurrentImage.out[o].bytes[size_t(kOutRowBasic) * kRowSize + 2];
        EXPECT_EQ(level[0] | (level[1] << 8), shown[size_t(o)]) << "output " << o + 1 << " in the file";
    }
}

// Unit A's link fails (the unit stops answering) and keeps its HID path for
// the next open; the cable is then pulled and unit B plugged in on that path.
// B opens as itself with its own bytes, A keeps what it held, and B's own
// removal later is taken as B's.
TEST_F(BoxAnswerAttackTest, AUnitPluggedInOnTheFailedLinksPathOpensAsItself)
{
    PlugInA();
    if (HasFatalFailure())
        return;
    core.AddFault({devsim::FailureMode::Silence});
    ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected() && boxes.Count() >= 1; }, 30000)) << BoxTexts();
    ASSERT_TRUE(PumpUntilIdle());
    core.ClearFaults();
    atPull = core.Snapshot();
    bus->DetachReportedFirst(kPath);
    testing_gui::ProcessEvents();
    boxes.Clear();
    const devsim::DeviceState otherBefore = other.Snapshot();
    bus->Attach(other, kPath);
    ASSERT_TRUE(SettledOn(other)) << BoxTexts();
    ExpectOpenOn(kPath);
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    ExpectKept(other.Snapshot(), otherBefore, "unit B");
    ExpectKept(core.Snapshot(), atPull, "unit A");
    ExpectWindowShows(other);

    bus->DetachReportedFirst(kPath);
    EXPECT_TRUE(PumpUntil([&] { return !view->IsConnected() && NoticeCount() == 1; })) << BoxTexts();
    EXPECT_TRUE(devlink::HidPath().isEmpty());
    EXPECT_TRUE(view->IsDevicePathFree(QString::fromStdString(kPath)));
}

// "File Data Error!" answered No ends the program. Unit A's cable pulled while
// the box shows and unit B plugged in: the program ends without connecting
// to B.
TEST_F(BoxAnswerAttackTest, AUnitPluggedInWhileFileDataErrorShowsIsLeftAloneByNo)
{
    // A link group outside the table in output 4 of the current setting.
    core.SetImageBytes(0, OutAt(3) + kOutLinkGroupByte, {11});
    const devsim::DeviceState otherBefore = other.Snapshot();
    other.ClearLog();
    bool armed = true;
    int fileErrors = 0;
    SetMessageBoxAnswerSource([&](const MessageBoxLook& look) {
        if (!look.text.startsWith("File Data Error!"))
            return look.autoCloseAnswer;
        ++fileErrors;
        if (armed) {
            armed = false;
            atPull = core.Snapshot();
            bus->DetachReportedFirst(kPath);
            EXPECT_TRUE(PumpUntil([&] { return !view->IsConnected(); }));
            bus->Attach(other, kPath);
            testing_gui::ProcessEvents();
            EXPECT_FALSE(view->IsConnected()) << "a unit connected inside the box";
        }
        return platform::IDNO;
    });
    bus->Attach(core, kPath);
    ASSERT_TRUE(view->ConnectUsb(QString::fromStdString(kPath)));
    ASSERT_TRUE(PumpUntil([&] { return !armed; }));
    const uint32_t serial = view->LinkSerial();
    ASSERT_TRUE(PumpUntil([&] { return !app->MainFrame()->isVisible(); }));
    for (int i = 0; i < 5; ++i)
        testing_gui::ProcessEvents();
    SetMessageBoxAnswerSource({});
    EXPECT_EQ(fileErrors, 1);
    EXPECT_EQ(view->LinkSerial(), serial) << "a link started while the program closed";
    EXPECT_EQ(g_nConnectType, 0);
    EXPECT_TRUE(view->IsDevicePathFree(QString::fromStdString(kPath)));
    EXPECT_EQ(other.ReceivedFrames().size(), 0u) << "the closing program talked to the unit plugged in at its box";
    ExpectKept(other.Snapshot(), otherBefore, "unit B");
    ExpectKept(core.Snapshot(), atPull, "unit A, unplugged");
}

// The presets dialog: unit A pulled inside it, unit B plugged in; B connects
// once the dialog closes; a recall chosen meanwhile reaches neither unit.
TEST_F(BoxAnswerAttackTest, AnotherUnitPluggedInInsideThePresetsDialogConnectsAfterItWithItsOwnData)
{
    PlugInA();
    if (HasFatalFailure())
        return;
    const devsim::DeviceState otherBefore = other.Snapshot();
    other.ClearLog();
    testing_gui::ModalScript script;
    script.Then([&](platform::Dialog& d) {
        PullA();
        bus->Attach(other, kPath);
        testing_gui::ProcessEvents();
        EXPECT_FALSE(view->IsConnected()) << "a unit connected inside the presets dialog";
        DoubleClickPresetRow(d, 2);
        testing_gui::ProcessEvents();
        EXPECT_FALSE(view->IsConnected());
        EXPECT_EQ(other.ReceivedFrames().size(), 0u) << "the recall reached the unit plugged in meanwhile";
        return platform::IDCANCEL;
    });
    PresetMenu(ID_MODE_EXPORT);
    ASSERT_EQ(script.Shown(), 1);
    ASSERT_TRUE(SettledOn(other)) << BoxTexts();
    ExpectOpenOn(kPath);
    ExpectKept(other.Snapshot(), otherBefore, "unit B");
    ExpectKept(core.Snapshot(), atPull, "unit A, unplugged");
    ExpectWindowShows(other);
    EXPECT_EQ(g_byCurPreset, other.Snapshot().m_curPreset) << "the window shows the recalled preset, not B's";
}

// The file dialogs of the preset loads: unit A is pulled and unit B plugged in
// while the file is chosen. The file goes to the program only; B connects
// afterwards and keeps its bytes; the window shows B.
class LoadWhileUnitsSwapTest : public BoxAnswerAttackTest, public ::testing::WithParamInterface<int> {};

TEST_P(LoadWhileUnitsSwapTest, TheFileReachesNeitherUnit)
{
    PlugInA();
    if (HasFatalFailure())
        return;
    // A file of A's (its stored presets, or its current setting) saved
    // before, with every level moved so the file's own data is told apart.
    const int load = GetParam();
    const QString file = SaveFileThroughMenu(load == ID_LOAD_ALL_FILE ? ID_SAVE_ALL_FILE : ID_SAVE_PRESET_FILE,
                                             QStringLiteral("from-a"));
    ASSERT_FALSE(file.isEmpty());
    const devsim::DeviceState otherBefore = other.Snapshot();
    other.ClearLog();
    CHMX270View::SetFileChooserForTesting([&](bool, const QString&, const QString&) {
        PullA();
        bus->Attach(other, kPath);
        testing_gui::ProcessEvents();
        EXPECT_FALSE(view->IsConnected()) << "a unit connected inside the file dialog";
        return file;
    });
    PresetMenu(load);
    ASSERT_TRUE(SettledOn(other)) << BoxTexts();
    ExpectOpenOn(kPath);
    ExpectKept(other.Snapshot(), otherBefore, "unit B");
    ExpectKept(core.Snapshot(), atPull, "unit A, unplugged");
    ExpectWindowShows(other);
}

INSTANTIATE_TEST_SUITE_P(PresetFileAndLoadAll, LoadWhileUnitsSwapTest,
                         ::testing::Values(ID_LOAD_PRESET_FILE, ID_LOAD_ALL_FILE),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == ID_LOAD_ALL_FILE ? "LoadAll" : "PresetFile");
                         });

// Two units plugged in at once while the disconnect notice shows: one
// connects once it is answered, with its own path and lock; the other is
// neither locked nor spoken to.
TEST_F(BoxAnswerAttackTest, TwoUnitsArrivingWhileTheNoticeShowsConnectOneOfThem)
{
    PlugInA();
    if (HasFatalFailure())
        return;
    devsim::DeviceCore third;
    {
        const devsim::DeviceState b = other.Snapshot();
        third.Modify([&](devsim::DeviceState& s) { s = b; });
        third.SetImageBytes(0, OutAt(0), ProgramBlock(0, 555, kMapB[0]));
    }
    const devsim::DeviceState otherBefore = other.Snapshot();
    const devsim::DeviceState thirdBefore = third.Snapshot();
    other.ClearLog();
    third.ClearLog();
    bool armed = true;
    boxes.OnShown([&] {
        if (!armed || !IsNotice(boxes.Last()))
            return;
        armed = false;
        bus->Attach(other, kPath);
        bus->Attach(third, kPath2);
        testing_gui::ProcessEvents();
        EXPECT_FALSE(view->IsConnected()) << "a unit connected inside the notice";
    });
    atPull = core.Snapshot();
    bus->DetachReportedFirst(kPath);
    ASSERT_TRUE(PumpUntil([&] { return !armed; }));
    ASSERT_TRUE(PumpUntil([&] { return view->IsConnected(); })) << BoxTexts();
    const std::string path = devlink::HidPath().toStdString();
    devsim::DeviceCore& open = path == kPath ? other : third;
    devsim::DeviceCore& idle = path == kPath ? third : other;
    ASSERT_TRUE(SettledOn(open));
    ExpectOpenOn(path);
    EXPECT_TRUE(view->IsDevicePathFree(QString::fromStdString(path == kPath ? kPath2 : kPath)))
        << "the unit not connected is locked";
    EXPECT_EQ(idle.ReceivedFrames().size(), 0u) << "the unit not connected was spoken to";
    ExpectKept(other.Snapshot(), otherBefore, "unit B");
    ExpectKept(third.Snapshot(), thirdBefore, "unit C");
    ExpectKept(core.Snapshot(), atPull, "unit A, unplugged");
    ExpectWindowShows(open);
    EXPECT_EQ(NoticeCount(), 1) << BoxTexts();
}

// A recall holds the device's master switch off while its blocks and map go
// out. The cable pulled inside that hold (the presets dialog still open), the
// same unit plugged back: it connects after the dialog. A device left holding
// part of a setting stays silent, and the window shows the switch as the
// device holds it.
TEST_F(BoxAnswerAttackTest, ACablePulledInsideARecallsHoldLeavesTheUnitSilentAndShowsIt)
{
    PlugInA();
    if (HasFatalFailure())
        return;
    ASSERT_NE(core.Snapshot().m_sysLevel[kMasterOnByte], 0);
    testing_gui::ModalScript script;
    script.Then([&](platform::Dialog& d) {
        DoubleClickPresetRow(d, 3);
        EXPECT_TRUE(PumpUntil([&] { return core.Snapshot().m_sysLevel[kMasterOnByte] == 0; }))
            << "the recall did not hold the switch off";
        PullA();
        bus->Attach(core, kPath);
        testing_gui::ProcessEvents();
        EXPECT_FALSE(view->IsConnected());
        return platform::IDCANCEL;
    });
    PresetMenu(ID_MODE_EXPORT);
    ASSERT_EQ(script.Shown(), 1);
    ASSERT_TRUE(SettledOn(core)) << BoxTexts();
    ExpectOpenOn(kPath);
    EXPECT_EQ(core.Snapshot().m_sysLevel[kMasterOnByte], 0) << "the cut recall switched the device back on";
    EXPECT_EQ(g_SysLevel.byMasterOn, 0) << "the window does not show the switch as the device holds it";
}

// The data-lock dialog (lock, or unlock with the right password) whose unit
// is pulled while it shows, then plugged back: the unit keeps its bytes and
// its lock state, and the program takes that state from it.
class LockDialogWhoseUnitWentTest : public BoxAnswerAttackTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LockDialogWhoseUnitWentTest, TheUnitPluggedBackKeepsItsLockState)
{
    const bool unlock = GetParam();
    PlugInA();
    if (HasFatalFailure())
        return;
    if (unlock)
        ToggleDataLock("123456");
    ASSERT_EQ(g_bDataLocked, unlock ? 1 : 0);
    testing_gui::ModalScript script;
    script.Then([&](platform::Dialog& d) {
        PullA();
        return TypeLockPassword("123456")(d);
    });
    view->OnDataLockButton();
    ASSERT_EQ(script.Shown(), 1);
    ASSERT_TRUE(PumpUntilIdle());
    const bool lockedAtPull = atPull.m_images[0][OutAt(0) + kOutLockMarkerByte] == kLockMarker;
    ASSERT_EQ(lockedAtPull, unlock);
    core.ClearLog();
    bus->Attach(core, kPath);
    ASSERT_TRUE(SettledOn(core)) << BoxTexts();
    ExpectOpenOn(kPath);
    ExpectKept(core.Snapshot(), atPull, "unit A, plugged back");
    EXPECT_EQ(g_bDataLocked, lockedAtPull ? 1 : 0) << "the program's lock state is not the unit's";
    ExpectWindowShows(core);
}

INSTANTIATE_TEST_SUITE_P(LockAndUnlock, LockDialogWhoseUnitWentTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Unlock" : "Lock");
                         });

} // namespace
} // namespace e2e
