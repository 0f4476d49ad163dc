#pragma once
// Tells whether the WiFi module answers. The program pings it; tests put a
// TCP connect to the simulator in its place.
#include <cstdint>
#include <string>

namespace platform {
class ManualResetEvent;
}

namespace devlink {

class ReachabilityProbe {
public:
    virtual ~ReachabilityProbe() = default;
    // True when the module at address:port answers within timeoutMs. Returns
    // false early when stop is set.
    virtual bool IsReachable(const std::string& address, uint16_t port, uint32_t timeoutMs,
                             const platform::ManualResetEvent& stop) = 0;
};

} // namespace devlink
