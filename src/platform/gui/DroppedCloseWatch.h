#pragma once
// Qt drops a close the window system asks of a window that a modal window
// blocks (the window manager's close button or Alt+F4 on the main window
// while a box shows) before any close event reaches the window. The watch
// reports such a close, so the program can carry it out once the box is
// answered.
#include <functional>

class QWidget;

namespace platform {

// Calls `dropped` on the application's thread each time the window system
// asks `window` to close and the request reaches no close event of the
// window. Watching ends when the window is destroyed.
void WatchDroppedCloses(QWidget* window, std::function<void()> dropped);

} // namespace platform
