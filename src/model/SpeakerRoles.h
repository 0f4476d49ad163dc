#pragma once
// Speaker roles of the outputs and the link groups between outputs.
//
// Each output plays one role code 0..24. g_byRoleState keeps, per role, the
// state of its menu entry (free, taken, excluded) and the working copy of the
// outputs' role codes; the helpers here derive the free roles, the left/right
// pairs and the speaker groups from those codes. Link groups (g_nLinkGroup)
// come from byte 287 of each output block and make outputs follow each
// other's gain, EQ mode, compressor and limiter.
#include <cstdint>
#include <functional>

#include <QString>

#include "model/PresetImage.h"

class CKTV_OutData;

constexpr int kRoleCount = 25;          // codes 0..24
constexpr int kRoleStateSize = 34;
constexpr int kRoleCodeEntry = 26;      // entries 26..33: role code of outputs 0..7

// Menu-entry states.
constexpr uint8_t kRoleFree = 3;
constexpr uint8_t kRoleTaken = 2;
constexpr uint8_t kRoleExcluded = 1;

// Role codes with a meaning of their own.
constexpr int kRoleNull = 0;
constexpr int kRoleFLTweeter = 1;
constexpr int kRoleFLWoofer = 3;
constexpr int kRoleFLMidTweeter = 4;
constexpr int kRoleFLFull = 6;
constexpr int kRoleFRTweeter = 7;
constexpr int kRoleFRWoofer = 9;
constexpr int kRoleFRMidTweeter = 10;
constexpr int kRoleFRFull = 12;
constexpr int kRoleRLTweeter = 13;
constexpr int kRoleRLFull = 15;
constexpr int kRoleRRTweeter = 16;
constexpr int kRoleRRFull = 18;
constexpr int kRoleCTweeter = 19;
constexpr int kRoleLSub = 22;
constexpr int kRoleRSub = 23;
constexpr int kRoleSub = 24;

// Resource ids: the role menu's command of code c is 4100 + c, its English
// name string 6200 + c and its Chinese name string 6300 + c.
constexpr int kRoleMenuCommandBase = 4100;
constexpr int kRoleNameEnBase = 6200;
constexpr int kRoleNameCnBase = 6300;

// The name of a role code in either language; empty for codes outside 0..24.
QString RoleName(int code, bool chinese);
// The same role on the other side (1..6 <-> 7..12, 13..15 <-> 16..18,
// 22 <-> 23), or -1 for roles without one.
int MirrorRole(int code);
// 0 left, 1 right, -1 neither.
int RoleSideOfCode(int code);
bool IsTweeterRole(int code);
// The lowest high-pass a tweeter plays from, Hz: lower ones would harm it.
constexpr int kTweeterLowestHpf = 1000;

extern uint8_t g_byRoleState[kRoleStateSize];
extern uint8_t g_byRoleStateCopy[kRoleStateSize];

// Role code of an output from the working copy, 0 for an output outside 0..7.
int OutputRole(int output);
// Stores a role code into the working copy; ignored outside 0..7.
void SetOutputRole(int output, int code);

// Speaker groups, 62 ints; -1 means none (layout in RoleGroupIndex).
constexpr int kRoleGroupInts = 62;
struct RoleGroups {
    int G[kRoleGroupInts];
};
extern RoleGroups g_RoleGroups;

namespace RoleGroupIndex {
constexpr int kCentreValid = 0;
constexpr int kCentreMap = 1;          // 8 ints
constexpr int kFrontLeftValid = 9;
constexpr int kFrontLeftLayout = 10;
constexpr int kFrontLeftCodes = 11;    // 3 ints
constexpr int kFrontLeftMap = 14;      // 8 ints
constexpr int kFrontRightValid = 22;
constexpr int kFrontRightLayout = 23;
constexpr int kFrontRightCodes = 24;
constexpr int kFrontRightMap = 27;
constexpr int kRearLeftValid = 35;
constexpr int kRearLeftMap = 36;
constexpr int kRearRightValid = 44;
constexpr int kRearRightMap = 45;
constexpr int kSubValid = 53;
constexpr int kSubMap = 54;
}

// Two outputs whose roles mirror each other.
struct LinkPair {
    int chA;
    int chB;
    int used;
};
constexpr int kLinkPairCount = 4;
extern LinkPair g_LinkPairs[kLinkPairCount];
extern LinkPair g_OrderedLinkPairs[kLinkPairCount];

// Link groups: group of each output (0 = none), the output records, and
// whether some output shares a nonzero group with the output before it.
extern int g_nLinkGroup[kMaxOutputs];
extern CKTV_OutData* g_pLinkedOut[kMaxOutputs];
extern int g_bLinkOn;

// Menu entries 0..24 become free and outputs at or above g_nOutChannels lose
// their role (they have no output on this device); callers then write the
// role codes of the outputs they hold.
void ResetRoleState();
// Applies the select rule of every present output's role.
void RefreshRoleState();
void SelectRole(int code, int output);
void ReleaseRole(int code, int output);
int AnyRoleAssigned();
int IsLinkedToOther(int output);
int BuildLinkPairs();
int BuildOrderedLinkPairs();
int GetRoleSide(int output);
int RemoveDuplicateRoles();
// A map code outside the role table is no role: the present outputs' codes
// of `map` (8 bytes) outside 0..24 become 0. Returns 1 when any did.
int ClearUnknownRoles(uint8_t* map);
// Lays the present outputs' roles out from `map` (8 bytes) into the working
// copy, after ResetRoleState: a code outside the role table, and a role an
// earlier output plays, become no role, and `map` takes the corrected codes.
// Returns 1 when any changed.
int TakeOutputMap(uint8_t* map);

// Tests of an output's role by speaker group.
int IsFrontLeftDriver(int output);
int IsFrontRightDriver(int output);
int IsRearLeftDriver(int output);
int IsRearRightDriver(int output);
int IsCentreDriver(int output);
// Group test by number: 0 front left, 1 front right, 2 rear left, 3 rear right, 4 centre.
int IsGroupDriver(int group, int output);

void ResetRoleGroups();
// Rebuilds g_RoleGroups from the role codes of outputs 0..7; hideWindow, when
// given, is called afterwards (the caller's window is hidden).
void ClassifyChannelRoles(const std::function<void()>& hideWindow = {});
