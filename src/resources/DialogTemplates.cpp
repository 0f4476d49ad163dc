/*
 * Holds the program's dialog layouts as data and returns them by dialog id. An anonymous-namespace
 * function builds one static table of DialogTemplate rows. Each row gives the dialog's size,
 * caption and font, followed by its control rows. FindDialogTemplate scans that table.
 * DialogTemplateFor wraps the scan for ids that must exist and ends the process when one has no
 * row. Ids come from ResourceIds.h and style flags from the platform namespace, so a new dialog
 * needs its ids declared there and a row added here.
 */
#include "resources/DialogTemplates.h"

#include <cstdlib>
#include <cstdio>

#include "resources/ResourceIds.h"

using namespace platform;

namespace resources {
namespace {

// Returns the table of every templated dialog. Each row is the dialog id, width, height, caption,
// font face and font size, then its control rows. A control row is id, kind, text, x, y, width,
// height and style flags. Only the output strip, gain and delay-unit rows add two more numbers
// after their control list.
const std::vector<DialogTemplate>& Templates()
{
    // The table is a function-local static, so it is built once on the first call, and its row
    // order is the search order. Controls without WS_VISIBLE include: the version dialog's link,
    // and its Help button, which nearly overlaps Quit; the output strip's two spins, its mix
    // switches 5 and 6 and its role button, the last three also WS_DISABLED; and the gain panel's
    // pair fader, edit and spin. WS_GROUP on the first radio of the L/R-link and channel-pair
    // dialogs opens their radio group, so each pair of radios must stay adjacent in its list.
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
        {IDD_OUT_ROUTE, 166, 169, "", "Arial", 7,
         {
             {IDC_STRIP_SELECT, ControlKind::Button, "", 13, 4, 62, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
             {IDC_STRIP_FADER, ControlKind::Custom, "", 5, 26, 18, 14, WS_CHILD | WS_VISIBLE},
             {IDC_STRIP_LEVEL_EDIT, ControlKind::Edit, "", 55, 33, 32, 9, WS_CHILD | WS_VISIBLE | ES_CENTER},
             {IDC_STRIP_POLARITY, ControlKind::Button, "", 55, 53, 25, 10, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
             {IDC_STRIP_ON, ControlKind::Button, "", 55, 72, 25, 10, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
             {IDC_STRIP_LEVEL_SPIN, ControlKind::Custom, "", 141, 112, 14, 14, WS_CHILD},
             {IDC_STRIP_MIX1, ControlKind::Button, "", 14, 117, 10, 10, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
             {IDC_STRIP_MIX1 + 1, ControlKind::Button, "", 14, 127, 10, 10, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
             {IDC_STRIP_MIX1 + 2, ControlKind::Button, "", 14, 138, 10, 10, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
             {IDC_STRIP_MIX1 + 3, ControlKind::Button, "", 14, 148, 10, 10, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
             {IDC_STRIP_MIX1 + 4, ControlKind::Button, "", 117, 108, 10, 10, WS_CHILD | WS_DISABLED | BS_PUSHBUTTON},
             {IDC_STRIP_MIX1 + 5, ControlKind::Button, "", 130, 108, 10, 10, WS_CHILD | WS_DISABLED | BS_PUSHBUTTON},
             {IDC_STRIP_DELAY_EDIT, ControlKind::Edit, "", 60, 123, 29, 9, WS_CHILD | WS_VISIBLE | ES_CENTER},
             {IDC_STRIP_DELAY_SPIN, ControlKind::Custom, "", 142, 95, 10, 14, WS_CHILD},
             {IDC_STRIP_LINK, ControlKind::Button, "", 60, 140, 26, 10, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
             {IDC_STRIP_ROLE, ControlKind::Button, "", 95, 121, 45, 10, WS_CHILD | WS_DISABLED | BS_PUSHBUTTON},
         },
         129, 240},
        {IDD_GAIN, 56, 157, "", "Arial", 8,
         {
             {IDC_GAIN_MODE, ControlKind::Button, "", 5, 13, 45, 15, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
             {IDC_GAIN_MASTER_FADER, ControlKind::Custom, "", 1, 28, 20, 120, WS_CHILD | WS_VISIBLE},
             {IDC_GAIN_MASTER_EDIT, ControlKind::Edit, "", 24, 70, 31, 10, WS_CHILD | WS_VISIBLE | ES_CENTER},
             {IDC_GAIN_MASTER_SPIN, ControlKind::Custom, "", 45, 90, 10, 14, WS_CHILD},
             {IDC_GAIN_MUTE, ControlKind::Button, "", 24, 128, 31, 17, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
             {IDC_GAIN_PAIR_FADER, ControlKind::Custom, "", 0, 33, 56, 80, WS_CHILD},
             {IDC_GAIN_PAIR_EDIT, ControlKind::Edit, "", 13, 122, 31, 10, WS_CHILD | ES_CENTER},
             {IDC_GAIN_PAIR_SPIN, ControlKind::Custom, "", 45, 110, 10, 14, WS_CHILD},
         },
         84, 236},
        {IDD_DELAY_UNIT, 55, 162, "", "MS Sans Serif", 8,
         {
             {IDC_DELAY_MIXER, ControlKind::Button, "", 4, 5, 32, 15, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
             {IDC_DELAY_MS, ControlKind::Button, "", 10, 88, 13, 10, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
             {IDC_DELAY_CM, ControlKind::Button, "", 10, 108, 13, 10, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
             {IDC_DELAY_INCH, ControlKind::Button, "", 10, 129, 13, 10, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
         },
         89, 240},
        {IDD_ALL_LINK, 183, 78, "Prompting", "Arial", 9,
         {
             {IDOK, ControlKind::Button, "OK", 37, 56, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
             {IDCANCEL, ControlKind::Button, "Cancel", 101, 56, 50, 14,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
             {IDC_ALL_LINK_PROMPT, ControlKind::Static, "Need to synchronize the data transfer, \nplease select sync mode",
              8, 5, 170, 16, WS_CHILD | WS_VISIBLE | SS_CENTER},
             {IDC_ALL_LINK_FIRST, ControlKind::Button, "Copy from left to right", 58, 25, 91, 10,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
             {IDC_ALL_LINK_SECOND, ControlKind::Button, "Copy from right to left ", 58, 39, 91, 10,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON},
         }},
        {IDD_REMAP, 183, 78, "Prompting", "Arial", 9,
         {
             {IDC_REMAP_TEXT, ControlKind::Static, "", 1, 30, 180, 16, WS_CHILD | WS_VISIBLE | SS_CENTER},
             {IDOK, ControlKind::Button, "Emptied", 9, 56, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
             {IDC_REMAP_DEFAULT, ControlKind::Button, "Default", 67, 56, 50, 14,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
             {IDCANCEL, ControlKind::Button, "Cancel", 125, 56, 50, 14,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
         }},
        {IDD_CH_LINK, 166, 96, "", "Arial", 9,
         {
             {IDC_CH_LINK_TEXT, ControlKind::Static, "Which channel data should be applied? ", 6, 11, 150, 8,
              WS_CHILD | WS_VISIBLE | SS_LEFT},
             {IDC_CH_LINK_FIRST, ControlKind::Button, "", 6, 33, 101, 8,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
             {IDC_CH_LINK_SECOND, ControlKind::Button, "", 6, 49, 97, 8,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON},
             {IDOK, ControlKind::Button, "OK", 56, 79, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
             {IDCANCEL, ControlKind::Button, "Cancel", 112, 79, 50, 14,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
         }},
    };
    // The reference is to the static table, so templates and pointers into it stay valid until the
    // program ends.
    return templates;
}

} // namespace

// Does a linear search of the table, a few dozen comparisons at most, and returns a pointer into
// the static table, never a copy.
const DialogTemplate* FindDialogTemplate(int idd)
{
    // Compares the id only. If two rows ever shared an id, the one listed first would always win.
    for (const DialogTemplate& t : Templates())
        if (t.id == idd)
            return &t;
    // Reached for any id with no row, e.g. IDD_SYSTEM, which ResourceIds.h declares but this table
    // does not list.
    return nullptr;
}

// Intended for call sites whose id is known to be in the table. Unlike FindDialogTemplate, it
// never returns without a template.
const DialogTemplate& DialogTemplateFor(int idd)
{
    if (const DialogTemplate* t = FindDialogTemplate(idd))
        return *t;
    // Names the id on stderr before stopping, so the one dialog without a row can be told from the
    // output.
    std::fprintf(stderr, "no dialog template %d\n", idd);
    // Ends the process at once with no return value. Callers can therefore bind the result to a
    // reference without a null check.
    std::abort();
}

} // namespace resources
