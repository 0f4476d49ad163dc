/*
 * Runs InitData on zeroed images and role state with eight outputs, then compares the results with
 * fixed byte values. The checks cover the default band rows of each block, the stored preset
 * names, the system items and read list, the role codes and menu states, the role groups and the
 * link pairs. It also pins rows of g_DefaultBands and traces FixTweeterCrossover, which adjusts
 * the crossover row of tweeter outputs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/Globals.h"
#include "model/InitData.h"
#include "model/SpeakerRoles.h"

namespace {

// Widens bytes to int so that failures print numbers rather than characters.
std::vector<int> Bytes(const uint8_t* p, int n) { return std::vector<int>(p, p + n); }

class InitDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(&g_CurrentImage, 0, sizeof g_CurrentImage);
        std::memset(g_PresetImages, 0, sizeof g_PresetImages);
        std::memset(g_byRoleState, 0, sizeof g_byRoleState);
        g_nOutChannels = 8;
        InitData();
    }
};

// Both 16-bit fields are little-endian: E8 03 is 1000 and 58 02 is 600.
const std::vector<int> kBandRow = {0xE8, 0x03, 0x58, 0x02, 0, 0, 0, 0}; // 1000 Hz, 0 dB

TEST_F(InitDataTest, OutputBlocksStartWithNineFlatBandsFullMixAndNoLinkGroup)
{
    for (int i = 0; i < kMaxOutputs; ++i) {
        const OutBlock& out = g_CurrentImage.out[i];
        // Rows 0..8 hold band rows and rows 9..30 stay zero.
        for (int r = 0; r < 9; ++r)
            EXPECT_EQ(Bytes(out.Row(r), 8), kBandRow) << "output " << i << " band " << r;
        for (int r = 9; r < 31; ++r)
            EXPECT_EQ(Bytes(out.Row(r), 8), std::vector<int>(8, 0)) << "output " << i << " band " << r;
        // The mix row holds six entries of 100 followed by two zeros.
        EXPECT_EQ(Bytes(out.Row(kOutRowMix), 8), (std::vector<int>{100, 100, 100, 100, 100, 100, 0, 0}));
        EXPECT_EQ(out.bytes[kOutLinkGroupByte], 0);
    }
}

TEST_F(InitDataTest, GoldenRowsOfMusicMicAndEffectBlocks)
{
    // Music row 31: byte 0 = 0, byte 2 (EQ mode) = 1; bands at 1000 Hz.
    for (const MusicBlock& m : g_CurrentImage.music) {
        EXPECT_EQ(Bytes(m.Row(31), 8), (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0}));
        EXPECT_EQ(Bytes(m.Row(30), 8), kBandRow);
    }
    // Mic bands end at row 8 and effect bands at row 7; the row after each stays zero.
    EXPECT_EQ(Bytes(g_CurrentImage.mic.Row(8), 8), kBandRow);
    EXPECT_EQ(Bytes(g_CurrentImage.mic.Row(9), 8), std::vector<int>(8, 0));
    EXPECT_EQ(Bytes(g_CurrentImage.effect.Row(7), 8), kBandRow);
    EXPECT_EQ(Bytes(g_CurrentImage.effect.Row(8), 8), std::vector<int>(8, 0));
    // InitData leaves the current image's name all zero.
    EXPECT_EQ(Bytes(g_CurrentImage.name, 16), std::vector<int>(16, 0));
}

TEST_F(InitDataTest, StoredPresetNamesAreFifteenSpaces)
{
    for (const PresetImage& p : g_PresetImages) {
        // Stored names are fifteen spaces and a NUL, while their output rows stay zero.
        std::vector<int> expected(15, ' ');
        expected.push_back(0);
        EXPECT_EQ(Bytes(p.name, 16), expected);
        EXPECT_EQ(Bytes(p.out[0].Row(0), 8), std::vector<int>(8, 0));
    }
}

TEST_F(InitDataTest, SystemItemsAndSharedState)
{
    const uint8_t* in = reinterpret_cast<const uint8_t*>(&g_SysInput);
    const uint8_t* level = reinterpret_cast<const uint8_t*>(&g_SysLevel);
    EXPECT_EQ(Bytes(in, 8), (std::vector<int>{1, 0, 3, 0, 255, 0, 0, 2}));
    EXPECT_EQ(Bytes(level, 8), (std::vector<int>{60, 0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(g_nCurPage, 1);
    EXPECT_EQ(g_bMapLocked, 1);
    EXPECT_EQ(g_bLinkOn, 0);
    // InitData sets this read order.
    EXPECT_EQ(std::vector<int>(g_nSysReadList, g_nSysReadList + kSysReadCount),
              (std::vector<int>{0, 52, 2, 5, 6, 4}));
    EXPECT_EQ(g_CopyState.nSource, -1);
    EXPECT_EQ(g_SourceMatrix.nCurSecond, 6);
}

TEST_F(InitDataTest, RolesMenuStatesGroupsAndPairs)
{
    EXPECT_EQ(Bytes(g_byOutputMap, 8), (std::vector<int>{3, 9, 4, 10, 15, 18, 22, 23}));
    // The role-state array repeats the eight codes of g_byOutputMap from kRoleCodeEntry.
    EXPECT_EQ(Bytes(g_byRoleState + kRoleCodeEntry, 8), (std::vector<int>{3, 9, 4, 10, 15, 18, 22, 23}));
    // Menu entries 0..24 after applying the eight roles.
    EXPECT_EQ(Bytes(g_byRoleState, 25), (std::vector<int>{3, 1, 1, 2, 2, 1, 1, 1, 1, 2, 2, 1, 1,
                                                           1, 1, 2, 1, 1, 2, 3, 3, 3, 2, 2, 1}));
    // The copy is taken before the roles are applied: every entry free.
    EXPECT_EQ(Bytes(g_byRoleStateCopy, 25), std::vector<int>(25, 3));
    // The copy's 25 menu entries are all 3, yet it already holds the eight codes.
    EXPECT_EQ(Bytes(g_byRoleStateCopy + kRoleCodeEntry, 8), (std::vector<int>{3, 9, 4, 10, 15, 18, 22, 23}));

    using namespace RoleGroupIndex;
    EXPECT_EQ(g_RoleGroups.G[kFrontLeftValid], 0);
    // Front left, front right and the sub are valid (0), rear left and centre are -1, and front
    // left's layout is 3.
    EXPECT_EQ(g_RoleGroups.G[kFrontLeftLayout], 3);
    EXPECT_EQ(g_RoleGroups.G[kFrontRightValid], 0);
    EXPECT_EQ(g_RoleGroups.G[kRearLeftValid], -1);
    EXPECT_EQ(g_RoleGroups.G[kSubValid], 0);
    EXPECT_EQ(g_RoleGroups.G[kCentreValid], -1);

    for (const LinkPair& pair : g_OrderedLinkPairs)
        EXPECT_EQ(pair.used, 0);
    // Every pair stays unused until BuildOrderedLinkPairs runs; it then returns 1 and puts
    // channels 6 and 7 in pair 3.
    ASSERT_EQ(BuildOrderedLinkPairs(), 1);
    EXPECT_EQ(g_OrderedLinkPairs[3].chA, 6);
    EXPECT_EQ(g_OrderedLinkPairs[3].chB, 7);
}

TEST(DefaultBandsTest, GoldenRows)
{
    // Row 0 starts at 31 and row 30 at 0x4E20 = 20000; row 36 is seven spaces and a NUL.
    EXPECT_EQ(Bytes(g_DefaultBands.Row(0), 8), (std::vector<int>{31, 0, 0x58, 0x02, 52, 0, 0, 0}));
    EXPECT_EQ(Bytes(g_DefaultBands.Row(30), 8), (std::vector<int>{0x20, 0x4E, 0x58, 0x02, 52, 0, 0, 0}));
    EXPECT_EQ(Bytes(g_DefaultBands.Row(31), 8), (std::vector<int>{1, 0, 0x58, 2, 0, 0, 0, 1}));
    EXPECT_EQ(Bytes(g_DefaultBands.Row(32), 8), (std::vector<int>{0x14, 0, 0, 1, 0x20, 0x4E, 0, 1}));
    EXPECT_EQ(Bytes(g_DefaultBands.Row(35), 8), (std::vector<int>{0xA4, 1, 0x38, 0, 0xF4, 1, 0, 0}));
    EXPECT_EQ(Bytes(g_DefaultBands.Row(36), 8), (std::vector<int>{' ', ' ', ' ', ' ', ' ', ' ', ' ', 0}));
}

// In the crossover row, bytes 0-1 are the high-pass frequency, byte 3 its slope and bytes 4-5 the
// low-pass frequency, all little-endian.
TEST(FixTweeterCrossoverTest, RaisesLowHighPassOnTweetersOnly)
{
    struct Case {
        int role, hpf, lpf, hpfSlope;
        int wantHpf, wantLpf, wantSlope;
    };
    // Traced results for high-pass/low-pass/slope: left front tweeter 500/800/8 becomes
    // 1000/20000/1, and right front 500/5000/2 becomes 1000/5000/2. The centre tweeter keeps
    // 2000/1500 but its slope goes to 1, and the woofer keeps all three.
    const Case cases[] = {
        {kRoleFLTweeter, 500, 800, 8, 1000, 20000, 1},
        {kRoleFRTweeter, 500, 5000, 2, 1000, 5000, 2},
        {kRoleCTweeter, 2000, 1500, 8, 2000, 1500, 1},
        {kRoleFLWoofer, 500, 800, 8, 500, 800, 8},
    };
    g_nOutChannels = 8;
    for (const Case& c : cases) {
        SetOutputRole(2, c.role);
        uint8_t* row = g_CurrentImage.out[2].Row(kOutRowXover);
        row[0] = uint8_t(c.hpf);
        row[1] = uint8_t(c.hpf >> 8);
        row[3] = uint8_t(c.hpfSlope);
        row[4] = uint8_t(c.lpf);
        row[5] = uint8_t(c.lpf >> 8);
        FixTweeterCrossover();
        EXPECT_EQ(row[0] | (row[1] << 8), c.wantHpf) << "role " << c.role;
        EXPECT_EQ(row[4] | (row[5] << 8), c.wantLpf) << "role " << c.role;
        EXPECT_EQ(row[3], c.wantSlope) << "role " << c.role;
    }
    // An output the device does not have is left alone.
    SetOutputRole(7, kRoleFLTweeter);
    g_CurrentImage.out[7].Row(kOutRowXover)[0] = 100;
    g_CurrentImage.out[7].Row(kOutRowXover)[1] = 0;
    // With six outputs, output 7 lies outside the device, so its high-pass byte keeps 100.
    g_nOutChannels = 6;
    FixTweeterCrossover();
    EXPECT_EQ(g_CurrentImage.out[7].Row(kOutRowXover)[0], 100);
    g_nOutChannels = 8;
}

} // namespace
