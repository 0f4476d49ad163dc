/*
 * Runs one worker thread that, after StartTimer wakes it, calls the owner's Poll once per interval
 * until the timer stops or Quit ends the thread. The thread starts in the constructor and sleeps
 * on m_wake; StopTimer sets m_interrupt to cut short a pending interval or a running poll, then
 * waits for m_bTicking to drop.
 */
#include "link/Ping_Net_Thread.h"

#include "link/Net_Socket.h"

CPing_Net_Thread::CPing_Net_Thread(CNet_Socket* owner) : m_pOwner(owner)
{
    m_thread = std::thread(&CPing_Net_Thread::Run, this);
}

CPing_Net_Thread::~CPing_Net_Thread() { Quit(); }

int CPing_Net_Thread::StartTimer(uint32_t ms)
{
    // An interval of 0 is raised to 1 ms.
    m_nIntervalMs.store(ms ? ms : 1);
    // An interrupt left set by the last StopTimer would otherwise end every interval wait at once.
    m_interrupt.Reset();
    m_bTimerOn.store(1);
    m_wake.Set();
    return ++m_nTimerId;
}

void CPing_Net_Thread::StopTimer()
{
    if (!m_bTimerOn.exchange(0))
        return;
    m_wake.Reset();
    m_interrupt.Set(); // the running poll's ping and pauses end now
    while (m_bTicking.load())
        platform::InterruptibleSleep(m_quit, 5);
}

void CPing_Net_Thread::Quit()
{
    StopTimer();
    m_quit.Set();
    // A thread cannot join itself, so Quit called from the worker skips the join.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void CPing_Net_Thread::Run()
{
    for (;;) {
        // Index 0 is m_quit; anything else means the timer was started.
        int which = platform::WaitForAny({&m_quit, &m_wake}, platform::INFINITE_WAIT);
        if (which == 0)
            return;
        // One tick per interval while the timer runs.
        if (platform::WaitForAny({&m_quit, &m_interrupt}, m_nIntervalMs.load()) == 0)
            return;
        CNet_Socket* owner = m_pOwner.load();
        if (!m_bTimerOn.load() || !owner)
            continue;
        m_bTicking.store(1);
        // Checked again because StopTimer may have cleared the timer since the check above.
        if (m_bTimerOn.load())
            owner->Poll(&m_bTimerOn, m_interrupt);
        m_bTicking.store(0);
    }
}
