#pragma once
// What the link shows, through the shell's windows: the program's message box,
// the progress window, the firmware update dialog's bar and status text, and
// the advanced settings dialog's reset button and module address. Calls may
// come from the transfer or retry thread; what touches a window is queued to
// the user-interface thread.
#include <QPointer>

#include "link/LinkUi.h"

#include "app/DisplayDlg.h"

class CShellLinkUi : public devlink::LinkUi {
public:
    void SetProgressWindow(CDisplayDlg* dlg) { m_display = dlg; }

    void ShowMessage(const QString& text, int code) override;
    void SetBatchProgress(int pos) override;
    void SetBatchRange(int upper) override;
    void ShowProgress(int ownerIsDialog) override;
    void HideProgress() override;
    void SetFactoryResetMode() override;

    bool UpgradeDialogOpen() override;
    int UpgradeProgressPos() override;
    int UpgradeProgressUpper() override;
    void SetUpgradeProgress(int pos) override;
    void SetUpgradeStatus(const QString& text) override;

    void EnableWifiResetButton(bool enable) override;
    void ShowNetAddress() override;

private:
    template <class F> void OnUiThread(F&& f);
    QPointer<CDisplayDlg> m_display;
};
