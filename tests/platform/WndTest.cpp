// Window base and dialogs: messages across threads, timers by id, modal
// result codes, Enter/Escape handling, templates and dialog units.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "platform/UiThread.h"
#include "platform/gui/Button.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/Static.h"
#include "support/GuiTestHooks.h"
#include "support/TestTime.h"

using namespace platform;

namespace {

// Records every message, the thread it ran on, each timer id and each command pair, so tests can
// check order and thread. Message 0x500 answers with twice its wParam, which lets a send's result
// prove the handler ran (21 gives 42, 5 gives 10); any other message goes on to Wnd.
class RecordingWnd : public Wnd {
public:
    using Wnd::Wnd;
    std::vector<Message> received;
    std::vector<QThread*> threads;
    std::vector<UINT> timers;
    std::vector<std::pair<int, int>> commands;

protected:
    LRESULT OnMessage(const Message& m) override
    {
        received.push_back(m);
        threads.push_back(QThread::currentThread());
        if (m.msg == 0x500)
            return LRESULT(m.wParam * 2);
        return Wnd::OnMessage(m);
    }
    void OnTimer(UINT id) override
    {
        timers.push_back(id);
        // Timer 9 kills itself on its first tick, so a second manual Fire of id 9 must return
        // false.
        if (id == 9)
            KillTimer(9); // a timer that stops itself
    }
    bool OnCommand(int id, int code, QWidget*) override
    {
        commands.emplace_back(id, code);
        // Returning true marks every command as handled.
        return true;
    }
};

class WndTest : public ::testing::Test {
protected:
    void SetUp() override { testing_gui::EnsureApp(); }
};

TEST_F(WndTest, PostFromWorkerThreadArrivesOnUiThreadWithItsBytes)
{
    RecordingWnd wnd;
    // Both posts come from a worker thread, and the worker is joined before the check, so a
    // handler run at post time would already show in received.
    std::thread worker([&] {
        Message m{0x471, 3, 4, {1, 2, 3}};
        EXPECT_TRUE(wnd.PostMessage(m));
        EXPECT_TRUE(wnd.PostMessage(0x49A, 2));
    });
    worker.join();
    EXPECT_TRUE(wnd.received.empty()) << "posting must not run the handler at once";
    // Only after this thread processes events do both messages arrive, in posting order, with
    // wParam, lParam and the byte payload kept, and each handler runs on the UI thread.
    testing_gui::ProcessEvents();
    ASSERT_EQ(wnd.received.size(), 2u);
    EXPECT_EQ(wnd.received[0].msg, 0x471u);
    EXPECT_EQ(wnd.received[0].wParam, 3u);
    EXPECT_EQ(wnd.received[0].lParam, 4);
    EXPECT_EQ(wnd.received[0].data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(wnd.received[1].msg, 0x49Au);
    for (QThread* t : wnd.threads)
        EXPECT_EQ(t, QThread::currentThread());
}

TEST_F(WndTest, TaskFromWorkerRunsLaterOnUiThreadUnlessItsContextIsGone)
{
    std::vector<std::pair<int, QThread*>> ran;
    // record(n) builds a task that logs n together with the thread it runs on.
    auto record = [&ran](int n) { return [&ran, n] { ran.emplace_back(n, QThread::currentThread()); }; };
    platform::RunOnUiThread(nullptr, record(0));
    ASSERT_EQ(ran.size(), 1u) << "on the UI thread the task runs at once";

    auto context = std::make_unique<QObject>();
    std::thread worker([&] {
        platform::RunOnUiThread(nullptr, record(1));
        // Tasks 2 and 3 are tied to context, which is destroyed before events are processed, so of
        // the worker's three tasks only task 1 runs.
        platform::RunOnUiThread(context.get(), record(2));
        platform::RunOnUiThread(context.get(), record(3));
    });
    worker.join();
    EXPECT_EQ(ran.size(), 1u) << "a worker's task must wait for the UI thread's loop";
    context.reset();
    testing_gui::ProcessEvents();
    ASSERT_EQ(ran.size(), 2u) << "tasks for a destroyed context are dropped";
    EXPECT_EQ(ran[1].first, 1);
    EXPECT_EQ(ran[1].second, QThread::currentThread());
}

TEST_F(WndTest, SendIsDirectOnUiThreadAndBlockingFromWorker)
{
    RecordingWnd wnd;
    // On the UI thread a send calls the handler directly and returns its result at once: 21 gives
    // 42.
    EXPECT_EQ(wnd.SendMessage(0x500, 21), 42);
    ASSERT_EQ(wnd.received.size(), 1u);

    std::atomic<bool> done{false};
    LRESULT fromWorker = 0;
    // The worker's send blocks until the UI thread has run the handler, so this thread has to keep
    // processing events; joining first would wait forever.
    std::thread worker([&] {
        fromWorker = wnd.SendMessage(0x500, 5);
        done = true;
    });
    // The worker waits until the UI thread has run the handler.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(fromWorker, 10);
    ASSERT_EQ(wnd.received.size(), 2u);
    EXPECT_EQ(wnd.threads[1], QThread::currentThread());
}

TEST_F(WndTest, ManualTimersStartKillAndFireById)
{
    // While ManualTimers is in scope the test fires timers by id itself; Fire returns false for a
    // timer that is no longer running.
    testing_gui::ManualTimers timers;
    RecordingWnd wnd;
    wnd.SetTimer(102, 2000);
    wnd.SetTimer(9, 10);
    EXPECT_TRUE(timers.IsRunning(wnd, 102));
    EXPECT_EQ(timers.Period(wnd, 102), 2000u);
    EXPECT_TRUE(timers.Fire(wnd, 102));
    EXPECT_TRUE(timers.Fire(wnd, 102));
    EXPECT_TRUE(timers.Fire(wnd, 9));
    EXPECT_FALSE(timers.Fire(wnd, 9)) << "the handler killed timer 9";
    // KillTimer returns true only while the timer exists, so a second kill of 102 returns false.
    EXPECT_TRUE(wnd.KillTimer(102));
    EXPECT_FALSE(wnd.KillTimer(102));
    EXPECT_FALSE(timers.Fire(wnd, 102));
    // Only the three fires that returned true reached the handler: 102 twice, then 9 once.
    EXPECT_EQ(wnd.timers, (std::vector<UINT>{102, 102, 9}));
}

TEST_F(WndTest, QtTimerFiresWithItsId)
{
    RecordingWnd wnd;
    wnd.SetTimer(7, 1);
    // A real Qt timer with a 1 ms period; qWaitFor processes events until it ticks or the limit
    // runs out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !wnd.timers.empty(); }, testtime::Limit(5000)));
    EXPECT_EQ(wnd.timers.front(), 7u);
    wnd.KillTimer(7);
    EXPECT_FALSE(wnd.HasTimer(7));
}

TEST_F(WndTest, ShowEnableAndChildById)
{
    RecordingWnd parent;
    auto* child = new Static(&parent, 1203);
    auto* grandChild = new Static(child, 77);
    // GetDlgItem searches grandchildren as well as children, and an id that no child has gives
    // nullptr.
    EXPECT_EQ(parent.GetDlgItem(1203), child);
    EXPECT_EQ(parent.GetDlgItem(77), grandChild);
    EXPECT_EQ(parent.GetDlgItem(5), nullptr);
    EXPECT_EQ(ParentWnd(grandChild), child);

    // ShowWindow returns whether the window was visible before the call, and EnableWindow whether
    // it was disabled before, so each pair flips the answer (true then false, false then true).
    EXPECT_TRUE(child->ShowWindow(SW_HIDE)) << "children start shown";
    EXPECT_FALSE(child->ShowWindow(SW_SHOW));
    EXPECT_FALSE(child->EnableWindow(false));
    EXPECT_TRUE(child->GetStyle() & WS_DISABLED);
    EXPECT_TRUE(child->EnableWindow(true));
    child->MoveWindow(3, 4, 50, 20);
    // MoveWindow takes x, y, width and height, and GetRectInParent returns the same four numbers.
    EXPECT_EQ(child->GetRectInParent(), QRect(3, 4, 50, 20));
}

TEST_F(WndTest, ButtonClickSendsBnClickedAndAutoRadiosFormAGroup)
{
    RecordingWnd parent;
    parent.resize(300, 100);
    auto* push = new Button(&parent, 10);
    push->setGeometry(0, 0, 50, 20);
    auto* r1 = new Button(&parent, 11, BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE);
    r1->setGeometry(60, 0, 50, 20);
    auto* r2 = new Button(&parent, 12, BS_AUTORADIOBUTTON | WS_VISIBLE);
    r2->setGeometry(120, 0, 50, 20);
    auto* other = new Button(&parent, 13, BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE);
    other->setGeometry(180, 0, 50, 20);
    parent.show();

    // The full click gives the one BN_CLICKED for id 10; the press, move and release away from the
    // button below add nothing.
    QTest::mouseClick(push, Qt::LeftButton);
    // A press that leaves the button before the release is no click.
    QTest::mousePress(push, Qt::LeftButton);
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 5), push->mapToGlobal(QPointF(200, 5)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(push, &move);
    QTest::mouseRelease(push, Qt::LeftButton, {}, QPoint(200, 5));

    // WS_GROUP starts a new group at r1 and again at other, so r1 and r2 share a group. Clicking
    // r2 clears r1 but leaves other checked, and SetCheck sends no command, so id 13 never appears
    // in commands.
    other->SetCheck(1);
    QTest::mouseClick(r1, Qt::LeftButton);
    QTest::mouseClick(r2, Qt::LeftButton);
    EXPECT_EQ(r1->GetCheck(), 0);
    EXPECT_EQ(r2->GetCheck(), 1);
    EXPECT_EQ(other->GetCheck(), 1) << "another group keeps its choice";
    EXPECT_EQ(parent.commands, (std::vector<std::pair<int, int>>{{10, BN_CLICKED}, {11, BN_CLICKED}, {12, BN_CLICKED}}));
}

// Each control row gives an id, a kind, its text, a rectangle in dialog units (PixelRect converts
// it) and its style; control 1002 has no WS_VISIBLE and stays hidden.
const DialogTemplate kTestDialog{
    4001, 160, 80, "Test", "MS Shell Dlg", 8,
    {
        {IDOK, ControlKind::Button, "OK", 20, 56, 50, 14, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON},
        {IDCANCEL, ControlKind::Button, "Cancel", 90, 56, 50, 14, WS_CHILD | WS_VISIBLE},
        {1000, ControlKind::Edit, "abc", 10, 10, 80, 12, WS_CHILD | WS_VISIBLE},
        {1001, ControlKind::Static, "Label", 10, 30, 60, 8, WS_CHILD | WS_VISIBLE | SS_CENTER},
        {1002, ControlKind::Button, "Hidden", 100, 30, 40, 14, WS_CHILD},
    },
};

// Counts OnInitDialog calls so each DoModal can be checked to initialise exactly once, and binds
// its label member to template control 1001 in DoDataExchange.
class TestDialog : public Dialog {
public:
    explicit TestDialog(const DialogTemplate* t = &kTestDialog, QWidget* owner = nullptr) : Dialog(t, owner) {}
    int initCount = 0;
    Static label;
    bool labelSubclassed = false;

protected:
    bool OnInitDialog() override
    {
        ++initCount;
        return Dialog::OnInitDialog();
    }
    void DoDataExchange() override { BindControl(1001, label); }
};

TEST_F(WndTest, ModalDialogResultCodes)
{
    struct Case {
        const char* name;
        std::function<int(Dialog&)> step;
        Dialog::KeyMode mode;
        int expected;
    };
    // Each step runs inside the modal loop. When the step's own input ends the dialog, its return
    // value (-5) is never used; when the key mode lets the key go by, the step's return value ends
    // the dialog instead, as 99 and 98 show.
    const std::vector<Case> cases = {
        {"OK button", [](Dialog& d) { QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton); return -5; }, Dialog::kDialogKeys, IDOK},
        {"Cancel button", [](Dialog& d) { QTest::mouseClick(d.GetDlgItem(IDCANCEL), Qt::LeftButton); return -5; }, Dialog::kDialogKeys, IDCANCEL},
        {"Enter in the edit", [](Dialog& d) { QTest::keyClick(d.GetDlgItem(1000), Qt::Key_Return); return -5; }, Dialog::kDialogKeys, IDOK},
        {"Escape", [](Dialog& d) { QTest::keyClick(&d, Qt::Key_Escape); return -5; }, Dialog::kDialogKeys, IDCANCEL},
        {"Enter swallowed", [](Dialog& d) { QTest::keyClick(d.GetDlgItem(1000), Qt::Key_Return); return 99; }, Dialog::kSwallowKeys, 99},
        {"Escape to the dialog", [](Dialog& d) { QTest::keyClick(&d, Qt::Key_Escape); return 98; }, Dialog::kFocusDialogKeys, 98},
        {"EndDialog code", [](Dialog& d) { d.EndDialog(7); return -5; }, Dialog::kDialogKeys, 7},
        {"close box", [](Dialog& d) { d.close(); return -5; }, Dialog::kDialogKeys, IDCANCEL},
    };
    for (const Case& c : cases) {
        testing_gui::ModalScript script;
        script.Then(c.step);
        TestDialog dlg;
        dlg.SetKeyMode(c.mode);
        // kSwallowKeys keeps Enter in the edit from ending the dialog, and kFocusDialogKeys does
        // the same for Escape on the dialog.
        EXPECT_EQ(dlg.DoModal(), c.expected) << c.name;
        EXPECT_EQ(dlg.initCount, 1) << c.name;
        EXPECT_FALSE(dlg.isVisible()) << c.name;
    }
}

TEST_F(WndTest, ModalDialogRunsItsOwnEventLoopUntilEnded)
{
    TestDialog dlg;
    // The single shot is queued before DoModal, so it can only run inside the dialog's own event
    // loop, by which time the dialog is visible.
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_TRUE(dlg.isVisible());
        QTest::mouseClick(dlg.GetDlgItem(IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// A dialog shown as a window of its own, modal or not, is fixed in size (no
// window manager offers to maximise it) and widened about its centre when
// its title would be cut; a dialog inside another window is left alone.
TEST_F(WndTest, DialogWindowsAreFixedAndWideEnoughForTheirTitle)
{
    const QString longTitle = QStringLiteral("A title much longer than this small dialog is wide");
    Wnd owner;
    owner.setGeometry(50, 40, 900, 600);
    owner.show();
    for (bool modal : {true, false}) {
        SCOPED_TRACE(modal ? "modal" : "modeless");
        TestDialog dlg(&kTestDialog, &owner);
        // designed is the size before any widening for the title, and okX is the OK button's x in
        // pixels from the template.
        const QSize designed = dlg.size();
        const int okX = kTestDialog.PixelRect(*kTestDialog.Find(IDOK)).x();
        QPoint centre;
        auto check = [&](Dialog& d) {
            EXPECT_EQ(d.minimumSize(), d.maximumSize());
            EXPECT_EQ(d.size(), d.minimumSize());
            EXPECT_GE(d.width(), Dialog::TitleBarWidth(longTitle));
            EXPECT_EQ(d.height(), designed.height());
            // Widening by d.width() - designed.width() moves the contents by half of that, with 1
            // pixel allowed for an odd difference.
            EXPECT_NEAR(d.GetDlgItem(IDOK)->x() - okX, (d.width() - designed.width()) / 2, 1) << "contents centred";
            // The frame, unknown before it is shown, may shift it by half its margins.
            const QPoint off = d.frameGeometry().center() - centre;
            const QSize margins = d.frameGeometry().size() - d.size();
            EXPECT_LE(std::abs(off.x()), margins.width() / 2 + 1) << "widened about its centre";
            EXPECT_LE(std::abs(off.y()), margins.height() / 2 + 1);
        };
        if (modal) {
            dlg.setWindowTitle(longTitle);
            testing_gui::ModalScript script;
            // The modal dialog is expected to sit centred on its owner, so the owner's centre is
            // the reference.
            centre = owner.frameGeometry().center();
            script.Then([&](Dialog& d) {
                check(d);
                return IDCANCEL;
            });
            dlg.DoModal();
        } else {
            // The modeless dialog is created without a parent, made a top-level dialog window of
            // the owner, moved over the owner's centre, and has its centre noted before show so
            // that check can see whether widening kept it there.
            ASSERT_TRUE(dlg.Create(nullptr));
            dlg.setParent(&owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
            dlg.setWindowTitle(longTitle);
            dlg.move(owner.geometry().center() - dlg.rect().center());
            centre = dlg.frameGeometry().center();
            dlg.show();
            check(dlg);
        }
    }
    TestDialog page;
    // Created inside the owner it is a child page, so it is neither fixed in size nor widened for
    // its title.
    ASSERT_TRUE(page.Create(&owner));
    page.setWindowTitle(longTitle);
    page.show();
    EXPECT_NE(page.minimumSize(), page.maximumSize());
    EXPECT_LT(page.width(), Dialog::TitleBarWidth(longTitle));
}

TEST_F(WndTest, ModelessDialogBindsTemplateControls)
{
    Wnd host;
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(&host));
    // A second Create on a dialog already created returns false.
    EXPECT_FALSE(dlg.Create(&host));
    EXPECT_EQ(dlg.parentWidget(), &host);
    // The bound member replaced the default control and took its place.
    EXPECT_EQ(dlg.GetDlgItem(1001), &dlg.label);
    EXPECT_EQ(dlg.label.GetWindowText(), "Label");
    EXPECT_EQ(dlg.label.GetStyle() & SS_CENTER, SS_CENTER);
    EXPECT_EQ(dlg.label.GetRectInParent(), kTestDialog.PixelRect(*kTestDialog.Find(1001)));
    // Five children for five template controls: the bound label took control 1001's place instead
    // of being added beside it.
    EXPECT_EQ(dlg.findChildren<QWidget*>().size(), 5);
    auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(1000));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "abc");
    EXPECT_TRUE(dlg.GetDlgItem(1002)->isHidden()) << "no WS_VISIBLE, not shown";
}

TEST_F(WndTest, DialogUnitsConvertWithMulDivRounding)
{
    struct Case {
        QRect du;
        QSize base;
        QRect px;
    };
    // Edges are converted, not sizes: x uses base.width/4 and y base.height/8, and width and
    // height are the differences of the rounded edges. Case two: top 20*13/8=32.5 gives 33, bottom
    // 34*13/8=55.25 gives 55, so the height is 22, not 14*13/8=22.75 rounded to 23.
    const Case cases[] = {
        {{0, 0, 4, 8}, {6, 13}, {0, 0, 6, 13}},
        {{10, 20, 50, 14}, {6, 13}, {15, 33, 75, 22}},  // 32.5 rounds up, 55.25 down
        {{1, 1, 1, 1}, {7, 16}, {2, 2, 2, 2}},         // 1.75 -> 2, 3.5 -> 4
        {{0, 0, 320, 200}, {8, 16}, {0, 0, 640, 400}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DialogUnitsToPixels(c.du, c.base), c.px) << c.du.x() << "," << c.du.y();
    // MulDiv rounds halves away from zero, so -15/2=-7.5 gives -8, and a zero divisor gives -1.
    EXPECT_EQ(MulDiv(-5, 3, 2), -8); // half away from zero
    EXPECT_EQ(MulDiv(5, 3, 2), 8);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);

    // The template font (8 points at 96 DPI) gives base units close to the
    // ones the layouts were drawn with.
    const QSize base = kTestDialog.BaseUnits();
    EXPECT_GE(base.width(), 5);
    EXPECT_LE(base.width(), 7);
    EXPECT_GE(base.height(), 12);
    EXPECT_LE(base.height(), 15);
    // The trailing 320 and 240 are pixel sizes; PixelSize returns them instead of converting the
    // 100 by 100 template size.
    const DialogTemplate fixed{4002, 100, 100, "", "Arial", 9, {}, 320, 240};
    EXPECT_EQ(fixed.PixelSize(), QSize(320, 240)) << "pixel sizes win";
}

} // namespace
