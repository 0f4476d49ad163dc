#pragma once
// Dialog and control ids of the program's dialog templates, shared by the
// templates (DialogTemplates.cpp) and the dialog classes that bind them.

// Data transmission progress window.
constexpr int IDD_DISPLAY = 104;
constexpr int IDC_DISPLAY_TEXT = 1433;
constexpr int IDC_DISPLAY_PROGRESS = 2777;

// The program's message box.
constexpr int IDD_MESSAGE_BOX = 116;
constexpr int IDC_MESSAGE_TEXT = 1001;

// Device password dialog.
constexpr int IDD_PASSWORD = 917;
constexpr int IDC_PASSWORD_LABEL = 2850;
constexpr int IDC_PASSWORD_EDIT = 2851;
constexpr int IDC_PASSWORD_DELETE = 2852;

// Data-lock dialog and the cover page shown while the outputs are locked.
constexpr int IDD_DATA_LOCK = 777;
constexpr int IDC_DATA_LOCK_EDIT = 2831;
constexpr int IDC_DATA_LOCK_SECOND = 2832;
constexpr int IDC_DATA_LOCK_LABEL = 2834;
constexpr int IDD_LOCKED_PAGE = 760;

// Version dialog, exit prompt, notice dialog and about box.
constexpr int IDD_VERSION = 269;
constexpr int IDC_VERSION_PICTURE = 2065;
constexpr int IDC_VERSION_BLANK = 1876;
constexpr int IDC_VERSION_DEVICE = 1877;
constexpr int IDC_VERSION_SOFTWARE = 1875;
constexpr int IDC_VERSION_NOTICE = 1894;
constexpr int IDC_VERSION_LINK = 1895;
constexpr int IDC_VERSION_QUIT = 1874;
constexpr int IDC_VERSION_HELP = 8802;
constexpr int IDD_SAVE_DATA = 719;
constexpr int IDC_SAVE_DATA_NO = 2790;
constexpr int IDC_SAVE_DATA_TEXT = 2774;
constexpr int IDD_WARN = 676;
constexpr int IDC_WARN_TEXT = 2753;
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDC_ABOUT_ICON = 1866;
constexpr int IDC_ABOUT_VERSION = 1867;
constexpr int IDC_ABOUT_NOTICE = 1868;

// Output strip.
constexpr int IDD_OUT_ROUTE = 110;
constexpr int IDC_STRIP_SELECT = 2815;
constexpr int IDC_STRIP_FADER = 4005;
constexpr int IDC_STRIP_LEVEL_EDIT = 4002;
constexpr int IDC_STRIP_POLARITY = 4001;
constexpr int IDC_STRIP_ON = 1001;
constexpr int IDC_STRIP_LEVEL_SPIN = 4003;
constexpr int IDC_STRIP_MIX1 = 2836; // .. 2841 for mix switches 1..6
constexpr int IDC_STRIP_DELAY_EDIT = 2842;
constexpr int IDC_STRIP_DELAY_SPIN = 2843;
constexpr int IDC_STRIP_LINK = 2818;
constexpr int IDC_STRIP_ROLE = 2636;
constexpr int ID_CHANNEL_COPY = 200;
constexpr int ID_CHANNEL_PASTE = 201;

// Master volume panel.
constexpr int IDD_GAIN = 786;
constexpr int IDC_GAIN_MASTER_FADER = 2571;
constexpr int IDC_GAIN_MASTER_EDIT = 2572;
constexpr int IDC_GAIN_MASTER_SPIN = 2573;
constexpr int IDC_GAIN_MUTE = 2574;
constexpr int IDC_GAIN_PAIR_EDIT = 2575;
constexpr int IDC_GAIN_PAIR_SPIN = 2576;
constexpr int IDC_GAIN_MODE = 2848;
constexpr int IDC_GAIN_PAIR_FADER = 2849;

// Delay-unit panel.
constexpr int IDD_DELAY_UNIT = 787;
constexpr int IDC_DELAY_MS = 2683;
constexpr int IDC_DELAY_CM = 2684;
constexpr int IDC_DELAY_INCH = 2685;
constexpr int IDC_DELAY_MIXER = 2835;

// L/R-link, map-reset and channel-pair dialogs.
constexpr int IDD_ALL_LINK = 369;
constexpr int IDC_ALL_LINK_PROMPT = 2754;
constexpr int IDC_ALL_LINK_FIRST = 2251;
constexpr int IDC_ALL_LINK_SECOND = 2252;
constexpr int IDD_REMAP = 711;
constexpr int IDC_REMAP_TEXT = 2769;
constexpr int IDC_REMAP_DEFAULT = 2768;
constexpr int IDD_CH_LINK = 370;
constexpr int IDC_CH_LINK_FIRST = 2259;
constexpr int IDC_CH_LINK_SECOND = 2258;
constexpr int IDC_CH_LINK_TEXT = 2260;
