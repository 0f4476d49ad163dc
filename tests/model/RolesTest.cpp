/*
 * Checks the speaker-role bookkeeping kept in shared globals: g_byRoleState holds a menu state per
 * role code in entries 0 to 24 and each output's role in entries 26 to 33, next to link pairs,
 * group classification and the output map. Each test starts from 8 outputs with role state and
 * link groups zeroed, then ResetRoleState; TearDown restores the output count. SetRoles assigns a
 * role to every output through SetOutputRole, and Entries copies a range of the state so
 * expectations are written as plain vectors.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "model/Globals.h"
#include "model/SpeakerRoles.h"

namespace {

class RolesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests change g_nOutChannels to drop outputs 6 and 7, so it is saved here and restored in
        // TearDown.
        savedChannels = g_nOutChannels;
        g_nOutChannels = 8;
        std::memset(g_byRoleState, 0, sizeof g_byRoleState);
        std::memset(g_nLinkGroup, 0, sizeof g_nLinkGroup);
        ResetRoleState();
    }
    void TearDown() override { g_nOutChannels = savedChannels; }

    static void SetRoles(std::vector<int> roles)
    {
        // Outputs past the end of roles get role 0, so SetRoles({}) clears every output.
        for (int i = 0; i < kMaxOutputs; ++i)
            SetOutputRole(i, i < int(roles.size()) ? roles[size_t(i)] : 0);
    }
    static std::vector<int> Entries(int from, int to)
    {
        std::vector<int> v;
        for (int e = from; e <= to; ++e)
            v.push_back(g_byRoleState[e]);
        return v;
    }

    int savedChannels = 8;
};

TEST_F(RolesTest, SelectingFrontLeftTweeterExcludesConflictingRolesOnBothSides)
{
    SelectRole(kRoleFLTweeter, 0);
    // Selecting one role changes the left entries 1 to 6 and the mirrored entries 7 to 12, not
    // only the entry selected.
    EXPECT_EQ(Entries(1, 6), (std::vector<int>{2, 3, 3, 1, 3, 1}));
    EXPECT_EQ(Entries(7, 12), (std::vector<int>{3, 3, 3, 1, 3, 1}));
}

TEST_F(RolesTest, SelectingFrontLeftFullExcludesEveryFrontDriver)
{
    SelectRole(kRoleFLFull, 0);
    EXPECT_EQ(Entries(1, 6), (std::vector<int>{1, 1, 1, 1, 1, 2}));
    EXPECT_EQ(Entries(7, 12), (std::vector<int>{1, 1, 1, 1, 1, 3}));
}

TEST_F(RolesTest, SelectThenReleaseOfAnyRoleLeavesEveryEntryFree)
{
    SetRoles({1, 1, 1, 1, 1, 1, 1, 1}); // no output holds role 0
    // From a fresh reset, every code's release must undo exactly what its select marked, bringing
    // all 25 entries back to kRoleFree.
    for (int code = 0; code < kRoleCount; ++code) {
        ResetRoleState();
        SelectRole(code, 0);
        EXPECT_EQ(g_byRoleState[code], kRoleTaken) << "code " << code;
        ReleaseRole(code, 0);
        EXPECT_EQ(Entries(0, 24), std::vector<int>(25, kRoleFree)) << "code " << code;
    }
}

TEST_F(RolesTest, ReleasingOneOfTwoDriversKeepsTheGroupExcluded)
{
    SelectRole(13, 0); // RL-Tweeter
    SelectRole(14, 1); // RL-Woofer
    // With 13 and 14 both selected, releasing 13 sets its own entry to 3 while 16 and 17 stay at
    // 3, because 14 still holds the group.
    EXPECT_EQ(Entries(13, 18), (std::vector<int>{2, 2, 1, 3, 3, 1}));
    ReleaseRole(13, 0);
    EXPECT_EQ(Entries(13, 18), (std::vector<int>{3, 2, 1, 3, 3, 1}));

    // The same rule for 22 and 23: releasing 22 leaves its entry at 3 while 23 is held.
    SelectRole(22, 2);
    SelectRole(23, 3);
    ReleaseRole(22, 2);
    EXPECT_EQ(Entries(22, 24), (std::vector<int>{3, 2, 1}));
}

TEST_F(RolesTest, ReleasingRoleZeroKeepsItTakenWhileAnotherOutputHoldsIt)
{
    // Output 1 also plays role 0, so releasing it from output 0 keeps it taken until output 1
    // moves to role 5.
    SetRoles({0, 0, 3, 9, 4, 10, 22, 23});
    SelectRole(0, 0);
    ReleaseRole(0, 0);
    EXPECT_EQ(g_byRoleState[0], kRoleTaken);
    SetOutputRole(1, 5);
    ReleaseRole(0, 0);
    EXPECT_EQ(g_byRoleState[0], kRoleFree);
}

TEST_F(RolesTest, CodesOutsideTheTableChangeNothing)
{
    SelectRole(kRoleFLTweeter, 0);
    std::array<uint8_t, kRoleStateSize> before;
    std::memcpy(before.data(), g_byRoleState, sizeof g_byRoleState);
    // Codes 25, -1 and 200 and outputs 8 and -1 lie outside the tables; the state must stay byte
    // for byte as before, and the queries answer -1 or 0.
    SelectRole(25, 0);
    SelectRole(-1, 0);
    ReleaseRole(200, 0);
    SetOutputRole(8, 5);
    SetOutputRole(-1, 5);
    EXPECT_EQ(0, std::memcmp(before.data(), g_byRoleState, sizeof g_byRoleState));
    EXPECT_EQ(GetRoleSide(-1), -1);
    EXPECT_EQ(GetRoleSide(8), -1);
    EXPECT_EQ(IsLinkedToOther(8), 0);
    EXPECT_EQ(OutputRole(99), 0);
}

TEST_F(RolesTest, ResetFreesMenuEntriesAndClearsRolesOfMissingOutputs)
{
    SetRoles({3, 9, 4, 10, 15, 18, 22, 23});
    SelectRole(3, 0);
    // Dropping to 6 outputs and resetting frees every menu entry, including the selected role 3,
    // and clears the roles of outputs 6 and 7 (entries 32 and 33).
    g_nOutChannels = 6;
    ResetRoleState();
    EXPECT_EQ(Entries(0, 24), std::vector<int>(25, kRoleFree));
    EXPECT_EQ(Entries(26, 33), (std::vector<int>{3, 9, 4, 10, 15, 18, 0, 0}));
    // Outputs that are not there take part in neither the groups nor the pairs.
    ClassifyChannelRoles();
    EXPECT_EQ(g_RoleGroups.G[RoleGroupIndex::kSubValid], -1);
}

TEST_F(RolesTest, RefreshAppliesOnlyPresentOutputs)
{
    // With 6 outputs, output 7's kRoleSub is not applied, while outputs 1 to 5 hold role 0 and so
    // mark it taken.
    SetRoles({kRoleFLTweeter, 0, 0, 0, 0, 0, 0, kRoleSub});
    g_nOutChannels = 6;
    RefreshRoleState();
    EXPECT_EQ(g_byRoleState[kRoleFLTweeter], kRoleTaken);
    EXPECT_EQ(g_byRoleState[0], kRoleTaken);
    EXPECT_EQ(g_byRoleState[kRoleSub], kRoleFree);
}

TEST_F(RolesTest, LinkPairsJoinMirroredRolesAndOrderedPairsPutLeftFirst)
{
    struct Case {
        std::vector<int> roles;
        int any;
        LinkPair pair, ordered;
    };
    // Braces give chA, chB, used: {9, 3} keeps output order in g_LinkPairs but puts output 1 first
    // in the ordered list, {22, 0, 23} pairs outputs 0 and 2 across an unassigned one, and {19,
    // 24, 6} pairs nothing.
    const Case cases[] = {
        {{3, 9}, 1, {0, 1, 1}, {0, 1, 1}},
        {{9, 3}, 1, {0, 1, 1}, {1, 0, 1}},
        {{22, 0, 23}, 1, {0, 2, 1}, {0, 2, 1}},
        {{19, 24, 6}, 0, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SetRoles(c.roles);
        EXPECT_EQ(BuildLinkPairs(), c.any);
        EXPECT_EQ(BuildOrderedLinkPairs(), c.any);
        EXPECT_EQ(g_LinkPairs[0].used, c.pair.used);
        if (c.any) {
            EXPECT_EQ(g_LinkPairs[0].chA, c.pair.chA);
            EXPECT_EQ(g_LinkPairs[0].chB, c.pair.chB);
            EXPECT_EQ(g_OrderedLinkPairs[0].chA, c.ordered.chA);
            EXPECT_EQ(g_OrderedLinkPairs[0].chB, c.ordered.chB);
        }
    }
}

TEST_F(RolesTest, LinkPairsStopAtFourAndTheStartLayoutMakesFour)
{
    // The start layout pairs outputs 0-1, 2-3, 4-5 and 6-7, filling all kLinkPairCount slots.
    SetRoles({3, 9, 4, 10, 15, 18, 22, 23});
    ASSERT_EQ(BuildOrderedLinkPairs(), 1);
    const int expected[4][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}};
    for (int p = 0; p < kLinkPairCount; ++p) {
        EXPECT_EQ(g_OrderedLinkPairs[p].used, 1);
        EXPECT_EQ(g_OrderedLinkPairs[p].chA, expected[p][0]);
        EXPECT_EQ(g_OrderedLinkPairs[p].chB, expected[p][1]);
    }
}

TEST_F(RolesTest, ClassifyFindsFrontLayouts)
{
    using namespace RoleGroupIndex;
    struct Case {
        std::vector<int> roles;
        int valid, layout;
    };
    // Roles 1, 2 and 3 in pairs or all together give layouts 1 to 4; a lone 3, or adding role 5,
    // makes the left front invalid (-1).
    const Case cases[] = {
        {{1, 3}, 0, 2},
        {{1, 2}, 0, 1},
        {{2, 3}, 0, 3},
        {{1, 2, 3}, 0, 4},
        {{3}, -1, -1},
        {{1, 2, 3, 5}, -1, -1},
    };
    for (const Case& c : cases) {
        SetRoles(c.roles);
        ClassifyChannelRoles();
        EXPECT_EQ(g_RoleGroups.G[kFrontLeftValid], c.valid);
        EXPECT_EQ(g_RoleGroups.G[kFrontLeftLayout], c.layout);
        EXPECT_EQ(g_RoleGroups.G[kFrontRightValid], -1);
    }
    // Roles 8 and 7 sit on outputs 1 and 3, so the right codes list 8 then 7; output 0 holds role
    // 0 and maps to -1, and roles 19 and 20 on outputs 2 and 4 make the centre valid.
    SetRoles({0, 8, 19, 7, 20});
    ClassifyChannelRoles();
    EXPECT_EQ(g_RoleGroups.G[kFrontRightValid], 0);
    EXPECT_EQ(g_RoleGroups.G[kFrontRightLayout], 1);
    EXPECT_EQ(g_RoleGroups.G[kFrontRightCodes], 8);
    EXPECT_EQ(g_RoleGroups.G[kFrontRightCodes + 1], 7);
    EXPECT_EQ(g_RoleGroups.G[kFrontRightMap + 3], 3);
    EXPECT_EQ(g_RoleGroups.G[kFrontRightMap + 0], -1);
    EXPECT_EQ(g_RoleGroups.G[kCentreValid], 0);
    EXPECT_EQ(g_RoleGroups.G[kCentreMap + 2], 2);
    EXPECT_EQ(g_RoleGroups.G[kCentreMap + 4], 4);

    bool hidden = false;
    // The callback form runs the given function during classification of the same roles.
    ClassifyChannelRoles([&] { hidden = true; });
    EXPECT_TRUE(hidden);
}

TEST_F(RolesTest, RemoveDuplicateRolesKeepsTheFirstHolder)
{
    SetRoles({3, 9, 3, 3});
    // Returns 1 when it cleared a repeat, keeping output 0 as holder of 3; a second pass finds
    // nothing and returns 0.
    EXPECT_EQ(RemoveDuplicateRoles(), 1);
    EXPECT_EQ(Entries(26, 29), (std::vector<int>{3, 9, 0, 0}));
    EXPECT_EQ(RemoveDuplicateRoles(), 0);
}

// A map code outside the role table and a role an earlier output plays are
// no role, in the working copy and in the map; outputs the device lacks keep
// their bytes in the map and play nothing.
TEST_F(RolesTest, TakeOutputMapKeepsOnlyCodesOfTheTableOncePerRole)
{
    struct Case {
        int outputs;
        std::array<uint8_t, kMaxOutputs> map, taken;
        int changed;
    };
    // 25 and 255 lie outside the table and become 0, a second 3 repeats output 0's role and
    // becomes 0, and with 6 outputs the bytes of outputs 6 and 7 stay untouched and changed is 0.
    const Case cases[] = {
        {8, {3, 9, 4, 10, 25, 18, 22, 23}, {3, 9, 4, 10, 0, 18, 22, 23}, 1},
        {8, {3, 9, 4, 10, 255, 3, 22, 24}, {3, 9, 4, 10, 0, 0, 22, 24}, 1},
        {8, {3, 9, 4, 10, 15, 18, 22, 23}, {3, 9, 4, 10, 15, 18, 22, 23}, 0},
        {6, {3, 9, 4, 10, 22, 23, 25, 3}, {3, 9, 4, 10, 22, 23, 25, 3}, 0},
    };
    for (const Case& c : cases) {
        g_nOutChannels = c.outputs;
        std::array<uint8_t, kMaxOutputs> map = c.map;
        EXPECT_EQ(TakeOutputMap(map.data()), c.changed);
        EXPECT_EQ(map, c.taken);
        for (int i = 0; i < kMaxOutputs; ++i)
            EXPECT_EQ(OutputRole(i), i < c.outputs ? c.taken[size_t(i)] : 0) << "output " << i + 1;
    }
}

TEST_F(RolesTest, LinkedToOtherNeedsTheSameNonzeroGroupOnAPresentOutput)
{
    // Outputs 1 and 2 share group 2 and outputs 4 and 7 share group 1; output 0 has group 0 and is
    // never linked, and dropping output 7 leaves output 4 alone.
    const int groups[kMaxOutputs] = {0, 2, 2, 0, 1, 0, 0, 1};
    std::memcpy(g_nLinkGroup, groups, sizeof groups);
    EXPECT_EQ(IsLinkedToOther(0), 0);
    EXPECT_EQ(IsLinkedToOther(1), 1);
    EXPECT_EQ(IsLinkedToOther(4), 1);
    g_nOutChannels = 6;
    EXPECT_EQ(IsLinkedToOther(4), 0);
}

TEST_F(RolesTest, RoleSidesNamesAndAnyAssigned)
{
    // kRoleLSub and role 14 count as left (0), kRoleRSub and 17 as right (1), and kRoleSub and 19
    // have no side.
    SetRoles({kRoleLSub, kRoleRSub, kRoleSub, 19, 14, 17});
    EXPECT_EQ(GetRoleSide(0), 0);
    EXPECT_EQ(GetRoleSide(1), 1);
    EXPECT_EQ(GetRoleSide(2), -1);
    EXPECT_EQ(GetRoleSide(3), -1);
    EXPECT_EQ(GetRoleSide(4), 0);
    EXPECT_EQ(GetRoleSide(5), 1);
    EXPECT_EQ(AnyRoleAssigned(), 1);
    SetRoles({});
    EXPECT_EQ(AnyRoleAssigned(), 0);
    EXPECT_EQ(RoleName(4, false), "FL-M && T");
    EXPECT_EQ(RoleName(24, true), QString::fromUtf8("超低频"));
    // Code 25 lies past the table, so its name is empty.
    EXPECT_TRUE(RoleName(25, false).isEmpty());
}

} // namespace
