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
