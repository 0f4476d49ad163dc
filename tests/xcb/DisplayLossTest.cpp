// The built program on an X server of its own, connected to the simulator
// over loopback TCP, when that X server ends: the program ends too, and the
// simulator sees its connection close (the link stopped as a close stops it).
// A value typed just before the display goes reaches the device first.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "app/HMX270App.h"
#include "app/HMX270View.h"
#include "app/MainFrm.h"
#include "controls/NumEdit.h"
#include "devsim/DeviceCore.h"
#include "devsim/FakeHidBackend.h"
#include "devsim/TcpServer.h"
#include "e2e/DeviceImages.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SendScheduler.h"
#include "pages/output/OutputDlg.h"
#include "platform/ByteOrder.h"
#include "support/GuiTestHooks.h"
#include "support/LinkTestSupport.h"
#include "support/ProgramState.h"
#include "support/TestTime.h"

extern char** environ;

namespace {

bool Wanted() { return qgetenv("DSP_XCB_TESTS") == "1"; }

// A child program; killed and reaped when the object goes, so nothing is left
// running whatever the test found.
class Child {
public:
    // `fdToKeep`, when not -1, is given to the program as its descriptor 3.
    Child(std::vector<std::string> args, const std::vector<std::string>& extraEnv, int fdToKeep = -1)
    {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            bool replaced = false;
            for (const std::string& x : extraEnv)
                replaced = replaced || entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
            if (!replaced)
                env.push_back(entry);
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (fdToKeep >= 0)
            posix_spawn_file_actions_adddup2(&actions, fdToKeep, 3);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() { Kill(); }
    bool Started() const { return m_pid > 0; }
    bool Exited()
    {
        if (m_pid <= 0 || m_exited)
            return true;
        m_exited = waitpid(m_pid, nullptr, WNOHANG) == m_pid;
        return m_exited;
    }
    void Signal(int sig)
    {
        if (!Exited())
            kill(m_pid, sig);
    }
    void Kill()
    {
        if (m_pid > 0 && !Exited()) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_exited = true;
        }
    }

private:
    pid_t m_pid = -1;
    bool m_exited = false;
};

// Xvfb on a free display number, which it reports once it accepts clients.
std::string StartXvfb(std::unique_ptr<Child>& xvfb)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    xvfb = std::make_unique<Child>(
        std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1600x1000x24"},
        std::vector<std::string>{}, fds[1]);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (xvfb->Started() && poll(&p, 1, testtime::Limit(10000)) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

// The program on Xvfb of its own, reading its settings from `settings`.
std::unique_ptr<Child> StartProgram(const std::string& display, const QTemporaryDir& dir, const std::string& settings)
{
    return std::make_unique<Child>(std::vector<std::string>{DSPCONTROL_PROGRAM},
                                   std::vector<std::string>{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                                                            "DSP_SETTINGS_FILE=" + settings,
                                                            "XDG_RUNTIME_DIR=" + dir.path().toStdString()});
}

TEST(DisplayLossTest, ProgramEndsAndClosesItsLinkWhenTheDisplayGoes)
{
    if (!Wanted())
        GTEST_SKIP() << "real-display test (DSP_XCB_TESTS=1)";
    devsim::DeviceCore core;
    devsim::TcpServer server(core);
    ASSERT_TRUE(server.Start("127.0.0.1", 0));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string settings = dir.filePath("settings.ini").toStdString();
    std::ofstream(settings) << "[Link]\nWifiAddress=127.0.0.1\nWifiPort=" << server.Port() << "\n";

    std::unique_ptr<Child> xvfb;
    const std::string display = StartXvfb(xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    std::unique_ptr<Child> program = StartProgram(display, dir, settings);
    ASSERT_TRUE(program->Started());

    // Connected: the start-up connect has gone through the handshake and the
    // download, and the link goes on polling.
    ASSERT_TRUE(testtime::WaitUntil([&] { return core.FramesReceived() >= 30 || program->Exited(); },
                                    testtime::Limit(30000)));
    ASSERT_FALSE(program->Exited());
    const size_t ended = server.ConnectionsEnded();

    xvfb->Signal(SIGTERM);
    EXPECT_TRUE(testtime::WaitUntil([&] { return program->Exited(); }, testtime::Limit(15000)))
        << "the program lives on without its display";
    EXPECT_TRUE(testtime::WaitUntil([&] { return server.ConnectionsEnded() > ended; }, testtime::Limit(5000)));
    program->Kill();
    xvfb->Kill();
}

constexpr e2e::Roles kMap{0x03, 0x01, 0x09, 0x07, 0x0f, 0x12, 0x16, 0x17};
const size_t kHighPassAt = e2e::OutAt(0) + size_t(kOutRowXover) * kRowSize;
constexpr QSize kScreen{1600, 1000}; // the program's own Xvfb

// A used unit (eight outputs at levels 200..207, its own map, stored presets
// and master volume, output 1 playing from 80 Hz) and where the high-pass
// field of output 1 lies on the program's own screen. Both come from the
// program's objects, built here: the blocks as its records write them, the
// field where its window puts it (centred on a screen without a window
// manager).
QPoint PrepareUnitAndFindHighPass(devsim::DeviceCore& core, uint16_t port)
{
    testing_gui::EnsureApp();
    QTemporaryDir dir;
    testing_program::PointProgramAtSimulator(dir, port);
    testing_program::ResetProgramGlobals();
    QPoint field;
    {
        CHMX270App app;
        if (!app.InitInstance({"dspcontrol"}, std::make_shared<devsim::FakeHidBackend>(),
                              std::make_shared<linktest::TcpConnectProbe>(), false))
            return {};
        CHMX270View* view = app.View();
        view->KillTimer(CHMX270View::IDT_AUTO_CONNECT);
        core.FactoryReset();
        core.SetOutputCount(8);
        core.Modify([&](devsim::DeviceState& s) {
            std::copy(kMap.begin(), kMap.end(), s.m_outputMap.begin());
            platform::WriteLE16(s.m_sysLevel.data(), 52);
        });
        for (int slot = 0; slot <= kPresetSlots; ++slot) {
            for (int o = 0; o < kMaxOutputs; ++o) {
                std::lock_guard lock(g_csSend);
                CKTV_OutData* out = app.Document()->m_data.GetOutData(o);
                out->SetGain(200 + 10 * slot + o);
                out->WriteToImage();
                std::vector<uint8_t> block(g_CurrentImage.out[o].bytes, g_CurrentImage.out[o].bytes + kOutBlockSize);
                block[kOutRoleByte] = kMap[size_t(o)];
                core.SetImageBytes(slot, e2e::OutAt(o), block);
                out->SetAllDirty(0);
            }
        }
        core.SetImageBytes(0, kHighPassAt, {0x50, 0x00, 0x00, 0x01, 0x40, 0x1f, 0x00, 0x01});
        CMainFrame* frame = app.MainFrame();
        const CNumEdit& edit = view->OutputPage()->m_editHpf;
        const QPoint topLeft((kScreen.width() - frame->width()) / 2, (kScreen.height() - frame->height()) / 2);
        field = topLeft + edit.mapTo(frame, edit.rect().center());
        app.ExitInstance();
    }
    testing_program::ReleaseProgramPlaces();
    testing_program::ResetProgramGlobals();
    return field;
}

// Runs xdotool on `display` and waits for it.
bool XDoOn(const std::string& display, std::vector<std::string> args)
{
    args.insert(args.begin(), "/usr/bin/xdotool");
    Child xdo(std::move(args), {"DISPLAY=" + display});
    return xdo.Started() && testtime::WaitUntil([&] { return xdo.Exited(); }, testtime::Limit(10000));
}

// A high-pass typed 80 -> 2000 Hz on a device that answers 60 ms late, and
// the display goes once the ramp's first step has reached the device: the
// device gets the typed value, and holds every other byte it held.
TEST(DisplayLossTest, TheEditsGoBeforeTheProgramEndsWhenTheDisplayGoes)
{
    if (!Wanted())
        GTEST_SKIP() << "real-display test (DSP_XCB_TESTS=1)";
    devsim::DeviceCore core;
    devsim::TcpServer server(core);
    ASSERT_TRUE(server.Start("127.0.0.1", 0));
    const QPoint field = PrepareUnitAndFindHighPass(core, server.Port());
    ASSERT_FALSE(field.isNull());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string settings = dir.filePath("settings.ini").toStdString();
    std::ofstream(settings) << "[Link]\nWifiAddress=127.0.0.1\nWifiPort=" << server.Port() << "\n";

    std::unique_ptr<Child> xvfb;
    const std::string display = StartXvfb(xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    std::unique_ptr<Child> program = StartProgram(display, dir, settings);
    ASSERT_TRUE(program->Started());
    // Connected and settled: the download is in and the link polls.
    const devsim::FrameFilter poll{.command = dev::kCmdRequest, .type = kBlockSystem, .channel = SYS_ITEM_STATUS};
    ASSERT_TRUE(testtime::WaitUntil([&] { return core.CountFrames(poll) >= 5 || program->Exited(); },
                                    testtime::Limit(30000)));
    ASSERT_FALSE(program->Exited());
    devsim::DeviceState expected = core.Snapshot();
    platform::WriteLE16(expected.m_images[0].data() + kHighPassAt, 2000);
    core.AddFault({devsim::FailureMode::ReplyDelay, -1, {}, 60});

    const devsim::FrameFilter xoverWrite{.command = 0xA1, .type = kBlockOut, .channel = 0, .row = kOutRowXover};
    // The window takes input once the progress window of the connect has
    // gone: until the ramp starts, the value is typed again.
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        ASSERT_TRUE(XDoOn(display, {"mousemove", std::to_string(field.x()), std::to_string(field.y()), "click", "1",
                                    "key", "ctrl+a", "type", "2000"}));
        ASSERT_TRUE(XDoOn(display, {"key", "Return"}));
        started = testtime::WaitUntil([&] { return core.CountFrames(xoverWrite) >= 1; }, testtime::Limit(3000));
    }
    ASSERT_TRUE(started) << "the typed value did not start its ramp";
    xvfb->Signal(SIGTERM);
    EXPECT_TRUE(testtime::WaitUntil([&] { return program->Exited(); }, testtime::Limit(15000)))
        << "the program lives on without its display";
    EXPECT_EQ(platform::ReadLE16(core.Snapshot().m_images[0].data() + kHighPassAt), 2000);
    e2e::ExpectDeviceHolds(core.Snapshot(), expected, "the device");
    program->Kill();
    xvfb->Kill();
}

} // namespace
