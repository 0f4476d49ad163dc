/*
 * Tracks holders of guarded recursive mutexes both per lock and per thread. Each acquire raises
 * the lock's depth and a thread-local hold count, and each unlock lowers both.
 * CheckNoGuardedLockForModal reads only that thread-local count. A violation goes to an installed
 * test handler if there is one. Otherwise it stops the program when checking is enabled, and is
 * only logged when it is not.
 */
#include "platform/ModalGuard.h"

#include <cstdlib>
#include <cstring>

#include <QtGlobal>

namespace platform {

namespace {
thread_local int t_guardedHolds = 0;

ModalLockViolationHandler& Handler()
{
    static ModalLockViolationHandler handler;
    return handler;
}

[[maybe_unused]] bool EnvironmentAsksForCheck()
{
    const char* value = std::getenv("DSP_CHECK_MODAL_LOCK");
    return value && std::strcmp(value, "1") == 0;
}
} // namespace

void GuardedRecursiveMutex::lock()
{
    m_mutex.lock();
    Acquired();
}

bool GuardedRecursiveMutex::try_lock()
{
    if (!m_mutex.try_lock())
        return false;
    Acquired();
    return true;
}

void GuardedRecursiveMutex::Acquired()
{
    // Only a thread's first acquisition records the owner; nested ones just deepen the count.
    // Unlock clears the owner when the depth returns to zero.
    if (m_depth++ == 0)
        m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++t_guardedHolds;
}

void GuardedRecursiveMutex::unlock()
{
    --t_guardedHolds;
    if (--m_depth == 0)
        m_owner.store(std::thread::id(), std::memory_order_relaxed);
    m_mutex.unlock();
}

bool GuardedLockHeldByCurrentThread() { return t_guardedHolds > 0; }

bool ModalLockCheckEnabled()
{
#if !defined(NDEBUG) || defined(DSP_CHECK_MODAL_LOCK)
    return true;
#else
    static const bool enabled = EnvironmentAsksForCheck();
    return enabled;
#endif
}

void SetModalLockViolationHandlerForTesting(ModalLockViolationHandler handler) { Handler() = std::move(handler); }

void CheckNoGuardedLockForModal(const char* what)
{
    if (!GuardedLockHeldByCurrentThread())
        return;
    if (Handler()) {
        Handler()(what);
        return;
    }
    if (ModalLockCheckEnabled())
        qFatal("%s opened while this thread holds the data lock", what);
    qWarning("%s opened while this thread holds the data lock", what);
}

} // namespace platform
