// The program finds the WiFi module on its own after it starts: the start-up
// timer starts the reachability poll, and the module it finds is connected.
// A module that misses one probe on the way (a slow start on a loaded
// machine) is looked for again, so the program still connects.
#include "MainWindowFixture.h"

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

class WifiStartUpTest : public MainWindowFixture, public ::testing::WithParamInterface<std::vector<int>> {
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

} // namespace
} // namespace e2e
