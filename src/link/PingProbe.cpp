/*
 * Checks whether an IPv4 address answers by running the system ping once through a replaceable
 * runner. IsReachable turns away anything inet_pton would not parse as dotted IPv4, builds the
 * argument list with PingArguments and counts a runner result of 0 as reachable; the port argument
 * is ignored. The default runner, RunProcess, spawns the command with its standard streams on
 * /dev/null and polls for its exit, killing it once the time-out passes or stop is set.
 */
#include "link/PingProbe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/Event.h"

// posix_spawnp is handed this process's environment, so the child inherits it.
extern char** environ;

namespace devlink {

// The other constructor lets a caller substitute the runner; this one uses RunProcess.
PingProbe::PingProbe() : m_runner(&PingProbe::RunProcess) {}

PingProbe::PingProbe(Runner runner) : m_runner(std::move(runner)) {}

bool PingProbe::IsDottedIPv4(const std::string& address)
{
    if (address.empty() || address.size() > 15)
        return false;
    in_addr out{};
    return inet_pton(AF_INET, address.c_str(), &out) == 1;
}

std::vector<std::string> PingProbe::PingArguments(const std::string& address, uint32_t timeoutMs)
{
    // Rounds up to whole seconds: 1500 ms gives 2, 1000 gives 1, and 0 gives 0, which is then
    // raised to 1.
    uint32_t seconds = (timeoutMs + 999) / 1000;
    if (seconds == 0)
        seconds = 1;
    // The "--" ends option parsing, so the address can never be read as an option.
    return {"ping", "-n", "-q", "-c", "1", "-W", std::to_string(seconds), "--", address};
}

bool PingProbe::IsReachable(const std::string& address, uint16_t, uint32_t timeoutMs,
                            const platform::ManualResetEvent& stop)
{
    // The address comes from a setting: only a plain IPv4 address may reach
    // the command line.
    if (!IsDottedIPv4(address))
        return false;
    // Any nonzero exit status and the runner's -1 (no start, time-out or stop) all count as not
    // reachable.
    return m_runner(PingArguments(address, timeoutMs), timeoutMs, stop) == 0;
}

int PingProbe::RunProcess(const std::vector<std::string>& argv, uint32_t timeoutMs,
                          const platform::ManualResetEvent& stop)
{
    if (argv.empty())
        return -1;
    // The pointers point into argv's strings and stay valid only while argv lives; posix_spawnp
    // needs the trailing null.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawnp searches PATH for args[0] and reports failure through its return value rather
    // than errno.
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;

    platform::Clock& clock = platform::GetClock();
    const uint64_t start = clock.NowMs();
    for (;;) {
        int status = 0;
        // WNOHANG keeps the loop free to check the time-out and stop between checks, about every
        // 10 ms.
        pid_t done = waitpid(pid, &status, WNOHANG);
        // A child ended by a signal gives -1, the same as a time-out.
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0)
            return -1;
        if (clock.NowMs() - start >= timeoutMs || stop.IsSet())
            break;
        platform::InterruptibleSleep(stop, 10);
    }
    // The blocking waitpid after the kill reaps the child, so it is not left as a zombie.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

} // namespace devlink
