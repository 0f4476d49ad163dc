// Firmware updates end to end: the link half against the simulated device's
// boot loader over the fake HID bus and loopback TCP, with generated update
// files, bad files, and every way the device can let the update down.
#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

#include <QTemporaryDir>

#include "SessionFixture.h"
#include "support/FirmwareFiles.h"

namespace {

using namespace std::chrono_literals;
using Buf = std::vector<uint8_t>;

// The update dialog's bar and status text and the boxes, as the link sets them.
class UpdateUi final : public devlink::LinkUi {
public:
    void ShowMessage(const QString& text, int code) override
    {
        std::lock_guard lock(m_mutex);
        m_messages.push_back(text);
        m_codes.push_back(code);
    }
    bool UpgradeDialogOpen() override { return true; }
    int UpgradeProgressPos() override { return pos.load(); }
    int UpgradeProgressUpper() override { return upper.load(); }
    void SetUpgradeProgress(int p) override { pos = std::min(p, upper.load()); }
    void SetUpgradeStatus(const QString& text) override
    {
        std::lock_guard lock(m_mutex);
        if (m_status.empty() || m_status.back() != text)
            m_status.push_back(text);
    }
    std::vector<QString> Messages() const
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    std::vector<QString> Status() const
    {
        std::lock_guard lock(m_mutex);
        return m_status;
    }
    bool Showed(const QString& text) const
    {
        const auto m = Messages();
        return std::find(m.begin(), m.end(), text) != m.end();
    }
    std::atomic<int> pos{0};
    std::atomic<int> upper{100};

private:
    mutable std::mutex m_mutex;
    std::vector<QString> m_messages;
    std::vector<int> m_codes;
    std::vector<QString> m_status;
};

devsim::FrameFilter Step(int code)
{
    devsim::FrameFilter f;
    f.command = 0xA1;
    f.type = 9;
    f.channel = code;
    return f;
}

devsim::FrameFilter StatusPolls()
{
    devsim::FrameFilter f;
    f.type = 9;
    f.channel = SYS_ITEM_STATUS;
    return f;
}

const QString kSuccess = QStringLiteral("Update successfully");
const QString kFailed = QStringLiteral("The firmware update failed");

class FirmwareUpdateTest : public e2e::SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        devlink::SetUi(&fwUi);
        core.SetEraseDelayMs(20);
        core.SetRestartDelayMs(20);
        core.SetIdentityAfterUpdate("MPQZ-DV2.01");
        g_strFirmwarePath = dir.filePath("update.bin");
        g_bUpgradeDone = 0;
        g_bCommAbort = 0;
        g_bUpgradeSucceeded = 0;
    }
    void TearDown() override
    {
        SessionFixture::TearDown();
        g_strFirmwarePath.clear();
        g_bUpgradeMode = 0;
        g_bUpgradeDone = 0;
    }

    void WriteUpdate(const Buf& file) { fwtest::WriteFile(g_strFirmwarePath.toStdString(), file); }
    CLinkSession::UpdateStart StartUsb() { return StartUsb(core); }
    CLinkSession::UpdateStart StartUsb(devsim::DeviceCore& device)
    {
        // No WiFi module: the poll that runs while no link is open must not
        // find the simulator's TCP port.
        session->NetSocket().SetTarget("127.0.0.1", 1);
        bus->Attach(device, "fake-hid-1");
        const auto started = session->StartUsbUpdate("fake-hid-1");
        fwUi.upper = g_nFwPacketCount; // as the dialog sets its bar
        return started;
    }
    CLinkSession::UpdateStart StartTcp()
    {
        session->NetSocket().SetReachable(1);
        const auto started = session->StartWifiUpdate();
        fwUi.upper = g_nFwPacketCount;
        return started;
    }
    // The view's loop runs until the update has ended: its link is closed,
    // or a unit already back from its restart has connected again at once.
    bool PumpUntilEnded(int timeoutMs = 60000)
    {
        return PumpUntil([&] { return !session->IsConnected() || g_bUpgradeMode == 0; }, timeoutMs);
    }
    void ExpectSucceeded(const Buf& file) { ExpectSucceeded(core, file); }
    void ExpectSucceeded(devsim::DeviceCore& device, const Buf& file)
    {
        EXPECT_TRUE(fwUi.Showed(kSuccess));
        EXPECT_FALSE(fwUi.Showed(kFailed));
        EXPECT_EQ(fwUi.Status().back(), kSuccess);
        EXPECT_EQ(fwUi.pos.load(), fwUi.upper.load());
        EXPECT_EQ(g_bUpgradeSucceeded.load(), 1);
        EXPECT_EQ(g_bUpgradeMode.load(), 0);
        EXPECT_EQ(g_nConnectType, session->IsConnected() ? 1 : 0); // the update's own link is closed
        EXPECT_EQ(device.UpdatesCompleted(), 1);
        EXPECT_EQ(device.Snapshot().m_identity, "MPQZ-DV2.01");
        const bool dsp = file.size() >= 0x40004;
        if (dsp) {
            EXPECT_EQ(device.DspFlash(), fwtest::DspImageOf(file));
        }
        const bool mcu = !dsp || file.size() > 0x40008;
        if (mcu) {
            const Buf image = fwtest::McuImageOf(file);
            EXPECT_EQ(device.McuStartRecord(), Buf(image.begin(), image.begin() + 4));
            Buf got = device.McuData();
            ASSERT_GE(got.size(), image.size() - 4);
            EXPECT_EQ(Buf(got.begin(), got.begin() + long(image.size() - 4)), Buf(image.begin() + 4, image.end()));
            EXPECT_EQ(Buf(got.begin() + long(image.size() - 4), got.end()),
                      Buf(got.size() - (image.size() - 4), 0xFF));
        }
    }
    void ExpectFailed()
    {
        EXPECT_TRUE(fwUi.Showed(kFailed));
        EXPECT_FALSE(fwUi.Showed(kSuccess));
        EXPECT_EQ(fwUi.Status().back(), kFailed);
        EXPECT_EQ(g_bUpgradeSucceeded.load(), 0);
        EXPECT_EQ(g_bUpgradeMode.load(), 0);
        EXPECT_FALSE(session->IsCommThreadAlive());
    }

    // A fresh device for each update of a test.
    devsim::DeviceCore& NewDevice()
    {
        devsim::DeviceCore& d = devices.emplace_back();
        d.SetEraseDelayMs(20);
        d.SetRestartDelayMs(20);
        d.SetIdentityAfterUpdate("MPQZ-DV2.01");
        return d;
    }

    QTemporaryDir dir;
    UpdateUi fwUi;
    std::deque<devsim::DeviceCore> devices;
};

TEST_F(FirmwareUpdateTest, UsbUpdateSendsEachImageExactly)
{
    // goneBeforeRead: the unit restarts as it answers the end frame, before
    // the program can read the answer, as a real unit may: the program's
    // reads fail and the removal comes, and the update the unit took whole
    // is still a success.
    const struct {
        const char* what;
        Buf file;
        bool goneBeforeRead;
    } cases[] = {
        {"MCU only", fwtest::McuFile(1000), false},
        {"DSP only", fwtest::DspFile(), false},
        {"DSP and MCU", fwtest::DspFile(301), false},
        {"MCU only, the unit gone before its last answer is read", fwtest::McuFile(1000), true},
        {"DSP only, the unit gone before its last answer is read", fwtest::DspFile(), true},
        {"DSP and MCU, the unit gone before its last answer is read", fwtest::DspFile(301), true},
    };
    // The device leaves the bus when it restarts after HEXApply and after the
    // end frame: neither removal may end the update or the success.
    session->RegisterHidNotification();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        devsim::DeviceCore& device = NewDevice();
        if (c.goneBeforeRead)
            device.AddFault({devsim::FailureMode::RestartAtOnce, 1, Step(HEXEnd)});
        fwUi.pos = 0;
        g_bUpgradeSucceeded = 0;
        WriteUpdate(c.file);
        ASSERT_EQ(StartUsb(device), CLinkSession::kUpdateStarted);
        ASSERT_TRUE(PumpUntilEnded());
        ExpectSucceeded(device, c.file);
        // The boot entry, then one HEXApply that the device restarts after.
        EXPECT_GT(device.BootEntryReports(), 0u);
        EXPECT_EQ(device.CountFrames(Step(HEXApply)), 1u);
        const auto status = fwUi.Status();
        EXPECT_EQ(status.front(), "Connected Usb");
        EXPECT_NE(std::find(status.begin(), status.end(), "Firmware update begins Do not interrupt"), status.end());
        EXPECT_NE(std::find(status.begin(), status.end(), "Programming Do not interrupt"), status.end());
        if (c.file.size() >= 0x40004) {
            EXPECT_NE(std::find(status.begin(), status.end(), "Erasing......"), status.end());
        }
        // The device restarts after the update and comes back; the idle
        // program connects to it. Only then is the path free for the next
        // device: a restart still under way would plug this one in over it.
        ASSERT_TRUE(PumpUntil([&] { return session->IsConnected() && g_bOnline == 1; }));
        EXPECT_FALSE(fwUi.Showed(kFailed));
        EXPECT_FALSE(fwUi.Showed("Connection failure!"));
        session->Disconnect();
        bus->Detach("fake-hid-1");
        ASSERT_TRUE(PumpUntilHandled()); // the unplug, before the next update starts
    }
}

TEST_F(FirmwareUpdateTest, TcpUpdateOfAnMcuImage)
{
    const Buf file = fwtest::McuFile(97);
    WriteUpdate(file);
    ASSERT_EQ(StartTcp(), CLinkSession::kUpdateStarted);
    ASSERT_TRUE(PumpUntilEnded());
    ExpectSucceeded(file);
    EXPECT_EQ(fwUi.Status().front(), "Connected NetWork");
}

TEST_F(FirmwareUpdateTest, TcpEndFrameWithoutAnswerStillCompletes)
{
    // The module need not answer the end frame: silence is success, only a
    // refusal is not.
    core.AddFault({devsim::FailureMode::Silence, 1, Step(HEXEnd)});
    const Buf file = fwtest::McuFile(60);
    WriteUpdate(file);
    ASSERT_EQ(StartTcp(), CLinkSession::kUpdateStarted);
    ASSERT_TRUE(PumpUntilEnded());
    ExpectSucceeded(file);
}

TEST_F(FirmwareUpdateTest, TcpUpdateOfDspAndMcuImages)
{
    const Buf file = fwtest::DspFile(48 * 3 + 4);
    WriteUpdate(file);
    ASSERT_EQ(StartTcp(), CLinkSession::kUpdateStarted);
    ASSERT_TRUE(PumpUntilEnded());
    ExpectSucceeded(file);
}

TEST_F(FirmwareUpdateTest, BadFilesAreRefusedBeforeTheDeviceIsTouched)
{
    const Buf dsp = fwtest::DspFile();
    const struct {
        const char* what;
        Buf file;
    } cases[] = {
        {"no tags", fwtest::Pattern(3000, 5)},
        {"short MCU image", fwtest::McuFile(2)},
        {"truncated", Buf(dsp.begin(), dsp.begin() + 100000)},
        {"foreign", Buf{'P', 'K', 3, 4, 20, 0, 0, 0}},
    };
    for (int tcp = 0; tcp < 2; ++tcp) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (tcp ? " over TCP" : " over USB"));
            WriteUpdate(c.file);
            EXPECT_EQ(tcp ? StartTcp() : StartUsb(), CLinkSession::kFileRefused);
            EXPECT_EQ(fwUi.Messages().back(), "Update file error!");
            EXPECT_FALSE(session->IsConnected());
            EXPECT_FALSE(bus->IsOpen("fake-hid-1"));
            EXPECT_EQ(g_bUpgradeMode.load(), 0);
            EXPECT_EQ(g_strFirmwarePath, dir.filePath("update.bin")); // kept for another try
        }
    }
    EXPECT_EQ(core.FramesReceived(), 0u);
    EXPECT_EQ(core.BootEntryReports(), 0u);
    EXPECT_EQ(server.Connections(), 0u);

    // A file that cannot be read: the message in the UI language, the path forgotten.
    g_bChinese = 1;
    g_strFirmwarePath = dir.filePath("missing.bin");
    EXPECT_EQ(StartUsb(), CLinkSession::kFileRefused);
    EXPECT_EQ(fwUi.Messages().back(), QString::fromUtf8("更新文件错误!"));
    EXPECT_TRUE(g_strFirmwarePath.isEmpty());
    EXPECT_EQ(core.FramesReceived(), 0u);
}

struct Knob {
    const char* what;
    devsim::Fault fault;
    bool dsp; // the step needs a DSP image
    // The unit is pulled out once the end frame has reached it, its answer
    // still half a second away: it has not restarted into the new firmware.
    bool pulledAtEnd = false;
};

TEST_F(FirmwareUpdateTest, UsbFaultsEndInTheFailureMessage)
{
    const Knob knobs[] = {
        {"silence during the erase", {devsim::FailureMode::Silence, -1, Step(IAP_DSP_REQUEST_INFO)}, true},
        {"a refused data frame", {devsim::FailureMode::RetryAlways, 1, Step(HEXData)}, false},
        {"a wrong checksum at the end", {devsim::FailureMode::ChecksumMismatch, 1, Step(HEXEnd)}, false},
        {"the link lost half-way", {devsim::FailureMode::DropConnection, 1, Step(HEXData)}, false},
        {"no restart after HEXApply", {devsim::FailureMode::NoRestart, 1, Step(HEXApply)}, false},
        {"pulled out at the end, which it would refuse", {devsim::FailureMode::ChecksumMismatch, 1, Step(HEXEnd)},
         false, true},
        {"pulled out at the end, which it would not answer", {devsim::FailureMode::Silence, 1, Step(HEXEnd)}, false,
         true},
    };
    session->RegisterHidNotification(); // an unplug reaches the view as well
    for (const Knob& k : knobs) {
        SCOPED_TRACE(k.what);
        UpdateUi knobUi;
        devlink::SetUi(&knobUi);
        core.ClearFaults();
        core.PowerCycle();
        core.ClearLog(); // the end frame waited for below is this update's, not an earlier row's
        core.AddFault(k.fault);
        if (k.pulledAtEnd)
            core.AddFault({devsim::FailureMode::ReplyDelay, 1, Step(HEXEnd), uint32_t(testtime::Limit(500))});
        WriteUpdate(k.dsp ? fwtest::DspFile() : fwtest::McuFile(48 * 5 + 4));
        ASSERT_EQ(StartUsb(), CLinkSession::kUpdateStarted);
        if (k.pulledAtEnd) {
            ASSERT_TRUE(core.WaitForFrames(Step(HEXEnd), 1, testtime::Limit(10000)));
            bus->Detach("fake-hid-1");
        }
        // Well within the longest step limit of the scaled table (the erase's 2 s).
        ASSERT_TRUE(PumpUntilEnded(10000));
        ASSERT_TRUE(PumpUntilHandled());
        EXPECT_TRUE(knobUi.Showed(kFailed));
        EXPECT_FALSE(knobUi.Showed(kSuccess));
        EXPECT_EQ(knobUi.Status().back(), kFailed);
        EXPECT_EQ(g_bUpgradeSucceeded.load(), 0);
        EXPECT_EQ(g_bUpgradeMode.load(), 0);
        // A unit silent at the end frame may have checked the image and kept
        // it; it has not restarted into it.
        if (k.fault.mode != devsim::FailureMode::Silence || !k.pulledAtEnd) {
            EXPECT_EQ(core.UpdatesCompleted(), 0);
        }
        EXPECT_FALSE(session->IsConnected());
        devlink::SetUi(&fwUi);
        bus->Detach("fake-hid-1");
        ASSERT_TRUE(PumpUntilHandled()); // the unplug's notice comes before the next update
    }
}

TEST_F(FirmwareUpdateTest, UsbEraseRefusalIsWrittenFourTimesThenFails)
{
    core.AddFault({devsim::FailureMode::RetryAlways, -1, Step(IAP_DSP_REQUEST_INFO)});
    WriteUpdate(fwtest::DspFile());
    ASSERT_EQ(StartUsb(), CLinkSession::kUpdateStarted);
    ASSERT_TRUE(PumpUntilEnded(10000));
    ExpectFailed();
    EXPECT_EQ(core.CountFrames(Step(IAP_DSP_REQUEST_INFO)), 4u);
    EXPECT_EQ(core.CountFrames(Step(FW_DSP_DATA)), 0u);
}

TEST_F(FirmwareUpdateTest, TcpFaultsEndInTheFailureMessage)
{
    devlink::LinkTiming t = linktest::TestTiming();
    t.fwNetEraseMs = 300;
    RestartSessionWithTiming(t);
    const Knob knobs[] = {
        {"silence during the erase", {devsim::FailureMode::Silence, -1, Step(IAP_DSP_REQUEST_INFO)}, true},
        {"a refused data frame", {devsim::FailureMode::RetryAlways, -1, Step(HEXData)}, false},
        {"a wrong checksum at the end", {devsim::FailureMode::ChecksumMismatch, 1, Step(HEXEnd)}, false},
        {"no restart after HEXApply", {devsim::FailureMode::NoRestart, 1, Step(HEXApply)}, false},
    };
    for (const Knob& k : knobs) {
        SCOPED_TRACE(k.what);
        UpdateUi knobUi;
        devlink::SetUi(&knobUi);
        core.ClearFaults();
        core.PowerCycle();
        core.AddFault(k.fault);
        WriteUpdate(k.dsp ? fwtest::DspFile() : fwtest::McuFile(48 * 5 + 4));
        ASSERT_EQ(StartTcp(), CLinkSession::kUpdateStarted);
        ASSERT_TRUE(PumpUntilEnded(10000));
        EXPECT_TRUE(knobUi.Showed(kFailed));
        EXPECT_FALSE(knobUi.Showed(kSuccess));
        EXPECT_EQ(g_bUpgradeSucceeded.load(), 0);
        EXPECT_EQ(core.UpdatesCompleted(), 0);
        devlink::SetUi(&fwUi);
        session->NetSocket().SetTarget("127.0.0.1", 1); // keep the poll off the simulator
        ASSERT_TRUE(PumpUntilHandled());
        session->NetSocket().SetTarget("127.0.0.1", server.Port());
    }
}

TEST_F(FirmwareUpdateTest, TcpLinkLossIsReconnectedAndTheUpdateCompletes)
{
    core.AddFault({devsim::FailureMode::DropConnection, 1, Step(HEXData)});
    const Buf file = fwtest::McuFile(48 * 4 + 4);
    WriteUpdate(file);
    ASSERT_EQ(StartTcp(), CLinkSession::kUpdateStarted);
    ASSERT_TRUE(PumpUntilEnded());
    ExpectSucceeded(file);
    EXPECT_GE(server.Connections(), 2u);
}

TEST_F(FirmwareUpdateTest, TcpAnswerCutOffByAReconnectLeavesNothingForTheResentStep)
{
    // The module sends all but the last byte of its answer to the start
    // record and stalls past the step's limit: the update connects again and
    // sends the start record again, which the module answers whole at once.
    // The stall lasts half the limit longer than the limit: the update gives
    // up the answer half a limit before the rest comes, and the module, back
    // at its accept when the stall ends, answers the start record sent again
    // half a limit before that one's limit.
    devlink::LinkTiming t = linktest::TestTiming();
    t.fwNetStartMs = uint32_t(testtime::Limit(1000));
    const uint32_t stall = t.fwNetStartMs * 3 / 2;
    // The other steps' answers only have to come in time on a loaded machine.
    t.fwNetApplyMs = t.fwNetDataMs = t.fwNetEndMs = uint32_t(testtime::Limit(2000));
    RestartSessionWithTiming(t);
    devsim::Frame start;
    start.command = 0xA1;
    start.type = 9;
    start.channel = HEXStart;
    const size_t answer = start.ReplyWith(dev::kReplyAck).Encode().size();
    core.AddFault({devsim::FailureMode::SplitReply, 1, Step(HEXStart), stall, answer - 1});
    const Buf file = fwtest::McuFile(48 * 2 + 4);
    WriteUpdate(file);
    ASSERT_EQ(StartTcp(), CLinkSession::kUpdateStarted);
    ASSERT_TRUE(PumpUntilEnded());
    ExpectSucceeded(file);
    EXPECT_EQ(core.CountFrames(Step(HEXStart)), 2u);
}

TEST_F(FirmwareUpdateTest, TcpLinkLossWithTheModuleGoneFails)
{
    devlink::LinkTiming t = linktest::TestTiming();
    t.reconnectSleepMs = 500; // time to take the module away before the reconnect
    RestartSessionWithTiming(t);
    core.AddFault({devsim::FailureMode::DropConnection, 1, Step(HEXData)});
    WriteUpdate(fwtest::McuFile(48 * 4 + 4));
    ASSERT_EQ(StartTcp(), CLinkSession::kUpdateStarted);
    ASSERT_TRUE(core.WaitForFrames(Step(HEXData), 1, testtime::Limit(5000)));
    server.Stop();
    ASSERT_TRUE(PumpUntilEnded(15000));
    ExpectFailed();
}

TEST_F(FirmwareUpdateTest, AWifiLinkAfterATcpUpdateWaitsItsOwnReceiveLimit)
{
    // The update's step limits at their real lengths; everything else scaled.
    devlink::LinkTiming t = linktest::TestTiming();
    const devlink::LinkTiming real;
    t.fwNetApplyMs = real.fwNetApplyMs;
    t.fwNetStartMs = real.fwNetStartMs;
    t.fwNetDataMs = real.fwNetDataMs;
    t.fwNetEraseMs = real.fwNetEraseMs;
    t.fwNetDspDataMs = real.fwNetDspDataMs;
    t.fwNetDspEndMs = real.fwNetDspEndMs;
    t.fwNetEndMs = real.fwNetEndMs;
    RestartSessionWithTiming(t);
    enum Ending { kFinished, kFailed, kStoppedInTheErase };
    for (Ending ending : {kFinished, kFailed, kStoppedInTheErase}) {
        SCOPED_TRACE(ending == kFinished ? "finished" : ending == kFailed ? "failed" : "stopped during the erase");
        core.ClearFaults();
        core.PowerCycle();
        ClearDeviceLog();
        if (ending == kFailed)
            core.AddFault({devsim::FailureMode::RetryAlways, -1, Step(HEXData)});
        if (ending == kStoppedInTheErase)
            core.AddFault({devsim::FailureMode::Silence, -1, Step(IAP_DSP_REQUEST_INFO)});
        WriteUpdate(ending == kStoppedInTheErase ? fwtest::DspFile() : fwtest::McuFile(48 * 2 + 4));
        ASSERT_EQ(StartTcp(), CLinkSession::kUpdateStarted);
        if (ending == kStoppedInTheErase) {
            ASSERT_TRUE(core.WaitForFrames(Step(IAP_DSP_REQUEST_INFO), 1, 5000));
            g_bCommAbort = 1; // the dialog's forced quit
            session->OnUpgradeFailed();
            g_bCommAbort = 0;
        }
        ASSERT_TRUE(PumpUntilEnded(20000));
        EXPECT_EQ(g_bUpgradeSucceeded.load(), ending == kFinished ? 1 : 0);
        session->NetSocket().SetTarget("127.0.0.1", 1); // keep the poll off the simulator
        ASSERT_TRUE(PumpUntilHandled());
        session->NetSocket().SetTarget("127.0.0.1", server.Port());

        // A new WiFi link to a module that then goes silent is given up
        // after the link's own receive limit, not the update's last one.
        linktest::RecordingLinkUi linkUi;
        devlink::SetUi(&linkUi);
        core.ClearFaults();
        core.PowerCycle();
        ConnectTcp();
        EXPECT_EQ(session->NetSocket().RecvTimeout(), devlink::Timing().netRecvTimeoutMs);
        core.AddFault({devsim::FailureMode::Silence, -1, StatusPolls()});
        EXPECT_TRUE(PumpUntil([&] { return !session->IsConnected(); }, 20000));
        EXPECT_EQ(linkUi.Messages(), std::vector<QString>{"Connection failure!"});
        devlink::SetUi(&fwUi);
        session->NetSocket().SetTarget("127.0.0.1", 1);
        ASSERT_TRUE(PumpUntilHandled());
        session->NetSocket().SetTarget("127.0.0.1", server.Port());
    }
}

TEST_F(FirmwareUpdateTest, StopDuringTheEraseWaitReturnsPromptly)
{
    for (int tcp = 0; tcp < 2; ++tcp) {
        SCOPED_TRACE(tcp ? "TCP" : "USB");
        // The real 40 s (USB) and 50 s (TCP) erase limits.
        devlink::LinkTiming t = linktest::TestTiming();
        t.eraseLimitMs = devlink::LinkTiming{}.eraseLimitMs;
        t.fwNetEraseMs = devlink::LinkTiming{}.fwNetEraseMs;
        RestartSessionWithTiming(t);
        core.ClearFaults();
        core.PowerCycle();
        ClearDeviceLog();
        core.AddFault({devsim::FailureMode::Silence, -1, Step(IAP_DSP_REQUEST_INFO)});
        WriteUpdate(fwtest::DspFile());
        ASSERT_EQ(tcp ? StartTcp() : StartUsb(), CLinkSession::kUpdateStarted);
        ASSERT_TRUE(core.WaitForFrames(Step(IAP_DSP_REQUEST_INFO), 1, testtime::Limit(5000)));
        std::this_thread::sleep_for(50ms);
        // The dialog's forced quit.
        const auto start = std::chrono::steady_clock::now();
        g_bCommAbort = 1;
        session->OnUpgradeFailed();
        g_bCommAbort = 0;
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::milliseconds(testtime::Limit(1000))); // nothing sits out the erase wait
        EXPECT_FALSE(session->IsCommThreadAlive());
        EXPECT_FALSE(session->IsConnected());
        EXPECT_EQ(fwUi.Messages().back(), "The firmware update failed!");
        EXPECT_EQ(g_bUpgradeSucceeded.load(), 0);
        if (!tcp)
            bus->Detach("fake-hid-1");
        session->NetSocket().SetTarget("127.0.0.1", 1);
        ASSERT_TRUE(PumpUntilHandled());
        session->NetSocket().SetTarget("127.0.0.1", server.Port());
    }
}

} // namespace
