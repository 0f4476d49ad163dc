/*
 * Shows a three-way choice for the output map and leaves it in m_nResult: Emptied gives kEmpty,
 * Default gives kDefaults, and Cancel gives kCancelled. The caller reads m_nResult once the dialog
 * has ended.
 */
#include "pages/output/ReMap_Dlg.h"

#include "model/Globals.h"
#include "resources/DialogTemplates.h"

using namespace platform;

CReMap_Dlg::CReMap_Dlg(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD), parent) {}

CReMap_Dlg::~CReMap_Dlg() = default;

bool CReMap_Dlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    m_nResult = kEmpty;
    const QString caption = g_bChinese ? g_strCaptionPromptCn : g_strCaptionPromptEn;
    setWindowTitle(caption);
    SetWindowText(caption);
    // Sets a control's text in the current language through Tr. A control id with no item behind
    // it is skipped.
    auto text = [this](int id, const char* en, const char* cn) {
        if (auto* w = GetDlgItemAs<Wnd>(id))
            w->SetWindowText(Tr(QString::fromUtf8(en), QString::fromUtf8(cn)));
    };
    text(IDC_REMAP_TEXT, "The output map emptied or restore default", "输出配置清空或恢复默认");
    text(IDOK, "Emptied", "清空");
    text(IDC_REMAP_DEFAULT, "Default", "默认");
    text(IDCANCEL, "Cancel", "取消");
    return true;
}

bool CReMap_Dlg::OnCommand(int id, int code, QWidget* control)
{
    // Default ends with IDOK, just like Emptied, so a caller can tell the two apart only by
    // m_nResult.
    if (id == IDC_REMAP_DEFAULT) {
        m_nResult = kDefaults;
        EndDialog(IDOK);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CReMap_Dlg::OnOK()
{
    m_nResult = kEmpty;
    EndDialog(IDOK);
}

void CReMap_Dlg::OnCancel()
{
    m_nResult = kCancelled;
    EndDialog(IDCANCEL);
}
