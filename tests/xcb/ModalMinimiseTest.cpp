// A box that holds the program up (the quit prompt, "File Data Error!", the
// presets dialog, the progress window of a transfer) and that the window
// manager minimises comes straight back with the main window: both shown,
// the box still holding the program and active, and answering it works.
// Without a window manager a minimise request goes nowhere, so that run
// checks the box and its answer only. The main window's own minimise button
// with no box open still minimises it.
#include <QEvent>
#include <QTimer>

#include "RealDisplayFixture.h"
#include "XWindows.h"
#include "app/MessageBox.h"
#include "app/SaveData_Dlg.h"
#include "model/PresetImage.h"
#include "platform/UserMessages.h"
#include "platform/gui/Static.h"
#include "presets/ProgramDlg.h"

namespace {

using xcbtest::PumpUntil;
using xcbtest::ShownNormally;
using xcbtest::WindowManagerRuns;

// Whether one of the watched windows was seen minimised.
class MinimiseWatch : public QObject {
public:
    explicit MinimiseWatch(std::initializer_list<QWidget*> windows)
    {
        for (QWidget* w : windows)
            w->installEventFilter(this);
    }
    bool Seen() const { return m_seen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange && static_cast<QWidget*>(watched)->windowState() & Qt::WindowMinimized)
            m_seen = true;
        return false;
    }

private:
    bool m_seen = false;
};

std::string Describe(const char* name, QWidget& w)
{
    const auto id = xcb_window_t(w.winId());
    return std::string(name) + (w.windowState() & Qt::WindowMinimized ? " minimised" : "")
        + (xcbtest::Viewable(id) ? " viewable" : " unmapped") + (xcbtest::Iconified(id) ? " iconified" : "")
        + (QApplication::activeWindow() == &w ? " active" : "") + (xcbtest::ActiveWindow() == id ? " has the keyboard" : "")
        + "; ";
}

class ModalMinimiseTest;

struct BoxCase {
    const char* name;
    bool connectFirst;
    // Starts what shows the box; a modal box's run returns once it closes.
    std::function<void(ModalMinimiseTest&)> open;
    // The box, once it shows.
    std::function<QWidget*()> box;
    // The box holds the program: it is the modal window, or the main view is
    // disabled under it.
    std::function<bool(ModalMinimiseTest&, QWidget& box)> holds;
    std::function<void(ModalMinimiseTest&, QWidget& box)> answer;
    // What the answer brought about.
    std::function<bool(ModalMinimiseTest&)> answered;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

// The open message box whose text starts with `text`.
QWidget* BoxSaying(const QString& text)
{
    auto* box = dynamic_cast<CMessageBoxDlg*>(QApplication::activeModalWidget());
    if (!box)
        return nullptr;
    auto* field = box->GetDlgItemAs<platform::Static>(CMessageBoxDlg::IDC_TEXT);
    return field && field->GetWindowText().startsWith(text) ? box : nullptr;
}

bool IsModal(xcbtest::RealDisplayFixture&, QWidget& box) { return QApplication::activeModalWidget() == &box; }

bool ClickButton(QWidget& box, int id)
{
    auto* dialog = dynamic_cast<platform::Dialog*>(&box);
    return dialog && xcbtest::XClick(dialog->GetDlgItem(id));
}

// Output 2's mix level in the device's current setting: 101 is out of range.
constexpr size_t kIllegalMixLevel = kOutBlockOffset + kOutBlockSize + size_t(kOutRowMix) * kRowSize + 2;

class ModalMinimiseTest : public xcbtest::RealDisplayFixture, public ::testing::WithParamInterface<BoxCase> {
public:
    // Public for the cases' functions.
    using RealDisplayFixture::core;
    using RealDisplayFixture::frame;
    using RealDisplayFixture::Idle;
    using RealDisplayFixture::StartConnecting;
    using RealDisplayFixture::view;
};

TEST_P(ModalMinimiseTest, MinimisedBoxComesBackWithTheMainWindowAndAnswers)
{
    const BoxCase& c = GetParam();
    if (c.connectFirst)
        Connect();
    bool shown = false, minimised = false, back = false, answered = false, missed = false;
    std::string seen;
    QObject scope; // ends the timers the test starts
    xcbtest::WhenReady act(
        [&] {
            QWidget* box = c.box();
            return box && box->isVisible();
        },
        [&] {
            QWidget& box = *c.box();
            const auto id = xcb_window_t(box.winId());
            const auto main = xcb_window_t(frame->winId());
            auto holding = [&] {
                return ShownNormally(id) && ShownNormally(main) && !(box.windowState() & Qt::WindowMinimized)
                    && !(frame->windowState() & Qt::WindowMinimized) && c.holds(*this, box);
            };
            auto holdingAndActive = [&] {
                return holding() && QApplication::activeWindow() == &box && xcbtest::ActiveWindow() == id;
            };
            shown = PumpUntil(holding, 5000);
            if (WindowManagerRuns()) {
                // The window manager gives a new window the keyboard. The minimise
                // comes after that, so that no activation still under way brings
                // the box back.
                shown = PumpUntil(holdingAndActive, 5000);
                // A window manager starved by other work can take its time over
                // the request; it is repeated until the minimise arrives (a
                // second one on a minimised window changes nothing).
                MinimiseWatch watch({&box, frame});
                for (int request = 0; request < 3 && !minimised; ++request) {
                    EXPECT_TRUE(xcbtest::XDo({"windowminimize", QString::number(id)}));
                    minimised = PumpUntil([&] { return watch.Seen(); }, 5000);
                }
                back = minimised && PumpUntil(holdingAndActive, 10000);
            } else {
                // A modal box gets the keyboard without a window manager too.
                const bool modal = QApplication::activeModalWidget() == &box;
                back = shown = PumpUntil([&] { return modal ? holdingAndActive() : holding(); }, 5000);
            }
            seen = Describe("box", box) + Describe("main window", *frame)
                + (c.holds(*this, box) ? "holding" : "not holding");
            if (back) {
                c.answer(*this, box);
                // A modal box the answer missed stays open: it is closed once
                // the limit has passed, so that the test ends (and fails).
                QTimer::singleShot(testtime::Limit(10000), &scope, [&] {
                    if (QWidget* modal = QApplication::activeModalWidget()) {
                        missed = true;
                        modal->close();
                    }
                });
            } else if (QApplication::activeModalWidget()) {
                QApplication::activeModalWidget()->close(); // so the test ends
            } else {
                core.ClearFaults();
            }
        });
    c.open(*this);
    ASSERT_TRUE(PumpUntil([&] { return act.Done(); }, 20000)) << "the box did not show";
    EXPECT_TRUE(shown) << "shown: " << seen;
    if (WindowManagerRuns()) {
        EXPECT_TRUE(minimised) << "the window manager did not minimise the box: " << seen;
        EXPECT_TRUE(back) << "after the minimise: " << seen;
    }
    if (back)
        answered = PumpUntil([&] { return c.answered(*this); }, 20000);
    EXPECT_TRUE(answered) << "the answer did not take";
    EXPECT_FALSE(missed) << "the answer did not reach the box";
    EXPECT_TRUE(ShownNormally(xcb_window_t(frame->winId())));
}

const BoxCase kBoxes[] = {
    {"QuitPrompt", true, [](auto& t) { EXPECT_FALSE(t.view->OnCloseButton()); },
     [] { return static_cast<QWidget*>(dynamic_cast<CSaveData_Dlg*>(QApplication::activeModalWidget())); }, &IsModal,
     // Escape cancels: the keyboard reaches the box.
     [](auto&, QWidget&) { xcbtest::XKey("Escape"); },
     [](auto& t) { return !QApplication::activeModalWidget() && t.frame->isVisible(); }},
    {"FileDataError", false,
     [](auto& t) {
         t.core.SetImageBytes(0, kIllegalMixLevel, {101});
         ASSERT_TRUE(t.StartConnecting());
     },
     [] { return BoxSaying(CHMX270View::FileDataErrorText()); }, &IsModal,
     [](auto&, QWidget& box) { ClickButton(box, platform::IDOK); },
     [](auto& t) {
         return t.Idle() && t.view->Command().GetQueueCount() == 0 && t.core.ImageBytes(0, kIllegalMixLevel, 1)[0] != 101;
     }},
    {"PresetsDialog", true, [](auto& t) { t.view->OnMenuCommand(ID_MODE_EXPORT); },
     [] { return static_cast<QWidget*>(dynamic_cast<CProgramDlg*>(QApplication::activeModalWidget())); }, &IsModal,
     [](auto&, QWidget& box) { ClickButton(box, platform::IDCANCEL); },
     [](auto&) { return !QApplication::activeModalWidget(); }},
    // The download's progress window, kept up by late replies (some 8 s for
    // the whole download) and answered by letting the device answer at once.
    {"ProgressWindow", false,
     [](auto& t) {
         t.core.AddFault({devsim::FailureMode::ReplyDelay, -1, {}, 200});
         ASSERT_TRUE(t.StartConnecting());
     },
     [] { return g_pDisplayDlg && g_pDisplayDlg->isVisible() ? static_cast<QWidget*>(g_pDisplayDlg) : nullptr; },
     [](auto& t, QWidget& box) { return box.isVisible() && !t.view->isEnabled(); },
     [](auto& t, QWidget&) { t.core.ClearFaults(); },
     [](auto& t) { return t.Idle(); }},
};

INSTANTIATE_TEST_SUITE_P(Boxes, ModalMinimiseTest, ::testing::ValuesIn(kBoxes),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

using MainWindowMinimiseTest = xcbtest::RealDisplayFixture;

// The main window's own button minimises it, and it stays minimised while a
// connect downloads the device's data under the progress window.
TEST_F(MainWindowMinimiseTest, OwnButtonMinimisesAndATransferLeavesItMinimised)
{
    const auto main = xcb_window_t(frame->winId());
    auto minimised = [&] {
        return (frame->windowState() & Qt::WindowMinimized) && (!WindowManagerRuns() || xcbtest::Iconified(main));
    };
    ASSERT_TRUE(xcbtest::XClick(view->GetDlgItem(IDC_MINIMIZE)));
    ASSERT_TRUE(PumpUntil(minimised)) << Describe("main window", *frame);
    ASSERT_TRUE(g_pDisplayDlg);
    testing_gui::EventCount progressShown(g_pDisplayDlg, QEvent::Show);
    ASSERT_TRUE(StartConnecting());
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 20000)) << "the download did not finish";
    EXPECT_GT(progressShown.count, 0) << "no progress window";
    // Whatever the program does about the progress window's end has run by now.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(minimised()) << Describe("main window", *frame);
}

using ProgressCloseTest = xcbtest::RealDisplayFixture;

// The program's other windows on screen.
std::vector<xcb_window_t> OtherWindows(const QWidget& window)
{
    std::vector<xcb_window_t> others;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &window && w->isVisible() && w->internalWinId())
            others.push_back(xcb_window_t(w->internalWinId()));
    return others;
}

// Where a user would click to close the window and to take it: the window
// manager's close button and title bar (openbox's default theme puts the
// close button at the right end of the title bar), or without a window
// manager the window itself.
struct Clicks {
    QPoint closeButton, title;
};

Clicks ClicksOn(xcb_window_t window)
{
    const QRect client = xcbtest::RootGeometry(window);
    const std::vector<uint32_t> extents = xcbtest::Property(window, "_NET_FRAME_EXTENTS");
    if (extents.size() != 4 || extents[2] == 0)
        return {client.center(), client.center()};
    const int titleMiddle = client.top() - int(extents[2]) / 2;
    const int right = client.right() + int(extents[1]);
    return {QPoint(right - int(extents[2]) / 2, titleMiddle), QPoint(client.center().x(), titleMiddle)};
}

std::string DescribeStacking(const QWidget& progress)
{
    std::string text = "stacking (bottom to top):";
    for (xcb_window_t top : xcbtest::StackingOrder()) {
        if (!xcbtest::Viewable(top))
            continue;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->internalWinId() && xcbtest::TopLevelOf(xcb_window_t(w->internalWinId())) == top)
                text += std::string(" ") + (w == &progress ? "progress" : w->metaObject()->className());
    }
    return text;
}

// A click on the progress window's close button and on its title, and a
// close request, while a recall from the presets dialog runs on a slow
// device leave it up and in sight: until the transfer ends it stays mapped
// and no other window of the program covers it (the presets dialog it
// disabled, opened after it, or raised when the click activates it); then
// it goes.
TEST_F(ProgressCloseTest, ClicksAndACloseRequestLeaveTheWindowUpAndInSightUntilItsTransferEnds)
{
    Connect();
    core.AddFault({devsim::FailureMode::ReplyDelay, -1, {}, 300});
    CProgramDlg* presets = nullptr;
    bool requested = false, ended = false, gone = false;
    std::string lost;
    QObject scope; // ends the timers the test starts
    // However it goes, the presets dialog closes in the end, so the test ends.
    QTimer::singleShot(testtime::Limit(40000), &scope, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    xcbtest::WhenReady recall(
        [&] {
            presets = dynamic_cast<CProgramDlg*>(QApplication::activeModalWidget());
            return presets && ShownNormally(xcb_window_t(presets->winId()));
        },
        [&] {
            presets->m_cellLoad = CCellRef(2, 1);
            presets->PostMessage(WM_PRESET_ROW_LOAD);
        });
    xcbtest::WhenReady close(
        [&] {
            return g_bBusy && g_pDisplayDlg->isVisible() && ShownNormally(xcb_window_t(g_pDisplayDlg->winId()))
                && (!WindowManagerRuns() || xcbtest::Property(xcb_window_t(g_pDisplayDlg->winId()), "_NET_FRAME_EXTENTS").size() == 4);
        },
        [&] {
            const auto id = xcb_window_t(g_pDisplayDlg->winId());
            // Watched on every tick until the transfer has ended and the window gone.
            auto* watch = new QTimer(&scope);
            QObject::connect(watch, &QTimer::timeout, &scope, [&, watch, id] {
                const bool mapped = g_pDisplayDlg->isVisible() && xcbtest::Viewable(id);
                if (!ended && !g_bBusy)
                    ended = true;
                if (!ended && lost.empty()) {
                    if (!mapped)
                        lost = Describe("progress window", *g_pDisplayDlg);
                    else if (xcbtest::CoveredBy(id, OtherWindows(*g_pDisplayDlg)) != XCB_WINDOW_NONE)
                        lost = "progress window covered; " + DescribeStacking(*g_pDisplayDlg);
                }
                if (ended && !mapped) {
                    gone = true;
                    watch->stop();
                    presets->close();
                }
            });
            watch->start(20);
            const Clicks clicks = ClicksOn(id);
            EXPECT_TRUE(xcbtest::XDo(xcbtest::At(clicks.closeButton) + QStringList{"click", "1"}));
            EXPECT_TRUE(xcbtest::XDo(xcbtest::At(clicks.title) + QStringList{"click", "1"}));
            xcbtest::RequestClose(id);
            requested = true;
        });
    view->OnMenuCommand(ID_MODE_EXPORT);
    EXPECT_TRUE(requested) << "no recall ran";
    EXPECT_TRUE(ended);
    EXPECT_TRUE(lost.empty()) << "while the transfer ran: " << lost;
    EXPECT_TRUE(gone) << "the progress window stayed after its transfer";
}

} // namespace
