// Pictures of the shell's small dialogs (about, exit prompt, notice, about
// box) and of the data-lock dialog and cover page, in English and Chinese.
// Called by the screenshot program's main:
//   bool SaveShellScreens(const QString& folder);
#include <QDir>
#include <QTemporaryDir>
#include <QImage>
#include <QPainter>

#include <cstring>

#include "app/AboutDlg.h"
#include "app/CaptionView.h"
#include "app/SplashWnd.h"
#include "app/HMX270App.h"
#include "app/MainFrm.h"
#include "model/InitData.h"
#include "app/HMX270View.h"
#include "app/SaveData_Dlg.h"
#include "app/VersionDlg.h"
#include "app/WarnDlg.h"
#include "model/Globals.h"
#include "model/PresetImage.h"
#include "presets/DataLockDlg.h"
#include "presets/LockedPageDlg.h"
#include "resources/ArtPainter.h"

using namespace platform;

// Dialogs side by side, each with its caption drawn above it as the window
// frame would show it (ControlsScreens.cpp).
QImage DialogSheet(const QList<Dialog*>& dialogs);

namespace {

QImage ShellDialogsPicture(bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    std::memcpy(g_szDevIdentity, "DSP-8OUT-V2", 11);
    CVersionDlg never;
    never.Create(nullptr);
    CVersionDlg version;
    version.m_bEverConnected = 1;
    version.Create(nullptr);
    CSaveData_Dlg exitPrompt;
    exitPrompt.Create(nullptr);
    CWarnDlg warn;
    warn.m_strText = chinese ? QStringLiteral("请检查连接") : QStringLiteral("Please check the connection");
    warn.Create(nullptr);
    CAboutDlg about;
    about.Create(nullptr);
    CDataLockDlg lock;
    lock.Create(nullptr);
    CDataLockDlg unlock;
    unlock.m_nMode = CDataLockDlg::kUnlock;
    unlock.Create(nullptr);
    QImage img = DialogSheet({&never, &version, &exitPrompt, &warn, &about, &lock, &unlock});
    std::memset(g_szDevIdentity, 0, sizeof g_szDevIdentity);
    g_bChinese = 0;
    return img;
}

QImage CoverPagePicture(bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    QWidget parent;
    parent.resize(1088, 386);
    CLockedPageDlg page;
    page.Create(&parent);
    page.setGeometry(parent.rect());
    QImage img = page.grab().toImage();
    g_bChinese = 0;
    return img;
}

// The start view in the main window's place, as the frame's start command
// would show it.
QImage StartViewPicture(bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    CMainFrame frame;
    frame.OnFrameCommand(ID_SHOW_START_VIEW);
    QImage img = frame.grab().toImage();
    g_bChinese = 0;
    return img;
}

// The splash window showing the logo of the language.
QImage SplashPicture(bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    QTemporaryDir dir;
    const QString file = dir.filePath("splash.png");
    resources::BitmapArt(chinese ? 757 : 756).save(file);
    CSplashWnd::EnableSplashScreen(true);
    QImage img;
    if (CSplashWnd::ShowSplashScreen(file, 60000)) {
        img = CSplashWnd::Current()->grab().toImage();
        CSplashWnd::Current()->HideSplashScreen();
    }
    CSplashWnd::EnableSplashScreen(false);
    g_bChinese = 0;
    return img;
}

// The whole main window, offline, as it starts.
QImage MainWindowPicture(bool chinese)
{
    CHMX270App app;
    app.InitInstance({"screens"}, nullptr, nullptr, false);
    g_bChinese = chinese ? 1 : 0;
    app.View()->ToggleLanguage(false);
    app.View()->KillTimer(CHMX270View::IDT_AUTO_CONNECT);
    QImage img = app.MainFrame()->grab().toImage();
    app.ExitInstance();
    g_bChinese = 0;
    return img;
}

} // namespace

bool SaveShellScreens(const QString& folder)
{
    const QDir dir(folder);
    bool ok = true;
    for (bool chinese : {false, true}) {
        const QString lang = chinese ? "cn" : "en";
        ok &= ShellDialogsPicture(chinese).save(dir.filePath("shell_dialogs_" + lang + ".png"));
        ok &= CoverPagePicture(chinese).save(dir.filePath("data_lock_cover_" + lang + ".png"));
        ok &= MainWindowPicture(chinese).save(dir.filePath("main_window_" + lang + ".png"));
        ok &= StartViewPicture(chinese).save(dir.filePath("start_view_" + lang + ".png"));
        ok &= SplashPicture(chinese).save(dir.filePath("splash_" + lang + ".png"));
    }
    return ok;
}
