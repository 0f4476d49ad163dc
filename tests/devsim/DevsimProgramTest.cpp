// The simulator program as scripts/run starts it: on port 0 it takes a free
// loopback port and writes its number to the port file once it listens; a
// port that is taken ends it with a message and no port file.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "devsim/DeviceCore.h"
#include "devsim/TcpServer.h"
#include "DevsimTestUtil.h"
#include "support/TestTime.h"

extern char** environ;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The simulator program with its output in a file; ended and reaped when the
// object goes.
class Devsim {
public:
    Devsim(std::vector<std::string> args, const std::string& outputFile)
    {
        args.insert(args.begin(), DEVSIM_PROGRAM);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Devsim()
    {
        if (m_pid > 0 && !m_exited) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Started() const { return m_pid > 0; }
    // True once the program has ended; status then holds its exit status.
    bool Exited()
    {
        if (m_exited)
            return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_exited = true;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return m_exited;
    }
    int Status() const { return m_status; }

private:
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_status = -1;
};

TEST(DevsimProgramTest, PortZeroTakesAFreePortAndReportsIt)
{
    QTemporaryDir dir;
    const std::string portFile = dir.filePath("port").toStdString();
    Devsim sim({"--quiet", "--tcp", "127.0.0.1:0", "--port-file", portFile}, dir.filePath("out").toStdString());
    ASSERT_TRUE(sim.Started());
    ASSERT_TRUE(testtime::WaitUntil([&] { return !ReadFile(portFile).empty() || sim.Exited(); },
                                    testtime::Limit(5000)));
    ASSERT_FALSE(sim.Exited()) << ReadFile(dir.filePath("out").toStdString());
    const int port = std::stoi(ReadFile(portFile));
    ASSERT_GT(port, 0);
    ASSERT_LE(port, 65535);

    // The reported port is the simulator's: a status request there is answered.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    const std::vector<uint8_t> request = devsim::test::Request(9, 3).Encode();
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, testtime::Limit(3000)), 1);
    uint8_t reply[64];
    EXPECT_GT(::recv(fd, reply, sizeof reply, 0), 0);
    ::close(fd);
}

TEST(DevsimProgramTest, TakenPortEndsItWithAMessageAndNoPortFile)
{
    devsim::DeviceCore core;
    devsim::TcpServer other(core);
    ASSERT_TRUE(other.Start("127.0.0.1", 0));
    QTemporaryDir dir;
    const std::string portFile = dir.filePath("port").toStdString();
    const std::string output = dir.filePath("out").toStdString();
    Devsim sim({"--quiet", "--tcp", "127.0.0.1:" + std::to_string(other.Port()), "--port-file", portFile}, output);
    ASSERT_TRUE(sim.Started());
    ASSERT_TRUE(testtime::WaitUntil([&] { return sim.Exited(); }, testtime::Limit(5000)));
    EXPECT_EQ(sim.Status(), 2);
    EXPECT_NE(ReadFile(output).find("devsim: "), std::string::npos) << ReadFile(output);
    EXPECT_EQ(access(portFile.c_str(), F_OK), -1);
}

} // namespace
