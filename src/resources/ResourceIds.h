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

// Firmware update dialog.
constexpr int IDD_UPGRADE = 270;
constexpr int IDC_UPGRADE_COM_LIST = 1898;
constexpr int IDC_UPGRADE_QUIT = 1891;
constexpr int IDC_UPGRADE_FILE_GROUP = 1889;
constexpr int IDC_UPGRADE_LINK_GROUP = 1890;
constexpr int IDC_UPGRADE_TITLE = 1887;
constexpr int IDC_UPGRADE_STATUS = 1886;
constexpr int IDC_UPGRADE_PROGRESS = 1414;
constexpr int IDC_UPGRADE_FILE_LABEL = 1878;
constexpr int IDC_UPGRADE_PATH = 1882;
constexpr int IDC_UPGRADE_UPDATE = 1881;
constexpr int IDC_UPGRADE_BROWSE = 1883;
constexpr int IDC_UPGRADE_RADIO_USB = 1798;
constexpr int IDC_UPGRADE_RADIO_WIFI = 1880;
constexpr int IDC_UPGRADE_RADIO_COM = 1888;
constexpr int IDM_UPGRADE_LINK = 114; // the link menu: "USB" 732, "Network" 733

// Frame trace window.
constexpr int IDD_LOCK_DATA = 109;
constexpr int IDC_LOCKDATA_WRITTEN = 1221;
constexpr int IDC_LOCKDATA_READ = 1024;
constexpr int IDC_LOCKDATA_CLEAR = 1222;
constexpr int IDC_LOCKDATA_EDIT_A = 1884;
constexpr int IDC_LOCKDATA_EDIT_B = 1885;

// Link-choice dialog.
constexpr int IDD_CONNECT = 144;
constexpr int IDC_CONNECT_USB = 1798;
constexpr int IDC_CONNECT_WIFI = 1799;
constexpr int IDC_CONNECT_COM = 1888;
constexpr int IDC_CONNECT_PORTS = 1896;
