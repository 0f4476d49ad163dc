#pragma once
// The firmware update's connect retries: a thread of its own that, while its
// timer runs, makes a quiet connect attempt every period. On the first
// success it stops and posts WM_UPDATE_CONNECT_RESULT (0, 1) to its owner;
// after the last quiet attempt it stops and posts WM_UPDATE_CONNECT_RESULT
// (kFinalAttempt, 0) so that the owner makes the final attempt, which shows
// its own failure, on the user-interface thread.
//
//   CUpData_Thread retry(&dialog, [&](bool quiet) { return session.ConnectForUpgrade(quiet); });
//   retry.StartTimer(500);
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {
class MessageTarget;
}

class CUpData_Thread {
public:
    static constexpr uintptr_t kFinalAttempt = 1;
    using Attempt = std::function<bool(bool retrying)>;

    CUpData_Thread(platform::MessageTarget* owner, Attempt attempt);
    ~CUpData_Thread();
    CUpData_Thread(const CUpData_Thread&) = delete;
    CUpData_Thread& operator=(const CUpData_Thread&) = delete;

    // Starts (or restarts) the timer with tick count 0.
    void StartTimer(uint32_t ms);
    void StopTimer();
    bool IsTimerRunning() const;
    int Ticks() const;

private:
    void Run();
    void OnTimer();

    platform::MessageTarget* m_pOwner;
    Attempt m_attempt;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bRunning = false;
    bool m_bQuit = false;
    uint64_t m_nGeneration = 0; // a restart begins a new period
    uint32_t m_nPeriodMs = 500;
    int m_nTick = 0;
    std::thread m_thread;
};
