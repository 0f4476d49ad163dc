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
constexpr int IDD_LEVEL_DELAY = 522;
constexpr int IDD_MIX_PAGE = 823;
constexpr int IDD_MIX_STRIP = 824;
