// The USB link against the simulated processor on the fake HID bus: which
// devices are offered, the instance lock, exchanges, time-outs, stopping and
// unplugging.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "devsim/FakeHidBackend.h"
#include "platform/UserMessages.h"
#include "link/HidApiBackend.h"
#include "link/LinkController.h"
#include "link/LinkGlobals.h"
#include "model/Globals.h"
#include "support/LinkTestSupport.h"
#include "support/RecordingReceiver.h"
#include "support/TestTime.h"

namespace {

using namespace std::chrono_literals;

// Stands in for the controller so the unplug test can count output resets instead of changing any
// outputs; the test expects exactly one reset per removal.
class TestController : public CLinkController {
public:
    using CLinkController::CLinkController;
    int resets = 0;

protected:
    void ResetOutputsToDefaults() override { ++resets; }
};

class UsbLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        devlink::UsbDeviceLock::SetDirectoryForTesting(linktest::MakeTempDir());
        // Routes the link's user messages into the recorder so tests can count them; TearDown
        // clears this only after the link is gone, so no message reaches a destroyed recorder.
        devlink::SetUi(&ui);
        // The link's state lives in globals shared by every test in the process, so each test
        // starts with no link open, no upgrade or handshake pending and no device path chosen.
        g_nConnectType = 0;
        g_bLinkOpen = 0;
        g_bUpgradeMode = 0;
        g_bHandshakePending = 0;
        g_bFirmwareRequired = 0;
        g_strHidPath.clear();
        // With eight outputs, output 7 is the last one, which the block request in the exchange
        // test relies on to report the download complete.
        g_nOutChannels = 8;
        g_strWifiIP = "127.0.0.1"; // the reachability poll started by StopComm stays on loopback
        bus = std::make_shared<devsim::FakeHidBackend>();
        // The one device with the default vendor, product and version; OpenAnyHidDevice finds it
        // at path "fake-hid-1".
        bus->Attach(core, "fake-hid-1");
        link = std::make_unique<TestController>(bus, std::make_shared<linktest::TcpConnectProbe>());
        link->NetSocket().SetTarget("127.0.0.1", 1);
        link->SetNotifyTarget(&rx);
    }
    void TearDown() override
    {
        // The link goes first so its thread and device lock end before the UI pointer and the lock
        // directory are reset.
        link.reset();
        devlink::SetUi(nullptr);
        devlink::UsbDeviceLock::SetDirectoryForTesting({});
    }
    void Connect()
    {
        // The device must be open before StartComm, because the thread it starts exchanges frames
        // over that device.
        ASSERT_TRUE(link->OpenAnyHidDevice());
        link->StartComm(1);
    }
    // Polls until the command queue is empty and returns false if ms milliseconds pass first.
    bool WaitQueueEmpty(int ms = 3000)
    {
        return testtime::WaitUntil([&] { return link->Command().GetQueueCount() == 0; }, ms);
    }

    // Declared first among the members, so it is destroyed last, and the link's shortened timing
    // outlasts the link that uses it.
    linktest::ScopedTiming timing{linktest::TestTiming()};
    linktest::RecordingLinkUi ui;
    RecordingReceiver rx;
    devsim::DeviceCore core;
    std::shared_ptr<devsim::FakeHidBackend> bus;
    std::unique_ptr<TestController> link;
};

TEST_F(UsbLinkTest, OnlyTheProcessorWithItsVersionIsOffered)
{
    devsim::DeviceCore other;
    // Each of these three devices differs from the processor in exactly one of version, product or
    // vendor, so each id is checked on its own.
    bus->Attach(other, "old-release", dev::kUsbVid, dev::kUsbPid, 0x0100);
    bus->Attach(other, "other-product", dev::kUsbVid, 0x5751, dev::kUsbVer);
    bus->Attach(other, "other-vendor", 0x0484, dev::kUsbPid, dev::kUsbVer);
    ASSERT_TRUE(link->EnumerateHidDevices());
    EXPECT_EQ(g_HidPaths, QStringList{"fake-hid-1"});
}

TEST_F(UsbLinkTest, WriteIsAcknowledgedAndRequestAnsweredIntoTheImage)
{
    Connect();
    EXPECT_EQ(g_nConnectType, 1);
    // A row write: the device stores it and the frame leaves the queue.
    const std::vector<uint8_t> row = {1, 0, 0x2C, 0x01, 0, 0, 0, 9};
    // Writes row 31 of output 2, which the image holds at kOutBlockOffset + 2 * kOutBlockSize +
    // 248, since each row is 8 bytes and 31 * 8 = 248.
    link->Command().AddCommand(linktest::MakeFrame(0xA1, 4, 2, 31, row));
    ASSERT_TRUE(WaitQueueEmpty());
    EXPECT_EQ(core.ImageBytes(0, kOutBlockOffset + 2 * kOutBlockSize + 31 * 8, 8), row);

    // A block request: the reply lands in the image and, as the last output,
    // reports the download complete.
    std::vector<uint8_t> block(kOutBlockSize);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i * 7);
    core.SetImageBytes(0, kOutBlockOffset + 7 * kOutBlockSize, block);
    link->Command().AddCommand(linktest::MakeFrame(0xA2, 4, 7, 0x77, std::vector<uint8_t>(8, 0)));
    ASSERT_TRUE(rx.WaitFor(WM_PRESET_DATA_READY));
    // The reply was copied into the program's current image, not only stored on the device.
    EXPECT_EQ(std::memcmp(g_CurrentImage.out[7].bytes, block.data(), block.size()), 0);
    link->StopComm(true);
    EXPECT_EQ(rx.Count(WM_LINK_FAILED), 0);
}

TEST_F(UsbLinkTest, IdleLinkPollsTheScheduler)
{
    // With nothing queued, the idle thread asks the scheduler for a frame; here that frame is a
    // status poll, so a status report shows the scheduler was used.
    link->SetScheduler([] { return linktest::StatusPoll(); });
    Connect();
    EXPECT_TRUE(rx.WaitFor(WM_DEVICE_STATUS, 3));
    link->StopComm(true);
}

TEST_F(UsbLinkTest, SilentDeviceFailsOnceAfterTheTimeOut)
{
    core.AddFault({devsim::FailureMode::Silence});
    Connect();
    link->Command().AddCommand(linktest::StatusPoll());
    ASSERT_TRUE(rx.WaitFor(WM_LINK_FAILED));
    // Gives the still-running thread time to report a second failure if it were going to.
    std::this_thread::sleep_for(300ms); // the thread keeps turning until stopped
    EXPECT_EQ(rx.Count(WM_LINK_FAILED), 1);
    EXPECT_EQ(rx.Messages(WM_LINK_FAILED)[0].lParam, 0);

    // The view's handler: stop, tell the user, close, empty the queue.
    link->OnLinkFailed(0, 0);
    EXPECT_FALSE(link->IsConnected());
    EXPECT_EQ(g_nConnectType, 0);
    EXPECT_EQ(link->Command().GetQueueCount(), 0);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0], "Connection failure!");
    EXPECT_TRUE(link->IsDevicePathFree("fake-hid-1")); // the lock went with the link
    // The link is already closed, so this report adds no message.
    link->OnLinkFailed(0, 0); // a second report after closing does nothing
    EXPECT_EQ(ui.Messages().size(), 1u);
}

TEST_F(UsbLinkTest, RetryKeepsReadingUntilTheRealReply)
{
    core.AddFault({devsim::FailureMode::RetryOnce, 1});
    Connect();
    link->Command().AddCommand(linktest::StatusPoll());
    EXPECT_TRUE(rx.WaitFor(WM_DEVICE_STATUS));
    EXPECT_TRUE(WaitQueueEmpty());
    EXPECT_EQ(rx.Count(WM_LINK_FAILED), 0);
    link->StopComm(true);
}

// Checks that a stop interrupts the link's wait for a reply instead of waiting out the read
// time-out.
TEST_F(UsbLinkTest, StopCommDuringAWaitReturnsPromptly)
{
    // This test uses the default limits rather than the shortened test ones, so that a stop which
    // waited out the read would plainly take too long.
    devlink::SetTiming(devlink::LinkTiming{}); // the real 2 s and 3 s limits
    core.AddFault({devsim::FailureMode::Silence});
    Connect();
    link->Command().AddCommand(linktest::StatusPoll());
    ASSERT_TRUE(core.WaitForFrames(1, testtime::Limit(2000)));
    // Lets the thread settle inside its read wait before the stop.
    std::this_thread::sleep_for(50ms);
    const auto start = std::chrono::steady_clock::now();
    link->StopComm(true);
    const auto took = std::chrono::steady_clock::now() - start;
    // Well inside the 2 s read that an uninterruptible wait would sit out.
    EXPECT_LT(took, std::chrono::milliseconds(testtime::Limit(1000)));
    EXPECT_FALSE(link->IsCommThreadAlive());
    EXPECT_EQ(rx.Count(WM_LINK_FAILED), 0);
}

TEST_F(UsbLinkTest, UnplugMidExchangeFailsOnceAndResetsTheOutputs)
{
    link->RegisterHidNotification();
    // Each reply is delayed by 400 ms, so the unplug lands while an exchange is still waiting.
    core.AddFault({devsim::FailureMode::ReplyDelay, -1, {}, 400});
    Connect();
    link->Command().AddCommand(linktest::StatusPoll());
    ASSERT_TRUE(core.WaitForFrames(1, testtime::Limit(2000)));
    bus->Detach("fake-hid-1");
    ASSERT_TRUE(rx.WaitFor(WM_LINK_FAILED));
    ASSERT_TRUE(rx.WaitFor(WM_DEVICECHANGE));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(rx.Count(WM_LINK_FAILED), 1);

    const auto change = rx.Messages(WM_DEVICECHANGE)[0];
    EXPECT_EQ(change.wParam, DBT_DEVICEREMOVECOMPLETE);
    // The removed device's path travels in the message data as Latin-1 bytes.
    const QString path = QString::fromLatin1(reinterpret_cast<const char*>(change.data.data()), int(change.data.size()));
    link->OnDeviceChange(uint32_t(change.wParam), path);
    EXPECT_FALSE(link->IsConnected());
    EXPECT_EQ(g_nConnectType, 0);
    EXPECT_TRUE(g_strHidPath.isEmpty());
    EXPECT_EQ(link->resets, 1);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0], "Connection failure!");
    link->OnLinkFailed(0, 0); // arrives after the close: nothing more
    EXPECT_EQ(ui.Messages().size(), 1u);
}

TEST_F(UsbLinkTest, ArrivalConnectsAnIdleView)
{
    // The first device is unplugged before notifications start, so the only change seen is the
    // arrival of fake-hid-2 at a view with no link.
    bus->Detach("fake-hid-1");
    link->RegisterHidNotification();
    bus->Attach(core, "fake-hid-2");
    ASSERT_TRUE(rx.WaitFor(WM_DEVICECHANGE));
    const auto change = rx.Messages(WM_DEVICECHANGE).back();
    EXPECT_EQ(change.wParam, DBT_DEVICEARRIVAL);
    link->OnDeviceChange(DBT_DEVICEARRIVAL, "fake-hid-2");
    EXPECT_TRUE(link->IsConnected());
    EXPECT_EQ(g_strHidPath, "fake-hid-2");
    link->StopComm(true);
}

TEST_F(UsbLinkTest, SecondInstanceCannotTakeAnOpenDevice)
{
    devsim::DeviceCore second;
    bus->Attach(second, "fake-hid-2");
    Connect();
    EXPECT_EQ(g_strHidPath, "fake-hid-1");
    EXPECT_FALSE(link->IsDevicePathFree("fake-hid-1"));

    // Another copy of the program (its own lock) takes the other processor.
    devlink::UsbDeviceLock other;
    EXPECT_FALSE(other.Lock("fake-hid-1"));
    EXPECT_TRUE(other.Lock("fake-hid-2"));
    EXPECT_FALSE(link->IsDevicePathFree("fake-hid-2"));
    other.Unlock();
    EXPECT_TRUE(link->IsDevicePathFree("fake-hid-2"));
    link->StopComm(true);
    link->DisconnectUsb();
    EXPECT_TRUE(link->IsDevicePathFree("fake-hid-1"));
}

TEST_F(UsbLinkTest, LockOfAKilledHolderIsFree)
{
    // The child writes one byte through the pipe once it holds the lock, so the parent checks only
    // after the lock is taken.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        devlink::UsbDeviceLock lock;
        char ok = lock.Lock("fake-hid-1") ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        // The child never unlocks; only SIGKILL ends it, so no clean-up code runs.
        for (;;)
            pause();
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, '1');
    EXPECT_FALSE(link->IsDevicePathFree("fake-hid-1"));
    EXPECT_FALSE(link->OpenAnyHidDevice());
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    // A lock whose holder process has died reads as free, and the device can be opened again.
    EXPECT_TRUE(link->IsDevicePathFree("fake-hid-1"));
    EXPECT_TRUE(link->OpenAnyHidDevice());
    link->DisconnectUsb();
}

// Uses the real hidapi backend, so Enumerate lists whatever the machine has; the test only
// requires each listed path to be non-empty and a missing or empty path to open as nullptr.
TEST(HidApiBackendTest, EnumeratesAndRefusesMissingPathsCleanly)
{
    devlink::HidApiBackend backend;
    for (const auto& info : backend.Enumerate())
        EXPECT_FALSE(info.path.empty());
    EXPECT_EQ(backend.Open("/dev/does-not-exist/hidraw99"), nullptr);
    EXPECT_EQ(backend.Open(""), nullptr);
}

} // namespace
