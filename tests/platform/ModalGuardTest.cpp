// The data lock knows which thread holds it, and every modal entry point
// reports a modal loop that would run while the calling thread holds it.
#include <future>
#include <mutex>

#include <gtest/gtest.h>

#include "model/SendDataQueue.h"
#include "platform/gui/Dialog.h"
#include "support/GuiTestHooks.h"
#include "support/ModalEntryPoints.h"
#include "support/ModalLockViolations.h"

namespace {

// Asks from a fresh thread whether the lock can be taken: try_lock fails only while some other
// thread holds it, and a successful try is undone at once so the probe leaves the lock as it found
// it. Probing from this thread would say nothing, because the lock is re-entrant for its owner.
bool HeldElsewhere()
{
    return std::async(std::launch::async, [] {
               if (!g_csSend.try_lock())
                   return true;
               g_csSend.unlock();
               return false;
           }).get();
}

TEST(ModalGuardTest, LockKnowsItsOwnerThroughNestedHolds)
{
    EXPECT_FALSE(g_csSend.HeldByCurrentThread());
    {
        std::lock_guard outer(g_csSend);
        {
            // A second lock_guard on the same thread must not block, so the lock is re-entrant;
            // once the inner guard releases, the outer one still holds it.
            std::lock_guard inner(g_csSend);
            EXPECT_TRUE(g_csSend.HeldByCurrentThread());
        }
        EXPECT_TRUE(g_csSend.HeldByCurrentThread());
        EXPECT_TRUE(platform::GuardedLockHeldByCurrentThread());
        EXPECT_TRUE(HeldElsewhere());
        // Asked from another thread, the owner query answers for that thread, so it is false while
        // this thread holds the lock.
        EXPECT_FALSE(std::async(std::launch::async, [] { return g_csSend.HeldByCurrentThread(); }).get());
    }
    EXPECT_FALSE(g_csSend.HeldByCurrentThread());
    EXPECT_FALSE(platform::GuardedLockHeldByCurrentThread());
    EXPECT_FALSE(HeldElsewhere());
}

TEST(ModalGuardTest, EveryModalEntryPointReportsTheLockHeldByItsCaller)
{
    testing_gui::EnsureApp();
    testing_gui::ModalEntryPoints modals;
    for (const auto& entry : modals.Entries()) {
        SCOPED_TRACE(entry.name);
        testing_gui::ModalLockViolations violations;
        entry.open();
        // With the lock free the first opening reports nothing; the opening inside the lock_guard
        // must add exactly one report.
        EXPECT_TRUE(violations.Seen().empty());
        {
            std::lock_guard lock(g_csSend);
            entry.open();
        }
        EXPECT_EQ(violations.Seen().size(), 1u);
        // Held by another thread, the lock is that thread's business.
        std::promise<void> held, release;
        std::thread holder([&] {
            std::lock_guard lock(g_csSend);
            held.set_value();
            release.get_future().wait();
        });
        // Waiting for held guarantees the holder thread owns the lock before entry.open runs, so
        // the count staying at one shows a lock held by another thread is not reported.
        held.get_future().wait();
        entry.open();
        release.set_value();
        holder.join();
        EXPECT_EQ(violations.Seen().size(), 1u);
    }
}

} // namespace
