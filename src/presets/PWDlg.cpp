/*
 * Runs the password dialog in the mode the view chooses through m_bLogin before it opens.
 * DoDataExchange binds the label and the masked edit once and filters the edit's keys, so Enter
 * goes to OnOK. OnInitDialog sets the caption and button texts by mode and by whether the device
 * has a password. OnOK ends with IDOK only for an accepted entry; in login mode it sets the global
 * login flags itself. Delete ends with IDCANCEL. Errors show in red on the label and clear the
 * edit.
 */
#include "presets/PWDlg.h"

#include <QKeyEvent>

#include "controls/FontStatic.h"
#include "model/Globals.h"
#include "model/PresetImage.h"
#include "platform/gui/Button.h"
#include "presets/PassWordEdit.h"
#include "resources/DialogTemplates.h"

using namespace platform;

CPWDlg::CPWDlg(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD), parent) {}

CPWDlg::~CPWDlg() = default;

void CPWDlg::DoDataExchange()
{
    // The null checks make the binding happen once, however often DoDataExchange runs.
    if (!m_pLabel) {
        m_pLabel = new CFontStatic(this);
        BindControl(IDC_LABEL, *m_pLabel);
    }
    if (!m_pEdit) {
        m_pEdit = new CPassWordEdit(this);
        BindControl(IDC_PASSWORD, *m_pEdit);
        m_pEdit->installEventFilter(this);
    }
}

bool CPWDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    m_pLabel->SetFontHeight(16);

    auto* ok = GetDlgItemAs<Wnd>(IDOK);
    auto* second = GetDlgItemAs<Wnd>(IDC_DELETE);
    QString caption, label, okText, secondText;
    if (m_bLogin) {
        caption = Tr("Login", "登陆");
        label = Tr("Please enter your password", "请输入登陆密码");
        okText = Tr("Login", "登陆");
        secondText = Tr("Quit", "退出");
    } else {
        caption = Tr("Set Password", "密码设置");
        label = Tr("Enter password(6-digit)", "请输入6位数密码");
        // OnDeleteButton makes the same HasDevicePassword test, so a button showing Quit never
        // raises a delete request.
        if (!HasDevicePassword()) {
            okText = Tr("OK", "确定");
            secondText = Tr("Quit", "退出");
        } else {
            okText = Tr("Modify", "重设");
            secondText = Tr("Delete", "删除");
        }
    }
    setWindowTitle(caption);
    SetWindowText(caption);
    m_pLabel->SetWindowText(label);
    if (ok)
        ok->SetWindowText(okText);
    if (second)
        second->SetWindowText(secondText);
    // The limit caps typing at six, but fewer can be typed, so OnOK checks the length again.
    m_pEdit->setMaxLength(kPasswordLength);
    m_pEdit->setFocus(Qt::OtherFocusReason);
    return true;
}

bool CPWDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the edit checks the entry at once, whatever button is default.
    if (watched == m_pEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // CPassWordEdit ignores Enter and would pass it up to the dialog; catching it here sends
        // it straight to OnOK.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnOK();
            return true;
        }
    }
    return Dialog::eventFilter(watched, event);
}

void CPWDlg::ShowError(const QString& en, const QString& cn)
{
    // The flag stays set after the error for the view to read.
    m_bRedText = 1;
    m_pLabel->SetTextColor(kErrorColor);
    m_pLabel->SetWindowText(Tr(en, cn));
    m_pEdit->clear();
    m_pEdit->setFocus(Qt::OtherFocusReason);
}

void CPWDlg::OnOK()
{
    m_strPassword = m_pEdit->text();
    if (m_strPassword.size() != kPasswordLength) {
        ShowError("Please enter 6-digit password!", "请输入6位数密码!");
        return;
    }
    if (!m_bLogin) {
        // A login entry skips this check and is compared exactly as typed.
        if (!IsStorablePassword(m_strPassword)) {
            ShowError("Please enter 6-digit password!", "请输入6位数密码!");
            return;
        }
        EndDialog(IDOK);
        return;
    }
    // The master code is tested before the device password, so it wins even if the two are equal.
    // The reset flag is raised even when no m_sendCommand is set.
    if (IsMasterCode(m_strPassword)) {
        if (m_sendCommand)
            m_sendCommand(SYS_ITEM_FACTORY_RESET, 0);
        g_bLoggedIn = 1;
        g_bFactoryResetRequest = 1;
        EndDialog(IDOK);
        return;
    }
    if (m_strPassword == g_strDevicePassword) {
        g_bLoggedIn = 1;
        EndDialog(IDOK);
        return;
    }
    ShowError("Password error!", "密码错误！");
}

bool CPWDlg::IsStorablePassword(const QString& password)
{
    // The device keeps single bytes and the program trims blanks at both ends
    // when it reads the password back, so a pasted password with other
    // characters, or a blank at either end, could never be entered at login.
    for (const QChar c : password)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    // For example, " abc12" is refused, while "ab cd1" is accepted because trimming keeps inner
    // blanks.
    return !password.isEmpty() && password.front() != ' ' && password.back() != ' ';
}

bool CPWDlg::HasDevicePassword()
{
    // A deleted password is kept as one blank until the device reports its
    // field again (which the parser trims to empty): both mean none.
    return !g_strDevicePassword.trimmed().isEmpty();
}

void CPWDlg::OnDeleteButton()
{
    // In login mode, or in set mode with no password, this button only cancels.
    if (!m_bLogin && HasDevicePassword()) {
        g_bLoggedIn = 1;
        m_bDeleteRequest = 1;
    }
    EndDialog(IDCANCEL);
}

bool CPWDlg::OnCommand(int id, int code, QWidget* control)
{
    if (id == IDC_DELETE && code == BN_CLICKED) {
        OnDeleteButton();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}
