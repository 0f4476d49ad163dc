/*
 * Provides the process-wide clock. A steady_clock implementation is the default, and SetClock
 * swaps it through an atomic pointer that GetClock reads from any thread.
 */
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {

class SteadyClock final : public Clock {
public:
    // Derived from NowUs so both scales come from one reading; for example, 2,500,000 us gives
    // 2,500 ms.
    uint64_t NowMs() const override { return NowUs() / 1000; }
    uint64_t NowUs() const override
    {
        return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
    }
    void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

SteadyClock g_steadyClock;
std::atomic<Clock*> g_clock{&g_steadyClock};

} // namespace

Clock& GetClock() { return *g_clock.load(); }

void SetClock(Clock* clock) { g_clock.store(clock ? clock : &g_steadyClock); }

} // namespace platform
