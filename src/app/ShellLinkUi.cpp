/*
 * Carries the link's display requests to the shell's windows. Every request that touches a window
 * is wrapped in a lambda and handed to RunOnUiThread. The update-dialog calls go straight to
 * CUpgradeDlg's static accessors on the calling thread.
 */
#include "app/ShellLinkUi.h"

#include "app/DisplayDlg.h"
#include "app/MessageBox.h"
#include "app/UpgradeDlg.h"
#include "model/Globals.h"
#include "pages/input/Adv_Seting.h"
#include "platform/UiThread.h"

template <class F> void CShellLinkUi::OnUiThread(F&& f)
{
    // No context object is passed; arguments reach the lambdas as copies.
    platform::RunOnUiThread(nullptr, std::forward<F>(f));
}

void CShellLinkUi::ShowMessage(const QString& text, int code)
{
    OnUiThread([text, code] { ShowMessageBox(text, MB_OK, code); });
}

void CShellLinkUi::SetBatchProgress(int pos)
{
    OnUiThread([this, pos] {
        // The QPointer is tested when the lambda runs, so a progress window that closed in the
        // meantime is skipped.
        if (m_display)
            m_display->m_progress.SetPos(pos);
    });
}

void CShellLinkUi::SetBatchRange(int upper)
{
    OnUiThread([this, upper] {
        if (m_display) {
            // A new range also puts the bar back at 0.
            m_display->m_progress.SetRange(0, upper);
            m_display->m_progress.SetPos(0);
        }
    });
}

void CShellLinkUi::ShowProgress(int ownerIsDialog)
{
    OnUiThread([this, ownerIsDialog] {
        if (m_display)
            m_display->ShowProgress(ownerIsDialog);
    });
}

void CShellLinkUi::HideProgress()
{
    OnUiThread([this] {
        if (m_display)
            m_display->HideProgress();
    });
}

void CShellLinkUi::SetFactoryResetMode()
{
    OnUiThread([this] {
        if (m_display)
            m_display->SetFactoryResetMode();
    });
}

// The update dialog's bar and status text are safe to set from any thread:
// the bar keeps its position in an atomic and the text is queued to its window.
bool CShellLinkUi::UpgradeDialogOpen() { return CUpgradeDlg::IsOpen(); }

int CShellLinkUi::UpgradeProgressPos() { return CUpgradeDlg::ProgressPos(); }

int CShellLinkUi::UpgradeProgressUpper() { return CUpgradeDlg::ProgressUpper(); }

void CShellLinkUi::SetUpgradeProgress(int pos) { CUpgradeDlg::SetProgress(pos); }

void CShellLinkUi::SetUpgradeStatus(const QString& text) { CUpgradeDlg::SetStatus(text); }

void CShellLinkUi::EnableWifiResetButton(bool enable)
{
    OnUiThread([enable] {
        // The advanced dialog may not exist; then the request is dropped.
        if (g_pAdvDlg)
            g_pAdvDlg->EnableResetButton(enable);
    });
}

void CShellLinkUi::ShowNetAddress()
{
    OnUiThread([] {
        if (g_pAdvDlg)
            g_pAdvDlg->ShowNetAddress();
    });
}
