#pragma once
// The window base of every page, dialog and skinned control: a QWidget with a
// control id that takes private messages (posted from any thread, sent on the
// UI thread or as a blocking call from another), keeps timers by id and
// speaks the small show/enable/move vocabulary the pages are written in.
#include <functional>
#include <map>
#include <memory>

#include <QWidget>

#include "platform/MessageTarget.h"
#include "platform/gui/WinDefs.h"

class QMouseEvent;

namespace platform {

class Wnd;

// Starts and stops window timers. The default uses Qt timers; tests install
// a driver of their own that fires timers by hand.
class TimerDriver {
public:
    virtual ~TimerDriver() = default;
    virtual void Start(Wnd& wnd, UINT id, UINT elapseMs) = 0; // restarts an id already running
    virtual void Stop(Wnd& wnd, UINT id) = 0;
    virtual void Forget(Wnd& wnd) = 0; // the window is going away
};
// nullptr restores Qt timers. Only for tests; set it before windows start timers.
void SetTimerDriverForTesting(TimerDriver* driver);
TimerDriver* GetTimerDriverForTesting();

// Control ids and template styles live on any QWidget (plain Qt controls made
// from dialog templates carry them too).
int ControlId(const QWidget* widget);
void SetControlId(QWidget* widget, int id);
DWORD ControlStyle(const QWidget* widget);
void SetControlStyle(QWidget* widget, DWORD style);
// The nearest ancestor window of a control (its "parent" for notifications).
Wnd* ParentWnd(const QWidget* widget);
// Sends WM_COMMAND (id, code; lParam the control) to the control's parent window.
LRESULT SendCommandToParent(QWidget* control, uint16_t code);
// The mouse-key flags (MK_...) of a mouse event.
WPARAM MouseKeyFlags(const QMouseEvent* event);

class Wnd : public QWidget, public MessageTarget {
    Q_OBJECT
public:
    explicit Wnd(QWidget* parent = nullptr, int id = 0);
    ~Wnd() override;

    int GetDlgCtrlID() const { return ControlId(this); }
    void SetDlgCtrlID(int id) { SetControlId(this, id); }
    // The first descendant with that control id (direct children first).
    QWidget* GetDlgItem(int id) const;
    template <class T> T* GetDlgItemAs(int id) const { return dynamic_cast<T*>(GetDlgItem(id)); }
    Wnd* GetParentWnd() const { return ParentWnd(this); }

    using MessageTarget::PostMessage;
    bool PostMessage(const Message& message) override;
    LRESULT SendMessage(uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0) override;

    // Shows or hides; returns whether it was shown before.
    virtual bool ShowWindow(int nCmdShow);
    bool IsWindowVisible() const { return isVisible(); }
    bool EnableWindow(bool enable); // returns whether it was disabled before
    bool IsWindowEnabled() const { return isEnabled(); }
    void MoveWindow(int x, int y, int width, int height, bool repaint = true);
    void MoveWindow(const QRect& rect, bool repaint = true) { MoveWindow(rect.x(), rect.y(), rect.width(), rect.height(), repaint); }
    // Resizes without moving (the size of a face bitmap, for instance).
    void SetWindowSize(int width, int height);
    // Repaint requests; the erase flag is kept for the callers' sake, every
    // repaint redraws the whole area it covers.
    void Invalidate(bool erase = true);
    void InvalidateRect(const QRect& rect, bool erase = true);
    // Repaints the part of the parent under this window, so a window that
    // paints only part of its area leaves no old pixels behind.
    void InvalidateParentArea();
    QRect GetClientRect() const { return rect(); }
    QRect GetRectInParent() const { return geometry(); }

    virtual void SetWindowText(const QString& text);
    // The plain text change, without a class's own rules for SetWindowText
    // (what a template or the system sets).
    void SetWindowTextDefault(const QString& text);
    QString GetWindowText() const { return m_text; }

    DWORD GetStyle() const;
    void SetStyle(DWORD style);
    void ModifyStyle(DWORD remove, DWORD add) { SetStyle((GetStyle() & ~remove) | add); }
    // Runs when a dialog binds this window to a template control, after the
    // control's style, text and rectangle have been taken over.
    virtual void PreSubclassWindow() {}

    // Returns the id; a running timer with the same id restarts.
    UINT SetTimer(UINT id, UINT elapseMs);
    bool KillTimer(UINT id);
    bool HasTimer(UINT id) const;
    // Called by timer drivers when a timer fires.
    void DeliverTimer(UINT id) { OnTimer(id); }

protected:
    // The one handler of messages. The default routes WM_COMMAND to
    // OnCommand and WM_TIMER to OnTimer and answers 0 for the rest.
    virtual LRESULT OnMessage(const Message& message);
    virtual bool OnCommand(int id, int code, QWidget* control) { return false; }
    virtual void OnTimer(UINT id) {}
    virtual void OnTextChanged() { update(); }

    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct Mailbox;
    std::shared_ptr<Mailbox> m_mailbox;
    std::map<UINT, int> m_qtTimers; // our id -> Qt timer id
    std::map<UINT, UINT> m_timerPeriods;
    QString m_text;
    DWORD m_extraStyle = 0;
};

// Delivers the private messages already posted to windows (those workers
// post pass through a PostedMessageHold), and no other event: nothing paints
// and the window system is not read.
void SendPostedMessages();

// Whether a posted private message acts while a PostedMessageHold lives:
// the message, and whether a worker thread posted it.
using MessagePasses = std::function<bool(const Message& message, bool fromWorker)>;

// While it lives, the private messages that `passes` does not let through
// are held back; once it goes they are posted again, in their order. A wait
// that keeps its window painted lets nothing a worker reports act in the
// middle of it, while the windows' own messages to each other still run.
class PostedMessageHold {
public:
    // Holds what worker threads post.
    PostedMessageHold();
    explicit PostedMessageHold(MessagePasses passes);
    ~PostedMessageHold();
    PostedMessageHold(const PostedMessageHold&) = delete;
    PostedMessageHold& operator=(const PostedMessageHold&) = delete;

private:
    class Filter;
    std::unique_ptr<Filter> m_filter;
};

} // namespace platform
