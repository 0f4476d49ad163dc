#pragma once
// The program's private window messages: one table of numbers and names.
// Header-only so that the model, the link and the simulator can post them
// without linking the shell. A number can carry two names when its receivers
// are unrelated windows (0x4C8, 0x591, 0x658).
#include <cstdint>

constexpr uint32_t WM_USER_BASE = 0x400; // the first private message number

// Received by the main view or sent by the model, the link and the controls.
constexpr uint32_t WM_EQ_POINT_DRAGGED = 0x464;      // graph -> page: band index, channel code
constexpr uint32_t WM_EQ_GRAPH_RELEASED = 0x465;     // graph -> page, on focus loss
constexpr uint32_t WM_PRESET_DATA_READY = 0x46E;     // parser -> view: preset slot
constexpr uint32_t WM_ALL_PRESETS_READY = 0x46F;     // parser -> view: slot 6
constexpr uint32_t WM_OUTPUT_MAP_READY = 0x470;      // parser -> view (carries the 8 map bytes)
constexpr uint32_t WM_DEVICE_STATUS = 0x471;         // parser -> view: lParam = status byte count
constexpr uint32_t WM_STATUS_MARK = 0x472;
constexpr uint32_t WM_EFFECT_DATA_READY = 0x477;
constexpr uint32_t WM_RESERVED_120 = 0x478;
constexpr uint32_t WM_BATCH_PROGRESS = 0x496;        // parser -> view: batch answered
constexpr uint32_t WM_FIRMWARE_DONE = 0x497;         // parser -> view: lParam 57
constexpr uint32_t WM_COMM_RETRY = 0x499;
constexpr uint32_t WM_LINK_FAILED = 0x49A;           // transfer thread -> view: cause 0, 2 or 3
constexpr uint32_t WM_USB_REOPEN = 0x49B;
constexpr uint32_t WM_AUTO_CONNECT_USB = 0x49C;
constexpr uint32_t WM_NET_CONNECTED = 0x49D;
constexpr uint32_t WM_UPDATE_FAILED = 0x49E;
constexpr uint32_t WM_NET_RELINKED = 0x49F;          // transfer thread -> view: WiFi back at another unit
constexpr uint32_t WM_FIRMWARE_REQUIRED = 0x4A0;
constexpr uint32_t WM_DEVICE_IDENTITY = 0x4A1;
constexpr uint32_t WM_PRESET_MODIFIED = 0x4A2;
constexpr uint32_t WM_DEVICE_PASSWORD = 0x4A5;
constexpr uint32_t WM_PASSWORD_STORED = 0x4A6;       // parser -> view: the device acknowledged item 32
constexpr uint32_t WM_FACTORY_RESET_DONE = 0x4A7;    // parser -> view: the device acknowledged item 96
constexpr uint32_t WM_SELECT_OUTPUT = 0x4C8;         // strip -> view: output index
constexpr uint32_t WM_UPDATE_CONNECT_RESULT = 0x4C8; // update thread -> update dialog
constexpr uint32_t WM_SLIDER_ACTIVATE = 0x4C9;
constexpr uint32_t WM_OUTPUT_ON_TOGGLE = 0x4CA;
constexpr uint32_t WM_OUTPUT_ROLE_CHANGED = 0x4CB;   // no handler: dropped
constexpr uint32_t WM_STRIP_LEVEL_CHANGED = 0x4CE;   // output index, gain code
constexpr uint32_t WM_RESERVED_207 = 0x4CF;
constexpr uint32_t WM_STRIP_VALUE_CHANGED = 0x4D0;   // output index, delay code
constexpr uint32_t WM_STRIP_TOGGLE_1 = 0x4D1;        // output index, 1 on / 0 off
constexpr uint32_t WM_STRIP_TOGGLE_2 = 0x4D2;
constexpr uint32_t WM_STRIP_TOGGLE_3 = 0x4D3;
constexpr uint32_t WM_STRIP_TOGGLE_4 = 0x4D4;
constexpr uint32_t WM_STRIP_TOGGLE_5 = 0x4D5;        // hidden switches: nothing happens
constexpr uint32_t WM_STRIP_TOGGLE_6 = 0x4D6;
constexpr uint32_t WM_WIFI_RESET_RESULT = 0x52C;     // lParam 1 acknowledged, 0 failed
constexpr uint32_t WM_SHOW_LEVEL_PAGE = 0x52D;
constexpr uint32_t WM_WIFI_REACHABLE = 0x5F4;
constexpr uint32_t WM_LOCK_STATE_CHANGED = 0x5F5;
constexpr uint32_t WM_OUTPUT_COUNT = 0x5F6;          // wParam 1 six outputs; lParam 6 or 8
constexpr uint32_t WM_NET_RX = 0x658;                // to the view: byte count
constexpr uint32_t WM_INPUT_SOURCE_CHANGED = 0x658;  // to the pages: second source, source
constexpr uint32_t WM_CONTROL_HOVER = 0x65A;
constexpr uint32_t WM_FOCUS_NEXT = 0x6BC;            // control id, virtual key
constexpr uint32_t WM_SPIN_DELTA = 0x84C;
constexpr uint32_t WM_SPIN_OUT_OF_RANGE = 0x84D;
constexpr uint32_t WM_FILE_DATA_ERROR = 0x84E;
constexpr uint32_t WM_MASTER_LEVEL_CHANGED = 0x2358;
constexpr uint32_t WM_DELAY_UNIT_CHANGED = 0x2359;   // unit: 0 ms, 1 inch, 2 cm
constexpr uint32_t WM_DELAY_PANEL_TOGGLE = 0x235A;   // 1 mix page, 0 output page
constexpr uint32_t WM_MIX_TOGGLE_FWD = 0x235F;
constexpr uint32_t WM_SLIDER_MOVING = 0x28D1;
constexpr uint32_t WM_SLIDER_MOVED = 0x28D2;

// Between the windows of the pages and the skinned controls.
constexpr uint32_t WM_RADIO_UNCHECK = 0x410;
constexpr uint32_t WM_EQ_SELECT_BAND = 0x466;
constexpr uint32_t WM_CHANNEL_COPY = 0x4CC;
constexpr uint32_t WM_CHANNEL_PASTE = 0x4CD;
constexpr uint32_t WM_BUTTON_CLICK_KIND = 0x4DC;
constexpr uint32_t WM_PRESET_ROW_SAVE = 0x590;
constexpr uint32_t WM_PRESET_ROW_LOAD = 0x591;
constexpr uint32_t WM_INPUT_SOURCE_SELECTED = 0x591;
constexpr uint32_t WM_PRESET_ROW_DELETE = 0x592;
constexpr uint32_t WM_INPUT_SOURCE_SYNC = 0x659;
constexpr uint32_t WM_EDIT_ENTER = 0x6BD;
constexpr uint32_t WM_COMBO_ITEM_CHOSEN = 0x722;
constexpr uint32_t WM_MIX_TOGGLE = 0x235E;
constexpr uint32_t WM_SKINBUTTON_REPEAT = 0x52C;     // skin button -> parent: control id, repeat value
