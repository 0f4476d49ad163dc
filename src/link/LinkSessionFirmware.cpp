// The firmware update: loading the update file, starting the update over USB
// or WiFi, the transfer thread's firmware transactions, and the update's end.
#include <cstring>

#include "platform/UserMessages.h"
#include "link/LinkGlobals.h"
#include "link/LinkSession.h"
#include "link/LinkTiming.h"
#include "link/LinkUi.h"
#include "model/Globals.h"
#include "platform/Clock.h"

namespace {

// The boot-entry report: report id 0, then the boot-entry pattern 32 times.
void FillBootEntryReport(uint8_t (&report)[dev::kHidReportSize])
{
    report[0] = 0;
    for (size_t i = 1; i + 1 < sizeof report; i += 2) {
        report[i] = dev::kBootEntry0;
        report[i + 1] = dev::kBootEntry1;
    }
}

// Frame byte 8 of an answer sits in report byte 9.
constexpr int kReportStepByte = 9;

} // namespace

// ------------------------------------------------------------ file and start

bool CLinkSession::LoadFirmwareFile()
{
    const CFirmwareImage::LoadResult result = m_firmware.Load(g_strFirmwarePath);
    if (result == CFirmwareImage::kLoaded)
        return true;
    // The stored path is forgotten only when the file cannot be read at all.
    if (result == CFirmwareImage::kCannotOpen)
        g_strFirmwarePath.clear();
    ShowText("Update file error!", "更新文件错误!", 0);
    return false;
}

bool CLinkSession::NextUpgradePacket() { return m_firmware.NextUpgradePacket(m_command); }

CLinkSession::UpdateStart CLinkSession::StartUsbUpdate(const QString& path)
{
    g_bCommAbort = 0;
    std::string place = PlaceOfHidDevice(path);
    {
        std::lock_guard lock(m_fwStartMutex);
        m_bFwStartCancelled = false;
        m_strFwUsbPath = path;
        m_strFwUsbPlace = std::move(place);
    }
    g_bUpgradeTimerOn = 0;
    g_bUpgradeSucceeded = 0;
    g_nFwStepCode = 0;
    if (!LoadFirmwareFile())
        return kFileRefused;
    Disconnect();
    g_nConnectType = 1;
    return OpenUsbForUpgrade(path) ? kUpdateStarted : kNotOpened;
}

CLinkSession::UpdateStart CLinkSession::StartWifiUpdate()
{
    g_bCommAbort = 0;
    {
        std::lock_guard lock(m_fwStartMutex);
        m_bFwStartCancelled = false;
        m_strFwUsbPath.clear();
        m_strFwUsbPlace.clear();
    }
    g_bUpgradeTimerOn = 0;
    g_bUpgradeSucceeded = 0;
    g_nFwStepCode = 0;
    if (!LoadFirmwareFile())
        return kFileRefused;
    Disconnect();
    g_nConnectType = 2;
    return OpenNetForUpgrade() ? kUpdateStarted : kNotOpened;
}

QString CLinkSession::UpdatedUnitNode()
{
    QString path;
    std::string place;
    {
        std::lock_guard lock(m_fwStartMutex);
        path = m_strFwUsbPath;
        place = m_strFwUsbPlace;
    }
    return HidPathAtPlace(place, path);
}

bool CLinkSession::OpenUpdatedUnit()
{
    const QString node = UpdatedUnitNode();
    return !node.isEmpty() && OpenHidDeviceAt(node);
}

void CLinkSession::OnUpdateDialogClosed()
{
    // A link that is open stays: the updated unit connected again as it
    // came back, for one.
    if (m_bConnected || g_nConnectType == 0)
        return;
    // An update whose link never opened leaves no link type, path or lock
    // behind: the connect button, an arrival and the WiFi poll open links
    // as they do when none is open.
    if (g_nConnectType == 1) {
        CloseHidDevice();
        UnlockDevicePath();
        devlink::SetHidPath(QString());
        ClearUsbLinkState();
    } else if (g_nConnectType == 2) {
        m_net.Close();
        ClearNetLinkState();
        // A module that missed the update's ping is looked for again, as
        // after a failed connect: the poll connects once it answers.
        if (m_net.ConnectFoundNoModule())
            m_net.SetReachable(0);
    } else if (g_nConnectType == 3) {
        m_serial.ClosePortHandles();
    }
    g_nConnectType = 0;
}

void CLinkSession::OnFirmwareDone(uintptr_t wParam, intptr_t lParam)
{
    if (lParam != 57)
        return;
    StopComm(true);
    g_bUpgradeMode = 0;
    CloseByLinkType();
    ShowText("Update successfully", "更新完成", 2000);
    g_bUpgradeSucceeded = 1;
    // A unit already back from its restart arrived while the update held
    // the bus: it connects now, as an arrival after the update would. It
    // may have come back at another node than the one the update held, so
    // the node at its place is the one to open, not another unit's.
    if (wParam == 1) {
        const QString node = UpdatedUnitNode();
        if (!node.isEmpty())
            devlink::SetHidPath(node);
        OnDeviceChange(DBT_DEVICEARRIVAL, QString());
    }
}

void CLinkSession::FailUpgrade()
{
    SuspendCommThread();
    PostLinkFailed(0);
}

bool CLinkSession::Stopping() const
{
    // A stop or a forced quit: nothing more goes to the device.
    return m_hCommEvent[COMM_EVT_QUIT].IsSet() || g_bCommAbort;
}

bool CLinkSession::AwaitUpdatedUnit(bool open)
{
    // The processor at the unit's place, at whatever node it comes back,
    // looked for after a pause and a while longer when it is slow to come back.
    const devlink::LinkTiming& t = devlink::Timing();
    if (Sleep(t.reopenSleepMs))
        return false;
    QString path;
    std::string place;
    {
        std::lock_guard lock(m_fwStartMutex);
        path = m_strFwUsbPath;
        place = m_strFwUsbPlace;
    }
    platform::Clock& clock = platform::GetClock();
    const uint64_t since = clock.NowMs();
    while (open ? !ReopenUsb(place, path) : HidPathAtPlace(place, path).isEmpty()) {
        if (Stopping() || clock.NowMs() - since >= t.reopenWaitMs || Sleep(t.retryIntervalMs))
            return false;
    }
    return true;
}

void CLinkSession::ShowUpgradeStatus(const char* en, const char* cn)
{
    devlink::Ui().SetUpgradeStatus(g_bChinese ? QString::fromUtf8(cn) : QString::fromUtf8(en));
}

// ----------------------------------------------------------------------- USB

// The firmware frame to send now (the next packet is queued when the queue
// is empty), with this try counted; nullptr after an idle pause when there is none.
CSendData* CLinkSession::TakeUpgradeFrame(int& tries)
{
    if (m_command.GetQueueCount() == 0)
        NextUpgradePacket();
    CSendData* head = m_command.GetHeadCommand();
    if (!head) {
        Sleep(devlink::Timing().idleSleepMs);
        return nullptr;
    }
    m_nFwStep = head->GetCmd();
    g_nFwStepCode = m_nFwStep;
    tries = head->GetTry() + 1;
    head->SetTry(tries);
    return head;
}

void CLinkSession::UsbFirmwareTransact()
{
    m_liTxStart = platform::GetClock().NowMs();
    g_liTxStart = int64_t(m_liTxStart.load());
    if (UsbUpgradeWrite())
        UsbUpgradeRead();
}

int CLinkSession::UsbUpgradeWrite()
{
    std::shared_ptr<devlink::HidDevice> dev;
    {
        std::lock_guard<std::mutex> lock(m_hidMutex);
        dev = m_hidDevice;
    }
    if (!dev || !g_bLinkOpen)
        return 0;
    const devlink::LinkTiming& t = devlink::Timing();
    int tries = 0;
    CSendData* head = TakeUpgradeFrame(tries);
    if (!head)
        return 0;
    if (tries >= (m_nFwStep == IAP_DSP_REQUEST_INFO ? 5 : 3)) {
        FailUpgrade();
        return 0;
    }
    uint8_t report[dev::kHidReportSize];
    if (m_nFwStep == FW_BOOT_ENTRY) {
        // The loader listens for its pattern; nothing answers it.
        FillBootEntryReport(report);
        while (ElapsedMs() < t.usbBootEntryMs) {
            if (Stopping())
                return 0;
            dev->Write(report, sizeof report);
            if (Sleep(t.bootEntryPaceMs))
                return 0;
            ShowUpgradeStatus("Connected Usb", "连接Usb");
        }
        m_command.RemoveHead();
        return 0;
    }
    // A frame already written waits for its answer; a retry answer rewinds it.
    if (!head->NextPacket(report))
        return 1;
    if (Stopping())
        return 0;
    std::memcpy(g_HidOutReport, report, sizeof report);
    if (dev->Write(report, sizeof report) < 0) {
        g_bLinkOpen = 0;
        FailUpgrade();
        return 0;
    }
    return 1;
}

int CLinkSession::UsbUpgradeRead()
{
    std::shared_ptr<devlink::HidDevice> dev;
    {
        std::lock_guard<std::mutex> lock(m_hidMutex);
        dev = m_hidDevice;
    }
    if (!dev)
        return 0;
    const devlink::LinkTiming& t = devlink::Timing();
    const int step = m_nFwStep;
    const uint32_t limit = t.FirmwareStepLimitMs(step, false);
    if (step == IAP_DSP_REQUEST_INFO)
        ShowUpgradeStatus("Erasing......", "擦除中......");
    const platform::ManualResetEvent& quit = m_hCommEvent[COMM_EVT_QUIT];
    platform::Clock& clock = platform::GetClock();
    uint8_t report[dev::kHidReportSize];
    while (g_bLinkOpen) {
        // One report within the step's limit, read in short slices so that a
        // stop or a forced quit is never held up by a long wait.
        const uint64_t waitStart = clock.NowMs();
        int n = 0;
        while (n == 0 && g_bLinkOpen && !quit.IsSet() && !g_bCommAbort && clock.NowMs() - waitStart < limit)
            n = dev->Read(report, sizeof report, 20);
        if (quit.IsSet() || !g_bLinkOpen || g_bCommAbort)
            return 1;
        if (n < 0 && IsFirmwareEndStep(step)) {
            // The end frame went out whole and the unit has left the bus:
            // either it restarted into the new firmware before its answer
            // could be read, or it was pulled out. Only a unit that comes
            // back at its place has restarted; one that refuses the frame
            // stays to say so.
            if (AwaitUpdatedUnit(false))
                m_command.FinishUpdate(true);
            else if (!Stopping()) {
                g_bLinkOpen = 0;
                FailUpgrade();
            }
            return 1;
        }
        if (n <= 0) {
            // Silence for the whole limit, or the device has gone.
            g_bLinkOpen = 0;
            FailUpgrade();
            return 1;
        }
        std::memcpy(g_HidInReport, report, sizeof report);
        if (n > kReportStepByte && report[kReportStepByte] == step && m_command.OnHidData(report, n)) {
            if (step != HEXApply)
                return 1;
            // The device restarts into its loader. Every handle on it closes
            // first, so the kernel can free its node; then the unit being
            // updated is opened again, and only that one.
            dev.reset();
            CloseHidDevice();
            UnlockDevicePath();
            if (!AwaitUpdatedUnit(true) && !Stopping())
                FailUpgrade();
            return 1;
        }
        CSendData* head = m_command.GetHeadCommand();
        if (head && head->GetRetry()) {
            // Refused: the erase request is written again on the next turn.
            if (step != IAP_DSP_REQUEST_INFO)
                FailUpgrade();
            return 0;
        }
        if (ElapsedMs() > limit) {
            Sleep(t.usbFailPauseMs);
            if (g_bLinkOpen)
                FailUpgrade();
            return 0;
        }
    }
    return 1;
}

// ----------------------------------------------------------------------- TCP

void CLinkSession::NetFirmwareTransact()
{
    m_liTxStart = platform::GetClock().NowMs();
    g_liTxStart = int64_t(m_liTxStart.load());
    if (!m_net.IsReachable()) {
        Sleep(devlink::Timing().fwNetUnreachableMs);
        return;
    }
    if (NetUpgradeSend() == 1)
        NetUpgradeRead();
}

int CLinkSession::NetUpgradeSend()
{
    if (!m_net.IsReachable())
        return 0;
    const devlink::LinkTiming& t = devlink::Timing();
    const platform::ManualResetEvent* quit = &m_hCommEvent[COMM_EVT_QUIT];
    int tries = 0;
    CSendData* head = TakeUpgradeFrame(tries);
    if (!head)
        return 0;
    if (tries > 2) {
        FailUpgrade();
        return 0;
    }
    head->Rewind();
    uint8_t report[dev::kHidReportSize];
    if (m_nFwStep == FW_BOOT_ENTRY) {
        // Paced, so the module's buffer is not flooded for four seconds.
        FillBootEntryReport(report);
        while (ElapsedMs() < t.netBootEntryMs) {
            if (Stopping())
                return 0;
            if (!m_net.Send(report, sizeof report)) {
                m_net.Close();
                if (Sleep(t.reconnectSleepMs))
                    return 0;
                NetConnect(quit);
            }
            ShowUpgradeStatus("Connected NetWork", "连接网络");
            if (Sleep(t.bootEntryPaceMs))
                return 0;
        }
        m_command.RemoveHead();
        return 0;
    }
    // The frame goes out as 65-byte reports, one per send.
    while (head->NextPacket(report)) {
        if (Stopping())
            return 0;
        if (m_net.Send(report, sizeof report))
            continue;
        m_net.Close();
        if (Sleep(t.fwNetSendFailPauseMs))
            return 0;
        if (!m_net.IsReachable() || !m_net.CheckSubnet()) {
            FailUpgrade();
            return 0;
        }
        // A module that does not take the connection again ends this turn;
        // the frame's try count ends the update.
        if (!NetConnect(quit))
            return 0;
        head->Rewind();
    }
    return 1;
}

int CLinkSession::NetUpgradeRead()
{
    const devlink::LinkTiming& t = devlink::Timing();
    const platform::ManualResetEvent* quit = &m_hCommEvent[COMM_EVT_QUIT];
    const int step = m_nFwStep;
    const uint32_t limit = t.FirmwareStepLimitMs(step, true);
    if (limit)
        m_net.SetRecvTimeout(limit);
    if (step == HEXEnd) {
        // The module need not answer the end frame; but a device that refuses
        // it (its checksum did not match) has not taken the new firmware.
        for (;;) {
            const int n = m_net.Recv(g_NetRxBuffer, CNet_Socket::kRecvShortMax, quit);
            if (n == CNet_Socket::kRecvStopped)
                return 0;
            if (n <= 0)
                break;
            if (m_command.OnNetworkData(n))
                return 1;
            CSendData* head = m_command.GetHeadCommand();
            if (head && head->GetRetry()) {
                FailUpgrade();
                return 0;
            }
            if (ElapsedMs() > limit)
                break;
        }
        m_command.FinishUpdate();
        return 1;
    }
    if (step == IAP_DSP_REQUEST_INFO)
        ShowUpgradeStatus("Erasing......", "擦除中......");
    for (;;) {
        if (!m_net.IsReachable())
            return 0;
        const int n = m_net.Recv(g_NetRxBuffer, CNet_Socket::kRecvShortMax, quit);
        if (n == CNet_Socket::kRecvStopped)
            return 0;
        if (n == CNet_Socket::kRecvClosed || n == CNet_Socket::kRecvReset) {
            if (Sleep(t.reconnectSleepMs))
                return 1;
            if (m_net.CheckSubnet()) {
                m_net.Close();
                NetConnect(quit);
            } else {
                FailUpgrade();
            }
            return 1;
        }
        if (n == CNet_Socket::kRecvTimeout || n < 0) {
            if (m_net.CheckSubnet()) {
                m_net.Close();
                NetConnect(quit);
                return 0;
            }
            FailUpgrade();
            return 1;
        }
        if (m_command.OnNetworkData(n))
            return 1;
        // Bytes that never make an answer end the turn at the step's limit.
        if (ElapsedMs() > limit)
            return 0;
    }
}
