// When a box opened from another window closes, the keyboard goes back to
// that window, with or without a window manager: X's input focus is on it,
// the program counts it active, and a key typed reaches it. Each sequence is
// driven by keys and clicks through the X server, as a user drives it.
#include <QFileDialog>
#include <QKeyEvent>

#include "RealDisplayFixture.h"
#include "XWindows.h"
#include "app/SaveData_Dlg.h"
#include "presets/ProgramDlg.h"
#include "presets/SaveDlg.h"
#include "widgets/grid/ComboGridCtrl.h"

namespace {

using xcbtest::PumpUntil;

// Where the last key press went: the window of the widget that got it.
class KeyWatch : public QObject {
public:
    KeyWatch() { qApp->installEventFilter(this); }
    QWidget* window = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType())
            window = static_cast<QWidget*>(watched)->window();
        return false;
    }
};

// Runs steps one after another from inside whatever modal loop is running,
// each once its condition holds. A step that does not come ready in time is
// noted and every open box closed, so that the test ends (and fails).
class Steps : public QObject {
public:
    struct Step {
        const char* name;
        std::function<bool()> ready;
        std::function<void()> action;
    };
    explicit Steps(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
        m_timer.start();
        m_since.start();
    }
    bool Done() const { return m_next == m_steps.size(); }
    bool Stuck() const { return !m_stuck.empty(); }
    const std::string& StuckAt() const { return m_stuck; }

private:
    void Tick()
    {
        if (Done() || Stuck())
            return;
        Step& step = m_steps[m_next];
        if (step.ready()) {
            ++m_next;
            m_since.restart();
            step.action();
            return;
        }
        if (m_since.elapsed() > testtime::Limit(10000)) {
            m_stuck = step.name;
            while (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    }

    std::vector<Step> m_steps;
    size_t m_next = 0;
    std::string m_stuck;
    QTimer m_timer;
    QElapsedTimer m_since;
};

// The window has the keyboard in the program and on the X server (and, with
// a window manager, is its active window).
bool HasKeyboard(QWidget* w)
{
    if (!w || !w->isVisible() || QApplication::activeWindow() != w)
        return false;
    const auto id = xcb_window_t(w->winId());
    return xcbtest::InputFocus() == id && xcbtest::ActiveWindow() == id;
}

std::string Keyboard()
{
    QWidget* active = QApplication::activeWindow();
    return std::string("active window: ") + (active ? active->metaObject()->className() : "none")
        + ", X focus on the root window: " + (xcbtest::InputFocus() == xcbtest::Root() ? "yes" : "no");
}

template <class Box>
Box* Open()
{
    auto* box = dynamic_cast<Box*>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}

using FocusReturnTest = xcbtest::RealDisplayFixture;

// The name box of Save As closes twice (Return, then Escape): after each the
// presets dialog has the keyboard, and a key typed then reaches it.
TEST_F(FocusReturnTest, PresetsDialogTakesKeysAfterItsNameBoxCloses)
{
    Connect();
    KeyWatch keys;
    CProgramDlg* presets = nullptr;
    Steps steps({
        {"presets dialog shows",
         [&] { return (presets = Open<CProgramDlg>()) && HasKeyboard(presets); },
         [&] {
             QRect cell;
             ASSERT_TRUE(presets->Grid()->GetCellRect(3, 1, &cell));
             xcbtest::XDo(xcbtest::At(presets->Grid()->mapToGlobal(cell.center()))
                          + QStringList{"click", "--repeat", "2", "--delay", "80", "1"});
         }},
        {"name box shows", [&] { return HasKeyboard(Open<CSaveDlg>()); },
         [&] { xcbtest::XDo({"type", "--delay", "20", "Mine"}), xcbtest::XKey("Return"); }},
        {"presets dialog has the keyboard after the name was taken",
         [&] {
             return HasKeyboard(presets) && Open<CProgramDlg>() && presets->isEnabled() && Idle()
                 && view->Command().GetQueueCount() == 0;
         },
         [&] { xcbtest::XClick(presets->GetDlgItem(CProgramDlg::IDC_ACTION)); }},
        {"name box shows again", [&] { return HasKeyboard(Open<CSaveDlg>()); }, [&] { xcbtest::XKey("Escape"); }},
        {"presets dialog has the keyboard after Escape in the name box",
         [&] { return !Open<CSaveDlg>() && HasKeyboard(Open<CProgramDlg>()); },
         [&] {
             keys.window = nullptr;
             xcbtest::XKey("Escape");
         }},
        {"the key reaches the presets dialog", [&] { return keys.window == presets; },
         [&] { xcbtest::XClick(presets->GetDlgItem(platform::IDCANCEL)); }},
    });
    view->OnMenuCommand(ID_MODE_IMPORT);
    ASSERT_TRUE(PumpUntil([&] { return steps.Done() || steps.Stuck(); }, 30000));
    EXPECT_FALSE(steps.Stuck()) << "stuck at: " << steps.StuckAt() << "; " << Keyboard();
}

// The quit prompt's Yes opens the save dialog; Escape there keeps the program
// open, and the main window has the keyboard.
TEST_F(FocusReturnTest, MainWindowTakesKeysAfterTheQuitPromptsSaveIsCancelled)
{
    KeyWatch keys;
    Steps steps({
        {"quit prompt shows", [&] { return HasKeyboard(Open<CSaveData_Dlg>()); }, [&] { xcbtest::XKey("Return"); }},
        {"save dialog shows", [&] { return HasKeyboard(Open<QFileDialog>()); }, [&] { xcbtest::XKey("Escape"); }},
    });
    EXPECT_FALSE(view->OnCloseButton());
    ASSERT_TRUE(PumpUntil([&] { return steps.Done() || steps.Stuck(); }, 30000));
    ASSERT_FALSE(steps.Stuck()) << "stuck at: " << steps.StuckAt() << "; " << Keyboard();
    ASSERT_TRUE(frame->isVisible());
    EXPECT_TRUE(PumpUntil([&] { return HasKeyboard(frame); }, 5000)) << Keyboard();
    keys.window = nullptr;
    xcbtest::XKey("shift");
    EXPECT_TRUE(PumpUntil([&] { return keys.window == frame; }, 5000)) << Keyboard();
}

} // namespace
