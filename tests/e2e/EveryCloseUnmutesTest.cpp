// The connect button's close puts the unit back to playing, through the real
// window against the simulator on a used unit (its own map, levels and stored
// presets, one of them current). A role chosen on the output page holds the
// master switch off while the map and the output's crossover go; the close
// sends the crossover, then gives the switch back (a new tweeter role never
// plays without its high-pass), and sends nothing the hold did not need. The
// next link tries its frames as a link does.
#include <QApplication>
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

namespace e2e {
namespace {

using Close = MainWindowFixture::Close;

struct Row {
    const char* name;
    Close close;
    bool mapRefused;   // the unit answers every try of the map with a retry
    bool xoverGoes;    // the output's crossover reaches the unit
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

const Row kRows[] = {
    {"ConnectButtonMapTaken", Close::ConnectButton, false, true},
};

class EveryCloseUnmutesTest : public RoleHoldFixture, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        RoleHoldFixture::SetUp();
        PrepareUsedUnit();
        Connect();
        QApplication::setActiveWindow(app->MainFrame());
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
        ASSERT_EQ(int(g_byCurPreset), kCurrent);
        ASSERT_EQ(g_byMasterOn, 1);
        ClearDeviceLog();
    }
    void CloseAsTheRowSays() { CloseBy(GetParam().close); }
};

TEST_P(EveryCloseUnmutesTest, TheSwitchComesBackAfterTheFramesItsHoldCovers)
{
    const Row& row = GetParam();
    const devsim::DeviceState before = core.Snapshot();
    ASSERT_NO_FATAL_FAILURE(ChangeRoleUnderTheHold(row.mapRefused));

    CloseAsTheRowSays();
    EXPECT_FALSE(view->IsCommThreadAlive());
    for (int i = 0; i < 5; ++i)
        testing_gui::ProcessEvents();

    // What reached the unit: the switch as the last item 5 set it when each
    // crossover arrived, and the crossover's bytes.
    const XoverArrival xover = OutputXoverArrival(before.m_sysLevel[kMasterOnByte]);
    EXPECT_FALSE(xover.withSwitchOn) << "the crossover arrived with the switch on";
    EXPECT_EQ(xover.row.has_value(), row.xoverGoes) << "the crossover " << (xover.row ? "went" : "did not go");

    devsim::DeviceState expected = before;
    if (!row.mapRefused)
        expected.m_outputMap[kOutput] = kNewRole;
    TakeXover(xover, expected);
    const devsim::DeviceState now = core.Snapshot();
    EXPECT_EQ(int(now.m_sysLevel[kMasterOnByte]), 1) << "the unit stays muted";
    ExpectDeviceHolds(now, expected, "the unit", 0, 0);
    EXPECT_EQ(int(now.m_curPreset), int(expected.m_curPreset));
    EXPECT_EQ(now.m_password, expected.m_password);
    // The hold's own two writes of the switch, and no more.
    EXPECT_EQ(core.CountFrames(kLevelWrite), 2u);
    if (row.close != Close::ConnectButton)
        return;

    // The next link tries as a link does: a map the unit refuses once is
    // taken on the next try.
    core.ClearFaults();
    Connect();
    ClearDeviceLog();
    core.AddFault({devsim::FailureMode::RetryOnce, 1, kMapWrite});
    view->OutputPage()->PostMessage(WM_OUTPUT_ROLE_CHANGED, platform::WPARAM(kOutput), platform::LPARAM(kMap[kOutput]));
    testing_gui::ProcessEvents();
    EXPECT_TRUE(PumpUntil([&] {
        const devsim::DeviceState s = core.Snapshot();
        return s.m_outputMap[kOutput] == kMap[kOutput] && s.m_sysLevel[kMasterOnByte] == 1;
    })) << "the next link gave up on a refused map";
}

INSTANTIATE_TEST_SUITE_P(Closes, EveryCloseUnmutesTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
} // namespace e2e
