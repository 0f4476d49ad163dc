// Closes from used states, through the real window against the simulator: a
// unit with its own map, levels and stored presets, one of them current. A
// role chosen on the output page holds the master switch off while the map
// and the output's crossover go, and the unit plays again after the close,
// the crossover first, also where the unit refuses the map on every try. A
// level typed without Enter goes with the rename to "Custom" whatever the
// program did just before (a recall, a file load, a reconnect, another unit,
// a data lock on six outputs) and whichever closes meet (the window
// manager's, a signal, the display's loss, a box under way). A close whose
// rename did not go shows the name the unit holds.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QCursor>
#include <qpa/qwindowsysteminterface.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CloseTerms.h"
#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "RoleHoldFixture.h"
#include "controls/NumEdit.h"
#include "pages/output/OutRoute_Dlg.h"

namespace e2e {
namespace {


using Close = MainWindowFixture::Close;

struct Row {
    const char* name;
    Close close;
    bool mapRefused; // the unit answers every try of the map with a retry
    bool usb = false; // the unit is on USB, not WiFi
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

const Row kRows[] = {
    {"WindowManagerMapTaken", Close::WindowManager, false},
    {"CloseButtonMapTaken", Close::CloseButton, false},
};
// The refusal is the map's answer while the close waits: the crossover and
// the switch go after it.
const Row kRefusedRows[] = {
    {"ConnectButtonMapRefused", Close::ConnectButton, true},
    {"WindowManagerMapRefused", Close::WindowManager, true},
    {"CloseButtonMapRefused", Close::CloseButton, true},
    {"UsbConnectButtonMapRefused", Close::ConnectButton, true, true},
    {"UsbWindowManagerMapRefused", Close::WindowManager, true, true},
};

// Closes the link as `close` says, through the window.
using ClosingFixture = MainWindowFixture;

class CloseAttackTest : public RoleHoldFixture, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        RoleHoldFixture::SetUp();
        ConnectUsedUnit(GetParam().usb);
        if (HasFatalFailure())
            return;
        ClearDeviceLog();
    }
    void CloseAsTheRowSays() { CloseBy(GetParam().close); }
};

TEST_P(CloseAttackTest, TheUnitPlaysAgainAndTheWindowShowsItsMap)
{
    const Row& row = GetParam();
    const devsim::DeviceState before = core.Snapshot();
    ASSERT_NO_FATAL_FAILURE(ChangeRoleUnderTheHold(row.mapRefused));

    CloseAsTheRowSays();
    EXPECT_FALSE(view->IsCommThreadAlive());
    for (int i = 0; i < 5; ++i)
        testing_gui::ProcessEvents();

    // The crossover reached the unit while the switch was off, and the
    // switch came back after it: the hold's own two writes of the switch.
    const XoverArrival xover = OutputXoverArrival(before.m_sysLevel[kMasterOnByte]);
    EXPECT_FALSE(xover.withSwitchOn) << "the crossover arrived with the switch on";
    EXPECT_TRUE(xover.row.has_value()) << "the crossover did not go";
    EXPECT_TRUE(xover.switchBackAfter) << "the switch did not come back after the crossover";
    EXPECT_EQ(core.CountFrames(kLevelWrite), 2u);

    // The unit holds what it held, but the map it took (not the refused one)
    // and the crossover.
    devsim::DeviceState expected = before;
    Roles unitMap = kMap;
    unitMap[kOutput] = row.mapRefused ? kMap[kOutput] : kNewRole;
    expected.m_outputMap[kOutput] = uint8_t(unitMap[kOutput]);
    TakeXover(xover, expected);
    const devsim::DeviceState now = core.Snapshot();
    EXPECT_EQ(int(now.m_sysLevel[kMasterOnByte]), 1) << "the unit stays muted";
    ExpectDeviceHolds(now, expected, "the unit", 0, 0);
    EXPECT_EQ(int(now.m_curPreset), int(before.m_curPreset));

    // A refused map is told once; the window that stays shows the unit's.
    if (row.mapRefused) {
        ExpectToldNotSentOnce();
    } else {
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    }
    if (row.close == Close::ConnectButton) {
        EXPECT_EQ(ProgramRoleFaults(unitMap), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Closes, CloseAttackTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(MapRefused, CloseAttackTest, ::testing::ValuesIn(kRefusedRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A level typed without Enter, then a close, from states a used program is in
// on a unit whose setting is a stored preset: a recall just done, a preset
// file just loaded, a link closed and opened again, another unit on its own
// stored preset after a disconnect, a six-output unit with a data lock. The
// close ends by itself, the unit gets the level and the rename (its few
// writes) and keeps what else it holds, and no box shows.
enum class State { RecallJustDone, FileLoadJustDone, AfterReconnect, OtherUnitAfterReconnect, SixOutputsLocked };

struct StateRow {
    const char* name;
    State state;
    Close close;
};

void PrintTo(const StateRow& row, std::ostream* os) { *os << row.name; }

const StateRow kStateRows[] = {
    {"RecallJustDoneWindowManager", State::RecallJustDone, Close::WindowManager},
    {"RecallJustDoneConnectButton", State::RecallJustDone, Close::ConnectButton},
    {"FileLoadJustDoneWindowManager", State::FileLoadJustDone, Close::WindowManager},
    {"AfterReconnectWindowManager", State::AfterReconnect, Close::WindowManager},
    {"AfterReconnectConnectButton", State::AfterReconnect, Close::ConnectButton},
    {"OtherUnitAfterReconnectWindowManager", State::OtherUnitAfterReconnect, Close::WindowManager},
    {"SixOutputsLockedWindowManager", State::SixOutputsLocked, Close::WindowManager},
    {"SixOutputsLockedConnectButton", State::SixOutputsLocked, Close::ConnectButton},
    {"SixOutputsLockedSignal", State::SixOutputsLocked, Close::Signal},
    {"RecallJustDoneSignal", State::RecallJustDone, Close::Signal},
};

constexpr int kLevelMinus10 = 500;

class UsedStateCloseTest : public ClosingFixture, public ::testing::WithParamInterface<StateRow> {
protected:
    static std::vector<uint8_t> NameBytes(const char* name)
    {
        std::vector<uint8_t> bytes(devsim::kNameBytes, 0);
        CStringToFixed(reinterpret_cast<char*>(bytes.data()), int(bytes.size()), QString::fromLatin1(name));
        return bytes;
    }
    void UseUnit(int outputs, int gains, int stored, const char* name)
    {
        PrepareDevice(outputs, kMap, kMap, gains, 52);
        core.SetImageBytes(stored, devsim::kNameOffset, NameBytes(name));
        core.Modify([stored](devsim::DeviceState& s) {
            s.m_images[0] = s.m_images[stored];
            s.m_curPreset = uint8_t(stored);
        });
    }
    void SetUp() override
    {
        ClosingFixture::SetUp();
        const StateRow& row = GetParam();
        UseUnit(row.state == State::SixOutputsLocked ? 6 : 8, 200, 1, "Rock");
        if (row.state == State::RecallJustDone || row.state == State::FileLoadJustDone)
            core.Modify([](devsim::DeviceState& s) { s.m_curPreset = 0; });
        Connect();
        QApplication::setActiveWindow(app->MainFrame());
        switch (row.state) {
        case State::RecallJustDone:
            core.SetImageBytes(3, devsim::kNameOffset, NameBytes("Jazz"));
            RecallDevicePreset(3, [] { return g_byCurPreset == 3 && g_bBusy == 0 && g_bOnline == 1; });
            ASSERT_TRUE(PumpUntilIdle());
            break;
        case State::FileLoadJustDone: {
            const QString path = SaveFileThroughMenu(ID_SAVE_PRESET_FILE, "used");
            ASSERT_FALSE(path.isEmpty());
            LoadThroughMenu(ID_LOAD_PRESET_FILE, path, ReadFile(path));
            ASSERT_TRUE(PumpUntilIdle());
            break;
        }
        case State::AfterReconnect:
            Disconnect();
            Connect();
            break;
        case State::OtherUnitAfterReconnect:
            // An edit renames the first unit, then the link closes and
            // another unit on its own stored preset answers.
            TypeAndEnter(view->Strip(3)->m_editLevel, "-20");
            ASSERT_TRUE(EditReachedTheDevice(3));
            Disconnect();
            UseUnit(8, 300, 2, "Jazz");
            Connect();
            ASSERT_EQ(int(g_byCurPreset), 2);
            ASSERT_EQ(view->PresetNameButton()->GetWindowText().toStdString(), "Jazz");
            break;
        case State::SixOutputsLocked:
            ToggleDataLock("s3 ret");
            ASSERT_EQ(core.Snapshot().m_images[0][OutAt(0) + kOutLockMarkerByte], kLockMarker);
            break;
        }
        ASSERT_TRUE(OutputWritesSettled());
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
        ClearDeviceLog();
    }
    void CloseAsTheRowSays() { CloseBy(GetParam().close); }
};

TEST_P(UsedStateCloseTest, EndsByItselfWithTheLevelAndTheRename)
{
    const StateRow& row = GetParam();
    devsim::DeviceState expected = core.Snapshot();
    const bool locked = expected.m_images[0][OutAt(0) + kOutLockMarkerByte] == kLockMarker;
    const int presetBefore = int(g_byCurPreset);
    std::vector<uint8_t> block = ProgramBlock(1, kLevelMinus10);
    if (locked)
        block = Scrambled(block.data());
    // Only the level row changes.
    const size_t row0 = size_t(kOutRowBasic) * kRowSize;
    std::copy(block.begin() + std::ptrdiff_t(row0), block.begin() + std::ptrdiff_t(row0 + kRowSize),
              expected.m_images[0].begin() + std::ptrdiff_t(OutAt(1) + row0));
    const std::vector<uint8_t> custom = NameBytes("Custom");
    const bool renames = presetBefore != 0 || view->PresetNameButton()->GetWindowText() != "Custom";
    if (renames)
        std::copy(custom.begin(), custom.end(), expected.m_images[0].begin() + devsim::kNameOffset);

    CNumEdit& field = view->Strip(1)->m_editLevel;
    TypeWithoutEnter(field, "-10");

    EXPECT_TRUE(EndsByItself([&] { CloseAsTheRowSays(); }, 6000)) << "the close did not end by itself";
    EXPECT_FALSE(view->IsCommThreadAlive());
    for (int i = 0; i < 5; ++i)
        testing_gui::ProcessEvents();
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    const devsim::DeviceState now = core.Snapshot();
    ExpectDeviceHolds(now, expected, "the unit", 0, 0);
    EXPECT_EQ(now.m_outputMap, expected.m_outputMap);
    EXPECT_EQ(now.m_sysLevel, expected.m_sysLevel);
    EXPECT_EQ(now.m_password, expected.m_password);
    EXPECT_EQ(int(now.m_curPreset), int(expected.m_curPreset));
    EXPECT_LE(core.CountFrames(kNameWrite), kRenameWritesAtMost) << "the name write was repeated";
    if (renames) {
        EXPECT_GE(core.CountFrames(kNameWrite), 1u);
    }
    if (row.close == Close::ConnectButton) {
        EXPECT_EQ(view->PresetNameButton()->GetWindowText().toStdString(), "") << "a closed link shows a name";
    }
}

INSTANTIATE_TEST_SUITE_P(States, UsedStateCloseTest, ::testing::ValuesIn(kStateRows),
                         [](const ::testing::TestParamInfo<StateRow>& info) { return std::string(info.param.name); });


// Two closes asked at once on a unit playing its stored preset, a level typed
// without Enter: the window manager's close or a signal while the connect
// button's close waits, or while the close button's prompt shows. Each ends
// by itself with the window closed, the level and the rename on the unit and
// no box.
enum class Second { WindowManagerDuringWait, SignalDuringWait, WindowManagerDuringPrompt, SignalDuringPrompt };

struct TwoRow {
    const char* name;
    Close first;
    Second second;
};

void PrintTo(const TwoRow& row, std::ostream* os) { *os << row.name; }

const TwoRow kTwoRows[] = {
    {"ConnectButtonThenWindowManager", Close::ConnectButton, Second::WindowManagerDuringWait},
    {"ConnectButtonThenSignal", Close::ConnectButton, Second::SignalDuringWait},
    {"CloseButtonThenWindowManager", Close::CloseButton, Second::WindowManagerDuringWait},
    {"PromptThenWindowManager", Close::CloseButton, Second::WindowManagerDuringPrompt},
    {"PromptThenSignal", Close::CloseButton, Second::SignalDuringPrompt},
};

class TwoClosesTest : public ClosingFixture, public ::testing::WithParamInterface<TwoRow> {
protected:
    void SetUp() override
    {
        ClosingFixture::SetUp();
        PrepareDevice(8, kMap, kMap, 200, 52);
        core.Modify([](devsim::DeviceState& s) {
            s.m_images[0] = s.m_images[kCurrent];
            s.m_curPreset = kCurrent;
        });
        Connect();
        QApplication::setActiveWindow(app->MainFrame());
        ASSERT_EQ(int(g_byCurPreset), kCurrent);
        ClearDeviceLog();
        // The level's answer comes late, within the link's limit: the close
        // still waits for it when the second close comes, however fast the
        // machine sends the level and the rename.
        core.AddFault({devsim::FailureMode::ReplyDelay, 1, kStripLevelWrite, devlink::Timing().netRecvTimeoutMs / 2});
    }
    void SecondClose()
    {
        if (GetParam().second == Second::WindowManagerDuringWait || GetParam().second == Second::WindowManagerDuringPrompt)
            QWindowSystemInterface::handleCloseEvent(app->MainFrame()->windowHandle());
        else
            app->CloseForSignal();
        testing_gui::ProcessEvents();
    }
};

TEST_P(TwoClosesTest, EndsByItselfWithTheLevelAndTheRename)
{
    const TwoRow& row = GetParam();
    devsim::DeviceState expected = core.Snapshot();
    const std::vector<uint8_t> block = ProgramBlock(1, kLevelMinus10);
    std::copy(block.begin(), block.end(), expected.m_images[0].begin() + std::ptrdiff_t(OutAt(1)));
    std::vector<uint8_t> custom(devsim::kNameBytes, 0);
    CStringToFixed(reinterpret_cast<char*>(custom.data()), int(custom.size()), QStringLiteral("Custom"));
    std::copy(custom.begin(), custom.end(), expected.m_images[0].begin() + devsim::kNameOffset);

    CNumEdit& field = view->Strip(1)->m_editLevel;
    TypeWithoutEnter(field, "-10");

    bool asked = false;
    QTimer probe;
    if (row.second == Second::WindowManagerDuringWait || row.second == Second::SignalDuringWait) {
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const QCursor* cursor = QApplication::overrideCursor();
            if (!cursor || cursor->shape() != Qt::WaitCursor)
                return;
            probe.stop();
            asked = true;
            SecondClose();
        });
        probe.start();
    }
    const bool endedByItself = EndsByItself([&] {
        if (row.first == Close::CloseButton) {
            testing_gui::ModalScript quitPrompt;
            quitPrompt.Then([&](platform::Dialog& d) {
                if (row.second == Second::WindowManagerDuringPrompt || row.second == Second::SignalDuringPrompt) {
                    asked = true;
                    SecondClose();
                    if (row.second == Second::SignalDuringPrompt)
                        return 0; // the signal ended the prompt's loop
                }
                QTest::mouseClick(d.GetDlgItemAs<platform::Button>(IDC_SAVE_DATA_NO), Qt::LeftButton);
                return platform::IDCANCEL;
            });
            QTest::mouseClick(view->GetDlgItem(IDC_CLOSE), Qt::LeftButton);
        } else {
            QTest::mouseClick(view->ConnectButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        }
        EXPECT_TRUE(PumpUntil([&] { return !app->MainFrame()->isVisible(); })) << "a close was lost";
    }, 8000);
    probe.stop();
    ASSERT_TRUE(asked) << "the second close was never asked";
    EXPECT_TRUE(endedByItself) << "the close did not end by itself";
    EXPECT_FALSE(view->IsCommThreadAlive());
    for (int i = 0; i < 5; ++i)
        testing_gui::ProcessEvents();
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    const devsim::DeviceState now = core.Snapshot();
    ExpectDeviceHolds(now, expected, "the unit", 0, 0);
    EXPECT_EQ(now.m_sysLevel, expected.m_sysLevel);
    EXPECT_EQ(int(now.m_curPreset), int(expected.m_curPreset));
    EXPECT_LE(core.CountFrames(kNameWrite), kRenameWritesAtMost) << "the name write was repeated";
}

INSTANTIATE_TEST_SUITE_P(TwoCloses, TwoClosesTest, ::testing::ValuesIn(kTwoRows),
                         [](const ::testing::TestParamInfo<TwoRow>& info) { return std::string(info.param.name); });

// A signal while a recall from the presets dialog holds the master switch
// off: the program ends within the signal's budget and the unit plays again.
class SignalDuringARecallTest : public ClosingFixture {};

TEST_F(SignalDuringARecallTest, TheProgramEndsAndTheUnitPlays)
{
    PrepareDevice(8, kMap, kMap, 200, 52);
    core.Modify([](devsim::DeviceState& s) {
        s.m_sysLevel[kMasterOnByte] = 1;
        s.m_images[0] = s.m_images[kCurrent];
        s.m_curPreset = kCurrent;
    });
    Connect();
    QApplication::setActiveWindow(app->MainFrame());
    ClearDeviceLog();
    bool signalled = false;
    RecallDevicePreset(3, [&] {
        if (!signalled && core.Snapshot().m_sysLevel[kMasterOnByte] == 0) {
            signalled = true;
            app->CloseForSignal();
        }
        return signalled;
    });
    ASSERT_TRUE(signalled);
    EXPECT_TRUE(PumpUntil([&] { return !app->MainFrame()->isVisible(); }));
    EXPECT_FALSE(view->IsCommThreadAlive());
    for (int i = 0; i < 5; ++i)
        testing_gui::ProcessEvents();
    EXPECT_EQ(int(core.Snapshot().m_sysLevel[kMasterOnByte]), 1) << "the unit stays muted";
}

// The level reaches a unit on its stored preset, which refuses the rename's
// name write on every try; the connect button's close tells the user, and
// under the box the name field and the level show what the unit holds.
class StoredPresetCloseTest : public ClosingFixture {};

TEST_F(StoredPresetCloseTest, UnderTheBoxTheFieldsShowWhatTheUnitHolds)
{
    PrepareDevice(8, kMap, kMap, 200, 52);
    std::vector<uint8_t> rock(devsim::kNameBytes, 0);
    CStringToFixed(reinterpret_cast<char*>(rock.data()), int(rock.size()), QStringLiteral("Rock"));
    core.SetImageBytes(kCurrent, devsim::kNameOffset, rock);
    core.Modify([](devsim::DeviceState& s) {
        s.m_images[0] = s.m_images[kCurrent];
        s.m_curPreset = kCurrent;
    });
    Connect();
    QApplication::setActiveWindow(app->MainFrame());
    ClearDeviceLog();
    ASSERT_EQ(view->PresetNameButton()->GetWindowText().toStdString(), "Rock");
    core.AddFault({devsim::FailureMode::RetryAlways, -1, kNameWrite});
    CNumEdit& field = view->Strip(1)->m_editLevel;
    TypeWithoutEnter(field, "-10");
    std::string nameUnderBox, levelUnderBox;
    boxes.OnShown([&] {
        nameUnderBox = view->PresetNameButton()->GetWindowText().toStdString();
        levelUnderBox = view->Strip(1)->m_editLevel.text().toStdString();
    });
    QTest::mouseClick(view->ConnectButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected(); }));
    const devsim::DeviceState now = core.Snapshot();
    ASSERT_EQ(boxes.Count(), 1) << BoxTexts();
    EXPECT_EQ(boxes.Last().text.toStdString(), kNotSentText);
    EXPECT_EQ(std::vector<uint8_t>(now.m_images[0].begin() + devsim::kNameOffset,
                                   now.m_images[0].begin() + devsim::kNameOffset + devsim::kNameBytes), rock);
    EXPECT_EQ(nameUnderBox, "Rock") << "the name field shows a name the unit does not hold";
    EXPECT_EQ(levelUnderBox, "-10.0dB") << "the level the unit took is not shown";
}

// A signal while the connect button's close shows that the edits did not go
// (the unit refused the level on every try): the window closes once the box
// is gone, no second box shows, and the unit keeps its level.
TEST_F(StoredPresetCloseTest, ASignalUnderTheBoxClosesTheWindow)
{
    PrepareDevice(8, kMap, kMap, 200, 52);
    core.Modify([](devsim::DeviceState& s) {
        s.m_images[0] = s.m_images[kCurrent];
        s.m_curPreset = kCurrent;
    });
    Connect();
    QApplication::setActiveWindow(app->MainFrame());
    ClearDeviceLog();
    const devsim::DeviceState before = core.Snapshot();
    core.AddFault({devsim::FailureMode::RetryAlways, -1, {.command = 0xA1, .type = kBlockOut, .channel = 1}});
    CNumEdit& field = view->Strip(1)->m_editLevel;
    TypeWithoutEnter(field, "-10");
    boxes.OnShown([&] { app->CloseForSignal(); });
    QTest::mouseClick(view->ConnectButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(PumpUntil([&] { return !view->IsConnected() && !app->MainFrame()->isVisible(); })) << "the signal was lost";
    EXPECT_FALSE(view->IsCommThreadAlive());
    for (int i = 0; i < 5; ++i)
        testing_gui::ProcessEvents();
    ASSERT_EQ(boxes.Count(), 1) << BoxTexts();
    EXPECT_EQ(boxes.Last().text.toStdString(), kNotSentText);
    ExpectDeviceHolds(core.Snapshot(), before, "the unit", 0, 0);
    EXPECT_EQ(int(core.Snapshot().m_curPreset), kCurrent);
}

// The display goes while the close button's prompt shows, a level typed and
// taken before it on a unit playing its stored preset: the level and the
// rename reach the unit within the budget and no box opens.
TEST_F(StoredPresetCloseTest, TheDisplaysLossUnderThePromptSendsTheLevelAndTheRename)
{
    PrepareDevice(8, kMap, kMap, 200, 52);
    core.Modify([](devsim::DeviceState& s) {
        s.m_images[0] = s.m_images[kCurrent];
        s.m_curPreset = kCurrent;
    });
    Connect();
    QApplication::setActiveWindow(app->MainFrame());
    ClearDeviceLog();
    devsim::DeviceState expected = core.Snapshot();
    const std::vector<uint8_t> block = ProgramBlock(1, kLevelMinus10);
    std::copy(block.begin(), block.end(), expected.m_images[0].begin() + std::ptrdiff_t(OutAt(1)));
    std::vector<uint8_t> custom(devsim::kNameBytes, 0);
    CStringToFixed(reinterpret_cast<char*>(custom.data()), int(custom.size()), QStringLiteral("Custom"));
    std::copy(custom.begin(), custom.end(), expected.m_images[0].begin() + devsim::kNameOffset);
    CNumEdit& field = view->Strip(1)->m_editLevel;
    TypeWithoutEnter(field, "-10");
    testing_gui::ModalScript quitPrompt;
    quitPrompt.Then([&](platform::Dialog&) {
        CHMX270App::StopLinksAtExit();
        return platform::IDCANCEL;
    });
    QTest::mouseClick(view->GetDlgItem(IDC_CLOSE), Qt::LeftButton);
    ASSERT_EQ(quitPrompt.Shown(), 1);
    EXPECT_FALSE(view->IsCommThreadAlive());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    ExpectDeviceHolds(core.Snapshot(), expected, "the unit", 0, 0);
    EXPECT_LE(core.CountFrames(kNameWrite), kRenameWritesAtMost) << "the name write was repeated";
}

// The window manager's close the moment the connect's progress window has
// gone, a level typed: the connect's last reads and the level go, the rename
// follows, and the close ends by itself with no box.
TEST_F(StoredPresetCloseTest, ACloseAsTheConnectEndsSendsTheLevelAndTheRename)
{
    PrepareDevice(8, kMap, kMap, 200, 52);
    core.Modify([](devsim::DeviceState& s) {
        s.m_images[0] = s.m_images[kCurrent];
        s.m_curPreset = kCurrent;
    });
    devsim::DeviceState expected = core.Snapshot();
    std::vector<uint8_t> custom(devsim::kNameBytes, 0);
    CStringToFixed(reinterpret_cast<char*>(custom.data()), int(custom.size()), QStringLiteral("Custom"));
    std::copy(custom.begin(), custom.end(), expected.m_images[0].begin() + devsim::kNameOffset);
    view->NetSocket().SetReachable(1);
    ASSERT_TRUE(view->ConnectNet());
    ASSERT_TRUE(PumpUntil([] { return g_bOnline == 1; }));
    ASSERT_TRUE(PumpUntilIdle());
    const std::vector<uint8_t> block = ProgramBlock(1, kLevelMinus10);
    std::copy(block.begin(), block.end(), expected.m_images[0].begin() + std::ptrdiff_t(OutAt(1)));
    QApplication::setActiveWindow(app->MainFrame());
    CNumEdit& field = view->Strip(1)->m_editLevel;
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, field.rect().center());
    field.selectAll();
    QTest::keyClicks(&field, "-10");
    app->MainFrame()->close();
    EXPECT_FALSE(app->MainFrame()->isVisible());
    EXPECT_FALSE(view->IsCommThreadAlive());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    const devsim::DeviceState now = core.Snapshot();
    ExpectDeviceHolds(now, expected, "the unit", 0, 0);
    EXPECT_EQ(int(now.m_curPreset), kCurrent);
    // The rename's writes; the connect's own name write is not one.
    size_t renames = 0;
    for (const devsim::Frame& f : core.ReceivedFrames())
        renames += kNameWrite.Matches(f) && f.payload.size() >= custom.size()
                   && std::equal(custom.begin(), custom.begin() + 7, f.payload.begin());
    EXPECT_GE(renames, 1u);
    EXPECT_LE(renames, kRenameWritesAtMost) << "the name write was repeated";
}

} // namespace
} // namespace e2e
