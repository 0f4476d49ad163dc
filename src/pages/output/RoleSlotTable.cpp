#include "pages/output/RoleSlotTable.h"

#include "resources/OutputPageLayout.h"

namespace {
namespace lay = resources::outpage;

constexpr RoleSlotInfo Role(int role, int slot, int delay, int image)
{
    return {slot, delay, image, lay::SlotPos(role).x(), lay::SlotPos(role).y()};
}

// Slot button, delay edit and images of each role; the cell on the speaker
// picture comes from the page layout.
const RoleSlotInfo kRoles[25] = {
    Role(1, 5, 0, 7100),   // 0: unused
    Role(1, 5, 0, 7100),   // 1 FL-Tweeter
    Role(2, 4, 1, 7103),   // 2 FL-Midrange
    Role(3, 3, 2, 7106),   // 3 FL-Woofer
    Role(4, 6, 1, 7103),   // 4 FL-M&T
    Role(5, 7, 1, 7103),   // 5 FL-M&WF
    Role(6, 8, 1, 7103),   // 6 FL-Full
    Role(7, 11, 3, 7110),  // 7 FR-Tweeter
    Role(8, 10, 4, 7113),  // 8 FR-Midrange
    Role(9, 9, 5, 7116),   // 9 FR-Woofer
    Role(10, 12, 4, 7113), // 10 FR-M&T
    Role(11, 13, 4, 7113), // 11 FR-M&WF
    Role(12, 14, 4, 7113), // 12 FR-Full
    Role(13, 16, 8, 7100), // 13 RL-Tweeter
    Role(14, 15, 9, 7106), // 14 RL-Woofer
    Role(15, 19, 9, 7106), // 15 RL-Full
    Role(16, 18, 10, 7110), // 16 RR-Tweeter
    Role(17, 17, 11, 7116), // 17 RR-Woofer
    Role(18, 20, 11, 7116), // 18 RR-Full
    Role(19, 1, 6, 7120),  // 19 C-Tweeter
    Role(20, 0, 7, 7123),  // 20 C-Woofer
    Role(21, 2, 7, 7123),  // 21 C-Full
    Role(22, 21, 12, 585), // 22 L-Subwoofer
    Role(23, 22, 13, 588), // 23 R-Subwoofer
    Role(24, 23, 14, 582), // 24 Subwoofer
};
} // namespace

const RoleSlotInfo& RoleSlot(int role)
{
    return kRoles[(role >= 1 && role <= 24) ? role : 1];
}

QPoint RoleLinkSwitchPos(int i)
{
    return lay::LinkSwitchPos(i);
}
