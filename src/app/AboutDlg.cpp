/*
 * Fills the about box as it opens: its caption, a fixed version line and a notice, the texts
 * passed to Tr in English and Chinese.
 */
#include "app/AboutDlg.h"

#include "model/Globals.h"
#include "platform/gui/Static.h"
#include "resources/DialogTemplates.h"

using namespace platform;

CAboutDlg::CAboutDlg(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD), parent) {}

bool CAboutDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    // The caption goes both to the Qt window title and through SetWindowText.
    const QString caption = Tr("About", "帮助");
    setWindowTitle(caption);
    SetWindowText(caption);
    // A control the template lacks is skipped.
    if (auto* w = GetDlgItemAs<Wnd>(IDC_ABOUT_VERSION))
        w->SetWindowText(QStringLiteral("LN-300 Version 1.0"));
    if (auto* w = GetDlgItemAs<Wnd>(IDC_ABOUT_NOTICE))
        w->SetWindowText(Tr("Audio processor control program", "音频处理器控制程序"));
    return true;
}
