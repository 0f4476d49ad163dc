#include "platform/Event.h"

#include <condition_variable>
#include <mutex>

namespace platform {
namespace {

// One lock and condition for all events keeps wait-for-any simple and correct;
// the program has a handful of events and they change rarely. Both outlive
// the static objects: a thread may still wait on them while exit() runs (the
// display went), and destroying a condition with a waiter blocks for ever.
std::mutex& HubMutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

std::condition_variable& HubCondition()
{
    static std::condition_variable* cv = new std::condition_variable;
    return *cv;
}

} // namespace

ManualResetEvent::ManualResetEvent(bool initiallySet) : m_set(initiallySet) {}

void ManualResetEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(HubMutex());
        m_set = true;
    }
    HubCondition().notify_all();
}

void ManualResetEvent::Reset()
{
    std::lock_guard<std::mutex> lock(HubMutex());
    m_set = false;
}

bool ManualResetEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(HubMutex());
    return m_set;
}

bool ManualResetEvent::Wait(uint32_t timeoutMs) const
{
    return WaitForAny({this}, timeoutMs) == 0;
}

int WaitForAny(const std::vector<const ManualResetEvent*>& events, uint32_t timeoutMs)
{
    auto firstSet = [&events]() {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i] && events[i]->m_set)
                return int(i);
        return WAIT_TIMEOUT_INDEX;
    };
    std::unique_lock<std::mutex> lock(HubMutex());
    int index = firstSet();
    if (index != WAIT_TIMEOUT_INDEX)
        return index;
    if (timeoutMs == INFINITE_WAIT) {
        HubCondition().wait(lock, [&] { return (index = firstSet()) != WAIT_TIMEOUT_INDEX; });
        return index;
    }
    HubCondition().wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return (index = firstSet()) != WAIT_TIMEOUT_INDEX; });
    return index;
}

bool InterruptibleSleep(const ManualResetEvent& stop, uint32_t ms)
{
    return stop.Wait(ms);
}

} // namespace platform
