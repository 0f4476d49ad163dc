/*
 * Keeps a trace window with two read-only, non-wrapping logs and a Clear button. DoDataExchange
 * creates both logs once and binds them to their dialog ids. OnInitDialog stores the two edit
 * controls in globals, and the destructor clears each global only while this dialog still owns
 * that control. Append adds text to a log, can add a clock stamp or a line break, and then scrolls
 * the log to its end.
 */
#include "app/LockDataDlg.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include "platform/Clock.h"
#include "platform/gui/WinDefs.h"
#include "resources/DialogTemplates.h"

using namespace platform;

// Set only in OnInitDialog; the destructor leaves a pointer alone when another dialog has stored
// its own control there.
QWidget* g_pLockDataEditA = nullptr;
QWidget* g_pLockDataEditB = nullptr;

CLockDataDlg::CLockDataDlg(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD), parent) {}

CLockDataDlg::~CLockDataDlg()
{
    if (g_pLockDataEditA && g_pLockDataEditA->parent() == this)
        g_pLockDataEditA = nullptr;
    if (g_pLockDataEditB && g_pLockDataEditB->parent() == this)
        g_pLockDataEditB = nullptr;
}

// The null checks stop a second call from creating and binding more edits; the settings in the
// loop are applied again on each call.
void CLockDataDlg::DoDataExchange()
{
    if (!m_pWritten) {
        m_pWritten = new QPlainTextEdit(this);
        BindControl(IDC_LOCKDATA_WRITTEN, *m_pWritten);
    }
    if (!m_pRead) {
        m_pRead = new QPlainTextEdit(this);
        BindControl(IDC_LOCKDATA_READ, *m_pRead);
    }
    for (QPlainTextEdit* edit : {m_pWritten, m_pRead}) {
        edit->setReadOnly(true);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
}

bool CLockDataDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    g_pLockDataEditA = GetDlgItem(IDC_LOCKDATA_EDIT_A);
    g_pLockDataEditB = GetDlgItem(IDC_LOCKDATA_EDIT_B);
    return true;
}

// Only a click on Clear is handled here; every other id or code goes to Dialog.
bool CLockDataDlg::OnCommand(int id, int code, QWidget* control)
{
    if (id == IDC_LOCKDATA_CLEAR && code == BN_CLICKED) {
        OnClear();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CLockDataDlg::OnClear()
{
    if (m_pWritten)
        m_pWritten->setPlainText(QString());
    if (m_pRead)
        m_pRead->setPlainText(QString());
}

void CLockDataDlg::ShowCleared()
{
    OnClear();
    ShowWindow(SW_SHOW);
}

// Stamp and newline take effect only when they equal 1. For example, "AB" with both set appends
// "AB (<NowUs>)\n". The whole text is rebuilt and set on each call, so the cost grows with the
// log's length.
void CLockDataDlg::Append(QPlainTextEdit* edit, const QString& text, int stamp, int newline)
{
    if (!edit)
        return;
    QString all = edit->toPlainText() + text;
    if (stamp == 1)
        all += QStringLiteral(" (%1)").arg(GetClock().NowUs());
    if (newline == 1)
        all += QStringLiteral("\n");
    edit->setPlainText(all);
    edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
}

void CLockDataDlg::AppendWriteLog(const QString& text, int stamp, int newline) { Append(m_pWritten, text, stamp, newline); }

// A null pointer appends an empty string, but a requested stamp or line break is still added.
void CLockDataDlg::AppendWriteLog(const char* text, int stamp, int newline)
{
    AppendWriteLog(QString::fromUtf8(text ? text : ""), stamp, newline);
}

void CLockDataDlg::AppendReadLog(const QString& text, int stamp, int newline) { Append(m_pRead, text, stamp, newline); }

void CLockDataDlg::AppendReadLog(const char* text, int stamp, int newline)
{
    AppendReadLog(QString::fromUtf8(text ? text : ""), stamp, newline);
}
