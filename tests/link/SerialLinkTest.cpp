// The serial link against the simulated processor on a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "devsim/FakeHidBackend.h"
#include "devsim/PtyPort.h"
#include "platform/UserMessages.h"
#include "link/LinkController.h"
#include "link/LinkGlobals.h"
#include "model/Globals.h"
#include "platform/SettingsStore.h"
#include "support/LinkTestSupport.h"
#include "support/RecordingReceiver.h"
#include "support/TestTime.h"

namespace {

using namespace std::chrono_literals;

// The link half with the view's connected display recorded.
class DisplayedController final : public CLinkController {
public:
    using CLinkController::CLinkController;
    bool connectedUi = false;

protected:
    void SetConnectedUI(bool connected) override { connectedUi = connected; }
};

class SerialLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SettingsStore::SetFileForTesting(QString::fromStdString(linktest::MakeTempDir() + "/settings.ini"));
        g_nConnectType = 0;
        g_bLinkOpen = 0;
        g_bUpgradeMode = 0;
        g_bHandshakePending = 0;
        g_bFirmwareRequired = 0;
        g_strWifiIP = "127.0.0.1";
        ASSERT_TRUE(pty.Open());
        link = std::make_unique<DisplayedController>(std::make_shared<devsim::FakeHidBackend>(),
                                                 std::make_shared<linktest::TcpConnectProbe>());
        link->SetNotifyTarget(&rx);
        link->NetSocket().SetTarget("127.0.0.1", 1);
    }
    void TearDown() override
    {
        link.reset();
        platform::SettingsStore::SetFileForTesting({});
    }
    void Connect()
    {
        EXPECT_FALSE(link->OpenSerial()); // "NULL" until a port is set
        platform::SettingsStore::SetString("Link", "SerialPort", QString::fromStdString(pty.SlavePath()));
        ASSERT_TRUE(link->OpenSerial());
        g_nConnectType = 3;
        link->connectedUi = true; // the view shows the open link
        link->StartComm(1);
    }
    bool WaitQueueEmpty(int ms = 3000)
    {
        return testtime::WaitUntil([&] { return link->Command().GetQueueCount() == 0; }, ms);
    }

    // Scaled gently: the port's 500 ms wait stays long enough for a busy machine.
    linktest::ScopedTiming timing{linktest::TestTiming(2)};
    RecordingReceiver rx;
    devsim::DeviceCore core;
    devsim::PtyPort pty{core};
    std::unique_ptr<DisplayedController> link;
};

TEST_F(SerialLinkTest, WriteIsAcknowledgedAndRequestAnsweredIntoTheImage)
{
    Connect();
    const std::vector<uint8_t> row = {0x64, 0, 0, 0, 0, 0, 0, 0};
    link->Command().AddCommand(linktest::MakeFrame(0xA1, 4, 5, 33, row));
    ASSERT_TRUE(WaitQueueEmpty());
    EXPECT_EQ(core.ImageBytes(0, kOutBlockOffset + 5 * kOutBlockSize + 33 * 8, 8), row);

    link->Command().AddCommand(linktest::MakeFrame(0xA2, 9, SYS_ITEM_STATUS, 0, std::vector<uint8_t>(8, 0)));
    EXPECT_TRUE(rx.WaitFor(WM_DEVICE_STATUS));
    EXPECT_EQ(rx.Count(WM_LINK_FAILED), 0);
    link->StopComm(true);
    link->CloseSerial();
}

TEST_F(SerialLinkTest, SilentDeviceIsTriedAgainThenTheLinkFails)
{
    core.AddFault({devsim::FailureMode::Silence});
    Connect();
    link->Command().AddCommand(linktest::StatusPoll());
    ASSERT_TRUE(rx.WaitFor(WM_LINK_FAILED));
    EXPECT_EQ(rx.Messages(WM_LINK_FAILED)[0].lParam, 3);
    EXPECT_GE(core.FramesReceived(), 2u); // written again before giving up
    link->OnLinkFailed(0, 3);
    EXPECT_FALSE(link->IsConnected());
    EXPECT_FALSE(link->SerialPort().IsOpen());
    EXPECT_FALSE(link->connectedUi);
    EXPECT_EQ(g_nConnectType, 0);
}

TEST_F(SerialLinkTest, ClosingLeavesNoLinkShownOnlineOrSelected)
{
    Connect();
    g_bOnline = 1;
    link->Command().AddCommand(linktest::StatusPoll());
    ASSERT_TRUE(rx.WaitFor(WM_DEVICE_STATUS));
    link->Disconnect();
    EXPECT_FALSE(link->IsConnected());
    EXPECT_FALSE(link->SerialPort().IsOpen());
    EXPECT_EQ(g_bOnline, 0);
    EXPECT_FALSE(link->connectedUi);
    // No link type stays behind to block the next USB or WiFi connect.
    EXPECT_EQ(g_nConnectType, 0);
}

TEST_F(SerialLinkTest, BadReplyMakesTheFrameGoOutAgain)
{
    core.AddFault({devsim::FailureMode::BadChecksum, 1});
    Connect();
    link->Command().AddCommand(linktest::StatusPoll());
    ASSERT_TRUE(rx.WaitFor(WM_DEVICE_STATUS));
    EXPECT_TRUE(WaitQueueEmpty());
    devsim::FrameFilter polls;
    polls.type = 9;
    polls.channel = SYS_ITEM_STATUS;
    EXPECT_EQ(core.CountFrames(polls), 2u);
    EXPECT_EQ(rx.Count(WM_LINK_FAILED), 0);
    link->StopComm(true);
    link->CloseSerial();
}

TEST_F(SerialLinkTest, StopCommDuringAWaitReturnsPromptly)
{
    devlink::SetTiming(devlink::LinkTiming{});
    core.AddFault({devsim::FailureMode::Silence});
    Connect();
    link->Command().AddCommand(linktest::StatusPoll());
    ASSERT_TRUE(core.WaitForFrames(1, testtime::Limit(2000)));
    const auto start = std::chrono::steady_clock::now();
    link->StopComm(true);
    // Well inside the read time-out that an uninterruptible wait would sit out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(testtime::Limit(1000)));
    link->CloseSerial();
}

// While the program closes, each frame gets one try: silence, a bad reply or
// a retry reply ends the exchange as given up, and nothing is written again.
TEST_F(SerialLinkTest, OneTryGivesUpInsteadOfWritingAgain)
{
    platform::SettingsStore::SetString("Link", "SerialPort", QString::fromStdString(pty.SlavePath()));
    for (const devsim::FailureMode mode :
         {devsim::FailureMode::Silence, devsim::FailureMode::BadChecksum, devsim::FailureMode::RetryAlways}) {
        SCOPED_TRACE(devsim::FailureModeName(mode));
        core.ClearFaults();
        core.ClearLog();
        core.AddFault({mode});
        ASSERT_TRUE(link->OpenSerial());
        g_nConnectType = 3;
        link->Command().SetOneTry(true);
        link->StartComm(1);
        link->Command().AddCommand(linktest::StatusPoll());
        ASSERT_TRUE(testtime::WaitUntil([&] { return link->Command().GaveUp(); }, 3000));
        link->StopComm(true);
        link->CloseSerial();
        EXPECT_EQ(core.FramesReceived(), 1u);
        EXPECT_EQ(rx.Count(WM_LINK_FAILED), 0);
        link->Command().ClearQueue();
    }
}

// While a close waits and a mute hold's restore of the master switch is
// queued, a frame the unit refuses is answered by the refusal: it leaves the
// queue as refused and the frames behind it go, the restore last, whether the
// refusal came before the close began or while it waits. The link's stop
// forgets it, so the next link sends such a frame again.
TEST_F(SerialLinkTest, WhileACloseWaitsARefusedFrameLeavesAndTheNextGoes)
{
    platform::SettingsStore::SetString("Link", "SerialPort", QString::fromStdString(pty.SlavePath()));
    const devsim::FrameFilter mapWrite{.command = 0xA1, .type = 9, .channel = SYS_ITEM_OUTPUT_MAP};
    const size_t rowAt = kOutBlockOffset + 5 * kOutBlockSize + 33 * 8;
    constexpr size_t kMasterOnByte = 6; // of the level item
    for (const bool refusedBefore : {true, false}) {
        SCOPED_TRACE(refusedBefore ? "refused before the close" : "refused while the close waits");
        core.ClearFaults();
        core.ClearLog();
        core.AddFault({devsim::FailureMode::RetryAlways, -1, mapWrite});
        core.Modify([&](devsim::DeviceState& d) { d.m_sysLevel[kMasterOnByte] = 0; }); // a hold's mute
        const devsim::DeviceState before = core.Snapshot();
        ASSERT_TRUE(link->OpenSerial());
        g_nConnectType = 3;
        link->StartComm(1);
        if (!refusedBefore)
            link->Command().AnswerRefusals(true);
        link->Command().AddCommand(linktest::MakeFrame(0xA1, 9, SYS_ITEM_OUTPUT_MAP, 0, std::vector<uint8_t>(8, 0x13)));
        if (refusedBefore) {
            // Refused, and written again as the link does outside a close.
            ASSERT_TRUE(testtime::WaitUntil([&] { return core.CountFrames(mapWrite) >= 2; }, 3000));
            link->Command().AnswerRefusals(true);
        }
        const std::vector<uint8_t> row = {uint8_t(0x60 + refusedBefore), 0, 0, 0, 0, 0, 0, 0};
        link->Command().AddCommand(linktest::MakeFrame(0xA1, 4, 5, 33, row));
        std::vector<uint8_t> level(before.m_sysLevel.begin(), before.m_sysLevel.end());
        level[kMasterOnByte] = 1;
        std::unique_ptr<CSendData> restore = linktest::MakeFrame(0xA1, 9, SYS_ITEM_LEVEL, 0, level);
        restore->SetMasterRestore(1);
        link->Command().AddCommand(std::move(restore));
        ASSERT_TRUE(WaitQueueEmpty());
        EXPECT_EQ(core.ImageBytes(0, rowAt, 8), row);
        EXPECT_EQ(int(core.Snapshot().m_sysLevel[kMasterOnByte]), 1);
        EXPECT_EQ(core.Snapshot().m_outputMap, before.m_outputMap);
        EXPECT_TRUE(link->Command().AnyRefused());
        EXPECT_EQ(rx.Count(WM_LINK_FAILED), 0);
        link->StopComm(true);
        EXPECT_FALSE(link->Command().AnyRefused());
        link->CloseSerial();
    }
}

} // namespace
