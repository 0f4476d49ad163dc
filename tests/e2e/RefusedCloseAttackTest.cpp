// Closes where the unit refuses a frame ahead of a mute hold's restore of the
// master switch, through the real window against the simulator, from a used
// unit (its own map, levels and stored presets, one of them current): the
// output map, the map and the output's crossover, or the master item itself;
// on eight or six outputs, plain or locked; the close asked at once or while
// the WiFi link pauses to reconnect; each way out. The unit keeps what it
// refused and holds what it took, plays again where the program's hold
// turned its switch off (where a signal's budget ends before the frames the
// hold covers have gone, it stays silent), the window shows what the unit
// holds, the user is told once, and a new link to the same unit shows the
// unit and tries a refused frame again as a link does.
#include <QApplication>
#include <QFile>
#include <QTest>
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
#include "app/HMX270Doc.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "platform/Clock.h"

namespace e2e {
namespace {

using Close = MainWindowFixture::Close;

// What a signal or the display's loss gives the close (the program's own
// figure). A frame the unit refuses counts as refused only once the link has
// waited out the silence after the refusal, which grows with slower builds,
// so the budget grows with them too.
constexpr int kSignalBudgetMs = 1500;

void GiveTheCloseItsBudget(CHMX270View& view, Close close)
{
    if (close == Close::Signal || close == Close::DisplayLoss)
        view.SetCloseDeadline(platform::GetClock().NowMs() + uint64_t(testtime::Limit(kSignalBudgetMs)));
}

// What the unit refuses on every try.
enum class Refuse {
    Nothing,     // the unit takes every frame
    Map,         // the output map
    MapAndXover, // the map and the output's crossover
    Master,      // item 5: the hold's switch-off and its restore
    StripLevel,  // output 2's level, typed just before the role change
};
// When the close is asked.
enum class When { AtOnce, InThePause };

struct Row {
    const char* name;
    Close close;
    Refuse refuse;
    int outputs = 8;
    bool locked = false;
    When when = When::AtOnce;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

const Row kRows[] = {
    {"NothingRefusedConnectButton", Close::ConnectButton, Refuse::Nothing},
    {"MapRefusedSignal", Close::Signal, Refuse::Map},
    {"MapRefusedDisplayLoss", Close::DisplayLoss, Refuse::Map},
    {"MapRefusedSixOutputsConnectButton", Close::ConnectButton, Refuse::Map, 6},
    {"MapRefusedLockedConnectButton", Close::ConnectButton, Refuse::Map, 8, true},
    {"MapRefusedLockedSixOutputsWindowManager", Close::WindowManager, Refuse::Map, 6, true},
    {"MapAndXoverRefusedConnectButton", Close::ConnectButton, Refuse::MapAndXover},
    {"MapAndXoverRefusedCloseButton", Close::CloseButton, Refuse::MapAndXover},
    {"MapAndXoverRefusedWindowManager", Close::WindowManager, Refuse::MapAndXover},
    {"MapAndXoverRefusedSignal", Close::Signal, Refuse::MapAndXover},
    {"MapAndXoverRefusedLockedConnectButton", Close::ConnectButton, Refuse::MapAndXover, 8, true},
    {"MasterRefusedConnectButton", Close::ConnectButton, Refuse::Master},
    {"MasterRefusedWindowManager", Close::WindowManager, Refuse::Master},
    {"MasterRefusedSignal", Close::Signal, Refuse::Master},
    {"MasterRefusedSixOutputsLockedConnectButton", Close::ConnectButton, Refuse::Master, 6, true},
    {"MapRefusedInThePauseConnectButton", Close::ConnectButton, Refuse::Map, 8, false, When::InThePause},
    {"MapRefusedInThePauseWindowManager", Close::WindowManager, Refuse::Map, 8, false, When::InThePause},
};

// The unit refuses a level typed on a unit playing its stored preset, and the
// close drops it ahead of the hold's restore: the rename to "Custom" that
// would follow the refused row never goes, so the unit keeps its preset's
// rows under the preset's own name.
const Row kRenameRows[] = {
    {"StripLevelRefusedConnectButton", Close::ConnectButton, Refuse::StripLevel},
    {"StripLevelRefusedWindowManager", Close::WindowManager, Refuse::StripLevel},
    {"StripLevelRefusedLockedSixOutputsConnectButton", Close::ConnectButton, Refuse::StripLevel, 6, true},
};

class RefusedCloseAttackTest : public RoleHoldFixture, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        RoleHoldFixture::SetUp();
        const Row& row = GetParam();
        PrepareUsedUnit(row.outputs);
        Connect();
        QApplication::setActiveWindow(app->MainFrame());
        if (row.locked) {
            ToggleDataLock("s3 ret");
            ASSERT_EQ(core.Snapshot().m_images[0][OutAt(0) + kOutLockMarkerByte], kLockMarker);
        }
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
        ASSERT_EQ(g_nOutChannels, row.outputs);
        // A data lock is an upload of the setting, which renames it.
        ASSERT_EQ(int(g_byCurPreset), row.locked ? 0 : kCurrent);
        ASSERT_EQ(g_SysLevel.byMasterOn, 1);
        ClearDeviceLog();
    }
    // Refusals come late, within the link's receive limit by default: the
    // close starts while the first try is under way.
    void RefuseAlways(const devsim::FrameFilter& frame, uint32_t lateMs = devlink::Timing().netRecvTimeoutMs / 2)
    {
        core.AddFault({devsim::FailureMode::ReplyDelay, -1, frame, lateMs});
        core.AddFault({devsim::FailureMode::RetryAlways, -1, frame});
    }
};

TEST_P(RefusedCloseAttackTest, TheUnitKeepsWhatItRefusedPlaysAgainAndTheWindowShowsIt)
{
    const Row& row = GetParam();
    const devsim::DeviceState before = core.Snapshot();
    switch (row.refuse) {
    case Refuse::Nothing: break;
    case Refuse::Map: RefuseAlways(kMapWrite); break;
    case Refuse::MapAndXover:
        RefuseAlways(kMapWrite);
        // Under a signal the crossover's refusal comes after the budget.
        if (row.close == Close::Signal)
            RefuseAlways(kOutputXover, uint32_t(testtime::Limit(2 * kSignalBudgetMs)));
        else
            RefuseAlways(kOutputXover);
        break;
    case Refuse::Master: RefuseAlways(kLevelWrite); break;
    case Refuse::StripLevel: RefuseAlways(kStripLevelWrite); break;
    }
    if (row.refuse == Refuse::StripLevel) {
        TypeAndEnter(view->Strip(1)->m_editLevel, "-10");
        ASSERT_TRUE(PumpUntil([&] { return core.CountFrames(kStripLevelWrite) > 0; }));
    }
    view->OutputPage()->PostMessage(WM_OUTPUT_ROLE_CHANGED, platform::WPARAM(kOutput), platform::LPARAM(kNewRole));
    testing_gui::ProcessEvents();
    ASSERT_EQ(OutputRole(kOutput), kNewRole);
    if (row.when == When::InThePause) {
        ASSERT_TRUE(PumpUntil([&] { return view->IsNetReconnecting(); }));
    } else if (row.refuse == Refuse::Master || row.refuse == Refuse::StripLevel) {
        ASSERT_TRUE(PumpUntil([&] { return core.CountFrames(row.refuse == Refuse::Master ? kLevelWrite : kStripLevelWrite) > 0; }));
    } else if (row.refuse == Refuse::Nothing) {
        // The switch may be back already: the hold's writes pass at once.
        ASSERT_TRUE(PumpUntil([&] { return core.CountFrames(kMapWrite) > 0; }));
    } else {
        ASSERT_TRUE(PumpUntil([&] { return core.Snapshot().m_sysLevel[kMasterOnByte] == 0 && core.CountFrames(kMapWrite) > 0; }));
    }

    EXPECT_TRUE(EndsByItself(
        [&] {
            GiveTheCloseItsBudget(*view, row.close);
            CloseBy(row.close);
        },
        8000))
        << "the close did not end by itself";
    if (row.close != Close::ConnectButton && row.close != Close::DisplayLoss) {
        EXPECT_TRUE(PumpUntil([&] { return !app->MainFrame()->isVisible(); })) << "the window stayed open";
    }
    EXPECT_FALSE(view->IsCommThreadAlive());
    for (int i = 0; i < 5; ++i)
        testing_gui::ProcessEvents();

    // What the unit took: its map and the crossover where not refused, the
    // crossover while the switch was off unless the unit refused item 5.
    const bool mapTaken = row.refuse != Refuse::Map && row.refuse != Refuse::MapAndXover;
    const bool xoverTaken = row.refuse != Refuse::MapAndXover;
    const XoverArrival xover = OutputXoverArrival(before.m_sysLevel[kMasterOnByte], row.refuse != Refuse::Master);
    if (row.refuse != Refuse::Master) {
        EXPECT_FALSE(xover.withSwitchOn) << "the crossover arrived with the switch on";
    }
    EXPECT_TRUE(xover.row.has_value()) << "the crossover did not go";
    devsim::DeviceState expected = before;
    Roles unitMap = kMap;
    if (mapTaken)
        unitMap[kOutput] = kNewRole;
    expected.m_outputMap[kOutput] = uint8_t(unitMap[kOutput]);
    if (xoverTaken)
        TakeXover(xover, expected);
    // Where the budget ends before the frames the hold covers have gone, the
    // unit stays silent rather than play part of what the hold covers.
    const bool playsAgain = !(row.close == Close::Signal && row.refuse == Refuse::MapAndXover);
    if (!playsAgain)
        expected.m_sysLevel[kMasterOnByte] = 0;
    const devsim::DeviceState now = core.Snapshot();
    if (playsAgain) {
        EXPECT_EQ(int(now.m_sysLevel[kMasterOnByte]), 1) << "the unit stays muted";
    } else {
        EXPECT_EQ(int(now.m_sysLevel[kMasterOnByte]), 0) << "the switch went before the frames the hold covers";
    }
    // The unit's whole bytes: its name and preset too, so no rename went
    // where the edit it follows was refused.
    ExpectDeviceHolds(now, expected, "the unit", 0, 0);
    EXPECT_EQ(now.m_sysLevel, expected.m_sysLevel);
    EXPECT_EQ(now.m_sysInput, expected.m_sysInput);
    EXPECT_EQ(now.m_password, expected.m_password);
    EXPECT_EQ(int(now.m_curPreset), int(expected.m_curPreset));

    // Told once where a display shows it.
    if (row.close == Close::DisplayLoss || row.refuse == Refuse::Nothing) {
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    } else {
        ExpectToldNotSentOnce();
    }
    if (row.close != Close::ConnectButton)
        return;

    // The window that stays shows the unit: its roles, its switch, its
    // preset's name, and output 2's level as the unit holds it.
    if (mapTaken) {
        // A role the unit took leaves the blocks' role bytes for the next
        // upload, as any role change does: the map, the menus and records.
        std::lock_guard lock(g_csSend);
        for (int o = 0; o < g_nOutChannels; ++o) {
            EXPECT_EQ(int(g_byOutputMap[o]), unitMap[size_t(o)]) << "output " << o + 1;
            EXPECT_EQ(OutputRole(o), unitMap[size_t(o)]) << "output " << o + 1;
            EXPECT_EQ(app->Document()->m_data.GetOutData(o)->GetRole(), unitMap[size_t(o)]) << "output " << o + 1;
        }
    } else {
        EXPECT_EQ(ProgramRoleFaults(unitMap), "");
    }
    EXPECT_EQ(int(g_SysLevel.byMasterOn), int(now.m_sysLevel[kMasterOnByte]));
    EXPECT_EQ(RecordGain(1), ImageGain(1));
    EXPECT_FALSE(app->Document()->m_data.HasEditsToSend());

    // A new link to the same unit reads it, carries nothing of the old
    // close, and tries a frame the unit refuses once again, as a link does.
    core.ClearFaults();
    boxes.Clear();
    Connect();
    ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
    EXPECT_EQ(ProgramRoleFaults(unitMap), "") << "the new link shows roles the unit does not hold";
    EXPECT_EQ(RecordGain(1), ImageGain(1));
    EXPECT_EQ(int(g_SysLevel.byMasterOn), 1);
    ClearDeviceLog();
    core.AddFault({devsim::FailureMode::RetryOnce, 1, kMapWrite});
    const int back = unitMap[kOutput] == kNewRole ? kMap[kOutput] : kNewRole;
    view->OutputPage()->PostMessage(WM_OUTPUT_ROLE_CHANGED, platform::WPARAM(kOutput), platform::LPARAM(back));
    testing_gui::ProcessEvents();
    EXPECT_TRUE(PumpUntil([&] {
        const devsim::DeviceState s = core.Snapshot();
        return s.m_outputMap[kOutput] == back && s.m_sysLevel[kMasterOnByte] == 1 && view->Command().GetQueueCount() == 0;
    })) << "the next link gave up on a refused map";
    Disconnect();
    EXPECT_EQ(boxes.Count(), 0) << "the new link's close told of edits that went:" << BoxTexts();
}

INSTANTIATE_TEST_SUITE_P(Closes, RefusedCloseAttackTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(RenameAfterARefusedRow, RefusedCloseAttackTest, ::testing::ValuesIn(kRenameRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A load that holds the switch off, whose map the unit refuses on every try,
// then a close while the load waits behind the map: a recall from the
// presets dialog of a preset whose blocks give output 3 another role, or an
// output-map file giving it one. The unit keeps its map and plays again,
// and no close hangs.
enum class Load { Recall, RecallData, MapFile };

struct LoadRow {
    const char* name;
    Load load;
    Close close;
};

void PrintTo(const LoadRow& row, std::ostream* os) { *os << row.name; }

const LoadRow kLoadRows[] = {
    {"RecallWindowManager", Load::Recall, Close::WindowManager},
    {"RecallSignal", Load::Recall, Close::Signal},
    {"RecallDisplayLoss", Load::Recall, Close::DisplayLoss},
    {"RecallDataWindowManager", Load::RecallData, Close::WindowManager},
    {"RecallDataSignal", Load::RecallData, Close::Signal},
    {"MapFileWindowManager", Load::MapFile, Close::WindowManager},
    {"MapFileSignal", Load::MapFile, Close::Signal},
    {"MapFileDisplayLoss", Load::MapFile, Close::DisplayLoss},
    {"MapFileConnectButton", Load::MapFile, Close::ConnectButton},
};

constexpr int kRecalled = 3;

class RefusedLoadCloseTest : public RoleHoldFixture, public ::testing::WithParamInterface<LoadRow> {
protected:
    void SetUp() override
    {
        RoleHoldFixture::SetUp();
        PrepareUsedUnit();
        core.SetImageBytes(kRecalled, devsim::kNameOffset, NameBytes("Jazz"));
        core.SetImageBytes(kRecalled, OutAt(kOutput) + kOutRoleByte, {uint8_t(kNewRole)});
        Connect();
        QApplication::setActiveWindow(app->MainFrame());
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
        ClearDeviceLog();
    }
    // An output-map file as the page saves it, giving output 3 the new role.
    QString MapFileWithTheNewRole()
    {
        COutputDlg& page = *view->OutputPage();
        AnswerFileDialogs(dir.filePath("Speakers"));
        page.SendMessage(platform::WM_COMMAND, platform::WPARAM(COutputDlg::IDC_MAP_SAVE), 0);
        const QString path = dir.filePath("Speakers.chac");
        QByteArray bytes = ReadFile(path);
        const qsizetype mapAt = bytes.size() - qsizetype(kMaxOutputs + size_t(g_nOutChannels) * CHMX270Doc::kMapRecordSize);
        bytes[mapAt + kOutput] = char(kNewRole);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
};

TEST_P(RefusedLoadCloseTest, TheUnitKeepsItsMapAndPlaysAgain)
{
    const LoadRow& row = GetParam();
    const devsim::DeviceState before = core.Snapshot();
    const QString path = row.load == Load::MapFile ? MapFileWithTheNewRole() : QString();
    // The map, or the recall's request of output 4's block.
    const devsim::FrameFilter refused =
        row.load == Load::RecallData ? devsim::FrameFilter{.command = 0xA2, .type = kBlockOut, .channel = 3, .slot = kRecalled}
                                     : kMapWrite;
    core.AddFault({devsim::FailureMode::ReplyDelay, -1, refused, devlink::Timing().netRecvTimeoutMs / 2});
    core.AddFault({devsim::FailureMode::RetryAlways, -1, refused});
    const auto mapUnderWay = [&] { return core.CountFrames(refused) > 0; };
    bool ended = false;
    if (row.load != Load::MapFile) {
        RecallDevicePreset(kRecalled, [&] {
            if (!mapUnderWay())
                return false;
            ended = EndsByItself(
                [&] {
                    GiveTheCloseItsBudget(*view, row.close);
                    CloseBy(row.close);
                },
                8000);
            return true;
        });
    } else {
        AnswerFileDialogs(path);
        view->OutputPage()->SendMessage(platform::WM_COMMAND, platform::WPARAM(COutputDlg::IDC_MAP_LOAD), 0);
        ASSERT_TRUE(PumpUntil(mapUnderWay));
        ended = EndsByItself(
            [&] {
                GiveTheCloseItsBudget(*view, row.close);
                CloseBy(row.close);
            },
            8000);
    }
    EXPECT_TRUE(ended) << "the close did not end by itself";
    if (row.close != Close::DisplayLoss && row.close != Close::ConnectButton) {
        EXPECT_TRUE(PumpUntil([&] { return !app->MainFrame()->isVisible(); })) << "the window stayed open";
    }
    EXPECT_FALSE(view->IsCommThreadAlive());
    for (int i = 0; i < 5; ++i)
        testing_gui::ProcessEvents();

    const devsim::DeviceState now = core.Snapshot();
    EXPECT_EQ(int(now.m_sysLevel[kMasterOnByte]), 1) << "the unit stays muted";
    EXPECT_EQ(now.m_outputMap, before.m_outputMap) << "the unit took a map it refused";
    // The unit plays the recalled preset's blocks, or the map file's blocks
    // that went behind the refused map (their role bytes wait for a map, as
    // a role change's crossover goes behind a refused map).
    devsim::DeviceState expected = before;
    if (row.load == Load::Recall) {
        expected.m_images[0] = before.m_images[kRecalled];
        expected.m_curPreset = kRecalled;
    }
    // A recall cut at a refused block: the unit plays the recalled preset
    // from its first request, and took each block it answered.
    if (row.load == Load::RecallData)
        expected.m_curPreset = kRecalled;
    for (const devsim::Frame& f : core.ReceivedFrames()) {
        if (row.load != Load::RecallData || f.command != 0xA2 || f.slot != kRecalled || refused.Matches(f))
            continue;
        const size_t at = f.type == kBlockOut ? OutAt(f.channel) : kMusicBlockOffset + size_t(f.channel) * kMusicBlockSize;
        const size_t size = f.type == kBlockOut ? kOutBlockSize : kMusicBlockSize;
        std::copy_n(before.m_images[kRecalled].begin() + std::ptrdiff_t(at), size, expected.m_images[0].begin() + std::ptrdiff_t(at));
    }
    for (const devsim::Frame& f : core.ReceivedFrames()) {
        if (f.command != dev::kCmdWrite || f.type != kBlockOut || f.slot != 0 || row.load != Load::MapFile)
            continue;
        const size_t at = OutAt(f.channel) + (f.payload.size() == kOutBlockSize ? 0 : size_t(f.row) * kRowSize);
        std::copy(f.payload.begin(), f.payload.end(), expected.m_images[0].begin() + std::ptrdiff_t(at));
    }
    ExpectDeviceHolds(now, expected, "the unit", 0, 0);
    EXPECT_EQ(now.m_sysLevel, expected.m_sysLevel);
    EXPECT_EQ(int(now.m_curPreset), int(expected.m_curPreset));
    // Told once where a display shows it; the window that stays shows the
    // unit's map.
    // A recall cut short ends with the program, as a load cut by a lost link.
    if (row.close == Close::DisplayLoss || row.load == Load::RecallData) {
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    } else {
        ExpectToldNotSentOnce();
    }
    if (row.close == Close::ConnectButton) {
        EXPECT_EQ(ProgramRoleFaults(kMap), "");
        EXPECT_EQ(int(g_SysLevel.byMasterOn), 1);
        EXPECT_FALSE(app->Document()->m_data.HasEditsToSend());
    }
}

INSTANTIATE_TEST_SUITE_P(Loads, RefusedLoadCloseTest, ::testing::ValuesIn(kLoadRows),
                         [](const ::testing::TestParamInfo<LoadRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace e2e
