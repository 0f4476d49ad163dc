#include "resources/DialogTemplates.h"

#include <cstdlib>
#include <cstdio>

#include "resources/ResourceIds.h"

using namespace platform;

namespace resources {
namespace {

const std::vector<DialogTemplate>& Templates()
{
    static const std::vector<DialogTemplate> templates{
        {IDD_DISPLAY, 191, 50, "Data transmission", "Arial", 10,
         {
             {IDC_DISPLAY_TEXT, ControlKind::Static, "", 22, 10, 136, 12, WS_CHILD | WS_VISIBLE | SS_LEFT},
             {IDC_DISPLAY_PROGRESS, ControlKind::Progress, "", 22, 30, 136, 10, WS_CHILD | WS_VISIBLE | WS_BORDER},
         }},
        {IDD_MESSAGE_BOX, 183, 78, "AfxMessageBox", "Arial", 9,
         {
             {IDC_MESSAGE_TEXT, ControlKind::Static, "", -1, 25, 184, 27, WS_CHILD | WS_VISIBLE | SS_CENTER},
             {IDOK, ControlKind::Button, "OK", 37, 56, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
             {IDCANCEL, ControlKind::Button, "Cancel", 101, 56, 50, 14,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
         }},
        {IDD_PASSWORD, 141, 74, "Dialog", "Arial", 9,
         {
             {IDC_PASSWORD_LABEL, ControlKind::Static, "", 2, 9, 135, 12, WS_CHILD | WS_VISIBLE | SS_CENTER},
             {IDC_PASSWORD_EDIT, ControlKind::Edit, "", 15, 29, 112, 14,
              WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_CENTER | ES_AUTOHSCROLL | ES_PASSWORD},
             {IDOK, ControlKind::Button, "OK", 14, 52, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
             {IDC_PASSWORD_DELETE, ControlKind::Button, "", 78, 52, 50, 14,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
         }},
        {IDD_DATA_LOCK, 139, 72, "", "Arial", 9,
         {
             {IDC_DATA_LOCK_LABEL, ControlKind::Static, "", 18, 3, 102, 11, WS_CHILD | WS_VISIBLE | SS_LEFT},
             {IDC_DATA_LOCK_EDIT, ControlKind::Edit, "", 18, 17, 102, 16,
              WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_CENTER | ES_AUTOHSCROLL | ES_PASSWORD},
             {IDOK, ControlKind::Button, "OK", 18, 45, 43, 15, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
             {IDC_DATA_LOCK_SECOND, ControlKind::Button, "Cancel", 75, 45, 43, 15,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
         }},
        {IDD_LOCKED_PAGE, 457, 278, "", "Arial", 8, {}},
        {IDD_VERSION, 203, 84, "About", "Arial", 9,
         {
             {IDC_VERSION_PICTURE, ControlKind::Static, "", 1, 12, 73, 61,
              WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE},
             {IDC_VERSION_BLANK, ControlKind::Static, "", 83, 5, 63, 8, WS_CHILD | WS_VISIBLE | SS_LEFT},
             {IDC_VERSION_DEVICE, ControlKind::Static, "", 84, 19, 112, 8, WS_CHILD | WS_VISIBLE | SS_LEFT},
             {IDC_VERSION_SOFTWARE, ControlKind::Static, "", 84, 29, 112, 8, WS_CHILD | WS_VISIBLE | SS_LEFT},
             {IDC_VERSION_NOTICE, ControlKind::Static, "", 84, 39, 108, 8, WS_CHILD | WS_VISIBLE | SS_LEFT},
             {IDC_VERSION_LINK, ControlKind::Static, "", 84, 50, 119, 8, WS_CHILD | SS_LEFT},
             {IDC_VERSION_QUIT, ControlKind::Button, "Quit", 146, 65, 50, 14,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
             {IDC_VERSION_HELP, ControlKind::Button, "Help", 147, 65, 50, 14, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON},
         }},
        {IDD_SAVE_DATA, 183, 78, "Prompting", "Arial", 9,
         {
             {IDC_SAVE_DATA_TEXT, ControlKind::Static, "", 1, 30, 180, 16, WS_CHILD | WS_VISIBLE | SS_CENTER},
             {IDOK, ControlKind::Button, "YES", 9, 56, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
             {IDC_SAVE_DATA_NO, ControlKind::Button, "NO", 67, 56, 50, 14,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
             {IDCANCEL, ControlKind::Button, "Cancel", 125, 56, 50, 14,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
         }},
        {IDD_WARN, 163, 63, "", "Arial", 8,
         {
             {IDC_WARN_TEXT, ControlKind::Static, "", 4, 1, 156, 37,
              WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE},
             {IDOK, ControlKind::Button, "Quit", 57, 41, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
         }},
        {IDD_ABOUTBOX, 235, 56, "About HMX270", "MS Sans Serif", 8,
         {
             {IDC_ABOUT_ICON, ControlKind::Static, "", 11, 17, 20, 20, WS_CHILD | WS_VISIBLE | SS_ICON},
             {IDC_ABOUT_VERSION, ControlKind::Static, "", 40, 10, 119, 8, WS_CHILD | WS_VISIBLE | SS_LEFT},
             {IDC_ABOUT_NOTICE, ControlKind::Static, "", 40, 25, 119, 8, WS_CHILD | WS_VISIBLE | SS_LEFT},
             {IDOK, ControlKind::Button, "OK", 178, 7, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
         }},
        {IDD_MAIN_VIEW, 856, 426, "", "Arial", 8,
         {
             {IDC_CONNECT, ControlKind::Custom, "se", 771, 17, 38, 12, WS_CHILD | WS_VISIBLE},
             {IDC_PAGE_FRAME, ControlKind::Custom, "Tab1", 0, 32, 853, 236, WS_CHILD | WS_VISIBLE},
             {IDC_MODE_BUTTON, ControlKind::Custom, "]", 6, 18, 38, 12, WS_CHILD | WS_VISIBLE},
             {IDC_SETTINGS_BUTTON, ControlKind::Custom, "]", 55, 18, 38, 12, WS_CHILD | WS_VISIBLE},
             {IDC_SYSTEM_BUTTON, ControlKind::Custom, "System", 663, 71, 38, 12, WS_CHILD},
             {IDC_REPORT_BUTTON, ControlKind::Custom, "Report", 590, 72, 48, 17, WS_CHILD},
             {IDC_VIEW_PROGRESS, ControlKind::Progress, "Progress1", 780, 14, 9, 13, WS_CHILD},
             {IDC_PRESET_NAME_EDIT, ControlKind::Edit, "", 791, 16, 6, 12, WS_CHILD | ES_READONLY | ES_CENTER},
             {IDC_QUICK_SELECT_1, ControlKind::Custom, "1", 767, 56, 8, 8, WS_CHILD},
             {IDC_QUICK_SELECT_1 + 1, ControlKind::Custom, "2", 781, 56, 8, 8, WS_CHILD},
             {IDC_QUICK_SELECT_1 + 2, ControlKind::Custom, "3", 793, 56, 8, 8, WS_CHILD},
             {IDC_QUICK_SELECT_1 + 3, ControlKind::Custom, "4", 805, 55, 8, 8, WS_CHILD},
             {IDC_PAGE_OUTPUT, ControlKind::Custom, "", 327, 16, 34, 14, WS_CHILD},
             {IDC_PAGE_INPUT, ControlKind::Custom, "", 327, 18, 34, 14, WS_CHILD},
             {IDC_PAGE_LEVEL, ControlKind::Custom, "", 327, 18, 34, 14, WS_CHILD},
             {IDC_PRESET_NAME, ControlKind::Custom, "AAAAAA", 131, 2, 50, 11, WS_CHILD | WS_VISIBLE | WS_DISABLED},
             {IDC_MINIMIZE, ControlKind::Custom, "", 815, 1, 13, 10, WS_CHILD | WS_VISIBLE},
             {IDC_CLOSE, ControlKind::Custom, "", 835, 1, 13, 10, WS_CHILD | WS_VISIBLE},
             {IDC_LINK_TEXT, ControlKind::Custom, "", 298, 19, 130, 12, WS_CHILD | WS_DISABLED},
             {IDC_SELECT_HILEVEL, ControlKind::Custom, "", 75, 17, 50, 14, WS_CHILD | WS_DISABLED},
             {IDC_SELECT_AUX, ControlKind::Custom, "", 141, 17, 50, 14, WS_CHILD | WS_DISABLED},
             {IDC_SELECT_BLUETOOTH, ControlKind::Custom, "", 207, 17, 50, 14, WS_CHILD},
             {IDC_LOGO, ControlKind::Static, "", 6, 18, 67, 14, WS_CHILD | WS_DISABLED | SS_BITMAP},
             {IDC_DATA_LOCK, ControlKind::Custom, "", 105, 17, 38, 15, WS_CHILD | WS_DISABLED},
         },
         1284, 734},
        {IDD_SAVE_PRESET, 135, 51, "Save_Programe to MCU", "Arial", 9,
         {
             {IDC_SAVE_NAME, ControlKind::Edit, "", 43, 7, 79, 13,
              WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
             {IDOK, ControlKind::Button, "OK", 10, 31, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
             {IDCANCEL, ControlKind::Button, "Cancel", 75, 31, 50, 14,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
             {IDC_SAVE_LABEL, ControlKind::Static, "", 4, 10, 38, 8, WS_CHILD | WS_VISIBLE | SS_LEFT},
         }},
        {IDD_MACHINE_PRESETS, 245, 120, "", "Arial", 9,
         {
             {IDC_PRESET_GRID, ControlKind::Custom, "", 21, 4, 201, 92, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP},
             {IDC_PRESET_ACTION, ControlKind::Button, "", 52, 101, 50, 14,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
             {IDCANCEL, ControlKind::Button, "Quit", 141, 101, 50, 14,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
         }},
        // 397 x 160 pixels; the hidden controls are the link choice it no longer offers.
        {IDD_UPGRADE, 228, 90, "Device Firmware Update", "Arial", 9,
         {
             {IDC_UPGRADE_COM_LIST, ControlKind::ComboBox, "", 180, 150, 60, 60, WS_CHILD | WS_TABSTOP},
             {IDC_UPGRADE_QUIT, ControlKind::Button, "Cancel", 174, 70, 45, 16,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
             {IDC_UPGRADE_FILE_GROUP, ControlKind::Button, "Hex File", 6, 3, 217, 36,
              WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
             {IDC_UPGRADE_LINK_GROUP, ControlKind::Button, "Communication interface", 7, 150, 250, 30,
              WS_CHILD | BS_GROUPBOX},
             {IDC_UPGRADE_TITLE, ControlKind::Static, "Update Tool", 7, 150, 100, 10, WS_CHILD | SS_LEFT},
             {IDC_UPGRADE_STATUS, ControlKind::Static, "", 13, 43, 204, 10, WS_CHILD | WS_VISIBLE | SS_LEFT},
             {IDC_UPGRADE_PROGRESS, ControlKind::Progress, "", 13, 54, 204, 11, WS_CHILD | WS_VISIBLE | WS_BORDER},
             {IDC_UPGRADE_FILE_LABEL, ControlKind::Static, "Hex File", 13, 150, 40, 10, WS_CHILD | SS_LEFT},
             {IDC_UPGRADE_PATH, ControlKind::Edit, "", 13, 17, 155, 14,
              WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
             {IDC_UPGRADE_UPDATE, ControlKind::Button, "Update", 124, 70, 45, 16,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
             {IDC_UPGRADE_BROWSE, ControlKind::Button, "Browse file", 172, 16, 45, 15,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
             {IDC_UPGRADE_RADIO_USB, ControlKind::Button, "USB", 13, 160, 40, 10, WS_CHILD | BS_AUTORADIOBUTTON},
             {IDC_UPGRADE_RADIO_WIFI, ControlKind::Button, "WIFI", 60, 160, 40, 10, WS_CHILD | BS_AUTORADIOBUTTON},
             {IDC_UPGRADE_RADIO_COM, ControlKind::Button, "COM", 107, 160, 40, 10, WS_CHILD | BS_AUTORADIOBUTTON},
         },
         397, 160},
        {IDD_LOCK_DATA, 320, 200, "Lock", "Arial", 9,
         {
             {-1, ControlKind::Static, "写数据", 7, 6, 150, 10, WS_CHILD | WS_VISIBLE | SS_LEFT},
             {IDC_LOCKDATA_WRITTEN, ControlKind::Custom, "", 7, 18, 150, 150,
              WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE},
             {-1, ControlKind::Static, "读数据", 163, 6, 150, 10, WS_CHILD | WS_VISIBLE | SS_LEFT},
             {IDC_LOCKDATA_READ, ControlKind::Custom, "", 163, 18, 150, 150,
              WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE},
             {IDC_LOCKDATA_EDIT_A, ControlKind::Edit, "", 7, 176, 80, 14, WS_CHILD | WS_VISIBLE | WS_BORDER},
             {IDC_LOCKDATA_EDIT_B, ControlKind::Edit, "", 93, 176, 80, 14, WS_CHILD | WS_VISIBLE | WS_BORDER},
             {IDC_LOCKDATA_CLEAR, ControlKind::Button, "Clear", 263, 176, 50, 14,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
         }},
        {IDD_CONNECT, 186, 96, "Link", "Arial", 9,
         {
             {IDC_CONNECT_USB, ControlKind::Button, "Use the USB connect to the device", 14, 10, 160, 12,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
             {IDC_CONNECT_WIFI, ControlKind::Button, "Use the WIFI connect to the device", 14, 26, 160, 12,
              WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON},
             {IDC_CONNECT_COM, ControlKind::Button, "Use the COM connect to the device", 14, 42, 160, 12,
              WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON},
             {IDC_CONNECT_PORTS, ControlKind::ComboBox, "", 26, 58, 90, 13, WS_CHILD | WS_VISIBLE | WS_TABSTOP},
             {IDOK, ControlKind::Button, "Link", 122, 74, 56, 16,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
         }},
    };
    return templates;
}

} // namespace

const DialogTemplate* FindDialogTemplate(int idd)
{
    for (const DialogTemplate& t : Templates())
        if (t.id == idd)
            return &t;
    return nullptr;
}

const DialogTemplate& DialogTemplateFor(int idd)
{
    if (const DialogTemplate* t = FindDialogTemplate(idd))
        return *t;
    std::fprintf(stderr, "no dialog template %d\n", idd);
    std::abort();
}

} // namespace resources
