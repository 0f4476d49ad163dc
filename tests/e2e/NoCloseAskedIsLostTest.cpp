// A close the user asks for is never lost, through the real window against
// the simulator on a used unit (its own map, levels and stored presets). The
// window manager's close given while the connect button's close waits is
// carried out once the box that wait ends in is answered; one given while
// the connect's download runs, once the download is done. A signal during
// the connect button's close ends it within the signal's budget, the link's
// pause before it closes included. The exit prompt is the exception: its
// answer stands for a close asked while it shows.
#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <string>
#include <vector>

#include "CloseTerms.h"
#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "app/MessageBox.h"
#include "controls/NumEdit.h"
#include "model/Filter.h"
#include "model/KTV_OutData.h"
#include "pages/output/OutputDlg.h"
#include "platform/Clock.h"
#include "platform/gui/Static.h"

namespace {

using namespace e2e;

constexpr Roles kMap{0x03, 0x01, 0x09, 0x07, 0x0f, 0x12, 0x16, 0x17};
// Output 1 plays from 80 Hz to 8 kHz.
const std::vector<uint8_t> kXoverBytes{0x50, 0x00, 0x00, 0x01, 0x40, 0x1f, 0x00, 0x01};
constexpr size_t kMasterOnByte = 6; // of the device's level item

// Asks the main window to close as the window manager does (its close
// button, Alt+F4): through the window system, so Qt's own rules for such a
// close apply.
void WindowManagerClose(QWidget& frame) { QWindowSystemInterface::handleCloseEvent(frame.windowHandle()); }

class NoCloseAskedIsLostTest : public MainWindowFixture {
protected:
    // A used unit: eight outputs at levels 200..207, its own map, stored
    // presets and master volume, the master switch on and output 1's
    // crossover set. `connect` connects to it.
    void UseUnit(bool connect = true)
    {
        PrepareDevice(8, kMap, kMap, 200, 52);
        core.Modify([](devsim::DeviceState& s) { s.m_sysLevel[kMasterOnByte] = 1; });
        core.SetImageBytes(0, OutAt(0) + kXover, kXoverBytes);
        if (!connect)
            return;
        Connect();
        QApplication::setActiveWindow(app->MainFrame());
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
        ASSERT_EQ(g_byMasterOn, 1);
        ClearDeviceLog();
    }
    QWidget& Frame() { return *app->MainFrame(); }
    CKTV_OutData& Out() { return *app->Document()->m_data.GetOutData(0); }
    COutputDlg& OutPage() { return *view->OutputPage(); }
    // Runs `act` once, as soon as the close shows its busy cursor.
    static void WhenTheCloseWaits(QTimer& probe, std::function<void()> act)
    {
        probe.setInterval(2);
        QObject::connect(&probe, &QTimer::timeout, [&probe, act] {
            const QCursor* cursor = QApplication::overrideCursor();
            if (!cursor || cursor->shape() != Qt::WaitCursor)
                return;
            probe.stop();
            act();
        });
        probe.start();
    }
};

// The connect button clicked after a low-pass was typed 8000 -> 400 Hz on a
// unit that refuses the crossover's writes; the window manager's close comes
// while the close waits. The wait ends in the box that says the edits did not
// go; the box runs its own loop, which meets the window manager's close while
// the box blocks the window. Once the box is answered the close is carried
// out: the window closes, the link with it, and the unit holds what it held.
TEST_F(NoCloseAskedIsLostTest, AWindowManagersCloseDuringTheConnectButtonsWaitIsCarriedOutAfterTheBox)
{
    UseUnit();
    const devsim::DeviceState before = core.Snapshot();
    core.AddFault({devsim::FailureMode::RetryAlways, -1, kXoverWrite});
    CNumEdit& field = OutPage().m_editLpf;
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, field.rect().center());
    field.selectAll();
    QTest::keyClicks(&field, "400");

    // The box shows as the program shows it, blocking the main window, and
    // runs its loop before it is answered.
    SetMessageBoxAnswerSource({});
    std::vector<QString> shown;
    testing_gui::ModalScript script;
    script.Then([&](platform::Dialog& d) {
        if (auto* text = d.GetDlgItemAs<platform::Static>(CMessageBoxDlg::IDC_TEXT))
            shown.push_back(text->GetWindowText());
        testing_gui::ProcessEvents();
        return platform::IDOK;
    });
    QTimer probe;
    bool asked = false;
    WhenTheCloseWaits(probe, [&] {
        asked = true;
        WindowManagerClose(Frame());
    });
    QTest::mouseClick(view->ConnectButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected(); }));
    ASSERT_TRUE(asked) << "the close never waited";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].toStdString(), kNotSentText);

    EXPECT_TRUE(PumpUntil([&] { return !Frame().isVisible(); }, 3000)) << "the window manager's close was lost";
    EXPECT_FALSE(view->IsCommThreadAlive());
    ExpectDeviceHolds(core.Snapshot(), before, "the unit");
}

// The window manager's close while the connect's download runs from a slow
// unit (its progress window up, the main window disabled): the window stays
// until the download is done, then closes; the unit holds what it held.
TEST_F(NoCloseAskedIsLostTest, AWindowManagersCloseDuringTheConnectsDownloadIsCarriedOutOnceItIsDone)
{
    // The unit plays its stored preset 2.
    UseUnit(false);
    core.Modify([](devsim::DeviceState& s) {
        s.m_images[0] = s.m_images[2];
        s.m_curPreset = 2;
    });
    const devsim::DeviceState before = core.Snapshot();
    core.AddFault({devsim::FailureMode::ReplyDelay, -1, {.command = 0xA2, .type = kBlockOut}, 60});
    view->NetSocket().SetReachable(1);
    ASSERT_TRUE(view->ConnectNet());
    ASSERT_TRUE(PumpUntil([&] { return g_bBusy && g_pDisplayDlg->isVisible() && !view->isEnabled(); }));
    WindowManagerClose(Frame());
    testing_gui::ProcessEvents();
    EXPECT_TRUE(Frame().isVisible()) << "the window closed under its download";
    EXPECT_TRUE(g_bBusy) << "the download ended before the close was asked";

    ASSERT_TRUE(PumpUntil([&] {
        timers.Fire(*g_pDisplayDlg, CDisplayDlg::kTimer);
        return !Frame().isVisible();
    })) << "the window manager's close was lost";
    EXPECT_EQ(g_bOnline, 1) << "the close did not wait for the download";
    EXPECT_FALSE(view->IsCommThreadAlive());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    ExpectDeviceHolds(core.Snapshot(), before, "the unit");
}

// SIGTERM while the connect button's close waits for a unit that answers
// far later than the signal's budget: the close ends at the budget, and the
// link's pause before it closes is not slept past it. The pause is made far
// longer than the budget, so a pause slept in full shows whatever the
// machine's load.
class SignalDuringTheConnectButtonsCloseTest : public NoCloseAskedIsLostTest {
protected:
    static constexpr uint32_t kDisconnectPauseMs = 30000;
    SignalDuringTheConnectButtonsCloseTest()
    {
        devlink::LinkTiming t = linktest::TestTiming();
        t.netRecvTimeoutMs = t.netReplyLimitMs = 60000;
        t.disconnectPauseMs = kDisconnectPauseMs;
        devlink::SetTiming(t);
    }
};

TEST_F(SignalDuringTheConnectButtonsCloseTest, EndsWithinTheSignalsBudget)
{
    constexpr uint64_t kSignalBudgetMs = 1500; // the program's own figure
    UseUnit();
    core.AddFault({devsim::FailureMode::ReplyDelay, -1, kXoverWrite, 20000});
    CNumEdit& field = OutPage().m_editLpf;
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, field.rect().center());
    field.selectAll();
    QTest::keyClicks(&field, "400");
    QTest::keyClick(&field, Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return core.CountFrames(kXoverWrite) > 0; }));

    uint64_t signalled = 0;
    QTimer probe;
    WhenTheCloseWaits(probe, [&] {
        signalled = platform::GetClock().NowMs();
        app->CloseForSignal();
    });
    QTest::mouseClick(view->ConnectButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected() && !Frame().isVisible(); }, 2 * kDisconnectPauseMs));
    const uint64_t end = platform::GetClock().NowMs();

    ASSERT_NE(signalled, 0u) << "the close never waited";
    EXPECT_GE(end, signalled + kSignalBudgetMs - 100) << "the close did not wait out the signal's budget";
    // Stopping the link takes a loaded machine some time; a pause slept past
    // the budget takes far more.
    EXPECT_LT(end, signalled + kDisconnectPauseMs / 2) << "the link's pause was slept past the signal's budget";
    EXPECT_FALSE(view->IsCommThreadAlive());
    ASSERT_EQ(boxes.Count(), 1) << BoxTexts();
    EXPECT_EQ(boxes.Last().text.toStdString(), kNotSentText);
}

// The close button's prompt to save, with the window manager's close asked
// while the prompt or its save dialog shows (a taskbar's close, a logout).
// The prompt asks about this very close, so its answer stands: Cancel, and
// Yes with the save cancelled, keep the program open with the value typed
// (offline the window holds its only copy); No ends the program, the unit
// holding what was typed.
TEST_F(NoCloseAskedIsLostTest, TheExitPromptsAnswerStandsForACloseAskedWhileItShows)
{
    enum class Answer { Cancel, YesAndTheSaveCancelled, No };
    const struct {
        const char* name;
        bool connected;
        Answer answer;
    } cases[] = {
        {"offline, Cancel", false, Answer::Cancel},
        {"offline, Yes and the save cancelled", false, Answer::YesAndTheSaveCancelled},
        {"connected, Cancel", true, Answer::Cancel},
        {"connected, Yes and the save cancelled", true, Answer::YesAndTheSaveCancelled},
        {"connected, No", true, Answer::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            core.ClearFaults();
            StartProgram();
        }
        UseUnit(c.connected);
        if (HasFatalFailure())
            return;
        TypeAndEnter(OutPage().m_editLpf, "400");
        ASSERT_EQ(OutPage().m_editLpf.text().toStdString(), "400Hz");
        ASSERT_EQ(Out().GetLPF()->GetFreq(), 400);

        // Each window the close shows meets the window manager's close while
        // it blocks the main window, as the file dialog does.
        auto askToClose = [&] {
            WindowManagerClose(Frame());
            testing_gui::ProcessEvents();
        };
        int chooserShown = 0;
        CHMX270View::SetFileChooserForTesting([&](bool, const QString&, const QString&) {
            ++chooserShown;
            QWidget blocking;
            blocking.setWindowModality(Qt::ApplicationModal);
            blocking.show();
            askToClose();
            return QString();
        });
        testing_gui::ModalScript prompt;
        prompt.Then([&](platform::Dialog& d) {
            askToClose();
            EXPECT_TRUE(Frame().isVisible()) << "the window closed under the prompt";
            const int button = c.answer == Answer::Cancel ? platform::IDCANCEL
                               : c.answer == Answer::No   ? IDC_SAVE_DATA_NO
                                                          : platform::IDOK;
            QTest::mouseClick(d.GetDlgItemAs<platform::Button>(button), Qt::LeftButton);
            return platform::IDCANCEL;
        });
        QTest::mouseClick(view->GetDlgItem(IDC_CLOSE), Qt::LeftButton);
        EXPECT_EQ(prompt.Shown(), 1);
        EXPECT_EQ(chooserShown, c.answer == Answer::YesAndTheSaveCancelled ? 1 : 0);

        if (c.answer == Answer::No) {
            ASSERT_TRUE(PumpUntil([&] { return !Frame().isVisible(); }));
            EXPECT_FALSE(view->IsCommThreadAlive());
            EXPECT_EQ(platform::ReadLE16(core.Snapshot().m_images[0].data() + OutAt(0) + kXover + kLowPass), 400);
            continue;
        }
        // What the window had queued by the time the prompt went has run
        // once a call queued after it has.
        bool queuedRan = false;
        QMetaObject::invokeMethod(qApp, [&] { queuedRan = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(PumpUntil([&] { return queuedRan; }));
        EXPECT_TRUE(Frame().isVisible()) << "the program ended after its prompt was answered to stay";
        EXPECT_EQ(view->IsConnected(), c.connected);
        EXPECT_EQ(OutPage().m_editLpf.text().toStdString(), "400Hz");
        EXPECT_EQ(Out().GetLPF()->GetFreq(), 400);
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
        CHMX270View::SetFileChooserForTesting({});
    }
}

} // namespace
