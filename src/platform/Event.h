#pragma once
// Manual-reset events with wait-for-any, the synchronisation the link's
// threads are written against. An event stays set until Reset().
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace platform {

constexpr int WAIT_TIMEOUT_INDEX = -1;
constexpr uint32_t INFINITE_WAIT = 0xFFFFFFFFu;

class ManualResetEvent;
int WaitForAny(const std::vector<const ManualResetEvent*>& events, uint32_t timeoutMs);

class ManualResetEvent {
public:
    explicit ManualResetEvent(bool initiallySet = false);
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event was set within timeoutMs (INFINITE_WAIT waits for ever).
    bool Wait(uint32_t timeoutMs) const;

private:
    friend int WaitForAny(const std::vector<const ManualResetEvent*>& events, uint32_t timeoutMs);
    bool m_set;
};

// Waits until any of the events is set. Returns the lowest index that is set,
// or WAIT_TIMEOUT_INDEX after timeoutMs.
int WaitForAny(const std::vector<const ManualResetEvent*>& events, uint32_t timeoutMs);

// A sleep that ends early when the event is set; returns true when it did.
// Used for every long pause so that stopping the link is never held up.
bool InterruptibleSleep(const ManualResetEvent& stop, uint32_t ms);

} // namespace platform
