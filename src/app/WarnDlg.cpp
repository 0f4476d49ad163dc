/*
 * Shows a notice: DoDataExchange binds the text control once, and OnInitDialog copies the
 * creator's m_strText into it and relabels the OK button as Quit.
 */
#include "app/WarnDlg.h"

#include "model/Globals.h"
#include "resources/DialogTemplates.h"
#include "widgets/TransparentStatic.h"

using namespace platform;

CWarnDlg::CWarnDlg(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD), parent) {}

void CWarnDlg::DoDataExchange()
{
    if (!m_pText) {
        m_pText = new CTransparentStatic(this);
        BindControl(IDC_WARN_TEXT, *m_pText);
    }
}

bool CWarnDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    m_pText->SetWindowText(m_strText);
    if (auto* ok = GetDlgItemAs<Wnd>(IDOK))
        ok->SetWindowText(Tr("Quit", "退出"));
    return true;
}
