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
