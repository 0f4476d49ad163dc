#pragma once
// The whole program on a real X server (Xvfb, with or without a window
// manager), connected to the simulated processor over loopback TCP. Input
// goes through the X server with xdotool, so pointer grabs, focus and the
// window manager's activation take part as they do for a user. Real timers
// and real message boxes: nothing is answered by a script.
//
// These tests run only when DSP_XCB_TESTS=1 and DISPLAY are set (scripts/test
// runs them under xvfb-run); anywhere else they are skipped.
#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "app/DisplayDlg.h"
#include "app/HMX270App.h"
#include "app/HMX270Doc.h"
#include "app/HMX270View.h"
#include "app/MainFrm.h"
#include "devsim/FakeHidBackend.h"
#include "devsim/TcpServer.h"
#include "link/LinkGlobals.h"
#include "link/UsbDeviceLock.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "platform/SettingsStore.h"
#include "support/GuiTestHooks.h"
#include "support/LinkTestSupport.h"
#include "support/PollMark.h"
#include "support/ProgramState.h"
#include "support/TestTime.h"

namespace xcbtest {

inline bool RealDisplayWanted() { return qgetenv("DSP_XCB_TESTS") == "1" && !qgetenv("DISPLAY").isEmpty(); }

// Runs xdotool; the events it makes go through the X server like a user's.
inline bool XDo(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// xdotool's --sync would wait for ever when the pointer is there already;
// the server handles the move before the button events that follow it.
inline QStringList At(QPoint global) { return {"mousemove", QString::number(global.x()), QString::number(global.y())}; }

// A left click at a point of a widget (its centre by default).
inline bool XClick(QWidget* w, QPoint local = QPoint(-1, -1))
{
    if (local == QPoint(-1, -1))
        local = w->rect().center();
    return XDo(At(w->mapToGlobal(local)) + QStringList{"click", "1"});
}

// Presses at `from`, moves in a few steps to `to` and releases there.
inline bool XDrag(QWidget* w, QPoint from, QPoint to)
{
    QStringList args = At(w->mapToGlobal(from)) + QStringList{"mousedown", "1"};
    for (int step = 1; step <= 4; ++step)
        args += At(w->mapToGlobal(from + (to - from) * step / 4)) + QStringList{"sleep", "0.05"};
    return XDo(args + QStringList{"mouseup", "1"});
}

inline bool XKey(const QString& key) { return XDo({"key", key}); }

// The limit grows with slower builds and busy machines (testtime::Factor).
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 8000)
{
    return testtime::PumpUntil(done, timeoutMs);
}

// Lets the window manager and the program handle what is under way.
inline void PumpFor(int ms)
{
    PumpUntil([] { return false; }, ms);
}

// Runs `action` once `ready` holds, from inside whatever event loop is then
// running (a menu's or a modal box's); checks every 20 ms until stopped.
class WhenReady : public QObject {
public:
    WhenReady(std::function<bool()> ready, std::function<void()> action)
        : m_ready(std::move(ready)), m_action(std::move(action))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            if (!m_done && m_ready()) {
                m_done = true;
                m_timer.stop();
                m_action();
            }
        });
        m_timer.start();
    }
    bool Done() const { return m_done; }

private:
    std::function<bool()> m_ready;
    std::function<void()> m_action;
    QTimer m_timer;
    bool m_done = false;
};

class RealDisplayFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!RealDisplayWanted())
            GTEST_SKIP() << "real-display tests run under xvfb-run with DSP_XCB_TESTS=1 (scripts/test)";
        testing_gui::EnsureApp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.Start("127.0.0.1", 0));
        testing_program::PointProgramAtSimulator(dir, server.Port());
        testing_program::ResetProgramGlobals();
        app = std::make_unique<CHMX270App>();
        ASSERT_TRUE(app->InitInstance({"dspcontrol"}, std::make_shared<devsim::FakeHidBackend>(),
                                      std::make_shared<linktest::TcpConnectProbe>(), false));
        view = app->View();
        view->KillTimer(CHMX270View::IDT_AUTO_CONNECT);
        frame = app->MainFrame();
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        PumpFor(200);
        // Nothing under the pointer at the start.
        XDo(At(frame->geometry().bottomRight() + QPoint(40, 40)));
    }
    void TearDown() override
    {
        if (!app)
            return;
        app->ExitInstance();
        app.reset();
        server.Stop();
        testing_program::ReleaseProgramPlaces();
        testing_program::ResetProgramGlobals();
    }

    // Starts the connection; the download runs as a transfer.
    bool StartConnecting()
    {
        view->NetSocket().SetReachable(1);
        return view->ConnectNet();
    }
    bool Idle()
    {
        return g_bOnline == 1 && g_bBusy == 0 && g_pDisplayDlg && !g_pDisplayDlg->isVisible() && view->isEnabled();
    }
    // Returns once the download is in and the device has received every
    // frame the connect sends: the current name leaves after the download.
    void Connect()
    {
        ASSERT_TRUE(StartConnecting());
        ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 15000)) << "the download did not finish";
        ASSERT_TRUE(LinkQuiet());
    }
    // Everything queued or edited so far has reached the device (see
    // PollMark); a second round takes what the messages handled meanwhile
    // left to send.
    bool LinkQuiet()
    {
        for (int round = 0; round < 2; ++round) {
            const linktest::PollMark mark(core);
            if (!PumpUntil([&] { return mark.Passed(); }))
                return false;
        }
        return true;
    }
    size_t Frames(int type, int channel, int row)
    {
        return core.CountFrames(devsim::FrameFilter{.command = 0xA1, .type = type, .channel = channel, .row = row});
    }
    CKTV_OutData& Out(int i) { return *app->Document()->m_data.GetOutData(i); }

    QTemporaryDir dir;
    linktest::ScopedTiming timing{linktest::TestTiming()};
    devsim::DeviceCore core;
    devsim::TcpServer server{core};
    std::unique_ptr<CHMX270App> app;
    CHMX270View* view = nullptr;
    QWidget* frame = nullptr;
};

} // namespace xcbtest
