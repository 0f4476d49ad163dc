#pragma once
// The program's modal loops (dialogs, message boxes, file and print dialogs,
// popup menus) on the application's thread. A modal loop handles posted
// events while it waits for the user, so something that would change what
// the open box is about (a USB arrival connecting another unit, the WiFi
// module coming into reach) is held back until the last box is answered.
#include <functional>

class QObject;

namespace platform {

// Marks a modal loop (or its test stand-in) for as long as it lives.
class ModalScope {
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

// How many modal loops are running on the application's thread; may be
// read from any thread.
int ModalDepth();

// Queues `work` to run on the application's thread once no modal loop is
// running (soon, when none is now). Work whose `context` has been destroyed
// by then is dropped. The work may find a new box open when it runs and hold
// itself back again.
void RunAfterModals(QObject* context, std::function<void()> work);

} // namespace platform
