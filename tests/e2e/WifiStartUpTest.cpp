// The program finds the WiFi module on its own after it starts: the start-up
// timer starts the reachability poll, and the module it finds is connected.
// A module that misses one probe on the way (a slow start on a loaded
// machine) is looked for again, so the program still connects; so is one
// that answers the probe before its TCP server listens (a module just
// powered on).
#include "MainWindowFixture.h"
#include "pages/output/OutRoute_Dlg.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

namespace e2e {
namespace {

// A probe of the simulator that misses the listed calls (1 the first).
class MissingProbe final : public devlink::ReachabilityProbe {
public:
    explicit MissingProbe(std::vector<int> missed) : m_missed(std::move(missed)) {}
    bool IsReachable(const std::string& address, uint16_t port, uint32_t timeoutMs,
                     const platform::ManualResetEvent& stop) override
    {
        const int call = ++m_calls;
        if (std::find(m_missed.begin(), m_missed.end(), call) != m_missed.end())
            return false;
        return m_probe.IsReachable(address, port, timeoutMs, stop);
    }
    int Calls() const { return m_calls; }

private:
    std::vector<int> m_missed;
    std::atomic<int> m_calls{0};
    linktest::TcpConnectProbe m_probe;
};

class WifiStartUpFixture : public MainWindowFixture {
protected:
    // The program as it starts, with `probe` as its reachability probe.
    void StartWith(std::shared_ptr<devlink::ReachabilityProbe> probe)
    {
        app->ExitInstance();
        app = std::make_unique<CHMX270App>();
        testing_program::ResetProgramGlobals();
        ASSERT_TRUE(app->InitInstance({"dspcontrol"}, bus, std::move(probe), false));
        view = app->View();
        view->ToggleLanguage(false);
        app->MainFrame()->show();
        testing_gui::ProcessEvents();
    }
};

class WifiStartUpTest : public WifiStartUpFixture, public ::testing::WithParamInterface<std::vector<int>> {};

TEST_P(WifiStartUpTest, TheModuleIsConnectedAfterTheStartUpTimer)
{
    auto probe = std::make_shared<MissingProbe>(GetParam());
    StartWith(probe);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(timers.Fire(*view, CHMX270View::IDT_AUTO_CONNECT));
    ASSERT_TRUE(PumpUntil([&] { return view->IsConnected() && g_nConnectType == 2; }, 20000))
        << "no link after " << probe->Calls() << " probes;" << BoxTexts();
    EXPECT_TRUE(ConnectSettled());
}

INSTANTIATE_TEST_SUITE_P(Probes, WifiStartUpTest,
                         ::testing::Values(std::vector<int>{},      // every probe answered
                                           std::vector<int>{1},     // the poll's first probe missed
                                           std::vector<int>{2},     // the connect's own probe missed
                                           std::vector<int>{2, 4}), // twice
                         [](const ::testing::TestParamInfo<std::vector<int>>& info) {
                             std::string name = "Missed";
                             for (int call : info.param)
                                 name += std::to_string(call);
                             return info.param.empty() ? std::string("NoneMissed") : name;
                         });

// A module that answers the ping whether or not its TCP server listens, as
// a module just powered on does; nothing outside the loopback range answers.
class PingAnswers final : public devlink::ReachabilityProbe {
public:
    bool IsReachable(const std::string& address, uint16_t, uint32_t, const platform::ManualResetEvent&) override
    {
        ++m_calls;
        return devsim::TcpServer::IsLoopbackAddress(address);
    }
    int Calls() const { return m_calls; }

private:
    std::atomic<int> m_calls{0};
};

// Keeps a loopback port bound without listening, so that a connect to it is
// refused and no other socket takes the port meanwhile.
class RefusingPort {
public:
    explicit RefusingPort(uint16_t port) : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_bound = m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    ~RefusingPort() { Release(); }
    bool Bound() const { return m_bound; }
    void Release()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
    bool m_bound = false;
};

// The simulator's server starts only after the program's first connect was
// refused. The poll tries again quietly (one box, from the first try), a
// connect the user asks for meanwhile shows its box each time, and once the
// server listens the program connects by itself and the used unit keeps
// every byte it holds.
using ModuleListensLateTest = WifiStartUpFixture;

TEST_F(ModuleListensLateTest, AModuleThatRefusesTheConnectsUntilItListensIsConnectedByItself)
{
    PrepareDevice(8, {0x16, 0x17, 0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12}, {0x16, 0x17, 0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12},
                  200, 44);
    const devsim::DeviceState before = core.Snapshot();
    const uint16_t port = server.Port();
    server.Stop();
    RefusingPort refusing(port);
    ASSERT_TRUE(refusing.Bound());
    auto probe = std::make_shared<PingAnswers>();
    StartWith(probe);
    ASSERT_FALSE(HasFatalFailure());
    auto failures = [&] {
        return std::count_if(boxes.Shown().begin(), boxes.Shown().end(),
                             [](const MessageBoxLook& box) { return box.text == g_strWifiFailEn; });
    };
    ASSERT_TRUE(timers.Fire(*view, CHMX270View::IDT_AUTO_CONNECT));
    // Each try of the poll pings twice (its own probe and the connect's):
    // three refused tries.
    ASSERT_TRUE(PumpUntil([&] { return probe->Calls() >= 6; }, 20000))
        << "the poll stopped after " << probe->Calls() << " probes;" << BoxTexts();
    EXPECT_FALSE(view->IsConnected());
    EXPECT_EQ(boxes.Count(), 1) << BoxTexts();
    EXPECT_EQ(failures(), 1) << BoxTexts();
    // The user's own connects are answered each time.
    for (int ask = 1; ask <= 2; ++ask) {
        view->NetSocket().SetReachable(1);
        QTest::mouseClick(view->ConnectButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_EQ(failures(), 1 + ask) << BoxTexts();
    }
    const int calls = probe->Calls();
    ASSERT_TRUE(PumpUntil([&] { return probe->Calls() >= calls + 4; }, 20000)) << "the poll stopped after the user's connects";
    EXPECT_EQ(boxes.Count(), 3) << BoxTexts();

    refusing.Release();
    ASSERT_TRUE(server.Start("127.0.0.1", port));
    ASSERT_TRUE(PumpUntil([&] { return view->IsConnected() && g_nConnectType == 2; }, 20000))
        << "no link after " << probe->Calls() << " probes;" << BoxTexts();
    EXPECT_TRUE(ConnectSettled());
    EXPECT_EQ(boxes.Count(), 3) << BoxTexts();
    ExpectDeviceHolds(core.Snapshot(), before, "the unit");
    for (int o = 0; o < 8; ++o)
        EXPECT_EQ(view->Strip(o)->LevelPos(), 200 + o) << "strip " << o + 1;
}

} // namespace
} // namespace e2e
