/*
 * Runs the hidden helper window and the self-closing OK box: the Enter timer is started, then the
 * box shows, and when the timer fires a Return press is sent to the active modal window.
 */
#include "app/MsgBox.h"

#include <QApplication>
#include <QKeyEvent>

#include "app/MessageBox.h"

bool CMsgBox::Create(QWidget* parent)
{
    // A second call leaves the existing window as it is.
    if (m_bCreated)
        return false;
    m_bCreated = true;
    setParent(parent);
    setObjectName(QStringLiteral("{62BAB41D-B6BB-402C-89EF-5B86830DF68C}"));
    SetDlgCtrlID(kId);
    setGeometry(0, 0, 0, 0);
    hide();
    return true;
}

void CMsgBox::ShowAutoClose(const QString& text)
{
    m_strText = text;
    // Started before the box shows, because ShowMessageBox returns only once the box has an
    // answer.
    SetTimer(kEnterTimer, 1000);
    ShowMessageBox(m_strText, MB_OK, 0);
}

void CMsgBox::PressEnter()
{
    // Falls back to the focus widget when no modal window is active, and does nothing when neither
    // exists.
    QWidget* target = QApplication::activeModalWidget();
    if (!target)
        target = QApplication::focusWidget();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

void CMsgBox::OnTimer(platform::UINT id)
{
    if (id == kEnterTimer) {
        PressEnter();
        // Killed after the first tick, so only one Enter is pressed.
        KillTimer(kEnterTimer);
    }
}
