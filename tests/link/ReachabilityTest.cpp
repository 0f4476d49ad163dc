// Finding the WiFi module: the local-subnet rule, the ping's argument
// checks, and the poll that reports the module once per appearance.
#include <gtest/gtest.h>

#include "devsim/TcpServer.h"
#include "platform/UserMessages.h"
#include "link/LinkGlobals.h"
#include "link/Net_Socket.h"
#include "model/Globals.h"
#include "link/PingProbe.h"
#include "platform/Event.h"
#include "support/LinkTestSupport.h"
#include "support/RecordingReceiver.h"
#include "support/TestTime.h"

namespace {

TEST(SubnetRuleTest, FullMaskOctetsMustMatch)
{
    struct Case {
        const char *mask, *adapter, *module;
        bool on;
    } cases[] = {
        {"255.255.255.0", "192.168.1.20", "192.168.1.254", true},
        {"255.255.255.0", "192.168.1.20", "192.168.2.254", false},
        {"255.255.254.0", "192.168.1.20", "192.168.0.9", true},  // only two octets compared
        {"255.255.254.0", "192.168.1.20", "192.169.0.9", false},
        {"255.0.0.0", "127.0.0.1", "127.0.0.1", true},           // the loopback adapter
        {"255.0.0.0", "10.1.2.3", "11.1.2.3", false},
        {"0.0.0.0", "10.10.100.1", "10.10.100.254", false},      // no full octet: never
        {"255.255.255.0", "192.168.1.20", "not an address", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CNet_Socket::SubnetMatches(c.mask, c.adapter, c.module), c.on)
            << c.mask << " " << c.adapter << " " << c.module;
}

TEST(SubnetRuleTest, LoopbackAdapterCountsAsLocal)
{
    CNet_Socket net(std::make_shared<linktest::TcpConnectProbe>());
    net.SetTarget("127.0.0.1", 1);
    EXPECT_TRUE(net.IsOnDeviceSubnet());
}

TEST(PingProbeTest, OnlyDottedIPv4ReachesTheCommand)
{
    std::vector<std::vector<std::string>> runs;
    int status = 0;
    // The runner is injected: it records each argument list and returns the status, where 0 means
    // the host answered.
    devlink::PingProbe probe([&](const std::vector<std::string>& argv, uint32_t, const platform::ManualResetEvent&) {
        runs.push_back(argv);
        return status;
    });
    platform::ManualResetEvent stop;
    // Each string fails the dotted-IPv4 check before any command runs: shell text, option text,
    // host names, too few octets, IPv6, a trailing space, hex, or a trailing letter.
    for (const char* bad : {"", "10.10.100.254; reboot", "-c 1000 127.0.0.1", "host.example", "1.2.3", "::1",
                            "127.0.0.1 ", "0x7f.0.0.1", "127.000.000.001x"})
        EXPECT_FALSE(probe.IsReachable(bad, 8899, 3000, stop)) << bad;
    EXPECT_TRUE(runs.empty());

    EXPECT_TRUE(probe.IsReachable("127.0.0.1", 8899, 3000, stop));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].front(), "ping");
    EXPECT_EQ(runs[0].back(), "127.0.0.1");
    // The address follows "--", so the ping command cannot read it as an option.
    EXPECT_EQ(runs[0][runs[0].size() - 2], "--");
    status = 1; // no answer: the tool's failure status
    EXPECT_FALSE(probe.IsReachable("127.0.0.1", 8899, 3000, stop));
}

// The socket takes its address and port from the global WiFi settings, so changes in settings
// reach the next connect.
TEST(ReachabilityPollTest, ConnectGoesToTheAddressAndPortSettings)
{
    devsim::DeviceCore core;
    devsim::TcpServer server(core);
    ASSERT_TRUE(server.Start("127.0.0.1", 0));
    // The settings as the advanced dialog or start-up leave them.
    g_strWifiIP = "127.0.0.1";
    g_nTcpPort = server.Port();
    auto probe = std::make_shared<linktest::TcpConnectProbe>();
    CNet_Socket net(probe);
    EXPECT_EQ(net.Address(), "127.0.0.1");
    EXPECT_EQ(net.Port(), server.Port());
    net.SetReachable(1);
    ASSERT_TRUE(net.Connect());
    EXPECT_TRUE(server.WaitForConnections(1, testtime::Limit(2000)));
    net.Close();
    // Setting the target through the socket changes the settings too.
    CNet_Socket::SetTarget("127.0.0.2", 1);
    EXPECT_EQ(g_strWifiIP, "127.0.0.2");
    EXPECT_EQ(g_nTcpPort, 1);
}

TEST(ReachabilityPollTest, ModuleIsReportedOncePerAppearance)
{
    // Shorter timings so the poll thread fires within the wait below; the default is restored at
    // the end.
    devlink::SetTiming(linktest::TestTiming(100));
    devsim::DeviceCore core;
    devsim::TcpServer server(core);
    ASSERT_TRUE(server.Start("127.0.0.1", 0));
    RecordingReceiver rx;
    CNet_Socket net(std::make_shared<linktest::TcpConnectProbe>());
    net.SetNotifyTarget(&rx);
    net.SetTarget("127.0.0.1", server.Port());
    platform::ManualResetEvent interrupt;
    g_bUpgradeDone = 0;
    EXPECT_EQ(net.Poll(nullptr, interrupt), 1);
    // The second poll still finds the module but posts nothing, because it is already marked as
    // found.
    EXPECT_EQ(net.Poll(nullptr, interrupt), 1);
    EXPECT_EQ(rx.Count(WM_WIFI_REACHABLE), 1);

    // The poll thread does the same on its timer and stops promptly.
    net.SetReachable(0);
    net.StartPoll();
    EXPECT_TRUE(rx.WaitFor(WM_WIFI_REACHABLE, 2, 3000));
    net.StopPoll(true);
    EXPECT_FALSE(net.IsPolling());
    EXPECT_EQ(rx.Count(WM_WIFI_REACHABLE), 2);
    devlink::SetTiming(devlink::LinkTiming{});
}

} // namespace
