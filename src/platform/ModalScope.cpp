#include "platform/ModalScope.h"

#include <atomic>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

namespace platform {
namespace {

struct HeldWork {
    QPointer<QObject> context;
    bool hasContext = false;
    std::function<void()> work;
};

// Changed only on the application's thread; the link's thread reads the
// depth to tell whether a box shows while its connection comes back.
std::atomic<int> g_depth{0};
// Touched only on the application's thread.
std::vector<HeldWork> g_held;

void Post(HeldWork held)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [held = std::move(held)] {
            if (held.hasContext && !held.context)
                return;
            held.work();
        },
        Qt::QueuedConnection);
}

} // namespace

ModalScope::ModalScope() { ++g_depth; }

ModalScope::~ModalScope()
{
    if (--g_depth > 0)
        return;
    std::vector<HeldWork> held;
    held.swap(g_held);
    for (HeldWork& h : held)
        Post(std::move(h));
}

int ModalDepth() { return g_depth.load(); }

void RunAfterModals(QObject* context, std::function<void()> work)
{
    HeldWork held{context, context != nullptr, std::move(work)};
    if (g_depth > 0)
        g_held.push_back(std::move(held));
    else
        Post(std::move(held));
}

} // namespace platform
