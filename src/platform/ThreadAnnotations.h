#pragma once
// Hand-overs between threads that ThreadSanitizer cannot see for itself: Qt's
// event queue is guarded by Qt's own locks, which are not instrumented, so a
// message posted on one thread and handled on another would look unguarded.
// The marks compile to nothing outside ThreadSanitizer builds.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_release(void* addr);
extern "C" void __tsan_acquire(void* addr);
#define DSP_HANDED_OVER(addr) __tsan_release(addr)
#define DSP_TAKEN_OVER(addr) __tsan_acquire(addr)
#else
#define DSP_HANDED_OVER(addr) ((void)(addr))
#define DSP_TAKEN_OVER(addr) ((void)(addr))
#endif
