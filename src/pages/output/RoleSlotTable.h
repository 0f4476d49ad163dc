#pragma once
// Where each speaker role sits on the output page's speaker picture: its slot
// button (index from 4600), the delay edit that stands for its output (index
// from 6000), its slot images and the slot's position on the page.
#include <QPoint>

struct RoleSlotInfo {
    int slot;  // 0..23: button 4600 + slot
    int delay; // 0..14: edit 6000 + delay, spin 6020 + delay
    int image; // normal, hover, pressed: image .. image + 2
    int x, y;
};

// Role codes 1..24; code 0 and codes outside give the entry of role 1.
const RoleSlotInfo& RoleSlot(int role);
// The top-left corner of delay-link switch 6800 + i.
QPoint RoleLinkSwitchPos(int i);
