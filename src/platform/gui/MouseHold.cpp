#include "platform/gui/MouseHold.h"

#include <utility>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "platform/ThreadAnnotations.h"

namespace platform {
namespace {

class MouseHoldWatch : public QObject {
public:
    using QObject::QObject;
    QPointer<QWidget> holder;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees every event before its receiver does, the messages
        // other threads post included: take the hand-over before reading it.
        DSP_TAKEN_OVER(event);
        // Only what the window system delivers, to the first widget that
        // hears it: the copies Qt hands on to the parents of a widget that
        // ignores a press, and the presses the program sends itself, are not
        // spontaneous.
        if (!event->spontaneous())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (watched->isWidgetType() && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                holder = static_cast<QWidget*>(watched);
            break;
        case QEvent::MouseButtonRelease:
            // The button is up, whether or not a widget hears it (a box shown
            // meanwhile keeps it from the window below).
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                holder = nullptr;
            break;
        default: break;
        }
        return false;
    }
};

MouseHoldWatch* Watch()
{
    static QPointer<MouseHoldWatch> watch;
    if (!watch && qApp) {
        watch = new MouseHoldWatch(qApp);
        qApp->installEventFilter(watch);
    }
    return watch;
}

} // namespace

void WatchMouseHolds() { Watch(); }

void LetGoOfTheMouse()
{
    MouseHoldWatch* watch = Watch();
    if (!watch)
        return;
    const QPointer<QWidget> holder = std::exchange(watch->holder, nullptr);
    if (!holder)
        return;
    // Just outside the widget: the press ends without becoming a click.
    const QPointF away(-1, -1);
    QMouseEvent up(QEvent::MouseButtonRelease, away, holder->mapToGlobal(away), Qt::LeftButton, Qt::NoButton,
                   QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(holder, &up);
}

} // namespace platform
