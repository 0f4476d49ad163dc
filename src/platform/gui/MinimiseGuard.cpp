#include "platform/gui/MinimiseGuard.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include "platform/ThreadAnnotations.h"

#include <algorithm>

namespace platform {

MinimiseGuard* MinimiseGuard::Instance()
{
    static QPointer<MinimiseGuard> guard;
    if (!guard && qApp) {
        guard = new MinimiseGuard(qApp);
        qApp->installEventFilter(guard);
    }
    return guard;
}

void MinimiseGuard::Install() { Instance(); }

void MinimiseGuard::Hold(QWidget& window)
{
    MinimiseGuard* guard = Instance();
    if (guard && std::find(guard->m_held.begin(), guard->m_held.end(), &window) == guard->m_held.end())
        guard->m_held.emplace_back(&window);
}

std::vector<QWidget*> MinimiseGuard::Holding() const
{
    std::vector<QWidget*> holding;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isModal() && w->isVisible())
            holding.push_back(w);
    for (const QPointer<QWidget>& w : m_held)
        if (w && w->isVisible() && std::find(holding.begin(), holding.end(), w.data()) == holding.end())
            holding.push_back(w);
    return holding;
}

bool MinimiseGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // The filter sees every event before its receiver does, the messages
    // other threads post to a window included: take the hand-over here.
    DSP_TAKEN_OVER(event);
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<const QWindowStateChangeEvent*>(event);
        const bool minimised = (widget->windowState() & Qt::WindowMinimized) && !(change->oldState() & Qt::WindowMinimized);
        if (minimised && widget->isWindow() && !m_comeBackQueued && !Holding().empty()) {
            // After the window manager's whole minimise has arrived: it
            // minimises the owner and the windows it owns one by one.
            m_comeBackQueued = true;
            QMetaObject::invokeMethod(this, [this] { ComeBack(); }, Qt::QueuedConnection);
        }
    } else if (event->type() == QEvent::Hide && !event->spontaneous()) {
        // A minimise hides a window spontaneously; only the program's own hide ends a hold.
        const bool held = std::find(m_held.begin(), m_held.end(), widget) != m_held.end();
        std::erase_if(m_held, [widget](const QPointer<QWidget>& w) { return !w || w == widget; });
        const bool hadKeyboard = m_keyboard == widget;
        if (hadKeyboard)
            m_keyboard = nullptr;
        if (widget->isWindow() && (held || widget->isModal()) && hadKeyboard)
            ReturnKeyboard(*widget);
    } else if (event->type() == QEvent::WindowActivate && widget->isWindow()) {
        m_keyboard = widget;
    } else if (event->type() == QEvent::WindowDeactivate && m_keyboard == widget) {
        // The program takes the keyboard off a window it hides before the
        // hide arrives here; a window still on screen has lost it to another.
        if (!widget->isHidden())
            m_keyboard = nullptr;
    }
    return false;
}

void MinimiseGuard::ReturnKeyboard(QWidget& closed)
{
    // The box was already taken off the modal list: a modal window still
    // open is the one that answers now, else the box's owner.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner || owner == &closed)
        owner = closed.parentWidget() ? closed.parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible() || (owner->windowState() & Qt::WindowMinimized))
        return;
    // Without a window manager nothing else moves X's input focus: it would
    // stay on the root window and no key would reach the program.
    owner->activateWindow();
}

void MinimiseGuard::ComeBack()
{
    m_comeBackQueued = false;
    const std::vector<QWidget*> holding = Holding();
    if (holding.empty())
        return;
    // Each held window after its owners, the outermost owner first.
    std::vector<QWidget*> order;
    auto add = [&order](QWidget* w) {
        if (w->isVisible() && std::find(order.begin(), order.end(), w) == order.end())
            order.push_back(w);
    };
    for (QWidget* held : holding) {
        std::vector<QWidget*> owners;
        for (QWidget* w = held->parentWidget(); w; w = w->parentWidget()) {
            w = w->window();
            owners.push_back(w);
        }
        std::for_each(owners.rbegin(), owners.rend(), add);
        add(held);
    }
    for (QWidget* w : order)
        if (w->windowState() & Qt::WindowMinimized)
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    QWidget* answer = QApplication::activeModalWidget();
    if (!answer || !answer->isVisible())
        answer = holding.back();
    answer->raise();
    answer->activateWindow();
}

} // namespace platform
