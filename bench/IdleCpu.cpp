// CPU share of the program while it is connected to a processor and nobody
// touches it: the transfer thread polls the status about a hundred times a
// second and the window takes every report. The simulated processor runs in
// this process on 127.0.0.1; the program runs offscreen (or on the platform
// QT_QPA_PLATFORM names) in a child process, connects, downloads, and then
// runs its own event loop for the measured time. Reported per core:
//   cpu_pct       the whole program (every thread)
//   ui_pct        the window thread
//   other_pct     the remaining threads (transfer thread, reachability poll)
//   status_per_s  status replies the processor sent in the measured time
//   ui_us_per_status  the window thread's time per status reply
// A minute by default; --idle_seconds=N for a shorter try:
//   bench_IdleCpu --idle_seconds=10
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include "ChildProcess.h"
#include "app/DisplayDlg.h"
#include "app/HMX270App.h"
#include "app/HMX270View.h"
#include "devsim/FakeHidBackend.h"
#include "devsim/TcpServer.h"
#include "model/Globals.h"
#include "model/PresetImage.h"
#include "platform/gui/GuiSetup.h"

namespace {

using benchchild::NowNs;

constexpr const char* kChildSwitch = "--idle-cpu-child";
int g_idleSeconds = 60;

long long CpuNs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// The child: start-up, a WiFi connect to the simulator at the given port, the
// download, a second to settle, then the measured idle time.
int RunChild(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const auto port = uint16_t(std::atoi(argv[2]));
    const int seconds = std::atoi(argv[3]);
    QTemporaryDir dir;
    if (dir.isValid())
        setenv("DSP_SETTINGS_FILE", qPrintable(dir.filePath("settings.ini")), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    platform::PrepareGuiEnvironment();
    QApplication qapp(argc, argv);
    platform::InstallGuiDefaults();
    CHMX270App app;
    if (!app.InitInstance({"dspcontrol"}, std::make_shared<devsim::FakeHidBackend>(),
                          std::make_shared<benchchild::LoopbackProbe>()))
        return 3;
    CHMX270View* view = app.View();
    view->KillTimer(CHMX270View::IDT_AUTO_CONNECT);
    view->NetSocket().SetTarget("127.0.0.1", port);
    view->NetSocket().SetReachable(1);
    if (!view->ConnectNet())
        return 4;
    if (!benchchild::PumpUntil(
            [&] { return g_bOnline == 1 && g_pDisplayDlg && !g_pDisplayDlg->isVisible() && view->isEnabled(); },
            15000))
        return 5;
    // An event loop that sleeps until there is work, as the program's does
    // (a pump that polls would measure its own polling). Not the
    // application's own: quitting that one shuts the program down.
    auto runFor = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    runFor(1000);

    const long long t0 = NowNs();
    const long long cpu0 = CpuNs(CLOCK_PROCESS_CPUTIME_ID);
    const long long ui0 = CpuNs(CLOCK_THREAD_CPUTIME_ID);
    runFor(seconds * 1000);
    const long long ui1 = CpuNs(CLOCK_THREAD_CPUTIME_ID);
    const long long cpu1 = CpuNs(CLOCK_PROCESS_CPUTIME_ID);
    const long long t1 = NowNs();
    const bool connected = view->IsConnected();
    app.ExitInstance();
    if (!connected)
        return 6;
    std::printf("start_ns %lld\nend_ns %lld\ncpu_ns %lld\nui_ns %lld\n", t0, t1, cpu1 - cpu0, ui1 - ui0);
    std::fflush(stdout);
    return 0;
}

// Status replies the simulator sent between two steady-clock times.
size_t StatusRepliesBetween(const devsim::DeviceCore& core, double startNs, double endNs)
{
    size_t n = 0;
    for (const devsim::LogEntry& e : core.Log())
        if (e.received && e.frame.type == 9 && e.frame.channel == SYS_ITEM_STATUS && e.atUs * 1000.0 >= startNs
            && e.atUs * 1000.0 <= endNs)
            ++n;
    return n;
}

void ConnectedIdleCpu(benchmark::State& state)
{
    devsim::DeviceCore core(8);
    devsim::TcpServer server(core);
    if (!server.Start("127.0.0.1", 0)) {
        state.SkipWithError("no loopback server");
        return;
    }
    std::map<std::string, double> f;
    size_t replies = 0;
    for (auto _ : state) {
        core.ClearLog();
        const auto out =
            benchchild::RunSelf({kChildSwitch, std::to_string(server.Port()), std::to_string(g_idleSeconds)});
        if (!out) {
            state.SkipWithError("the child failed");
            return;
        }
        f = benchchild::ParseFigures(*out);
        replies = StatusRepliesBetween(core, f["start_ns"], f["end_ns"]);
        state.SetIterationTime((f["end_ns"] - f["start_ns"]) / 1e9);
    }
    server.Stop();
    const double wallNs = f["end_ns"] - f["start_ns"];
    state.counters["cpu_pct"] = 100.0 * f["cpu_ns"] / wallNs;
    state.counters["ui_pct"] = 100.0 * f["ui_ns"] / wallNs;
    state.counters["other_pct"] = 100.0 * (f["cpu_ns"] - f["ui_ns"]) / wallNs;
    state.counters["status_per_s"] = double(replies) / (wallNs / 1e9);
    state.counters["ui_us_per_status"] = replies ? f["ui_ns"] / 1000.0 / double(replies) : 0.0;
}
BENCHMARK(ConnectedIdleCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], kChildSwitch) == 0)
        return RunChild(argc, argv);
    // Our own switch goes before Google Benchmark sees the arguments.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--idle_seconds=", 15) == 0)
            g_idleSeconds = std::max(1, std::atoi(argv[i] + 15));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return benchchild::Main(argc, argv, kChildSwitch, RunChild);
}
