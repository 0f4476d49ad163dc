#include "pages/output/RoleSlotTable.h"

namespace {
constexpr int kX0 = 738;
constexpr int kDx = 60;
constexpr int kRowA = 440, kRowB = 514, kRowC = 588;
constexpr int X(int column) { return kX0 + column * kDx; }

// Front left and centre on the first row, front right and the subwoofers on
// the second, the rear pairs on the third.
const RoleSlotInfo kRoles[25] = {
    {5, 0, 7100, X(0), kRowA},    // 0: unused
    {5, 0, 7100, X(0), kRowA},    // 1 FL-Tweeter
    {4, 1, 7103, X(1), kRowA},    // 2 FL-Midrange
    {3, 2, 7106, X(2), kRowA},    // 3 FL-Woofer
    {6, 1, 7103, X(3), kRowA},    // 4 FL-M&T
    {7, 1, 7103, X(4), kRowA},    // 5 FL-M&WF
    {8, 1, 7103, X(5), kRowA},    // 6 FL-Full
    {11, 3, 7110, X(0), kRowB},   // 7 FR-Tweeter
    {10, 4, 7113, X(1), kRowB},   // 8 FR-Midrange
    {9, 5, 7116, X(2), kRowB},    // 9 FR-Woofer
    {12, 4, 7113, X(3), kRowB},   // 10 FR-M&T
    {13, 4, 7113, X(4), kRowB},   // 11 FR-M&WF
    {14, 4, 7113, X(5), kRowB},   // 12 FR-Full
    {16, 8, 7100, X(0), kRowC},   // 13 RL-Tweeter
    {15, 9, 7106, X(1), kRowC},   // 14 RL-Woofer
    {19, 9, 7106, X(2), kRowC},   // 15 RL-Full
    {18, 10, 7110, X(3), kRowC},  // 16 RR-Tweeter
    {17, 11, 7116, X(4), kRowC},  // 17 RR-Woofer
    {20, 11, 7116, X(5), kRowC},  // 18 RR-Full
    {1, 6, 7120, X(6), kRowA},    // 19 C-Tweeter
    {0, 7, 7123, X(7), kRowA},    // 20 C-Woofer
    {2, 7, 7123, X(8), kRowA},    // 21 C-Full
    {21, 12, 585, X(6), kRowB},   // 22 L-Subwoofer
    {22, 13, 588, X(7), kRowB},   // 23 R-Subwoofer
    {23, 14, 582, X(8), kRowB},   // 24 Subwoofer
};
} // namespace

const RoleSlotInfo& RoleSlot(int role)
{
    return kRoles[(role >= 1 && role <= 24) ? role : 1];
}

QPoint RoleLinkSwitchPos(int i)
{
    return QPoint(X(6) + (i % 6) * 30, kRowC + 4 + (i / 6) * 30);
}
