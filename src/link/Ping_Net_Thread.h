#pragma once
// The worker that polls for the WiFi module: while its timer runs it calls
// CNet_Socket::Poll once per interval. Stopping the timer waits until a
// running poll has returned; every wait inside the poll ends at once then.
#include <atomic>
#include <thread>

#include "platform/Event.h"

class CNet_Socket;

class CPing_Net_Thread {
public:
    explicit CPing_Net_Thread(CNet_Socket* owner);
    ~CPing_Net_Thread();

    void SetOwner(CNet_Socket* owner) { m_pOwner.store(owner); }
    // Starts polling every ms milliseconds; returns the timer id.
    int StartTimer(uint32_t ms);
    void StopTimer();
    // Ends the thread (program close).
    void Quit();
    bool IsTimerOn() const { return m_bTimerOn.load() != 0; }
    bool IsTicking() const { return m_bTicking.load() != 0; }

private:
    void Run();

    std::atomic<CNet_Socket*> m_pOwner; // read by the poll thread
    std::atomic<int> m_bTimerOn{0};
    std::atomic<int> m_bTicking{0};
    std::atomic<uint32_t> m_nIntervalMs{500};
    int m_nTimerId = 0;
    platform::ManualResetEvent m_quit;
    platform::ManualResetEvent m_wake;       // timer (re)started
    platform::ManualResetEvent m_interrupt;  // cuts a running poll short
    std::thread m_thread;
};
