#include "app/HMX270App.h"

#include <atomic>

#include <QBrush>
#include <QCoreApplication>
#include <QFont>
#include <QLocale>
#include <QMenu>

#include "app/HMX270Doc.h"
#include "app/HMX270View.h"
#include "app/MainFrm.h"
#include "app/MessageBox.h"
#include "app/ShellLinkUi.h"
#include "app/SplashWnd.h"
#include "app/UpgradeDlg.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "platform/Clock.h"
#include "platform/SettingsStore.h"
#include "platform/gui/Fonts.h"

#include <arpa/inet.h>

namespace {
CShellLinkUi& ShellUi()
{
    static CShellLinkUi ui;
    return ui;
}

// What a close on SIGTERM may spend on the edits and the master switch: the
// link's stop and the exit that follow keep the whole within 2 s.
constexpr uint64_t kSignalCloseBudgetMs = 1500;

// The program whose links are open, for the exit hook.
std::atomic<CHMX270App*> g_runningApp{nullptr};
} // namespace

CHMX270App::CHMX270App() = default;

CHMX270App::~CHMX270App() { ExitInstance(); }

bool CHMX270App::IsRegistrationSwitch(const QStringList& arguments)
{
    // A switch counts only when it is the last thing on the command line.
    for (int i = 1; i < arguments.size(); ++i) {
        QString a = arguments[i];
        if (!a.startsWith('-') && !a.startsWith('/'))
            continue;
        a = a.mid(1);
        const bool match = a.compare("UnregServer", Qt::CaseInsensitive) == 0 ||
                           a.compare("RegServer", Qt::CaseInsensitive) == 0;
        if (match && i == arguments.size() - 1)
            return true;
    }
    return false;
}

int CHMX270App::ChineseFromLocale(const QString& localeName) { return localeName == "zh_CN" ? 1 : 0; }

void CHMX270App::ReadNetSetting(CHMX270View& view)
{
    // The WiFi module's address and port; anything but a dotted IPv4 address
    // or a port outside 1..65535 keeps the factory values.
    const QString address = platform::SettingsStore::GetString("Link", "WifiAddress", g_strWifiIP);
    const int port = platform::SettingsStore::GetInt("Link", "WifiPort", g_nTcpPort);
    in_addr parsed{};
    if (inet_pton(AF_INET, address.toLatin1().constData(), &parsed) == 1 && port >= 1 && port <= 65535)
        view.NetSocket().SetTarget(address.toStdString(), uint16_t(port));
}

void CHMX270App::CreateSharedObjects()
{
    // Process-wide objects: made once, kept for the whole run.
    if (g_fontArial16)
        return;
    auto font = [](int height, int weight) { return new QFont(platform::MakeFont("Arial", height, weight)); };
    g_fontArial16 = font(16, 400);
    g_fontArial108 = font(108, 400);
    g_fontArial14 = font(14, 400);
    g_fontArial14b = font(14, 400);
    g_fontSong12 = new QFont(platform::MakeFont(QStringLiteral("宋体"), 12, 400));
    g_fontArial14c = font(14, 400);
    g_fontArial16Heavy = font(16, 900);
    g_brDialogBk = new QBrush(QColor(227, 228, 238));
    g_menuRoles = new QMenu;
}

bool CHMX270App::InitInstance(const QStringList& arguments, std::shared_ptr<devlink::HidBackend> hid,
                              std::shared_ptr<devlink::ReachabilityProbe> probe, bool show)
{
    // The splash flag of the command line is only stored: nothing shows the splash.
    CSplashWnd::EnableSplashScreen(true);
    if (IsRegistrationSwitch(arguments))
        return false;
    // A settings file of its own (a try-out or a second installation).
    const QByteArray settingsFile = qgetenv("DSP_SETTINGS_FILE");
    if (!settingsFile.isEmpty())
        platform::SettingsStore::SetFileForTesting(QString::fromLocal8Bit(settingsFile));
    InitData();
    CreateSharedObjects();
    g_lcidSystem = QLocale::system().name() == "zh_CN" ? 0x804 : 0x409;
    g_bChinese = ChineseFromLocale(QLocale::system().name());
    SetModelMessageBox(&ShowMessageBox);
    devlink::SetUi(&ShellUi());

    m_doc = std::make_unique<CHMX270Doc>();
    m_doc->OnNewDocument();
    m_frame = std::make_unique<CMainFrame>();
    m_view = new CHMX270View(*m_doc, std::move(hid), std::move(probe), m_frame.get());
    m_frame->SetView(m_view);
    ReadNetSetting(*m_view);
    m_view->OnInitialUpdate();
    ShellUi().SetProgressWindow(g_pDisplayDlg);
    m_frame->CentreOnScreen();
    if (show)
        m_frame->show();
    g_runningApp = this;
    return true;
}

void CHMX270App::CloseForSignal()
{
    // Not quit(): that asks the windows first and does nothing outside exec().
    // Ending the event loops first lets every box the close may open return
    // at once.
    QCoreApplication::exit(0);
    if (m_view) {
        // The close sends what edits it can within its budget, so the
        // program still ends soon after the signal; a second signal keeps
        // the first one's budget.
        if (!m_view->CloseDeadline())
            m_view->SetCloseDeadline(platform::GetClock().NowMs() + kSignalCloseBudgetMs);
        // A firmware update stops as Quit and Yes stop it, without the question.
        m_view->SetExiting();
        CUpgradeDlg::QuitOpenDialog();
    }
    if (m_frame)
        m_frame->close();
}

void CHMX270App::StopLinksAtExit()
{
    CHMX270App* app = g_runningApp.exchange(nullptr);
    if (!app || !app->m_view)
        return;
    // exit() while the program runs: Qt ends it so when its display goes.
    // The edits end as on SIGTERM, within the same budget (or what is left
    // of a signal's), without the display.
    CHMX270View& view = *app->m_view;
    if (!view.CloseDeadline())
        view.SetCloseDeadline(platform::GetClock().NowMs() + kSignalCloseBudgetMs);
    view.SetExiting();
    view.FinishEditsWithoutDisplay();
    view.ShutdownLinks();
}

int CHMX270App::ExitInstance()
{
    CHMX270App* self = this;
    g_runningApp.compare_exchange_strong(self, nullptr);
    if (m_frame) {
        if (m_view)
            m_view->ShutdownLinks();
        ShellUi().SetProgressWindow(nullptr);
        devlink::SetUi(nullptr);
        SetModelMessageBox(nullptr);
        m_frame.reset();
        m_view = nullptr;
    }
    m_doc.reset();
    return 0;
}
