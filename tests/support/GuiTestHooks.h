#pragma once
// Test hooks for windows: timers fired by hand and a scripted runner for
// modal dialogs. Header-only: the GUI libraries are linked by the tests.
#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCoreApplication>

#include "platform/gui/Dialog.h"
#include "platform/gui/GuiSetup.h"
#include "platform/gui/Wnd.h"

namespace testing_gui {

// Counts the events of one type a widget receives.
class EventCount : public QObject {
public:
    EventCount(QWidget* w, QEvent::Type type) : m_type(type) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        count += e->type() == m_type;
        return false;
    }

private:
    QEvent::Type m_type;
};

// One QApplication for a test program, set up as the program sets it up.
inline QApplication& EnsureApp()
{
    static int argc = 1;
    static char arg0[] = "gui-test";
    static char* argv[] = {arg0, nullptr};
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    platform::PrepareGuiEnvironment();
    static QApplication* app = new QApplication(argc, argv);
    platform::InstallGuiDefaults();
    return *app;
}

// A fixture's first base or member, so that the application exists before
// its widgets.
struct AppFirst {
    AppFirst() { EnsureApp(); }
};

// A parent window that records every message posted or sent to it.
class RecordingDialog : public platform::Dialog {
public:
    RecordingDialog() : Dialog(nullptr) {}
    std::vector<platform::Message> log;

protected:
    platform::LRESULT OnMessage(const platform::Message& m) override
    {
        log.push_back(m);
        return Dialog::OnMessage(m);
    }
};

// Runs the queued events (posted messages, repaints).
inline void ProcessEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Window timers that run only when a test fires them.
class ManualTimers : public platform::TimerDriver {
public:
    ManualTimers() { platform::SetTimerDriverForTesting(this); }
    ~ManualTimers() override { platform::SetTimerDriverForTesting(nullptr); }
    ManualTimers(const ManualTimers&) = delete;
    ManualTimers& operator=(const ManualTimers&) = delete;

    void Start(platform::Wnd& wnd, platform::UINT id, platform::UINT ms) override { m_running[{&wnd, id}] = ms; }
    void Stop(platform::Wnd& wnd, platform::UINT id) override { m_running.erase({&wnd, id}); }
    void Forget(platform::Wnd& wnd) override
    {
        for (auto it = m_running.begin(); it != m_running.end();) {
            if (it->first.first == &wnd)
                it = m_running.erase(it);
            else
                ++it;
        }
    }
    bool IsRunning(const platform::Wnd& wnd, platform::UINT id) const
    {
        return m_running.count({const_cast<platform::Wnd*>(&wnd), id}) > 0;
    }
    platform::UINT Period(const platform::Wnd& wnd, platform::UINT id) const
    {
        auto it = m_running.find({const_cast<platform::Wnd*>(&wnd), id});
        return it == m_running.end() ? 0 : it->second;
    }
    // Fires a running timer once; returns false when it is not running.
    bool Fire(platform::Wnd& wnd, platform::UINT id)
    {
        if (!IsRunning(wnd, id))
            return false;
        wnd.DeliverTimer(id);
        return true;
    }

private:
    std::map<std::pair<platform::Wnd*, platform::UINT>, platform::UINT> m_running;
};

// Answers modal dialogs in order: each step sees the shown dialog and returns
// the result it ends with (unless it ended the dialog itself, by a click).
class ModalScript {
public:
    using Step = std::function<int(platform::Dialog&)>;
    ModalScript()
    {
        platform::SetModalRunnerForTesting([this](platform::Dialog& dlg) {
            ++m_shown;
            if (m_steps.empty())
                return platform::IDCANCEL;
            Step step = std::move(m_steps.front());
            m_steps.pop_front();
            return step(dlg);
        });
    }
    ~ModalScript() { platform::SetModalRunnerForTesting({}); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    ModalScript& Then(Step step)
    {
        m_steps.push_back(std::move(step));
        return *this;
    }
    ModalScript& ThenAnswer(int result)
    {
        return Then([result](platform::Dialog&) { return result; });
    }
    int Shown() const { return m_shown; }
    bool Done() const { return m_steps.empty(); }

private:
    std::deque<Step> m_steps;
    int m_shown = 0;
};

} // namespace testing_gui
