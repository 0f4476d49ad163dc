#pragma once
// What the link shows, through the shell's windows: the program's message box
// and the progress window. Progress calls may come from the transfer thread;
// they are queued to the user-interface thread.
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

private:
    template <class F> void OnUiThread(F&& f);
    QPointer<CDisplayDlg> m_display;
};
