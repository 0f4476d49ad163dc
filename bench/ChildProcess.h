// What the benchmarks that measure a fresh program in a child process share:
// the clock, the process's memory figures, a loopback-only reachability
// probe, an event pump with a deadline and the spawn of the child itself.
#pragma once

#include <arpa/inet.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include "link/ReachabilityProbe.h"

extern char** environ;

namespace benchchild {

inline long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A field of /proc/self/status in kB ("VmHWM", "VmRSS"); -1 when missing.
inline long StatusKb(const char* field)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':')
            kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

// The "name value" lines a child printed, by name.
inline std::map<std::string, double> ParseFigures(const std::string& text)
{
    std::map<std::string, double> figures;
    char name[64];
    double value;
    for (const char* p = text.c_str(); std::sscanf(p, "%63s %lf", name, &value) == 2;) {
        figures[name] = value;
        p = std::strchr(p, '\n');
        if (!p)
            break;
        ++p;
    }
    return figures;
}

// Reachability for the WiFi poll: only loopback addresses count, so nothing
// a benchmark starts ever pings or connects elsewhere.
class LoopbackProbe final : public devlink::ReachabilityProbe {
public:
    bool IsReachable(const std::string& address, uint16_t, uint32_t, const platform::ManualResetEvent&) override
    {
        in_addr a{};
        return inet_pton(AF_INET, address.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
    }
};

template <typename Done>
bool PumpUntil(Done done, int timeoutMs = 20000)
{
    const long long end = NowNs() + timeoutMs * 1000000LL;
    while (!done()) {
        if (NowNs() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs this executable again with the given arguments and returns what it
// wrote to stdout; nothing when it could not start or did not exit with 0.
inline std::optional<std::string> RunSelf(std::vector<std::string> arguments)
{
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string self = "/proc/self/exe";
    std::vector<char*> args{self.data()};
    for (std::string& a : arguments)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    if (rc == 0) {
        char buf[512];
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0)
            text.append(buf, size_t(n));
    }
    close(out[0]);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

// The main of such a benchmark: the child when started with its switch,
// otherwise the benchmarks.
inline int Main(int argc, char** argv, const char* childSwitch, int (*runChild)(int, char**))
{
    if (argc >= 2 && std::strcmp(argv[1], childSwitch) == 0)
        return runChild(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchchild
