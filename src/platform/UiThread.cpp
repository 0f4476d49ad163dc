/*
 * Moves tasks onto the application thread. A caller already there runs the task at once; any other
 * caller wraps it in a TaskEvent posted to a TaskRunner, which a Qt startup function creates as a
 * child of the application. The runner's event handler runs the task unless its context object was
 * destroyed in between, and a task given no context runs whenever it arrives. When the runner is
 * destroyed it clears the global pointer, and later posts are dropped.
 */
#include "platform/UiThread.h"

#include <atomic>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>

#include "platform/ThreadAnnotations.h"

namespace platform {
namespace {

QEvent::Type TaskEventType()
{
    // Registered on first use and kept static, so the posted events and the runner's type check
    // agree.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

class TaskEvent : public QEvent {
public:
    TaskEvent(QObject* context, std::function<void()> task)
        : QEvent(TaskEventType()), m_context(context), m_hasContext(context != nullptr), m_task(std::move(task))
    {
    }

    void Run()
    {
        // QPointer turns null when the context dies; m_hasContext tells that case apart from a
        // task posted without any context.
        if (m_hasContext && !m_context)
            return;
        m_task();
    }

private:
    QPointer<QObject> m_context;
    bool m_hasContext;
    std::function<void()> m_task;
};

std::atomic<QObject*> g_runner{nullptr};

// Receives the tasks on the application's thread.
class TaskRunner : public QObject {
public:
    ~TaskRunner() override
    {
        QObject* self = this;
        g_runner.compare_exchange_strong(self, nullptr);
    }

protected:
    bool event(QEvent* event) override
    {
        DSP_TAKEN_OVER(event);
        if (event->type() != TaskEventType())
            return QObject::event(event);
        static_cast<TaskEvent*>(event)->Run();
        return true;
    }
};

// Made on the application's thread as the application starts, so no other
// thread ever touches the object itself; it goes with the application.
void CreateRunner()
{
    auto* runner = new TaskRunner;
    runner->setParent(QCoreApplication::instance());
    g_runner.store(runner);
}

} // namespace

void RunOnUiThread(QObject* context, std::function<void()> task)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !task)
        return;
    if (QThread::currentThread() == app->thread()) {
        task();
        return;
    }
    QObject* runner = g_runner.load();
    if (!runner)
        return;
    auto* event = new TaskEvent(context, std::move(task));
    DSP_HANDED_OVER(event);
    QCoreApplication::postEvent(runner, event);
}

} // namespace platform

namespace {
void CreateTaskRunner() { platform::CreateRunner(); }
} // namespace
Q_COREAPP_STARTUP_FUNCTION(CreateTaskRunner)
