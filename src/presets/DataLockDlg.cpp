#include "presets/DataLockDlg.h"

#include <QLineEdit>
#include <QStringEncoder>

#include "model/DataDefine.h"
#include "platform/MessageBoxTypes.h"
#include "model/Globals.h"
#include "resources/DialogTemplates.h"
#include "widgets/TransparentStatic.h"

using namespace platform;

CDataLockDlg::CDataLockDlg(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD), parent) {}

CDataLockDlg::~CDataLockDlg() = default;

void CDataLockDlg::DoDataExchange()
{
    if (!m_pLabel) {
        m_pLabel = new CTransparentStatic(this);
        BindControl(IDC_DATA_LOCK_LABEL, *m_pLabel);
    }
    if (!m_pEdit)
        m_pEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_DATA_LOCK_EDIT));
}

bool CDataLockDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    const bool unlock = m_nMode == kUnlock;
    const QString caption = Tr("Prompted", "提示");
    setWindowTitle(caption);
    SetWindowText(caption);
    if (auto* ok = GetDlgItemAs<Wnd>(IDOK))
        ok->SetWindowText(unlock ? Tr("Unlock", "确定") : Tr("OK", "确定"));
    if (auto* second = GetDlgItemAs<Wnd>(IDC_DATA_LOCK_SECOND))
        second->SetWindowText(unlock ? Tr("reset", "清除数据") : Tr("Cancel", "取消"));
    m_pLabel->SetWindowText(Tr("Enter password(6-digit):", "请输入6位数密码:"));
    if (m_pEdit) {
        m_pEdit->setMaxLength(kPasswordLength);
        m_pEdit->clear();
        m_pEdit->setFocus(Qt::OtherFocusReason);
    }
    m_strPassword.clear();
    m_bResetRequest = 0;
    return true;
}

void CDataLockDlg::OnOK()
{
    // Six bytes, as they are stored and sent, not six characters. A character
    // GBK cannot encode would go out as '?' and match any other such
    // character, so the entry is refused like one of the wrong length.
    QStringEncoder gbk("GBK");
    const QString text = m_pEdit ? m_pEdit->text() : QString();
    bool encoded = true;
    if (gbk.isValid()) {
        m_strPassword = gbk.encode(text);
        encoded = !gbk.hasError();
    } else {
        // Without a GBK codec only ASCII is known to keep its bytes.
        m_strPassword = text.toLatin1();
        for (QChar c : text)
            encoded = encoded && c.unicode() < 0x80;
    }
    if (encoded && m_strPassword.size() == kPasswordLength) {
        EndDialog(IDOK);
        return;
    }
    ModelMessageBox(Tr("the password length is incorrect! Please enter a 6-digit password!",
                       "输入密码格式不正确!请输入6位数密码!"),
                    MB_OK, kCaptionPromptAuto);
    if (m_pEdit) {
        m_pEdit->clear();
        m_pEdit->setFocus(Qt::OtherFocusReason);
    }
}

void CDataLockDlg::OnCancelButton()
{
    // Only the unlock dialog that the view opened on locked data may discard
    // the locked outputs; a lock dialog's Cancel just closes.
    if (g_bDataLocked == 1 && g_bLockDlgFromView)
        m_bResetRequest = 1;
    EndDialog(IDCANCEL);
}

bool CDataLockDlg::OnCommand(int id, int code, QWidget* control)
{
    if (id == IDC_DATA_LOCK_SECOND && code == BN_CLICKED) {
        OnCancelButton();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}
