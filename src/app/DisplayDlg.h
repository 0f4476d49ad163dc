#pragma once
// The single modeless progress window shown while a batch of frames is
// transferred or the device restores its factory defaults. It disables the
// window that started the task, blinks its text while g_bBusy is set and
// hides itself (re-enabling that window) once the work has ended. While it
// shows it holds the program up as a modal window does: it belongs to the
// window it disabled and stays above it, no close request ends it or a
// window it disabled (the main window, the presets dialog and any window
// opened over the one disabled) while it shows, and a window manager's
// minimise of it or its owner is undone (platform::MinimiseGuard). A close
// of the main window asked for meanwhile is carried out once it hides.
#include <QList>
#include <QPointer>
#include <QString>

#include "controls/FontStatic.h"
#include "controls/GradientProgressCtrl.h"
#include "platform/gui/Dialog.h"
#include "resources/ResourceIds.h"

class CMainFrame;

class CDisplayDlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_DISPLAY;
    static constexpr int IDC_TEXT = IDC_DISPLAY_TEXT;
    static constexpr int IDC_PROGRESS = IDC_DISPLAY_PROGRESS;
    static constexpr platform::UINT kTimer = 8;
    static constexpr int kTimerMs = 200;
    static constexpr int kResetRange = 110;

    explicit CDisplayDlg(QWidget* parent);

    // Creates the window, owned by the parent given to the constructor; it
    // starts hidden.
    bool Create();
    void ShowProgress(int bOwnerIsDialog);
    // The next show is a factory reset: bar 0..110 at 0.
    void SetFactoryResetMode();
    void HideProgress();
    int IsOwnerDialog() const { return m_bOwnerIsDialog; }
    void Close();

    CGradientProgressCtrl m_progress;
    CFontStatic m_text;

protected:
    bool OnInitDialog() override;
    void DoDataExchange() override;
    void OnTimer(platform::UINT id) override;
    void OnOK() override {}
    void OnCancel() override {}
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window that the task's start disables: an open advanced or
    // machine-preset dialog, or the view.
    QWidget* TaskOwner(int bOwnerIsDialog) const;
    // Shows this window as one that belongs to the given window (else to its parent's).
    void KeepAbove(QWidget* ownerWindow);
    // Refuses the window manager's closes of the windows that disabling
    // `owner` disabled, from now on (none when null).
    void HoldOpen(QWidget* owner);
    // The program's main window, when this one belongs to it.
    CMainFrame* MainFrame() const;

    QWidget* m_pParent = nullptr;
    QString m_strTextCn = QStringLiteral("数据转换中,请勿中断");
    QString m_strTextEn = QStringLiteral("Data transmission");
    int m_bBlink = 0;
    int m_bOwnerIsDialog = 0;
    int m_bResetMode = 0;
    int m_nTick = 0;
    QPointer<QWidget> m_disabled; // what ShowProgress disabled, re-enabled by HideProgress
    QList<QPointer<QWidget>> m_heldOpen; // the windows m_disabled's disabling reached, while this one shows
};
