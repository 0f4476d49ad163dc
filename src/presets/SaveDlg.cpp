/*
 * Asks for a preset's name: InitTexts prefills the edit with the stored name of m_nPreset and sets
 * the label, buttons and caption in the current language, and OnOK copies the edit's text to
 * m_strName and closes with IDOK. DoDataExchange creates and binds the edit once; OnInitDialog
 * depends on it and limits entry to kNameLimit.
 */
#include "presets/SaveDlg.h"

#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/PresetImage.h"
#include "resources/DialogTemplates.h"
#include "widgets/ChEnEdit.h"

using namespace platform;

CSaveDlg::CSaveDlg(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD), parent) {}

CSaveDlg::~CSaveDlg() = default;

void CSaveDlg::DoDataExchange()
{
    if (!m_pEdit) {
        m_pEdit = new CChEnEdit(this);
        BindControl(IDC_NAME, *m_pEdit);
    }
}

bool CSaveDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    m_pEdit->SetLimitText(kNameLimit);
    m_pEdit->SetEvenAlign(0);
    InitTexts();
    return true;
}

void CSaveDlg::InitTexts()
{
    // A preset outside 1..kPresetSlots opens with an empty field instead of indexing
    // g_PresetImages.
    if (m_nPreset >= 1 && m_nPreset <= kPresetSlots)
        m_strName = FixedToCString(reinterpret_cast<const char*>(g_PresetImages[m_nPreset - 1].name), int(kImageNameSize));
    else
        m_strName.clear();
    m_pEdit->setText(m_strName);
    m_pEdit->setFocus(Qt::OtherFocusReason);

    m_strLabel = Tr(QStringLiteral("No.%1"), QStringLiteral("序号:%1")).arg(m_nPreset);
    if (auto* label = GetDlgItemAs<Wnd>(IDC_LABEL))
        label->SetWindowText(m_strLabel);
    if (auto* ok = GetDlgItemAs<Wnd>(IDOK))
        ok->SetWindowText(Tr("OK", "确定"));
    if (auto* cancel = GetDlgItemAs<Wnd>(IDCANCEL))
        cancel->SetWindowText(Tr("Cancel", "取消"));
    const QString caption = Tr("Please enter the preset name", "请输入场景名");
    setWindowTitle(caption);
    SetWindowText(caption);
}

void CSaveDlg::OnOK()
{
    // The text is read only on OK; after Cancel m_strName still holds the name loaded at
    // initialisation.
    m_strName = m_pEdit->text();
    EndDialog(IDOK);
}
