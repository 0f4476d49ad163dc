/*
 * Scales the tests' time limits by a factor computed once, and polls a condition until it holds or
 * the scaled limit passes. PumpUntil is that poll with the thread's queued Qt events run between
 * checks.
 */
#include "support/TestTime.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <QCoreApplication>

#ifndef DSP_TEST_TIME_FACTOR
#define DSP_TEST_TIME_FACTOR 1
#endif

namespace testtime {

int Factor()
{
    // Computed once per process: the build's factor, multiplied by the environment value when that
    // value is above 1. A non-number reads as 0 through atoi and is ignored. For example, build 2
    // and environment 3 give 6, while environment 1 leaves 2.
    static const int factor = [] {
        int f = DSP_TEST_TIME_FACTOR;
        if (const char* env = std::getenv("DSP_TEST_TIME_FACTOR")) {
            const int extra = std::atoi(env);
            if (extra > 1)
                f *= extra;
        }
        return f < 1 ? 1 : f;
    }();
    return factor;
}

int Limit(int ms) { return ms * Factor(); }

bool WaitUntil(const std::function<bool()>& done, int limitMs, const std::function<void()>& turn)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Limit(limitMs));
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (turn)
            turn();
        // Leaves the processor to the threads the condition waits for.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool PumpUntil(const std::function<bool()>& done, int limitMs)
{
    return WaitUntil(done, limitMs, [] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    });
}

} // namespace testtime
