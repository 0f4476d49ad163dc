// The TCP link against the simulated WiFi module on 127.0.0.1: exchanges,
// the resend-and-reconnect rule, a dropped connection, stopping, and the
// module's factory reset.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "devsim/FakeHidBackend.h"
#include "devsim/TcpServer.h"
#include "platform/UserMessages.h"
#include "link/LinkController.h"
#include "link/LinkGlobals.h"
#include "model/Globals.h"
#include "support/LinkTestSupport.h"
#include "support/RecordingReceiver.h"
#include "support/TestTime.h"

namespace {

using namespace std::chrono_literals;

class NetLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        devlink::SetUi(&ui);
        g_nConnectType = 0;
        g_bLinkOpen = 0;
        g_bUpgradeMode = 0;
        g_bHandshakePending = 0;
        g_bFirmwareRequired = 0;
        g_nOutChannels = 8;
        g_strWifiIP = "127.0.0.1";
        ASSERT_TRUE(server.Start("127.0.0.1", 0));
        link = std::make_unique<CLinkController>(std::make_shared<devsim::FakeHidBackend>(),
                                                 std::make_shared<linktest::TcpConnectProbe>());
        link->SetNotifyTarget(&rx);
        link->NetSocket().SetTarget("127.0.0.1", server.Port());
    }
    void TearDown() override
    {
        link.reset();
        devlink::SetUi(nullptr);
        ClearNetLinkState();
    }
    void Connect()
    {
        link->NetSocket().SetReachable(1);
        g_nConnectType = 2;
        ASSERT_TRUE(link->NetSocket().Connect());
        g_NetLinkState[0] = 1;
        link->StartComm(1);
    }
    bool WaitQueueEmpty(int ms = 3000)
    {
        return testtime::WaitUntil([&] { return link->Command().GetQueueCount() == 0; }, ms);
    }
    static devsim::FrameFilter StatusPolls()
    {
        devsim::FrameFilter f;
        f.type = 9;
        f.channel = 3;
        return f;
    }

    linktest::ScopedTiming timing{linktest::TestTiming()};
    linktest::RecordingLinkUi ui;
    RecordingReceiver rx;
    devsim::DeviceCore core;
    devsim::TcpServer server{core};
    std::unique_ptr<CLinkController> link;
};

TEST_F(NetLinkTest, WriteIsAcknowledgedAndRequestAnsweredIntoTheImage)
{
    Connect();
    const std::vector<uint8_t> row = {0x20, 0x4E, 0, 0, 0, 0, 0, 1};
    link->Command().AddCommand(linktest::MakeFrame(0xA1, 3, 4, 32, row));
    ASSERT_TRUE(WaitQueueEmpty());
    EXPECT_EQ(core.ImageBytes(0, kMusicBlockOffset + 4 * kMusicBlockSize + 32 * 8, 8), row);

    link->Command().AddCommand(linktest::MakeFrame(0xA2, 9, SYS_ITEM_LEVEL, 0, std::vector<uint8_t>(8, 0)));
    ASSERT_TRUE(WaitQueueEmpty());
    const auto state = core.Snapshot();
    EXPECT_EQ(std::memcmp(&g_SysLevel, state.m_sysLevel.data(), 8), 0);
    EXPECT_EQ(rx.Count(WM_LINK_FAILED), 0);
    link->StopComm(true);
}

TEST_F(NetLinkTest, SilentModuleGetsTheFrameTwiceThenTheLinkFails)
{
    core.AddFault({devsim::FailureMode::Silence});
    Connect();
    link->Command().AddCommand(linktest::StatusPoll());
    ASSERT_TRUE(rx.WaitFor(WM_LINK_FAILED));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(rx.Count(WM_LINK_FAILED), 1);
    EXPECT_EQ(core.CountFrames(StatusPolls()), 2u);
    EXPECT_GE(server.Connections(), 3u); // the first connection and one reconnect per silence
    link->OnLinkFailed(0, 0);
    EXPECT_EQ(g_nConnectType, 0);
    EXPECT_EQ(g_NetLinkState[0], 0);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0], "Connection failure!");
}

TEST_F(NetLinkTest, SilenceWithTheSubnetGoneFailsAtOnce)
{
    core.AddFault({devsim::FailureMode::Silence});
    Connect();
    // The adapter carrying the module's subnet disappears: no reconnect, no resend.
    CNet_Socket::SetAdapterSourceForTesting([] { return std::vector<std::pair<std::string, std::string>>{}; });
    link->Command().AddCommand(linktest::StatusPoll());
    ASSERT_TRUE(rx.WaitFor(WM_LINK_FAILED));
    EXPECT_EQ(rx.Messages(WM_LINK_FAILED)[0].lParam, 0);
    EXPECT_EQ(g_NetLinkState[0], 0);
    EXPECT_EQ(core.CountFrames(StatusPolls()), 1u);
    link->StopComm(true);
    CNet_Socket::SetAdapterSourceForTesting(nullptr);
}

TEST_F(NetLinkTest, DroppedConnectionReconnectsAndCompletes)
{
    core.AddFault({devsim::FailureMode::DropConnection, 1});
    Connect();
    link->Command().AddCommand(linktest::StatusPoll());
    ASSERT_TRUE(rx.WaitFor(WM_DEVICE_STATUS));
    EXPECT_TRUE(WaitQueueEmpty());
    EXPECT_GE(server.Connections(), 2u);
    EXPECT_EQ(rx.Count(WM_LINK_FAILED), 0);
    link->StopComm(true);
}

TEST_F(NetLinkTest, TwoRepliesInOneSegmentAnswerTwoFrames)
{
    core.AddFault({devsim::FailureMode::MergedReplies, 1});
    link->SetScheduler([] { return linktest::StatusPoll(); });
    Connect();
    EXPECT_TRUE(rx.WaitFor(WM_DEVICE_STATUS, 3));
    EXPECT_EQ(rx.Count(WM_LINK_FAILED), 0);
    link->StopComm(true);
}

TEST_F(NetLinkTest, ReplyInPiecesCompletesWithItsLastByte)
{
    // A 312-byte output block in 40-byte pieces, each a few milliseconds apart.
    core.AddFault({devsim::FailureMode::SplitReply, 1, {}, 5, 40});
    Connect();
    ASSERT_TRUE(server.WaitForConnections(2, testtime::Limit(2000))); // the probe's connect and the link's
    link->Command().AddCommand(linktest::MakeFrame(0xA2, 4, 7, 0x77, std::vector<uint8_t>(8, 0)));
    ASSERT_TRUE(rx.WaitFor(WM_PRESET_DATA_READY));
    const auto block = core.ImageBytes(0, kOutBlockOffset + 7 * kOutBlockSize, kOutBlockSize);
    EXPECT_EQ(std::memcmp(g_CurrentImage.out[7].bytes, block.data(), kOutBlockSize), 0);
    EXPECT_EQ(server.Connections(), 2u); // no reconnect on the way
    link->StopComm(true);
}

TEST_F(NetLinkTest, ReplyCutOffByAReconnectLeavesNothingForTheResentFrame)
{
    // The module sends the first bytes of a status reply and stalls longer
    // than the receive time-out: the link closes, connects again and sends
    // the poll again, which the module answers whole at once. The stall
    // outlasts the time-out with room to spare, and the module is back at
    // its accept well before the reconnect.
    const linktest::StalledReply stall = linktest::StalledReplyTiming();
    linktest::ScopedTiming slower(stall.timing);
    // Cut inside the sync bytes, inside the header, and inside the payload.
    for (size_t piece : {size_t(1), size_t(2), size_t(3), size_t(4), size_t(16), size_t(28)}) {
        SCOPED_TRACE(testing::Message() << "first piece of " << piece << " bytes");
        rx.Clear();
        core.ClearLog();
        core.AddFault({devsim::FailureMode::SplitReply, 1, StatusPolls(), stall.pieceGapMs, piece});
        const size_t connections = server.Connections();
        Connect();
        link->Command().AddCommand(linktest::StatusPoll());
        ASSERT_TRUE(rx.WaitFor(WM_DEVICE_STATUS));
        EXPECT_TRUE(WaitQueueEmpty());
        EXPECT_EQ(rx.Count(WM_LINK_FAILED), 0);
        EXPECT_EQ(core.CountFrames(StatusPolls()), 2u);
        EXPECT_GE(server.Connections(), connections + 2); // the link's and its reconnect
        link->StopComm(true);
        link->NetSocket().StopPoll(true);
        link->NetSocket().Close();
    }
}

TEST_F(NetLinkTest, StopCommDuringAWaitReturnsPromptly)
{
    devlink::SetTiming(devlink::LinkTiming{});
    core.AddFault({devsim::FailureMode::Silence});
    Connect();
    link->Command().AddCommand(linktest::StatusPoll());
    ASSERT_TRUE(core.WaitForFrames(1, testtime::Limit(2000)));
    std::this_thread::sleep_for(50ms);
    const auto start = std::chrono::steady_clock::now();
    link->StopComm(true);
    // Well inside the read time-out that an uninterruptible wait would sit out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(testtime::Limit(1000)));
    EXPECT_FALSE(link->IsCommThreadAlive());
}

TEST_F(NetLinkTest, WifiResetIsSentOnceAndReportedAfterItsWait)
{
    Connect();
    auto reset = linktest::MakeFrame(0xA1, 9, SYS_ITEM_WIFI_RESET, 0, std::vector<uint8_t>(8, 0));
    reset->SetLongOp(1);
    link->Command().AddCommand(std::move(reset));
    ASSERT_TRUE(rx.WaitFor(WM_WIFI_RESET_RESULT));
    EXPECT_EQ(rx.Messages(WM_WIFI_RESET_RESULT)[0].lParam, 0);
    EXPECT_TRUE(WaitQueueEmpty());
    std::this_thread::sleep_for(100ms);
    devsim::FrameFilter f;
    f.type = 9;
    f.channel = SYS_ITEM_WIFI_RESET;
    EXPECT_EQ(core.CountFrames(f), 1u);
    link->StopComm(true);
}

TEST_F(NetLinkTest, WifiResetResultOverWifiDropsTheLinkAndRestoresTheFactoryAddress)
{
    Connect();
    link->OnWifiResetResult(0, 0);
    EXPECT_EQ(g_nConnectType, 0);
    EXPECT_FALSE(link->NetSocket().IsOpen());
    EXPECT_EQ(link->NetSocket().IsReachable(), 0);
    EXPECT_EQ(g_strWifiIP, QString::fromLatin1(dev::kWifiDefaultAddress));
    EXPECT_EQ(g_nTcpPort, int(dev::kWifiDefaultPort));
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0], "Connection failure!");
    link->NetSocket().StopPoll(true); // nothing to look for at the factory address here
}

TEST_F(NetLinkTest, WifiResetResultOverUsbTellsTheOutcome)
{
    g_nConnectType = 1;
    g_bBusy = 1;
    link->OnWifiResetResult(0, 1);
    EXPECT_EQ(g_bBusy, 0);
    link->OnWifiResetResult(0, 0);
    const std::vector<QString> expected = {"Load WIFI factory default success", "Load WIFI factory default failure"};
    EXPECT_EQ(ui.Messages(), expected);
    EXPECT_EQ(g_strWifiIP, "127.0.0.1"); // the advanced dialog is not open: the address stays
    g_nConnectType = 0;
}

} // namespace
