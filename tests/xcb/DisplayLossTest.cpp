// The built program on an X server of its own, connected to the simulator
// over loopback TCP, when that X server ends: the program ends too, and the
// simulator sees its connection close (the link stopped as a close stops it).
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

#include "devsim/DeviceCore.h"
#include "devsim/TcpServer.h"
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
    Child program({DSPCONTROL_PROGRAM},
                  {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "DSP_SETTINGS_FILE=" + settings,
                   "XDG_RUNTIME_DIR=" + dir.path().toStdString()});
    ASSERT_TRUE(program.Started());

    // Connected: the start-up connect has gone through the handshake and the
    // download, and the link goes on polling.
    ASSERT_TRUE(testtime::WaitUntil([&] { return core.FramesReceived() >= 30 || program.Exited(); },
                                    testtime::Limit(30000)));
    ASSERT_FALSE(program.Exited());
    const size_t ended = server.ConnectionsEnded();

    xvfb->Signal(SIGTERM);
    EXPECT_TRUE(testtime::WaitUntil([&] { return program.Exited(); }, testtime::Limit(15000)))
        << "the program lives on without its display";
    EXPECT_TRUE(testtime::WaitUntil([&] { return server.ConnectionsEnded() > ended; }, testtime::Limit(5000)));
    program.Kill();
    xvfb->Kill();
}

} // namespace
