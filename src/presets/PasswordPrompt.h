#pragma once
// Runs the real password dialog for the link session: the login after a
// protected device reported its password, and the settings menu's set,
// modify and delete. The session applies the results; the dialog only checks
// the entry.
#include "link/LinkSession.h"

class QWidget;

class CPasswordPrompt {
public:
    // The login: the dialog in login mode over the owner (the view); a master
    // code queues the device's factory reset through the session.
    static CLinkSession::LoginDialog LoginDialog(CLinkSession& session, QWidget* owner);
    // The settings command: the dialog in set mode over the owner.
    static CLinkSession::PasswordDialog SettingsDialog(QWidget* owner);
    // Gives the session both; the session and the owner must outlive its use.
    static void Install(CLinkSession& session, QWidget* owner);

    static CLinkSession::PasswordEntry RunSettings(QWidget* owner);
    static void RunLogin(CLinkSession& session, QWidget* owner);
};
