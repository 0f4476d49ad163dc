#pragma once
// The monotonic clock and the sleep used by the link, behind one replaceable
// object so tests can run time-outs without waiting for them.
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic scale (the performance counter's role).
    virtual uint64_t NowMs() const = 0;
    // Microseconds on the same scale, for the finer limits of an exchange.
    virtual uint64_t NowUs() const = 0;
    virtual void SleepMs(uint32_t ms) = 0;
};

// The clock in force: the steady clock unless a test installed another.
Clock& GetClock();
// Installs a clock (nullptr restores the steady clock). The caller keeps ownership.
void SetClock(Clock* clock);

} // namespace platform
