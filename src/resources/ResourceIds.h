/*
 * Names the numbers that tie dialog template rows to the code that binds their controls. IDD_
 * values pick a dialog, IDC_ values a control within it, and ID_ and IDM_ values menu commands and
 * menus. Several families are a base plus an index, as noted beside them. Some values recur across
 * dialogs, e.g. 1414 for both the main view's progress control and the upgrade dialog's, so a
 * value alone does not identify one control.
 */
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

// Parameter report dialog.
constexpr int IDD_DATA_VIEW = 102;
// IDD_DATA_VIEW has no row in DialogTemplates.cpp, like IDD_SYSTEM, IDD_ADVANCED and others here.
// FindDialogTemplate returns nullptr for these ids, and DialogTemplateFor would abort.
constexpr int IDC_REPORT_PRINT = 1366;
constexpr int IDC_REPORT_LIST = 1367;
constexpr int IDC_REPORT_EXPORT = 1369;

// System page: families numbered base + output (0..7).
constexpr int IDD_SYSTEM = 108;
// The families are spaced 10 apart, e.g. output 3's limiter level is 5623 and its limiter attack
// 5633. Eight outputs use 0..7 of each decade, so a new family base must not fall within 8 above
// another.
constexpr int IDC_SYS_GROUP = 5610;
constexpr int IDC_SYS_LIM_LEVEL = 5620;
constexpr int IDC_SYS_LIM_ATTACK = 5630;
constexpr int IDC_SYS_LIM_RELEASE = 5700;
constexpr int IDC_SYS_LIM_LEVEL_SPIN = 5650;
constexpr int IDC_SYS_LIM_ATTACK_SPIN = 5660;
constexpr int IDC_SYS_LIM_RELEASE_SPIN = 5710;
constexpr int IDC_SYS_COMP_LEVEL = 9500;
constexpr int IDC_SYS_COMP_RATIO = 9510;
constexpr int IDC_SYS_COMP_ATTACK = 9520;
constexpr int IDC_SYS_COMP_RELEASE = 9530;
constexpr int IDC_SYS_COMP_LEVEL_SPIN = 9540;
constexpr int IDC_SYS_COMP_RATIO_SPIN = 9550;
constexpr int IDC_SYS_COMP_ATTACK_SPIN = 9560;
constexpr int IDC_SYS_COMP_RELEASE_SPIN = 9570;
constexpr int IDC_SYS_GRAPH = 2513;
// Outputs 0..5 take 9130..9135, which ends just below IDC_SYS_LABEL_RATIO at 9136, so this list
// has no room for a seventh entry. The attack list's 5640..5645 has room up to 5649.
constexpr int IDC_SYS_INPUT_LIST = 9130;   // hidden, outputs 0..5
constexpr int IDC_SYS_ATTACK_LIST = 5640;  // hidden, outputs 0..5
constexpr int IDC_SYS_LABEL_LEVEL = 5600;  // 5600..5602 upper row, 5603..5605 lower row
constexpr int IDC_SYS_LABEL_RATIO = 9136;  // 9136 upper, 9137 lower
constexpr int IDC_SYS_SOURCE_LABEL = 2061;
constexpr int IDC_SYS_NOISE_LABEL = 2062;
constexpr int IDC_SYS_SOURCE_LIST = 2063;
constexpr int IDC_SYS_NOISE_EDIT = 2059;
constexpr int IDC_SYS_NOISE_SPIN = 2060;

// Advanced settings dialog.
constexpr int IDD_ADVANCED = 675;
constexpr int IDC_ADV_SOURCE = 2729;
constexpr int IDC_ADV_COMBO = 2796;
constexpr int IDC_ADV_MIX_THRESHOLD = 2731;
constexpr int IDC_ADV_MIX_THRESHOLD_SPIN = 2732;
constexpr int IDC_ADV_MIX_ATTEN = 2791;
constexpr int IDC_ADV_MIX_ATTEN_SPIN = 2793;
constexpr int IDC_ADV_MIX_RELEASE = 2792;
constexpr int IDC_ADV_MIX_RELEASE_SPIN = 2794;
constexpr int IDC_ADV_GROUP_DELAY = 2734;
constexpr int IDC_ADV_GROUP_DELAY_SPIN = 2735;
constexpr int IDC_ADV_NOISE = 2765;
// Same value as IDC_SYS_NOISE_SPIN, 2060, used in a different dialog.
constexpr int IDC_ADV_NOISE_SPIN = 2060;
constexpr int IDC_ADV_IP = 2739;
constexpr int IDC_ADV_PORT = 2741;
constexpr int IDC_ADV_APPLY = 2743;
constexpr int IDC_ADV_CHANNELS = 2757;
constexpr int IDC_ADV_GRAPH = 2764;
constexpr int IDC_ADV_LIM_ATTACK = 2759;
constexpr int IDC_ADV_LIM_ATTACK_SPIN = 2762;
constexpr int IDC_ADV_LIM_RELEASE = 2760;
constexpr int IDC_ADV_LIM_RELEASE_SPIN = 2763;
constexpr int IDC_ADV_LIM_DBU = 2758;
constexpr int IDC_ADV_LIM_DBU_SPIN = 2761;
constexpr int IDC_ADV_LIM_VPP = 2778;
constexpr int IDC_ADV_LIM_VPP_SPIN = 2780;
constexpr int IDC_ADV_OVERLAY = 2797;
constexpr int IDC_ADV_RESET = 2790;
constexpr int IDC_ADV_OVERLAY_TEXT = 2805;
constexpr int IDM_ADV_SOURCE = 173;
// Source k's command is 174 + k, e.g. source 6 is 180. IDM_ADV_SOURCE at 173 sits just below the
// range.
constexpr int ID_SOURCE_DIGITAL = 174; // .. 180 for sources 0..6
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
// 8802 is also IDC_SETTINGS_BUTTON in the main view.
constexpr int IDC_VERSION_HELP = 8802;
constexpr int IDD_SAVE_DATA = 719;
// 2790 is also IDC_ADV_RESET in the advanced settings dialog.
constexpr int IDC_SAVE_DATA_NO = 2790;
constexpr int IDC_SAVE_DATA_TEXT = 2774;
constexpr int IDD_WARN = 676;
constexpr int IDC_WARN_TEXT = 2753;
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDC_ABOUT_ICON = 1866;
constexpr int IDC_ABOUT_VERSION = 1867;
constexpr int IDC_ABOUT_NOTICE = 1868;
constexpr int IDD_CAPTION_VIEW = 227;
constexpr int IDC_CAPTION_START1 = 1781;
constexpr int IDC_CAPTION_START2 = 1837;
// The main frame's start-view commands.
constexpr int ID_START_VARIANT1 = 8000;
constexpr int ID_START_VARIANT2 = 8001;
constexpr int ID_SHOW_START_VIEW = 32774;

// The main view's form and its top-row controls.
constexpr int IDD_MAIN_VIEW = 101;
constexpr int IDC_CONNECT = 1413;
constexpr int IDC_PAGE_FRAME = 1368;
constexpr int IDC_MODE_BUTTON = 8801;
constexpr int IDC_SETTINGS_BUTTON = 8802;
constexpr int IDC_SYSTEM_BUTTON = 8803;
constexpr int IDC_REPORT_BUTTON = 8804;
constexpr int IDC_VIEW_PROGRESS = 1414;
constexpr int IDC_PRESET_NAME_EDIT = 1002;
// Four buttons, 2066 to 2069, one per quick-select slot, addressed as IDC_QUICK_SELECT_1 + k.
constexpr int IDC_QUICK_SELECT_1 = 2066; // ..2069
constexpr int IDC_PAGE_OUTPUT = 2561;
constexpr int IDC_PAGE_INPUT = 2562;
constexpr int IDC_PAGE_LEVEL = 2563;
constexpr int IDC_PRESET_NAME = 2770;
constexpr int IDC_MINIMIZE = 2772;
constexpr int IDC_CLOSE = 2773;
constexpr int IDC_LINK_TEXT = 2776;
constexpr int IDC_SELECT_HILEVEL = 2826;
constexpr int IDC_SELECT_AUX = 2818;
constexpr int IDC_SELECT_BLUETOOTH = 2827;
constexpr int IDC_LOGO = 2828;
constexpr int IDC_DATA_LOCK = 2829;

// Menu commands of the preset, settings and link popups.
constexpr int ID_MODE_EXPORT = 720;
constexpr int ID_MODE_IMPORT = 721;
constexpr int ID_MODE_DELETE = 722;
constexpr int ID_LOAD_PRESET_FILE = 723;
constexpr int ID_LOAD_ALL_FILE = 724;
constexpr int ID_SAVE_PRESET_FILE = 725;
constexpr int ID_SAVE_ALL_FILE = 726;
constexpr int ID_FIRMWARE_UPDATE = 727;
constexpr int ID_ADVANCED = 728;
constexpr int ID_LANGUAGE = 729;
constexpr int ID_HELP_FILE = 730;
constexpr int ID_ABOUT = 731;
constexpr int ID_DEVICE_PASSWORD = 32771;
// Preset name dialog.
constexpr int IDD_SAVE_PRESET = 666;
constexpr int IDC_SAVE_LABEL = 2725;
constexpr int IDC_SAVE_NAME = 2726;

// Machine presets dialog.
constexpr int IDD_MACHINE_PRESETS = 170;
constexpr int IDC_PRESET_GRID = 2724;
constexpr int IDC_PRESET_ACTION = 2727;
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
// The USB and COM radios share 1798 and 1888 with IDC_CONNECT_USB and IDC_CONNECT_COM in the
// link-choice dialog.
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
constexpr int IDD_LEVEL_DELAY = 522;
constexpr int IDD_MIX_PAGE = 823;
constexpr int IDD_MIX_STRIP = 824;
// Output strip.
constexpr int IDD_OUT_ROUTE = 110;
constexpr int IDC_STRIP_SELECT = 2815;
constexpr int IDC_STRIP_FADER = 4005;
constexpr int IDC_STRIP_LEVEL_EDIT = 4002;
constexpr int IDC_STRIP_POLARITY = 4001;
// 1001 is also IDC_MESSAGE_TEXT, in the message box.
constexpr int IDC_STRIP_ON = 1001;
constexpr int IDC_STRIP_LEVEL_SPIN = 4003;
// The output strip template addresses switch k + 1 as IDC_STRIP_MIX1 + k, e.g. switch 4 is 2839.
// IDC_STRIP_DELAY_EDIT at 2842 follows the sixth directly, so a seventh switch would take its
// value.
constexpr int IDC_STRIP_MIX1 = 2836; // .. 2841 for mix switches 1..6
constexpr int IDC_STRIP_DELAY_EDIT = 2842;
constexpr int IDC_STRIP_DELAY_SPIN = 2843;
// 2818 is also IDC_SELECT_AUX in the main view.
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
