// Start-up of the program, offscreen: the time from process start to the
// first painted main window, and the peak resident memory (VmHWM) after that
// first paint and after a connect and full download from a simulated
// processor on 127.0.0.1.
//
// Each repetition starts a fresh copy of this program as a child (a process
// can start only once); the child starts the application as the program's
// main does, reports its figures on stdout and ends. The parent takes the
// clock just before the child is spawned, so loading the libraries counts.
// Read the _median rows:
//   bench_StartUp --benchmark_repetitions=9
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <QApplication>
#include <QTemporaryDir>

#include "ChildProcess.h"
#include "app/DisplayDlg.h"
#include "app/HMX270App.h"
#include "app/HMX270View.h"
#include "app/MainFrm.h"
#include "devsim/FakeHidBackend.h"
#include "devsim/TcpServer.h"
#include "link/LinkGlobals.h"
#include "link/ReachabilityProbe.h"
#include "model/Globals.h"
#include "platform/gui/GuiSetup.h"

namespace {

using benchchild::LoopbackProbe;
using benchchild::NowNs;
using benchchild::PumpUntil;
using benchchild::StatusKb;

constexpr const char* kChildSwitch = "--startup-child";
constexpr const char* kStartEnv = "DSP_STARTUP_T0_NS";

// Notes the first paint of the view (the form that fills the window; its
// children paint in the same flush). Watched from before the window exists:
// the platform may paint it while it is being shown.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && qobject_cast<CHMX270View*>(o))
            painted = true;
        return false;
    }
};

// The child: the program's start-up, then a connect and download.
int RunChild(int argc, char** argv)
{
    const char* t0env = std::getenv(kStartEnv);
    const long long t0 = t0env ? std::atoll(t0env) : NowNs();
    QTemporaryDir dir;
    if (dir.isValid())
        setenv("DSP_SETTINGS_FILE", qPrintable(dir.filePath("settings.ini")), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const long long tm = NowNs();
    platform::PrepareGuiEnvironment();
    QApplication qapp(argc, argv);
    platform::InstallGuiDefaults();
    const long long ta = NowNs();
    PaintWatch watch;
    qapp.installEventFilter(&watch);
    CHMX270App app;
    if (!app.InitInstance({"dspcontrol"}, std::make_shared<devsim::FakeHidBackend>(), std::make_shared<LoopbackProbe>()))
        return 2;
    const long long ti = NowNs();
    if (!PumpUntil([&] { return watch.painted; }, 10000))
        return 3;
    const long long paintNs = NowNs() - t0;
    const long hwmPaint = StatusKb("VmHWM");
    const long rssPaint = StatusKb("VmRSS");
    qapp.removeEventFilter(&watch);

    CHMX270View* view = app.View();
    view->KillTimer(CHMX270View::IDT_AUTO_CONNECT);
    devsim::DeviceCore core(8);
    devsim::TcpServer server(core);
    if (!server.Start("127.0.0.1", 0))
        return 4;
    view->NetSocket().SetTarget("127.0.0.1", server.Port());
    view->NetSocket().SetReachable(1);
    const long long c0 = NowNs();
    if (!view->ConnectNet())
        return 5;
    devsim::FrameFilter nameWrite;
    nameWrite.command = dev::kCmdWrite;
    nameWrite.type = kBlockSystem;
    nameWrite.channel = SYS_ITEM_NAME;
    if (!PumpUntil(
            [&] {
                return g_bOnline == 1 && g_pDisplayDlg && !g_pDisplayDlg->isVisible() && view->isEnabled()
                    && core.CountFrames(nameWrite) >= 1;
            },
            15000))
        return 6;
    const long long downloadNs = NowNs() - c0;
    const long hwmConnected = StatusKb("VmHWM");
    const long rssConnected = StatusKb("VmRSS");
    app.ExitInstance();
    server.Stop();
    // The phases: loading the program up to main, the Qt application, the
    // program's start-up (window, pages, artwork) and the first paint.
    std::printf("paint_ms %.3f\nexec_ms %.3f\nqapp_ms %.3f\ninit_ms %.3f\nflush_ms %.3f\nhwm_paint_kb %ld\n"
                "rss_paint_kb %ld\ndownload_ms %.3f\nhwm_connected_kb %ld\nrss_connected_kb %ld\n",
                paintNs / 1e6, (tm - t0) / 1e6, (ta - tm) / 1e6, (ti - ta) / 1e6, (t0 + paintNs - ti) / 1e6, hwmPaint,
                rssPaint, downloadNs / 1e6, hwmConnected, rssConnected);
    std::fflush(stdout);
    return 0;
}

// Runs one child; its figures by name, empty on failure.
std::map<std::string, double> SpawnChild(long long& spawnNs)
{
    spawnNs = NowNs();
    setenv(kStartEnv, std::to_string(spawnNs).c_str(), 1);
    const std::optional<std::string> out = benchchild::RunSelf({kChildSwitch});
    if (!out)
        return {};
    return benchchild::ParseFigures(*out);
}

void StartUpToFirstPaint(benchmark::State& state)
{
    std::map<std::string, double> f;
    for (auto _ : state) {
        long long spawnNs = 0;
        f = SpawnChild(spawnNs);
        if (f.empty()) {
            state.SkipWithError("the child failed");
            return;
        }
        state.SetIterationTime(f["paint_ms"] / 1000.0);
    }
    state.counters["paint_ms"] = f["paint_ms"];
    state.counters["exec_ms"] = f["exec_ms"];
    state.counters["init_ms"] = f["init_ms"];
    state.counters["flush_ms"] = f["flush_ms"];
    state.counters["hwm_paint_MB"] = f["hwm_paint_kb"] / 1024.0;
    state.counters["rss_paint_MB"] = f["rss_paint_kb"] / 1024.0;
    state.counters["download_ms"] = f["download_ms"];
    state.counters["hwm_connected_MB"] = f["hwm_connected_kb"] / 1024.0;
    state.counters["rss_connected_MB"] = f["rss_connected_kb"] / 1024.0;
}
BENCHMARK(StartUpToFirstPaint)->Iterations(1)->Repetitions(7)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchchild::Main(argc, argv, kChildSwitch, RunChild); }
