// Resident memory over a long session, offscreen, against a simulated
// processor on 127.0.0.1: each cycle shows every page, opens every dialog the
// window offers (the system dialog too), recalls a device preset, loads a PC
// preset file and reconnects. The resident memory after each cycle must level
// off (a leak grows it cycle after cycle).
//
// The cycles run in a child process (a process can start the program only
// once); it prints its resident memory after each cycle. Counters: the
// memory after the first and the last cycle, the peak, and the growth per
// cycle over the second half.
//   bench_MemoryCycle                       20 cycles
//   bench_MemoryCycle --cycle-child 5       the child alone, e.g. under LeakSanitizer
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>

#include "ChildProcess.h"
#include "app/DisplayDlg.h"
#include "app/HMX270App.h"
#include "app/HMX270View.h"
#include "devsim/FakeHidBackend.h"
#include "devsim/TcpServer.h"
#include "link/LinkGlobals.h"
#include "link/ReachabilityProbe.h"
#include "model/Globals.h"
#include "platform/UserMessages.h"
#include "platform/gui/Button.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/GuiSetup.h"
#include "presets/ProgramDlg.h"
#include "resources/ResourceIds.h"

namespace {

using benchchild::LoopbackProbe;
using benchchild::NowNs;
using benchchild::PumpUntil;
using benchchild::StatusKb;

constexpr const char* kChildSwitch = "--cycle-child";
constexpr int kCycles = 20;

void Pump(int ms)
{
    const long long end = NowNs() + ms * 1000000LL;
    while (NowNs() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool Idle(CHMX270View* view)
{
    return g_bBusy == 0 && g_pDisplayDlg && !g_pDisplayDlg->isVisible() && view->isEnabled();
}

bool Connect(CHMX270View* view)
{
    view->NetSocket().SetReachable(1);
    if (!view->ConnectNet())
        return false;
    return PumpUntil([] { return g_bOnline == 1; }) && PumpUntil([view] { return Idle(view); });
}

int RunChild(int argc, char** argv)
{
    const int cycles = argc >= 3 ? std::max(1, std::atoi(argv[2])) : kCycles;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    setenv("DSP_SETTINGS_FILE", qPrintable(dir.filePath("settings.ini")), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::PrepareGuiEnvironment();
    QApplication qapp(argc, argv);
    platform::InstallGuiDefaults();
    int code = 0;
    {
        CHMX270App app;
        if (!app.InitInstance({"dspcontrol"}, std::make_shared<devsim::FakeHidBackend>(),
                              std::make_shared<LoopbackProbe>()))
            return 3;
        CHMX270View* view = app.View();
        view->KillTimer(CHMX270View::IDT_AUTO_CONNECT);
        devsim::DeviceCore core(8);
        devsim::TcpServer server(core);
        if (!server.Start("127.0.0.1", 0))
            return 4;
        view->NetSocket().SetTarget("127.0.0.1", server.Port());

        // Every dialog closes as soon as it has been shown and painted. The
        // presets dialog first runs its action on the first preset: a recall,
        // the name dialog of a save, the question of a delete (both
        // cancelled).
        bool recalled = false;
        platform::SetModalRunnerForTesting([&](platform::Dialog& dlg) {
            Pump(20);
            if (auto* presets = dynamic_cast<CProgramDlg*>(&dlg)) {
                if (auto* action = presets->GetDlgItemAs<platform::Button>(CProgramDlg::IDC_ACTION)) {
                    action->Click();
                    recalled = recalled || presets->m_nMode == CProgramDlg::kModeLoad;
                }
            }
            return platform::IDCANCEL;
        });
        const QString presetFile = dir.filePath("cycle.qzds");
        CHMX270View::SetFileChooserForTesting([&](bool, const QString&, const QString&) { return presetFile; });

        if (!Connect(view))
            code = 5;
        view->OnMenuCommand(ID_SAVE_PRESET_FILE);
        for (int cycle = 0; cycle < cycles && code == 0; ++cycle) {
            for (int page : {0, 1, 2, 1}) {
                view->ShowPage(page, true);
                Pump(10);
            }
            view->PostMessage(WM_DELAY_PANEL_TOGGLE, 0, 1);
            Pump(10);
            view->PostMessage(WM_DELAY_PANEL_TOGGLE, 0, 0);
            Pump(10);
            for (int id : {ID_MODE_EXPORT, ID_MODE_IMPORT, ID_MODE_DELETE, ID_FIRMWARE_UPDATE, ID_ADVANCED, ID_ABOUT,
                           ID_DEVICE_PASSWORD}) {
                view->OnMenuCommand(id);
                if (!PumpUntil([view] { return Idle(view); }))
                    code = 6;
            }
            view->OnSystemButton();
            Pump(10);
            if (!recalled)
                code = 7;
            recalled = false;
            view->OnMenuCommand(ID_LOAD_PRESET_FILE);
            if (!PumpUntil([view] { return Idle(view); }))
                code = 8;
            view->DisconnectNet();
            Pump(50);
            if (code == 0 && !Connect(view))
                code = 9;
            // The simulator runs in this process for the benchmark only (the
            // program talks to a separate one); its frame log is not the
            // program's memory.
            core.ClearLog();
            std::printf("rss_kb %ld\n", StatusKb("VmRSS"));
            std::fflush(stdout);
        }
        platform::SetModalRunnerForTesting({});
        CHMX270View::SetFileChooserForTesting({});
        view->DisconnectNet();
        app.ExitInstance();
        server.Stop();
    }
    return code;
}

// The child's resident memory after each cycle, empty on failure.
std::vector<double> SpawnChild(int cycles)
{
    const std::optional<std::string> out = benchchild::RunSelf({kChildSwitch, std::to_string(cycles)});
    if (!out)
        return {};
    const std::string& text = *out;
    std::vector<double> rssMb;
    long kb = 0;
    for (const char* p = text.c_str(); p && std::sscanf(p, "rss_kb %ld", &kb) == 1;) {
        rssMb.push_back(kb / 1024.0);
        p = std::strchr(p, '\n');
        if (p)
            ++p;
    }
    return rssMb;
}

void MemoryOverCycles(benchmark::State& state)
{
    std::vector<double> rss;
    for (auto _ : state) {
        rss = SpawnChild(kCycles);
        if (int(rss.size()) != kCycles) {
            state.SkipWithError("the child failed");
            return;
        }
    }
    double peak = 0;
    for (size_t i = 0; i < rss.size(); ++i) {
        peak = std::max(peak, rss[i]);
        state.counters["rss_MB_" + std::to_string(i + 1)] = rss[i];
    }
    const size_t half = rss.size() / 2;
    state.counters["rss_first_MB"] = rss.front();
    state.counters["rss_last_MB"] = rss.back();
    state.counters["rss_peak_MB"] = peak;
    state.counters["growth_MB_per_cycle"] = (rss.back() - rss[half]) / double(rss.size() - 1 - half);
}
BENCHMARK(MemoryOverCycles)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) { return benchchild::Main(argc, argv, kChildSwitch, RunChild); }
