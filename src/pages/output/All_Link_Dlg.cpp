/*
 * Runs the prompt shown before outputs are linked in pairs. OnInitDialog binds the prompt and two
 * radio buttons, checks the one matching m_nDirection and sets the captions in the current
 * language. A radio click or OK reads the choice back into m_nDirection: 1 when the second button
 * is checked, otherwise 0.
 */
#include "pages/output/All_Link_Dlg.h"

#include "model/Globals.h"
#include "resources/DialogTemplates.h"

using namespace platform;

CAll_Link_Dlg::CAll_Link_Dlg(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD), parent) {}

CAll_Link_Dlg::~CAll_Link_Dlg() = default;

bool CAll_Link_Dlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    BindControl(IDC_ALL_LINK_PROMPT, m_stcPrompt);
    BindControl(IDC_ALL_LINK_FIRST, m_radFirst);
    BindControl(IDC_ALL_LINK_SECOND, m_radSecond);
    // A preset direction other than 0 or 1 leaves both buttons unchecked, and RadioGroup then
    // reads 0.
    m_radFirst.SetCheck(m_nDirection == 0);
    m_radSecond.SetCheck(m_nDirection == 1);
    const QString caption = g_bChinese ? g_strCaptionPromptCn : g_strCaptionPromptEn;
    setWindowTitle(caption);
    SetWindowText(caption);
    if (g_bChinese) {
        m_stcPrompt.SetWindowText(QStringLiteral("联调前需要同步左右通道的数据,\n请选择同步方式"));
        m_radFirst.SetWindowText(QStringLiteral("从左复制到右"));
        m_radSecond.SetWindowText(QStringLiteral("从右复制到左"));
        if (auto* ok = GetDlgItemAs<Wnd>(IDOK))
            ok->SetWindowText(QStringLiteral("确定"));
        if (auto* cancel = GetDlgItemAs<Wnd>(IDCANCEL))
            cancel->SetWindowText(QStringLiteral("取消"));
    } else {
        m_radFirst.SetWindowText(QStringLiteral("Copy from left to right"));
        m_radSecond.SetWindowText(QStringLiteral("Copy from right to left "));
    }
    return true;
}

bool CAll_Link_Dlg::OnCommand(int id, int code, QWidget* control)
{
    if (id == IDC_ALL_LINK_FIRST || id == IDC_ALL_LINK_SECOND) {
        m_nDirection = RadioGroup();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CAll_Link_Dlg::OnOK()
{
    // Read again before the base class closes the dialog, so m_nDirection matches the checked
    // button when the caller reads it.
    m_nDirection = RadioGroup();
    Dialog::OnOK();
}
