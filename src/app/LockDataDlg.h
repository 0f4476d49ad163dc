#pragma once
// The frame trace window: two scrolling texts, the frames written and the
// frames read, and a Clear button. The view creates it hidden at start-up;
// it is there for tracing the link and nothing shows it.
#include <QString>

#include "platform/gui/Dialog.h"
#include "resources/ResourceIds.h"

class QPlainTextEdit;

// The windows of the trace window's two single-line edits (set at its start).
extern QWidget* g_pLockDataEditA;
extern QWidget* g_pLockDataEditB;

class CLockDataDlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_LOCK_DATA;

    explicit CLockDataDlg(QWidget* parent = nullptr);
    ~CLockDataDlg() override;

    // Empties both texts and shows the window.
    void ShowCleared();
    void OnClear();
    // Appends text to the written (or read) frames; stamp adds the
    // performance counter in brackets, newline a line break. The text then
    // scrolls to its last line.
    void AppendWriteLog(const QString& text, int stamp, int newline);
    void AppendWriteLog(const char* text, int stamp, int newline);
    void AppendReadLog(const QString& text, int stamp, int newline);
    void AppendReadLog(const char* text, int stamp, int newline);

    QPlainTextEdit* WrittenEdit() const { return m_pWritten; }
    QPlainTextEdit* ReadEdit() const { return m_pRead; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange() override;
    bool OnCommand(int id, int code, QWidget* control) override;

private:
    static void Append(QPlainTextEdit* edit, const QString& text, int stamp, int newline);

    QPlainTextEdit* m_pWritten = nullptr;
    QPlainTextEdit* m_pRead = nullptr;
};
