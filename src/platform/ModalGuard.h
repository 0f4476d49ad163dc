#pragma once
// A recursive mutex that knows which thread holds it, and the check that the
// platform's modal entry points (dialogs, message boxes, file dialogs) run: a
// modal loop started while the calling thread holds a guarded lock would keep
// every other thread that needs the lock waiting for the user, and a shutdown
// that joins such a thread would hang.
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class GuardedRecursiveMutex {
public:
    GuardedRecursiveMutex() = default;
    GuardedRecursiveMutex(const GuardedRecursiveMutex&) = delete;
    GuardedRecursiveMutex& operator=(const GuardedRecursiveMutex&) = delete;

    void lock();
    bool try_lock();
    void unlock();

    // True when the calling thread holds the lock.
    bool HeldByCurrentThread() const { return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
    void Acquired();

    std::recursive_mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    int m_depth = 0; // written only by the owner
};

// True when the calling thread holds any guarded lock.
bool GuardedLockHeldByCurrentThread();

// Called by every modal entry point before its loop (or its test stand-in)
// runs. When the calling thread holds a guarded lock the violation handler
// runs with what was about to open. The check is on in debug builds, in
// builds configured with DSP_CHECK_MODAL_LOCK, and whenever the environment
// sets DSP_CHECK_MODAL_LOCK=1; otherwise the violation is only logged.
void CheckNoGuardedLockForModal(const char* what);
bool ModalLockCheckEnabled();

// The default handler stops the program with a message naming the entry point.
using ModalLockViolationHandler = std::function<void(const char* what)>;
void SetModalLockViolationHandlerForTesting(ModalLockViolationHandler handler); // empty restores the default

} // namespace platform
