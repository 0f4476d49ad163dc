/*
 * Runs the update connect retries on a worker thread that sleeps on a condition variable and calls
 * OnTimer once per period while the timer runs. StartTimer and StopTimer change the shared state
 * under the mutex and bump the generation, which wakes Run and starts a fresh period. The
 * destructor sets the quit flag, wakes the thread and joins it. OnTimer calls the attempt with the
 * mutex released, so the attempt and the StopTimer after it can take the mutex again.
 */
#include "link/UpData_Thread.h"

#include <chrono>

#include "platform/MessageTarget.h"
#include "platform/UserMessages.h"
#include "link/LinkTiming.h"

CUpData_Thread::CUpData_Thread(platform::MessageTarget* owner, Attempt attempt)
    : m_pOwner(owner), m_attempt(std::move(attempt))
{
    // Started in the body, after every member is built; the thread then waits idle until
    // StartTimer.
    m_thread = std::thread(&CUpData_Thread::Run, this);
}

CUpData_Thread::~CUpData_Thread()
{
    {
        std::lock_guard lock(m_mutex);
        m_bQuit = true;
        m_bRunning = false;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CUpData_Thread::StartTimer(uint32_t ms)
{
    {
        std::lock_guard lock(m_mutex);
        m_bRunning = true;
        m_nTick = 0;
        m_nPeriodMs = ms;
        ++m_nGeneration;
    }
    m_changed.notify_all();
}

void CUpData_Thread::StopTimer()
{
    {
        std::lock_guard lock(m_mutex);
        m_bRunning = false;
        ++m_nGeneration;
    }
    m_changed.notify_all();
}

bool CUpData_Thread::IsTimerRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_bRunning;
}

int CUpData_Thread::Ticks() const
{
    std::lock_guard lock(m_mutex);
    return m_nTick;
}

void CUpData_Thread::Run()
{
    std::unique_lock lock(m_mutex);
    while (!m_bQuit) {
        if (!m_bRunning) {
            m_changed.wait(lock);
            continue;
        }
        const uint64_t generation = m_nGeneration;
        // A StartTimer or StopTimer during the wait changes the generation and ends it early, so a
        // restart waits a full new period; the predicate also ignores spurious wakeups.
        const bool changed = m_changed.wait_for(lock, std::chrono::milliseconds(m_nPeriodMs), [&] {
            return m_bQuit || m_nGeneration != generation;
        });
        if (changed)
            continue;
        // The attempt can take long; releasing the lock keeps StartTimer, StopTimer and the
        // destructor from blocking meanwhile.
        lock.unlock();
        OnTimer();
        lock.lock();
    }
}

void CUpData_Thread::OnTimer()
{
    int tick;
    {
        std::lock_guard lock(m_mutex);
        // A StopTimer between the wake and here cancels this tick.
        if (!m_bRunning)
            return;
        tick = m_nTick;
    }
    // With a retryCount of 3, ticks 0, 1 and 2 make attempts and the next tick posts the
    // final-attempt request.
    if (tick < devlink::Timing().retryCount) {
        // An empty attempt counts as a failure.
        if (m_attempt && m_attempt(true)) {
            StopTimer();
            if (m_pOwner)
                m_pOwner->PostMessage(WM_UPDATE_CONNECT_RESULT, 0, 1);
            return;
        }
        std::lock_guard lock(m_mutex);
        // A StopTimer during the attempt leaves the count as it was.
        if (m_bRunning)
            ++m_nTick;
        return;
    }
    // Stopping before posting keeps this thread from trying again while the owner makes the final
    // attempt.
    StopTimer();
    if (m_pOwner)
        m_pOwner->PostMessage(WM_UPDATE_CONNECT_RESULT, kFinalAttempt, 0);
}
