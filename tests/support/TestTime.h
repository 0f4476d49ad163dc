#pragma once
// Time limits of the tests. A test waits for the condition it checks; a limit
// only ends a wait that would otherwise never end. Limits are scaled, so that
// a slower build or a machine busy with other work does not fail a test that
// would pass given the time.
#include <functional>

namespace testtime {

// How many times longer than in a plain build a wait may take: CMake sets it
// for the sanitizer builds, and DSP_TEST_TIME_FACTOR in the environment
// multiplies it (a machine shared with other heavy work).
int Factor();
// A limit of `ms` in a plain build, scaled by Factor().
int Limit(int ms);
// Checks done() until it holds or the scaled limit has passed, with turn()
// (or a short sleep) between checks. True when done() held.
bool WaitUntil(const std::function<bool()>& done, int limitMs, const std::function<void()>& turn = {});
// WaitUntil with the thread's Qt events handled between checks.
bool PumpUntil(const std::function<bool()>& done, int limitMs = 8000);

} // namespace testtime
