/*
 * Keeps the role-menu states and the outputs' role codes in g_byRoleState, and derives left/right
 * pairs and speaker groups from the codes. SelectRole and ReleaseRole route a code to the front,
 * rear or three-entry rules, which rewrite the states of that side's entries. For front and rear
 * sides, Follow then carries the result over to the other side. TakeOutputMap loads and corrects
 * codes, and RefreshRoleState replays the select rules in output order. BuildPairsInto pairs
 * outputs whose roles mirror each other, and ClassifyChannelRoles fills g_RoleGroups with each
 * group's outputs, validity and front layout.
 */
#include "model/SpeakerRoles.h"

#include "model/Globals.h"

uint8_t g_byRoleState[kRoleStateSize]{};
uint8_t g_byRoleStateCopy[kRoleStateSize]{};
RoleGroups g_RoleGroups{};
LinkPair g_LinkPairs[kLinkPairCount]{};
LinkPair g_OrderedLinkPairs[kLinkPairCount]{};
int g_nLinkGroup[kMaxOutputs]{};
CKTV_OutData* g_pLinkedOut[kMaxOutputs]{};
int g_bLinkOn = 0;

namespace {

struct RoleText {
    const char* en;
    const char* cn;
};

// Indexed directly by role code 0..24, so the order must follow the code constants in
// SpeakerRoles.h.
const RoleText kRoleNames[kRoleCount] = {
    {"NULL", "空"},
    {"FL-Tweeter", "前置左高频"},
    {"FL-Midrange", "前置左中频"},
    {"FL-Woofer", "前置左低频"},
    {"FL-M && T", "前置左中高频"},
    {"FL-M && WF", "前置左中低频"},
    {"FL-Full", "前置左全频"},
    {"FR-Tweeter", "前置右高频"},
    {"FR-Midrange", "前置右中频"},
    {"FR-Woofer", "前置右低频"},
    {"FR-M && T", "前置右中高频"},
    {"FR-M && WF", "前置右中低频"},
    {"FR-Full", "前置右全频"},
    {"RL-Tweeter", "后置左高频"},
    {"RL-Woofer", "后置左低频"},
    {"RL-Full", "后置左全频"},
    {"RR-Tweeter", "后置右高频"},
    {"RR-Woofer", "后置右低频"},
    {"RR-Full", "后置右全频"},
    {"C-Tweeter", "中置高频"},
    {"C-Woofer", "中置低频"},
    {"C-Full", "中置全频"},
    {"L-Subwoofer", "左超低频"},
    {"R-Subwoofer", "右超低频"},
    {"Subwoofer", "超低频"},
};

// S, Taken and K index g_byRoleState without range checks; every caller passes entry numbers
// computed from a side base.
uint8_t& S(int entry) { return g_byRoleState[entry]; }
bool Taken(int entry) { return g_byRoleState[entry] == kRoleTaken; }
// A taken entry stays taken, anything else becomes free.
uint8_t K(int entry) { return Taken(entry) ? kRoleTaken : kRoleFree; }

// Front positions relative to a side's base (0 left, 6 right).
enum { T = 1, M = 2, W = 3, MT = 4, MW = 5, F = 6 };
// Neither side's entry of a front position is taken.
bool NoFront(int pos) { return !Taken(pos) && !Taken(6 + pos); }
// Counts only driver positions T..MW on both sides (entries 1..5 and 7..11); the Full entries 6
// and 12 are not counted.
bool NoSideDriver()
{
    for (int pos = T; pos <= MW; ++pos)
        if (!NoFront(pos))
            return false;
    return true;
}
// Rear driver entries only; the rear full entries 15 and 18 are not counted.
bool NoRearDriver() { return !Taken(13) && !Taken(14) && !Taken(16) && !Taken(17); }

// The other side copies this side: a taken entry there shows as free, any
// other state is taken over; the other side's own taken entries stay.
void Follow(int from, int to, int count)
{
    // Example: after FL-Tweeter is taken, entry 1 is taken, so entry 7 (FR-Tweeter) is set free
    // and stays offered. An excluded entry 4 makes entry 10 excluded as well.
    for (int k = 0; k < count; ++k) {
        if (Taken(to + k))
            continue;
        S(to + k) = Taken(from + k) ? kRoleFree : S(from + k);
    }
}

// A combined role excludes its parts, and a part excludes the combined roles that contain it. K
// keeps entries that are already taken. The NoFront tests look at both sides: for example, a Mid
// && Woofer taken on either side excludes this side's mid and woofer when a tweeter is chosen.
void SelectFront(int base, int pos)
{
    const int e = base;
    switch (pos) {
    case T:
        S(e + T) = kRoleTaken;
        S(e + M) = NoFront(MW) ? K(e + M) : kRoleExcluded;
        S(e + W) = NoFront(MW) ? K(e + W) : kRoleExcluded;
        S(e + MT) = kRoleExcluded;
        S(e + MW) = (NoFront(M) && NoFront(W)) ? K(e + MW) : kRoleExcluded;
        S(e + F) = kRoleExcluded;
        break;
    case M:
        S(e + T) = K(e + T);
        S(e + M) = kRoleTaken;
        S(e + W) = K(e + W);
        S(e + MT) = kRoleExcluded;
        S(e + MW) = kRoleExcluded;
        S(e + F) = kRoleExcluded;
        break;
    case W:
        S(e + T) = NoFront(MT) ? K(e + T) : kRoleExcluded;
        S(e + M) = NoFront(MT) ? K(e + M) : kRoleExcluded;
        S(e + W) = kRoleTaken;
        S(e + MT) = (NoFront(M) && NoFront(T)) ? K(e + MT) : kRoleExcluded;
        S(e + MW) = kRoleExcluded;
        S(e + F) = kRoleExcluded;
        break;
    case MT:
        S(e + T) = kRoleExcluded;
        S(e + M) = kRoleExcluded;
        S(e + W) = K(e + W);
        S(e + MT) = kRoleTaken;
        S(e + MW) = kRoleExcluded;
        S(e + F) = kRoleExcluded;
        break;
    case MW:
        S(e + T) = K(e + T);
        S(e + M) = kRoleExcluded;
        S(e + W) = kRoleExcluded;
        S(e + MT) = kRoleExcluded;
        S(e + MW) = kRoleTaken;
        S(e + F) = kRoleExcluded;
        break;
    // Full excludes all five driver positions of this side.
    case F:
        for (int p = T; p <= MW; ++p)
            S(e + p) = kRoleExcluded;
        S(e + F) = kRoleTaken;
        break;
    }
    // base + 1 and the other side's base + 1 address entries 1..6 and 7..12.
    Follow(base + 1, (base == 0 ? 6 : 0) + 1, 6);
}

// Frees the entry and reopens the roles it had excluded, but only once no entry on either side
// still excludes them. fullRule reopens Full only when no driver role is taken on either side.
void ReleaseFront(int base, int pos)
{
    const int e = base;
    // The full-range role is free again once no driver role is taken on either side.
    auto fullRule = [&] { S(e + F) = NoSideDriver() ? kRoleFree : kRoleExcluded; };
    switch (pos) {
    case T:
        S(e + T) = kRoleFree;
        if (NoFront(M) && NoFront(T) && NoFront(MW))
            S(e + MT) = kRoleFree;
        fullRule();
        break;
    case M:
        S(e + M) = kRoleFree;
        if (NoFront(M)) {
            if (S(e + T) == kRoleFree)
                S(e + MT) = kRoleFree;
            if (S(e + W) == kRoleFree)
                S(e + MW) = kRoleFree;
        }
        fullRule();
        break;
    case W:
        S(e + W) = kRoleFree;
        if (NoFront(M) && NoFront(W) && NoFront(MT))
            S(e + MW) = kRoleFree;
        fullRule();
        break;
    case MT:
        S(e + MT) = kRoleFree;
        if (NoFront(MT)) {
            S(e + T) = kRoleFree;
            S(e + M) = kRoleFree;
        }
        if (NoFront(MT) && NoFront(W))
            S(e + MW) = kRoleFree;
        fullRule();
        break;
    case MW:
        S(e + MW) = kRoleFree;
        if (NoFront(MW)) {
            S(e + M) = kRoleFree;
            S(e + W) = kRoleFree;
        }
        if (NoFront(MW) && NoFront(T))
            S(e + MT) = kRoleFree;
        fullRule();
        break;
    case F: {
        // Releasing Full frees this side's drivers only if the other side's Full is not taken;
        // otherwise they keep their states.
        const int otherFull = (base == 0 ? 6 : 0) + F;
        if (!Taken(otherFull))
            for (int p = T; p <= MW; ++p)
                S(e + p) = kRoleFree;
        S(e + F) = kRoleFree;
        break;
    }
    }
    Follow(base + 1, (base == 0 ? 6 : 0) + 1, 6);
}

// Rear sides: tweeter, woofer, full at base + 0..2 (13 left, 16 right).
void SelectRear(int base, int pos)
{
    const int t = base, w = base + 1, f = base + 2;
    // pos 0 is the tweeter, 1 the woofer and 2 full. A driver keeps the other driver open and
    // excludes full, while full excludes both drivers.
    if (pos == 0) {
        S(t) = kRoleTaken;
        S(w) = K(w);
        S(f) = kRoleExcluded;
    } else if (pos == 1) {
        S(w) = kRoleTaken;
        S(t) = K(t);
        S(f) = kRoleExcluded;
    } else {
        S(t) = kRoleExcluded;
        S(w) = kRoleExcluded;
        S(f) = kRoleTaken;
    }
    Follow(base, base == 13 ? 16 : 13, 3);
}

void ReleaseRear(int base, int pos)
{
    const int t = base, w = base + 1, f = base + 2;
    if (pos == 0 || pos == 1) {
        S(pos == 0 ? t : w) = kRoleFree;
        // After a driver is released, full reopens only if no rear driver remains on either side.
        S(f) = NoRearDriver() ? kRoleFree : kRoleExcluded;
    } else {
        const int otherFull = (base == 13 ? 16 : 13) + 2;
        if (!Taken(otherFull)) {
            S(t) = kRoleFree;
            S(w) = kRoleFree;
        }
        S(f) = kRoleFree;
    }
    Follow(base, base == 13 ? 16 : 13, 3);
}

// Centre (19..21) and subwoofers (22..24): two drivers and a full-range role.
void SelectTriple(int base, int pos)
{
    // No Follow here: only these three entries change.
    const int a = base, b = base + 1, c = base + 2;
    if (pos == 0) {
        S(a) = kRoleTaken;
        S(b) = K(b);
        S(c) = kRoleExcluded;
    } else if (pos == 1) {
        S(a) = K(a);
        S(b) = kRoleTaken;
        S(c) = kRoleExcluded;
    } else {
        S(a) = kRoleExcluded;
        S(b) = kRoleExcluded;
        S(c) = kRoleTaken;
    }
}

void ReleaseTriple(int base, int pos)
{
    const int a = base, b = base + 1, c = base + 2;
    if (pos == 0) {
        S(a) = kRoleFree;
        // Full returns only when the other driver is not taken.
        S(c) = Taken(b) ? kRoleExcluded : kRoleFree;
    } else if (pos == 1) {
        S(b) = kRoleFree;
        S(c) = Taken(a) ? kRoleExcluded : kRoleFree;
    } else {
        S(a) = S(b) = S(c) = kRoleFree;
    }
}

// Reads entry kRoleCodeEntry + output, which is 26..33 for outputs 0..7.
int RoleOfOutputOrZero(int output) { return (output >= 0 && output < kMaxOutputs) ? g_byRoleState[kRoleCodeEntry + output] : 0; }

int PresentOutputs()
{
    if (g_nOutChannels < 0)
        return 0;
    // g_nOutChannels is clamped into 0..kMaxOutputs. Example: a negative count gives 0.
    return g_nOutChannels > kMaxOutputs ? kMaxOutputs : g_nOutChannels;
}

// Pairs each output with the first later output that plays its mirror role, filling the first
// unused slot. Example: output 0 on FL-Tweeter and output 3 on FR-Tweeter give {0, 3, 1}. Output 3
// looks only past itself, so the pair is not made twice. Returns 1 when any pair was recorded.
int BuildPairsInto(LinkPair* pairs)
{
    for (int p = 0; p < kLinkPairCount; ++p)
        pairs[p].used = 0;
    int any = 0;
    for (int i = 0; i < kMaxOutputs - 1; ++i) {
        const int mirror = MirrorRole(OutputRole(i));
        if (mirror < 0)
            continue;
        for (int j = i + 1; j < kMaxOutputs; ++j) {
            if (OutputRole(j) != mirror)
                continue;
            for (int p = 0; p < kLinkPairCount; ++p) {
                if (!pairs[p].used) {
                    pairs[p] = LinkPair{i, j, 1};
                    any = 1;
                    break;
                }
            }
            // Only the first match pairs with i; when all kLinkPairCount slots are used, the pair
            // is dropped.
            break;
        }
    }
    return any;
}

// Valid flag and map of a two-role group (centre, rear sides, subwoofers).
void ClassifyPair(int validIdx, int mapIdx, int roleA, int roleB)
{
    // Each output playing roleA or roleB stores its own number in its map slot. The group is valid
    // (0) with two or three such outputs, otherwise -1.
    int count = 0;
    for (int k = 0; k < kMaxOutputs; ++k) {
        const int role = OutputRole(k);
        if (role == roleA || role == roleB) {
            g_RoleGroups.G[mapIdx + k] = k;
            ++count;
        }
    }
    g_RoleGroups.G[validIdx] = (count == 2 || count == 3) ? 0 : -1;
}

// Valid flag, layout, codes and map of a front side (driver roles first..first+4).
void ClassifyFront(int validIdx, int layoutIdx, int codesIdx, int mapIdx, int first)
{
    const int tweeter = first, woofer = first + 2;
    int count = 0;
    bool hasTweeter = false, hasWoofer = false;
    for (int k = 0; k < kMaxOutputs; ++k) {
        const int role = OutputRole(k);
        if (role < first || role > first + 4)
            continue;
        g_RoleGroups.G[mapIdx + k] = k;
        // Only three slots exist; further outputs are counted but not recorded.
        if (count < 3)
            g_RoleGroups.G[codesIdx + count] = role;
        ++count;
        hasTweeter |= role == tweeter;
        hasWoofer |= role == woofer;
    }
    g_RoleGroups.G[validIdx] = (count == 2 || count == 3) ? 0 : -1;
    // Layout from the front driver roles: two with tweeter and woofer give 2, a tweeter without
    // the woofer role gives 1, no tweeter gives 3, three give 4, other counts give -1. Example:
    // FL-Midrange plus FL-Woofer gives 3.
    int layout = -1;
    if (count == 2)
        layout = hasTweeter ? (hasWoofer ? 2 : 1) : 3;
    else if (count == 3)
        layout = 4;
    g_RoleGroups.G[layoutIdx] = layout;
}

bool RoleIn(int output, int lo, int hi)
{
    if (output < 0 || output >= kMaxOutputs)
        return false;
    const int role = OutputRole(output);
    return role >= lo && role <= hi;
}

} // namespace

QString RoleName(int code, bool chinese)
{
    if (code < 0 || code >= kRoleCount)
        return {};
    return QString::fromUtf8(chinese ? kRoleNames[code].cn : kRoleNames[code].en);
}

int MirrorRole(int code)
{
    if (code >= 1 && code <= 6)
        return code + 6;
    if (code >= 7 && code <= 12)
        return code - 6;
    if (code >= 13 && code <= 15)
        return code + 3;
    if (code >= 16 && code <= 18)
        return code - 3;
    if (code == kRoleLSub)
        return kRoleRSub;
    if (code == kRoleRSub)
        return kRoleLSub;
    return -1;
}

int RoleSideOfCode(int code)
{
    if ((code >= 1 && code <= 6) || (code >= 13 && code <= 15) || code == kRoleLSub)
        return 0;
    if ((code >= 7 && code <= 12) || (code >= 16 && code <= 18) || code == kRoleRSub)
        return 1;
    return -1;
}

bool IsTweeterRole(int code)
{
    return code == kRoleFLTweeter || code == kRoleFRTweeter || code == kRoleRLTweeter
        || code == kRoleRRTweeter || code == kRoleCTweeter;
}

int OutputRole(int output) { return RoleOfOutputOrZero(output); }

void SetOutputRole(int output, int code)
{
    if (output >= 0 && output < kMaxOutputs)
        g_byRoleState[kRoleCodeEntry + output] = uint8_t(code);
}

void ResetRoleState()
{
    for (int e = 0; e < kRoleCount; ++e)
        g_byRoleState[e] = kRoleFree;
    for (int i = PresentOutputs(); i < kMaxOutputs; ++i)
        g_byRoleState[kRoleCodeEntry + i] = 0;
}

// The select rules read the current states, so outputs are replayed in order; codes of 25 and up
// are skipped.
void RefreshRoleState()
{
    for (int i = 0; i < PresentOutputs(); ++i) {
        const int code = OutputRole(i);
        if (code < kRoleCount)
            SelectRole(code, i);
    }
}

// The output argument is unused. Code 0 only marks entry 0 taken, and codes above 24 change
// nothing.
void SelectRole(int code, int /*output*/)
{
    if (code == 0)
        S(0) = kRoleTaken;
    else if (code >= 1 && code <= 6)
        SelectFront(0, code);
    else if (code >= 7 && code <= 12)
        SelectFront(6, code - 6);
    else if (code >= 13 && code <= 15)
        SelectRear(13, code - 13);
    else if (code >= 16 && code <= 18)
        SelectRear(16, code - 16);
    else if (code >= 19 && code <= 21)
        SelectTriple(19, code - 19);
    else if (code >= 22 && code <= 24)
        SelectTriple(22, code - 22);
}

void ReleaseRole(int code, int output)
{
    // Entry 0 stays taken while another present output still plays code 0.
    if (code == 0) {
        bool other = false;
        for (int i = 0; i < PresentOutputs(); ++i)
            if (i != output && OutputRole(i) == 0)
                other = true;
        S(0) = other ? kRoleTaken : kRoleFree;
    } else if (code >= 1 && code <= 6) {
        ReleaseFront(0, code);
    } else if (code >= 7 && code <= 12) {
        ReleaseFront(6, code - 6);
    } else if (code >= 13 && code <= 15) {
        ReleaseRear(13, code - 13);
    } else if (code >= 16 && code <= 18) {
        ReleaseRear(16, code - 16);
    } else if (code >= 19 && code <= 21) {
        ReleaseTriple(19, code - 19);
    } else if (code >= 22 && code <= 24) {
        ReleaseTriple(22, code - 22);
    }
}

int AnyRoleAssigned()
{
    for (int i = 0; i < PresentOutputs(); ++i)
        if (OutputRole(i) != 0)
            return 1;
    return 0;
}

// Group 0 means unlinked, and only present outputs count as partners.
int IsLinkedToOther(int output)
{
    if (output < 0 || output >= kMaxOutputs || g_nLinkGroup[output] == 0)
        return 0;
    for (int i = 0; i < PresentOutputs(); ++i)
        if (i != output && g_nLinkGroup[i] == g_nLinkGroup[output])
            return 1;
    return 0;
}

int BuildLinkPairs() { return BuildPairsInto(g_LinkPairs); }

int BuildOrderedLinkPairs()
{
    if (!BuildPairsInto(g_OrderedLinkPairs))
        return 0;
    // Puts the left-side output in chA by swapping pairs whose chA plays a right-side role.
    // Example: {2, 5} with output 2 on FR-Woofer becomes {5, 2}.
    for (LinkPair& pair : g_OrderedLinkPairs) {
        if (pair.used && GetRoleSide(pair.chA) == 1) {
            const int a = pair.chA;
            pair.chA = pair.chB;
            pair.chB = a;
        }
    }
    return 1;
}

int GetRoleSide(int output)
{
    if (output < 0 || output >= kMaxOutputs)
        return -1;
    return RoleSideOfCode(OutputRole(output));
}

// The earlier output keeps a role, and every later output with the same nonzero role drops to 0.
// Example: outputs 1 and 4 both on FR-Tweeter leave output 4 at 0. All kMaxOutputs outputs are
// scanned, present or not.
int RemoveDuplicateRoles()
{
    int changed = 0;
    for (int i = 0; i < kMaxOutputs - 1; ++i) {
        const int role = OutputRole(i);
        if (role == 0)
            continue;
        for (int j = i + 1; j < kMaxOutputs; ++j) {
            if (OutputRole(j) == role) {
                SetOutputRole(j, 0);
                changed = 1;
            }
        }
    }
    return changed;
}

int ClearUnknownRoles(uint8_t* map)
{
    int changed = 0;
    for (int i = 0; i < PresentOutputs(); ++i)
        if (map[i] >= kRoleCount) {
            map[i] = 0;
            changed = 1;
        }
    return changed;
}

int TakeOutputMap(uint8_t* map)
{
    ResetRoleState();
    int changed = ClearUnknownRoles(map);
    for (int i = 0; i < PresentOutputs(); ++i)
        SetOutputRole(i, map[i]);
    // ClearUnknownRoles already corrected map in place, so map is copied back only after
    // duplicates were dropped.
    if (RemoveDuplicateRoles()) {
        changed = 1;
        for (int i = 0; i < PresentOutputs(); ++i)
            map[i] = uint8_t(OutputRole(i));
    }
    return changed;
}

// The driver tests leave out each group's full-range role (6, 12, 15, 18 and 21).
int IsFrontLeftDriver(int output) { return RoleIn(output, 1, 5); }
int IsFrontRightDriver(int output) { return RoleIn(output, 7, 11); }
int IsRearLeftDriver(int output) { return RoleIn(output, 13, 14); }
int IsRearRightDriver(int output) { return RoleIn(output, 16, 17); }
int IsCentreDriver(int output) { return RoleIn(output, 19, 20); }

int IsGroupDriver(int group, int output)
{
    switch (group) {
    case 0: return IsFrontLeftDriver(output);
    case 1: return IsFrontRightDriver(output);
    case 2: return IsRearLeftDriver(output);
    case 3: return IsRearRightDriver(output);
    case 4: return IsCentreDriver(output);
    default: return 0;
    }
}

// Every slot is set to -1, so the map slots of outputs outside a group and unused code slots read
// -1 after classifying.
void ResetRoleGroups()
{
    for (int& v : g_RoleGroups.G)
        v = -1;
}

// Each group writes its own disjoint index range, so the order of the calls does not change the
// result.
void ClassifyChannelRoles(const std::function<void()>& hideWindow)
{
    using namespace RoleGroupIndex;
    ResetRoleGroups();
    ClassifyPair(kCentreValid, kCentreMap, 19, 20);
    ClassifyFront(kFrontLeftValid, kFrontLeftLayout, kFrontLeftCodes, kFrontLeftMap, 1);
    ClassifyFront(kFrontRightValid, kFrontRightLayout, kFrontRightCodes, kFrontRightMap, 7);
    ClassifyPair(kRearLeftValid, kRearLeftMap, 13, 14);
    ClassifyPair(kRearRightValid, kRearRightMap, 16, 17);
    ClassifyPair(kSubValid, kSubMap, 22, 23);
    if (hideWindow)
        hideWindow();
}
