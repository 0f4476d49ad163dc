// USB half of the link controller: finding, locking, opening and watching
// the processor's HID interface, and the USB exchange.
#include <cstring>

#include "platform/UserMessages.h"
#include "link/LinkController.h"
#include "link/LinkGlobals.h"
#include "link/LinkTiming.h"
#include "link/LinkUi.h"
#include "model/Globals.h"
#include "platform/Clock.h"
#include "platform/MessageTarget.h"
#include "platform/ModalScope.h"

namespace {

bool IsProcessor(const devlink::HidDeviceInfo& info)
{
    return info.vendorId == uint16_t(g_nUsbVid) && info.productId == uint16_t(g_nUsbPid)
        && info.releaseNumber == uint16_t(g_nUsbVer);
}

} // namespace

bool CLinkController::EnumerateHidDevices()
{
    QStringList found;
    for (const devlink::HidDeviceInfo& info : m_hid->Enumerate()) {
        if (IsProcessor(info))
            found.append(QString::fromStdString(info.path));
    }
    devlink::SetHidPaths(found);
    if (!found.isEmpty())
        return true;
    ClearUsbLockKey();
    g_bLinkOpen = 0;
    return false;
}

bool CLinkController::IsDevicePathFree(const QString& path)
{
    return devlink::UsbDeviceLock::IsFree(path.toStdString());
}

bool CLinkController::LockDevicePath() { return m_usbLock.Lock(devlink::HidPath().toStdString()); }

bool CLinkController::UnlockDevicePath()
{
    m_usbLock.Unlock();
    return true;
}

// The kernel frees a lock with its holder, so no stale entries need clearing.
void CLinkController::ClearUsbLockKey() {}

void CLinkController::CreateUsbLockKey() { devlink::UsbDeviceLock::EnsureDirectory(); }

bool CLinkController::ChooseHidDevice()
{
    const QString remembered = devlink::HidPath();
    if (!remembered.isEmpty() && IsDevicePathFree(remembered))
        return true;
    if (!EnumerateHidDevices())
        return false;
    for (const QString& path : devlink::HidPaths()) {
        if (IsDevicePathFree(path)) {
            devlink::SetHidPath(path);
            return true;
        }
    }
    devlink::SetHidPath(QString());
    return false;
}

bool CLinkController::IsHidOpen() const
{
    std::lock_guard<std::mutex> lock(const_cast<std::mutex&>(m_hidMutex));
    return m_hidDevice != nullptr;
}

void CLinkController::CloseHidDevice()
{
    std::shared_ptr<devlink::HidDevice> old;
    {
        std::lock_guard<std::mutex> lock(m_hidMutex);
        old = std::move(m_hidDevice);
    }
    old.reset();
    std::memset(g_HidInReport, 0, sizeof g_HidInReport);
    std::memset(g_HidOutReport, 0, sizeof g_HidOutReport);
}

bool CLinkController::OpenHidDevice()
{
    // The lock comes first: hidraw opens are not exclusive, the lock is what
    // keeps a second copy of the program off an open device.
    const std::string path = devlink::HidPath().toStdString();
    if (path.empty() || !m_usbLock.Lock(path))
        return false;
    std::unique_ptr<devlink::HidDevice> dev = m_hid->Open(path);
    if (!dev) {
        m_usbLock.Unlock();
        std::lock_guard<std::mutex> lock(m_hidMutex);
        m_hidDevice.reset();
        return false;
    }
    dev->Purge();
    std::string place = PlaceOfHidDevice(QString::fromStdString(path));
    {
        std::lock_guard<std::mutex> lock(m_hidMutex);
        m_hidDevice = std::move(dev);
        m_hidPlace = std::move(place);
    }
    g_bLinkOpen = 1;
    m_bFailurePosted = 0;
    if (!m_bConnected)
        g_nRetryCount = 0;
    return true;
}

bool CLinkController::OpenAnyHidDevice()
{
    if (ChooseHidDevice() && OpenHidDevice()) {
        g_nConnectType = 1;
        return true;
    }
    // The remembered path may be a unit unplugged while no link was open:
    // the others are looked for among the units present now.
    EnumerateHidDevices();
    for (const QString& path : devlink::HidPaths()) {
        if (!IsDevicePathFree(path))
            continue;
        devlink::SetHidPath(path);
        if (OpenHidDevice()) {
            g_nConnectType = 1;
            return true;
        }
    }
    devlink::SetHidPath(QString());
    return false;
}

bool CLinkController::OpenHidDeviceAt(const QString& path)
{
    if (path.isEmpty() || !IsDevicePathFree(path))
        return false;
    devlink::SetHidPath(path);
    return OpenHidDevice();
}

std::string CLinkController::PlaceOfHidDevice(const QString& path)
{
    for (const devlink::HidDeviceInfo& info : m_hid->Enumerate())
        if (IsProcessor(info) && QString::fromStdString(info.path) == path)
            return devlink::UnitPlace(info);
    return {};
}

QString CLinkController::HidPathAtPlace(const std::string& place, const QString& path)
{
    for (const devlink::HidDeviceInfo& info : m_hid->Enumerate()) {
        if (!IsProcessor(info))
            continue;
        const QString node = QString::fromStdString(info.path);
        if (place.empty() ? node == path : devlink::UnitPlace(info) == place)
            return node;
    }
    return {};
}

bool CLinkController::ReopenUsb(const std::string& place, const QString& path)
{
    CloseHidDevice();
    m_usbLock.Unlock();
    // The bus is read afresh: only the processor at the unit's place is the
    // unit back from its restart, at whatever node the kernel gave it. A unit
    // at its old node is another one, and is never opened instead.
    EnumerateHidDevices();
    const QString node = HidPathAtPlace(place, path);
    if (node.isEmpty() || !OpenHidDeviceAt(node))
        return false;
    g_nConnectType = 1;
    return true;
}

void CLinkController::OnUsbReopen(uintptr_t, intptr_t)
{
    std::string place;
    {
        std::lock_guard<std::mutex> lock(m_hidMutex);
        place = m_hidPlace;
    }
    if (ReopenUsb(place, devlink::HidPath()))
        StartComm(1);
}

void CLinkController::RegisterHidNotification()
{
    m_hid->SetChangeCallback([this](devlink::HidChange change, const std::string& path) {
        platform::Message message{WM_DEVICECHANGE,
                                  change == devlink::HidChange::Arrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                                  0, std::vector<uint8_t>(path.begin(), path.end())};
        platform::MessageTarget* target = m_pNotify ? m_pNotify : g_pMsgWnd;
        if (target)
            target->PostMessage(message);
    });
}

void CLinkController::OnAutoConnectUsb()
{
    if (!OpenAnyHidDevice())
        return;
    m_command.ClearQueue();
    ClearAllDirty();
    m_bConnected = 1;
    m_bPaintConnected = 1;
    std::memset(g_HidInReport, 0, sizeof g_HidInReport);
    SetConnectedUI(true);
    StartComm(1);
}

bool CLinkController::OnDeviceChange(uint32_t event, const QString& path)
{
    if (event == DBT_DEVICEARRIVAL) {
        if (g_nConnectType != 0 || m_bConnected || g_bUpgradeTimerOn)
            return true;
        // A unit plugged in while a box shows connects once it is answered:
        // the answer is about what the box asked, not about that unit. The
        // update dialog is the exception: it closes any link before it
        // updates and opens the one it updates itself.
        if (BoxShows())
            HoldUntilAnswered(m_bArrivalHeld, [this] { OnDeviceChange(DBT_DEVICEARRIVAL, QString()); });
        else
            OnAutoConnectUsb();
        return true;
    }
    if (event != DBT_DEVICEREMOVECOMPLETE)
        return true;
    const bool ours = g_nConnectType == 1 && path.compare(devlink::HidPath(), Qt::CaseInsensitive) == 0;
    if (!ours) {
        EnumerateHidDevices();
        return true;
    }
    if (!g_bLinkOpen && !m_bFailurePosted)
        return true;
    if (!m_bConnected)
        return true;
    // During an update a removal handled once the device is back on the bus
    // is its restart's, which the link has answered by opening it again.
    if (g_bUpgradeMode) {
        for (const devlink::HidDeviceInfo& info : m_hid->Enumerate())
            if (path.compare(QString::fromStdString(info.path), Qt::CaseInsensitive) == 0)
                return true;
    }
    // The acknowledged HEXApply has left the queue by the time the device
    // restarts: the step being written tells the restart from an unplug.
    const int step = g_bUpgradeMode ? g_nFwStepCode.load() : m_command.GetHeadCode();
    if (g_bUpgradeMode && g_bUpgradeDone)
        return true; // the updated device restarts; the update's end closes the link
    if (g_bUpgradeMode && step == HEXApply) {
        g_bLinkOpen = 0; // the device restarts during the update
        return true;
    }
    if (g_bUpgradeMode && step == FW_BOOT_ENTRY)
        return true;
    // The unit restarts as soon as it has taken the end frame, often before
    // its answer is read: the transfer thread ends the update, as a failure
    // where the frame could not be written, the unit refused it, or the unit
    // does not come back.
    if (g_bUpgradeMode && IsFirmwareEndStep(step))
        return true;
    DisconnectOnRemoval();
    return true;
}

bool CLinkController::BoxShows() { return platform::ModalDepth() > 0 && !devlink::Ui().UpgradeDialogOpen(); }

void CLinkController::HoldUntilAnswered(bool& held, std::function<void()> work)
{
    if (held)
        return;
    held = true;
    platform::RunAfterModals(nullptr, [&held, work = std::move(work), alive = std::weak_ptr<int>(m_lifetime)] {
        if (alive.expired())
            return;
        held = false;
        work();
    });
}

void CLinkController::ShowDisconnectNotice()
{
    const uint32_t link = LinkSerial();
    devlink::Ui().ShowMessage(Tr(g_strUsbFailEn, g_strUsbFailCn), 2000);
    // The outputs' reset is the removed unit's; a unit connected while the
    // notice showed keeps its own settings.
    if (LinkSerial() == link && !m_bConnected)
        ResetOutputsToDefaults();
}

void CLinkController::UsbTransact()
{
    m_liTxStart = platform::GetClock().NowMs();
    g_liTxStart = int64_t(m_liTxStart.load());
    if (UsbWrite())
        UsbRead();
}

int CLinkController::UsbWrite()
{
    std::shared_ptr<devlink::HidDevice> dev;
    {
        std::lock_guard<std::mutex> lock(m_hidMutex);
        dev = m_hidDevice;
    }
    if (!dev) {
        if (!g_bLinkOpen)
            return 0;
        if (m_command.OneTry()) {
            m_command.GiveUp(); // a close reopens nothing
            return 0;
        }
        if (OpenHidDevice())
            m_command.RewindHead();
        else
            PostLinkFailed(0);
        return 0;
    }
    if (!g_bLinkOpen)
        return 0;
    CSendData* head = m_command.GetHeadCommand();
    if (!head) {
        QueueNextCommand();
        return 0;
    }
    uint8_t report[dev::kHidReportSize];
    while (head->NextPacket(report)) {
        std::memcpy(g_HidOutReport, report, sizeof report);
        if (dev->Write(report, sizeof report) < 0) {
            // The device is gone: the link has failed.
            g_bLinkOpen = 0;
            PostLinkFailed(0);
            return 0;
        }
        if (!g_bLinkOpen || m_hCommEvent[COMM_EVT_QUIT].IsSet())
            return 0;
    }
    return 1;
}

void CLinkController::UsbRead()
{
    std::shared_ptr<devlink::HidDevice> dev;
    {
        std::lock_guard<std::mutex> lock(m_hidMutex);
        dev = m_hidDevice;
    }
    if (!dev)
        return;
    // Bytes left from an earlier chunk may already hold the reply.
    if (m_command.HasPendingBytes() && m_command.OnBytes(nullptr, 0))
        return;
    const devlink::LinkTiming& t = devlink::Timing();
    CSendData* head = m_command.GetHeadCommand();
    const bool longOp = head && head->GetLongOp();
    const uint32_t reportLimit = longOp ? t.longOpLimitMs : t.usbReportTimeoutMs;
    const uint32_t replyLimit = longOp ? t.longOpLimitMs : t.usbReplyLimitMs;
    const platform::ManualResetEvent& quit = m_hCommEvent[COMM_EVT_QUIT];
    platform::Clock& clock = platform::GetClock();
    uint8_t report[dev::kHidReportSize];
    while (g_bLinkOpen) {
        // One report, read in short slices so that a stop is never held up.
        const uint64_t waitStart = clock.NowMs();
        int n = 0;
        while (n == 0 && g_bLinkOpen && !quit.IsSet() && clock.NowMs() - waitStart < reportLimit)
            n = dev->Read(report, sizeof report, 20);
        if (quit.IsSet() || !g_bLinkOpen)
            return;
        if (n < 0) {
            g_bLinkOpen = 0;
            PostLinkFailed(0);
            return;
        }
        if (n == 0) {
            // A refusal followed by silence is the frame's answer while a
            // close waits.
            if (m_command.DropRefusedHead())
                return;
            dev->Purge();
            g_bLinkOpen = 0;
            PostLinkFailed(0);
            return;
        }
        std::memcpy(g_HidInReport, report, sizeof report);
        if (m_command.OnHidData(report, n))
            return;
        if (ElapsedMs() > replyLimit) {
            Sleep(t.usbFailPauseMs);
            if (g_bLinkOpen.exchange(0))
                PostLinkFailed(0);
            return;
        }
    }
}
