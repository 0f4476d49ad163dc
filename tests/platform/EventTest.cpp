/*
 * Checks the platform's manual-reset events. WaitForAny returns the lowest index of a set event or
 * WAIT_TIMEOUT_INDEX, a Set on another thread wakes a waiter, and InterruptibleSleep returns true
 * when stopped and false when its time runs out.
 */
#include "platform/Event.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace platform;

TEST(EventTest, WaitForAnyReturnsLowestSetIndex)
{
    ManualResetEvent quit, suspend, transfer;
    EXPECT_EQ(WaitForAny({&quit, &suspend, &transfer}, 0), WAIT_TIMEOUT_INDEX);
    transfer.Set();
    suspend.Set();
    // With suspend (1) and transfer (2) set, index 1 wins; after suspend is reset, 2 does.
    EXPECT_EQ(WaitForAny({&quit, &suspend, &transfer}, 0), 1);
    // Manual reset: the event stays set until reset.
    EXPECT_EQ(WaitForAny({&quit, &suspend, &transfer}, 0), 1);
    suspend.Reset();
    EXPECT_EQ(WaitForAny({&quit, &suspend, &transfer}, 0), 2);
}

TEST(EventTest, SetFromAnotherThreadWakesWaiter)
{
    ManualResetEvent a, b;
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        b.Set();
    });
    EXPECT_EQ(WaitForAny({&a, &b}, 5000), 1);
    setter.join();
}

TEST(EventTest, InterruptibleSleepEndsWhenStopped)
{
    ManualResetEvent stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stop.Set();
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(InterruptibleSleep(stop, 60000));
    // A 60 s sleep that ends well within 30 s shows the stop cut it short, with room left for slow
    // machines.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    stopper.join();
    ManualResetEvent idle;
    // Nothing sets this event, so the 1 ms sleep runs out and returns false.
    EXPECT_FALSE(InterruptibleSleep(idle, 1));
}
