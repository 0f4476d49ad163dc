/*
 * Shows the exit prompt with Yes, No and Cancel labels in the interface language, and records
 * which button ended it in m_nAnswer.
 */
#include "app/SaveData_Dlg.h"

#include "model/Globals.h"
#include "resources/DialogTemplates.h"

using namespace platform;

CSaveData_Dlg::CSaveData_Dlg(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD), parent) {}

bool CSaveData_Dlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    const QString caption = Tr("Prompting", "提示");
    setWindowTitle(caption);
    SetWindowText(caption);
    if (auto* w = GetDlgItemAs<Wnd>(IDOK))
        w->SetWindowText(Tr("YES", "是"));
    if (auto* w = GetDlgItemAs<Wnd>(IDC_SAVE_DATA_NO))
        w->SetWindowText(Tr("NO", "否"));
    if (auto* w = GetDlgItemAs<Wnd>(IDCANCEL))
        w->SetWindowText(Tr("Cancel", "取消"));
    if (auto* w = GetDlgItemAs<Wnd>(IDC_SAVE_DATA_TEXT))
        w->SetWindowText(Tr("Whether to save the current Presets file?", "是否保存当前场景文件?"));
    // Resets the answer for each showing.
    m_nAnswer = 1;
    return true;
}

void CSaveData_Dlg::OnOK()
{
    m_nAnswer = IDYES;
    // Yes ends the dialog with IDOK; m_nAnswer holds IDYES.
    EndDialog(IDOK);
}

void CSaveData_Dlg::OnCancel()
{
    m_nAnswer = IDCANCEL;
    EndDialog(IDCANCEL);
}

bool CSaveData_Dlg::OnCommand(int id, int code, QWidget* control)
{
    if (id == IDC_SAVE_DATA_NO && code == BN_CLICKED) {
        m_nAnswer = IDNO;
        // No also ends with IDCANCEL, so callers must read m_nAnswer to tell No from Cancel.
        EndDialog(IDCANCEL);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}
