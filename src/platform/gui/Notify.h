#pragma once
// Notifications from a control to its parent window: WM_NOTIFY carries the
// control id in wParam and a pointer to a record that starts with NMHDR in
// lParam. It is sent (never posted), so the record may live on the stack.
#include <cstdint>

#include "platform/gui/WinDefs.h"

class QWidget;

namespace platform {

constexpr uint32_t WM_NOTIFY = 0x004E;
constexpr uint32_t WM_HSCROLL = 0x0114;
constexpr uint32_t WM_VSCROLL = 0x0115;

// Scroll request codes of WM_HSCROLL and WM_VSCROLL (wParam).
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;

struct NMHDR {
    QWidget* hwndFrom = nullptr;
    uintptr_t idFrom = 0;
    int code = 0;
};

} // namespace platform
