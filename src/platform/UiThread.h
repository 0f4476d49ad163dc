#pragma once
// Work handed from a worker thread (the transfer, ping or update thread) to
// the application's thread, where windows live. The task travels in a posted
// event whose hand-over is marked for ThreadSanitizer, so what the worker
// wrote before posting is seen as written before the task runs.
#include <functional>

class QObject;

namespace platform {

// Runs `task` on the application's thread: at once when called there,
// otherwise as soon as that thread's loop runs, without waiting for it. A
// queued task whose `context` has been destroyed by then is dropped. Without
// an application nothing runs.
void RunOnUiThread(QObject* context, std::function<void()> task);

} // namespace platform
