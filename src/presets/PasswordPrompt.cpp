#include "presets/PasswordPrompt.h"

#include <QPointer>

#include "presets/PWDlg.h"

void CPasswordPrompt::RunLogin(CLinkSession& session, QWidget* owner)
{
    CPWDlg dlg(owner);
    dlg.m_bLogin = 1;
    // The master code's factory reset goes only to the unit that asked for
    // the login, never to one connected while the dialog shows.
    const uint32_t link = session.LinkSerial();
    dlg.m_sendCommand = [&session, link](int item, int value) {
        if (!session.UnitGoneSince(link) && session.IsConnected())
            session.SendCommand(item, value);
    };
    dlg.DoModal();
}

CLinkSession::PasswordEntry CPasswordPrompt::RunSettings(QWidget* owner)
{
    CPWDlg dlg(owner);
    dlg.m_bDeleteRequest = 0;
    CLinkSession::PasswordEntry entry;
    entry.accepted = dlg.DoModal() == platform::IDOK;
    if (entry.accepted)
        entry.password = dlg.m_strPassword;
    entry.deleteRequest = dlg.m_bDeleteRequest;
    return entry;
}

CLinkSession::LoginDialog CPasswordPrompt::LoginDialog(CLinkSession& session, QWidget* owner)
{
    // The owner may close before a late password report: then no owner.
    QPointer<QWidget> guard(owner);
    return [&session, guard] { RunLogin(session, guard.data()); };
}

CLinkSession::PasswordDialog CPasswordPrompt::SettingsDialog(QWidget* owner)
{
    QPointer<QWidget> guard(owner);
    return [guard] { return RunSettings(guard.data()); };
}

void CPasswordPrompt::Install(CLinkSession& session, QWidget* owner)
{
    session.SetLoginDialog(LoginDialog(session, owner));
    session.SetPasswordDialog(SettingsDialog(owner));
}
