#pragma once
// Reachability by the system's ping tool, run with an argument list (never
// through a shell) and only for an address that is plain dotted IPv4.
#include <functional>
#include <vector>

#include "link/ReachabilityProbe.h"

namespace devlink {

class PingProbe final : public ReachabilityProbe {
public:
    // Runs argv[0] with the arguments and returns its exit status, or -1 when
    // it could not start, did not end within timeoutMs or stop was set.
    using Runner = std::function<int(const std::vector<std::string>& argv, uint32_t timeoutMs,
                                     const platform::ManualResetEvent& stop)>;

    PingProbe();
    explicit PingProbe(Runner runner);

    bool IsReachable(const std::string& address, uint16_t port, uint32_t timeoutMs,
                     const platform::ManualResetEvent& stop) override;

    // Four decimal octets and nothing else (what inet_pton accepts for IPv4).
    static bool IsDottedIPv4(const std::string& address);
    // The ping command for an address: one echo request, waiting at most
    // timeoutMs (whole seconds, at least 1).
    static std::vector<std::string> PingArguments(const std::string& address, uint32_t timeoutMs);
    // The default runner: posix_spawnp with the output discarded.
    static int RunProcess(const std::vector<std::string>& argv, uint32_t timeoutMs,
                          const platform::ManualResetEvent& stop);

private:
    Runner m_runner;
};

} // namespace devlink
