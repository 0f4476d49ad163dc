#include "platform/gui/DroppedCloseWatch.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface_p.h>

namespace platform {
namespace {

struct Watched {
    QPointer<QWidget> window;
    std::function<void()> dropped;
};

// Sees every event the window system delivers; a close request of a watched
// window is followed through Qt's delivery, and reported when no close event
// reached the window.
class CloseHandler : public QObject, public QWindowSystemEventHandler {
public:
    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent* event) override
    {
        if (event->type != QWindowSystemInterfacePrivate::Close)
            return QWindowSystemEventHandler::sendEvent(event);
        const QPointer<QWindow> target = static_cast<QWindowSystemInterfacePrivate::CloseEvent*>(event)->window;
        m_watched.erase(std::remove_if(m_watched.begin(), m_watched.end(), [](const Watched& w) { return !w.window; }),
                        m_watched.end());
        const auto watched = std::find_if(m_watched.begin(), m_watched.end(), [&](const Watched& w) {
            return target && w.window->windowHandle() == target;
        });
        if (watched == m_watched.end())
            return QWindowSystemEventHandler::sendEvent(event);
        const QPointer<QWidget> window = watched->window;
        const std::function<void()> dropped = watched->dropped;
        // The close it reaches may run loops of its own, which deliver
        // other requests: each follows its own.
        Delivery delivery{target.data(), false};
        Delivery* outer = std::exchange(m_delivery, &delivery);
        if (!outer)
            QCoreApplication::instance()->installEventFilter(this);
        const bool sent = QWindowSystemEventHandler::sendEvent(event);
        m_delivery = outer;
        if (!outer)
            QCoreApplication::instance()->removeEventFilter(this);
        if (!delivery.reached && window && dropped)
            dropped();
        return sent;
    }
    void Watch(QWidget* window, std::function<void()> dropped) { m_watched.push_back({window, std::move(dropped)}); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && m_delivery && watched == m_delivery->target)
            m_delivery->reached = true;
        return false;
    }

private:
    struct Delivery {
        QObject* target;
        bool reached;
    };
    std::vector<Watched> m_watched;
    Delivery* m_delivery = nullptr;
};

CloseHandler& Handler()
{
    // Installed once and kept for the whole run: the window system's events
    // pass through it from then on.
    static CloseHandler* handler = [] {
        auto* h = new CloseHandler;
        QWindowSystemInterfacePrivate::installWindowSystemEventHandler(h);
        return h;
    }();
    return *handler;
}

} // namespace

void WatchDroppedCloses(QWidget* window, std::function<void()> dropped)
{
    if (window)
        Handler().Watch(window, std::move(dropped));
}

} // namespace platform
