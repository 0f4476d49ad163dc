/*
 * Gives every Wnd a control id and a style kept as Qt dynamic properties, a message mailbox, and
 * timers keyed by the window's own ids. PostMessage wraps a Message in a private QEvent type and
 * posts it to the window; event() unwraps it and hands it to OnMessage, which routes WM_COMMAND to
 * OnCommand and WM_TIMER to OnTimer. SendMessage calls OnMessage directly on the window's thread;
 * from any other thread it runs the call there through RunOnUiThread while the caller blocks on a
 * future. The shared Mailbox flag is closed under its mutex in the destructor, and any post after
 * that fails. PostedMessageHold installs an application event filter that sets aside the messages
 * its predicate refuses and posts them again when the hold is destroyed.
 */
#include "platform/gui/Wnd.h"

#include <future>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QTimerEvent>
#include <QVariant>

#include "platform/ThreadAnnotations.h"
#include "platform/UiThread.h"

namespace platform {

namespace {

// When set, SetTimer, KillTimer and the destructor use this driver instead of Qt timers.
TimerDriver* g_timerDriver = nullptr;

// Any QWidget can carry these properties, Wnd or not, so plain controls made from templates can be
// found by id too.
const char* const kIdProperty = "dspCtrlId";
const char* const kStyleProperty = "dspCtrlStyle";

QEvent::Type MessageEventType()
{
    // A function-local static registers the type once, on first use, so MessageEvent, event(),
    // SendPostedMessages and the hold filter all compare against the same number.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

class MessageEvent : public QEvent {
public:
    MessageEvent(const Message& message, bool fromWorker)
        : QEvent(MessageEventType()), m_message(message), m_fromWorker(fromWorker)
    {
    }
    const Message& message() const { return m_message; }
    // Posted by a thread other than the window's own.
    bool fromWorker() const { return m_fromWorker; }

private:
    Message m_message;
    bool m_fromWorker;
};

} // namespace

// PostMessage and SendMessage test open under this mutex, and the destructor clears it under the
// same mutex, so a post either finishes before destruction begins or is refused.
struct Wnd::Mailbox {
    std::mutex mutex;
    bool open = true;
};

void SetTimerDriverForTesting(TimerDriver* driver) { g_timerDriver = driver; }
TimerDriver* GetTimerDriverForTesting() { return g_timerDriver; }

int ControlId(const QWidget* widget)
{
    // A null widget, or one without the property, gives 0, because an invalid QVariant converts to
    // 0.
    return widget ? widget->property(kIdProperty).toInt() : 0;
}

void SetControlId(QWidget* widget, int id)
{
    if (widget)
        widget->setProperty(kIdProperty, id);
}

DWORD ControlStyle(const QWidget* widget)
{
    return widget ? widget->property(kStyleProperty).toUInt() : 0;
}

void SetControlStyle(QWidget* widget, DWORD style)
{
    // A Wnd goes through SetStyle so that m_extraStyle, which GetStyle reads, stays in step with
    // the property; other widgets only get the property.
    if (auto* wnd = dynamic_cast<Wnd*>(widget))
        wnd->SetStyle(style);
    else if (widget)
        widget->setProperty(kStyleProperty, uint(style));
}

Wnd* ParentWnd(const QWidget* widget)
{
    // The search starts at the parent, so a Wnd never finds itself; ancestors that are not Wnds
    // are passed over.
    for (QWidget* p = widget ? widget->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (auto* wnd = dynamic_cast<Wnd*>(p))
            return wnd;
    }
    return nullptr;
}

LRESULT SendCommandToParent(QWidget* control, uint16_t code)
{
    Wnd* parent = ParentWnd(control);
    if (!parent)
        return 0;
    // The id is cut to its low 16 bits and goes in the low word, with the code in the high word.
    // OnMessage takes them apart again with LoWord and HiWord. A control with no Wnd ancestor gets
    // 0.
    return parent->SendMessage(WM_COMMAND, MakeWParam(uint16_t(ControlId(control)), code),
                               LPARAM(reinterpret_cast<intptr_t>(control)));
}

WPARAM MouseKeyFlags(const QMouseEvent* event)
{
    WPARAM flags = 0;
    const Qt::MouseButtons buttons = event->buttons();
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

uint32_t VirtualKeyFromQt(int key)
{
    // Digits and letters map by offset, so Key_C gives 'A' + 2, which is 'C'. Keys not listed give
    // 0.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return uint32_t('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return uint32_t('A' + (key - Qt::Key_A));
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
    }
}

Wnd::Wnd(QWidget* parent, int id) : QWidget(parent), m_mailbox(std::make_shared<Mailbox>())
{
    SetDlgCtrlID(id);
}

Wnd::~Wnd()
{
    {
        // Posts racing with destruction are refused from here on; those
        // already queued are dropped with the object.
        std::lock_guard<std::mutex> lock(m_mailbox->mutex);
        m_mailbox->open = false;
    }
    // Lets a test driver drop the timers it still holds for this window.
    if (g_timerDriver)
        g_timerDriver->Forget(*this);
}

QWidget* Wnd::GetDlgItem(int id) const
{
    // A matching direct child wins over a deeper descendant with the same id. The second pass is
    // recursive and visits the direct children again. The window itself is never a match.
    const auto direct = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : direct) {
        if (ControlId(child) == id)
            return child;
    }
    const auto all = findChildren<QWidget*>();
    for (QWidget* child : all) {
        if (ControlId(child) == id)
            return child;
    }
    return nullptr;
}

bool Wnd::PostMessage(const Message& message)
{
    std::lock_guard<std::mutex> lock(m_mailbox->mutex);
    // The lock is held through postEvent, so the destructor cannot close the mailbox between the
    // check and the post.
    if (!m_mailbox->open || !QCoreApplication::instance())
        return false;
    // This compares against the thread the window lives on, so a post from that thread is not
    // counted as a worker's.
    auto* event = new MessageEvent(message, QThread::currentThread() != thread());
    DSP_HANDED_OVER(event);
    QCoreApplication::postEvent(this, event);
    return true;
}

LRESULT Wnd::SendMessage(uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    const Message message{msg, wParam, lParam, {}};
    // On the window's own thread the handler runs at once, nested inside the caller.
    if (QThread::currentThread() == thread())
        return OnMessage(message);
    {
        std::lock_guard<std::mutex> lock(m_mailbox->mutex);
        // A refused send answers 0, the same as an unhandled message.
        if (!m_mailbox->open || !QCoreApplication::instance())
            return 0;
    }
    // The caller waits for the window's thread to handle the message. A task
    // dropped unrun (the window or the application gone) breaks the promise.
    auto answer = std::make_shared<std::promise<LRESULT>>();
    std::future<LRESULT> result = answer->get_future();
    RunOnUiThread(this, [this, message, answer] { answer->set_value(OnMessage(message)); });
    try {
        return result.get();
    } catch (const std::future_error&) {
        return 0;
    }
}

bool Wnd::ShowWindow(int nCmdShow)
{
    // isHidden reads the widget's own flag, so a window inside a hidden parent still counts as
    // shown. Any nCmdShow other than SW_HIDE shows it.
    const bool wasShown = !isHidden();
    setVisible(nCmdShow != SW_HIDE);
    return wasShown;
}

bool Wnd::EnableWindow(bool enable)
{
    // isEnabled is also false when an ancestor is disabled, so that counts as disabled before.
    const bool wasDisabled = !isEnabled();
    setEnabled(enable);
    return wasDisabled;
}

void Wnd::MoveWindow(int x, int y, int width, int height, bool repaint)
{
    setGeometry(x, y, width, height);
    if (repaint)
        update();
}

void Wnd::SetWindowSize(int width, int height)
{
    if (size() != QSize(width, height))
        resize(width, height);
}

void Wnd::Invalidate(bool) { update(); }

void Wnd::InvalidateRect(const QRect& rect, bool) { update(rect); }

void Wnd::InvalidateParentArea()
{
    if (QWidget* parent = parentWidget())
        parent->update(geometry());
    update();
}

void Wnd::SetWindowText(const QString& text) { SetWindowTextDefault(text); }

void Wnd::SetWindowTextDefault(const QString& text)
{
    // When the text is the same, OnTextChanged and its repaint are skipped.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    OnTextChanged();
}

DWORD Wnd::GetStyle() const
{
    // The visible and disabled bits always come from the widget's live state. For example, a
    // stored WS_VISIBLE on a hidden window reads back without it.
    DWORD style = m_extraStyle & ~(WS_VISIBLE | WS_DISABLED);
    if (!isHidden())
        style |= WS_VISIBLE;
    if (!isEnabled())
        style |= WS_DISABLED;
    return style;
}

void Wnd::SetStyle(DWORD style)
{
    m_extraStyle = style;
    // Stores the bits as given, so a ModifyStyle call also stores the live visible and disabled
    // bits it read through GetStyle.
    setProperty("dspCtrlStyle", uint(style));
}

UINT Wnd::SetTimer(UINT id, UINT elapseMs)
{
    // The period is recorded on both paths, and HasTimer reads only this map.
    m_timerPeriods[id] = elapseMs;
    if (g_timerDriver) {
        g_timerDriver->Start(*this, id, elapseMs);
        return id;
    }
    auto it = m_qtTimers.find(id);
    // The old Qt timer for this id is killed first, so a restart leaves one timer and not two.
    if (it != m_qtTimers.end())
        killTimer(it->second);
    m_qtTimers[id] = startTimer(int(elapseMs));
    return id;
}

bool Wnd::KillTimer(UINT id)
{
    // The result says whether the id was set, but Stop is still called on the driver either way.
    const bool had = m_timerPeriods.erase(id) > 0;
    if (g_timerDriver) {
        g_timerDriver->Stop(*this, id);
        return had;
    }
    auto it = m_qtTimers.find(id);
    if (it != m_qtTimers.end()) {
        killTimer(it->second);
        m_qtTimers.erase(it);
    }
    return had;
}

bool Wnd::HasTimer(UINT id) const { return m_timerPeriods.count(id) > 0; }

LRESULT Wnd::OnMessage(const Message& message)
{
    switch (message.msg) {
    case WM_COMMAND:
        // The packing is the one SendCommandToParent uses; OnCommand's bool becomes 1 or 0.
        return OnCommand(LoWord(message.wParam), HiWord(message.wParam),
                         reinterpret_cast<QWidget*>(message.lParam))
                   ? 1 : 0;
    case WM_TIMER:
        OnTimer(UINT(message.wParam));
        return 0;
    default:
        return 0;
    }
}

bool Wnd::event(QEvent* event)
{
    DSP_TAKEN_OVER(event);
    if (event->type() == MessageEventType()) {
        // The answer to a posted message is dropped; returning true marks the event as handled.
        OnMessage(static_cast<MessageEvent*>(event)->message());
        return true;
    }
    return QWidget::event(event);
}

void Wnd::timerEvent(QTimerEvent* event)
{
    // OnTimer may kill or restart timers: find the id first.
    for (const auto& [id, qtId] : m_qtTimers) {
        if (qtId == event->timerId()) {
            // The id is copied before the call because OnTimer may erase this entry. Returning
            // right after means the loop never steps on through a changed map.
            const UINT ourId = id;
            OnTimer(ourId);
            return;
        }
    }
    // Qt timers this window did not start through SetTimer go to the base class.
    QWidget::timerEvent(event);
}

// The null receiver flushes queued MessageEvents for every object of the calling thread. These
// still pass the application filters, so a live hold keeps what it refuses.
void SendPostedMessages() { QCoreApplication::sendPostedEvents(nullptr, MessageEventType()); }

class PostedMessageHold::Filter : public QObject {
public:
    explicit Filter(MessagePasses passes) : passes(std::move(passes)) {}
    // Returning false lets the event go on to its target. Returning true swallows it after its
    // message has been copied into held.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // It sees every event first, those that workers post included.
        DSP_TAKEN_OVER(event);
        if (event->type() != MessageEventType())
            return false;
        const auto* posted = static_cast<MessageEvent*>(event);
        if (passes(posted->message(), posted->fromWorker()))
            return false;
        // QPointer lets a target destroyed while its message is held be skipped at release.
        // Messages are kept in the order they arrived.
        held.push_back({QPointer<QObject>(watched), posted->message(), posted->fromWorker()});
        return true;
    }
    struct Held {
        QPointer<QObject> target;
        Message message;
        bool fromWorker;
    };
    MessagePasses passes;
    std::vector<Held> held;
};

// By default, messages posted from a window's own thread pass and only workers' posts are held.
PostedMessageHold::PostedMessageHold()
    : PostedMessageHold([](const Message&, bool fromWorker) { return !fromWorker; })
{
}

PostedMessageHold::PostedMessageHold(MessagePasses passes) : m_filter(std::make_unique<Filter>(std::move(passes)))
{
    // With no application instance nothing is installed, so nothing is held and the destructor
    // reposts nothing.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(m_filter.get());
}

PostedMessageHold::~PostedMessageHold()
{
    // The filter is removed before the reposts, so it catches none of them and sees no event after
    // m_filter is destroyed.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(m_filter.get());
    for (Filter::Held& h : m_filter->held) {
        if (!h.target)
            continue;
        auto* event = new MessageEvent(h.message, h.fromWorker);
        DSP_HANDED_OVER(event);
        // Reposted messages join the back of the queue, behind anything posted while the hold
        // lived.
        QCoreApplication::postEvent(h.target, event);
    }
}

} // namespace platform
