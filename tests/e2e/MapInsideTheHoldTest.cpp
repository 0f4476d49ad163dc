// A load or a recall that changes what the outputs play sends the output map
// while the master switch is held off, as a role chosen on the output page
// does: the device never plays the new blocks through the old map (or the
// reverse) with its outputs on, and the switch ends as it was.
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "model/DeviceConstants.h"
#include "model/PresetImage.h"

namespace {

using namespace e2e;

constexpr Roles kDeviceMap{0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12, 0x16, 0x17};
// Subwoofers and rear speakers change places on outputs 5 to 8.
constexpr Roles kOtherRoles{0x03, 0x09, 0x04, 0x0a, 0x16, 0x17, 0x0f, 0x12};
constexpr size_t kMasterOnByte = offsetof(SysLevelBlock, byMasterOn);

bool IsItemWrite(const devsim::Frame& f, int item)
{
    return f.command == dev::kCmdWrite && f.type == kBlockSystem && f.channel == item;
}

class MapInsideTheHoldTest;

struct HoldCase {
    const char* name;
    // Makes the program load or recall roles kOtherRoles on the device.
    std::function<void(MapInsideTheHoldTest&)> act;
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class MapInsideTheHoldTest : public MainWindowFixture, public ::testing::WithParamInterface<HoldCase> {
public:
    using MainWindowFixture::PresetFileWithRoles;
    // A used device: the map kDeviceMap, its blocks agreeing, its own levels,
    // stored preset 3 holding kOtherRoles and the others the map's roles.
    void PrepareDevice()
    {
        core.Modify([](devsim::DeviceState& s) { std::copy(kDeviceMap.begin(), kDeviceMap.end(), s.m_outputMap.begin()); });
        for (int slot = 0; slot <= kPresetSlots; ++slot)
            for (int o = 0; o < kMaxOutputs; ++o)
                core.SetImageBytes(slot, OutAt(o),
                                   ProgramBlock(o, 200 + 10 * slot + o, (slot == 3 ? kOtherRoles : kDeviceMap)[size_t(o)]));
    }
    void LoadPresetFile(const QString& path)
    {
        ClearDeviceLog();
        AnswerFileDialogs(path);
        PresetMenu(ID_LOAD_PRESET_FILE);
    }
    void RecallPreset3()
    {
        ClearDeviceLog();
        RecallDevicePreset(3, [&] { return core.Snapshot().m_outputMap == kOtherRoles && g_bBusy == 0; });
    }
};

TEST_P(MapInsideTheHoldTest, TheMapGoesOutWhileTheMasterSwitchIsHeldOff)
{
    PrepareDevice();
    Connect();
    ASSERT_TRUE(OutputWritesSettled());
    const uint8_t masterBefore = core.Snapshot().m_sysLevel[kMasterOnByte];
    ASSERT_NE(masterBefore, 0);

    GetParam().act(*this);
    ASSERT_TRUE(PumpUntil([&] { return core.Snapshot().m_outputMap == kOtherRoles; }));
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(boxes.Count(), 0);

    // Walks what the device received: the switch as the last item 5 set it
    // when each map arrived.
    uint8_t master = masterBefore;
    int maps = 0;
    for (const devsim::Frame& f : core.ReceivedFrames()) {
        if (IsItemWrite(f, SYS_ITEM_LEVEL) && f.payload.size() > kMasterOnByte)
            master = f.payload[kMasterOnByte];
        if (IsItemWrite(f, SYS_ITEM_OUTPUT_MAP)) {
            ++maps;
            EXPECT_EQ(master, 0) << "map " << maps << " arrived with the master switch on";
        }
    }
    EXPECT_GE(maps, 1);
    EXPECT_EQ(master, masterBefore) << "the switch did not end as it was";
    const devsim::DeviceState s = core.Snapshot();
    EXPECT_EQ(s.m_sysLevel[kMasterOnByte], masterBefore);
    for (int o = 0; o < kMaxOutputs; ++o) {
        EXPECT_EQ(s.m_images[0][OutAt(o) + kOutRoleByte], kOtherRoles[size_t(o)]) << "output " << o + 1;
        EXPECT_EQ(g_byOutputMap[o], kOtherRoles[size_t(o)]) << "output " << o + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LoadsAndRecalls, MapInsideTheHoldTest,
    ::testing::Values(HoldCase{"PresetFile",
                               [](MapInsideTheHoldTest& t) {
                                   t.LoadPresetFile(t.PresetFileWithRoles(QStringLiteral("other-roles"), kOtherRoles));
                               }},
                      HoldCase{"RecallOfAStoredPreset", [](MapInsideTheHoldTest& t) { t.RecallPreset3(); }}),
    [](const ::testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

} // namespace
