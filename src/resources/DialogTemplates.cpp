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
        // The level page and the mix page lay their controls out in pixels.
        {IDD_LEVEL_DELAY, 855, 382, "", "Arial", 8, {}, 1248, 652},
        {IDD_MIX_PAGE, 559, 323, "", "Arial", 8, {}, 1280, 414},
        {IDD_MIX_STRIP, 69, 224, "", "Arial", 8, {}, 104, 367},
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
