// Opening and closing links: the automatic USB connect, the connect button
// and its popup, the link menu, the WiFi connect, the handshake's identity
// check, the login, and the connects of the firmware update.
#include "link/LinkSession.h"
#include "platform/ModalScope.h"

#include <algorithm>
#include <cstring>

#include "platform/UserMessages.h"
#include "link/LinkGlobals.h"
#include "link/LinkTiming.h"
#include "link/LinkUi.h"
#include "model/FrameBuilders.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/SendScheduler.h"
#include "platform/Clock.h"
#include "platform/MessageTarget.h"

namespace {

struct IdentityTag {
    const char* text;
    int outputs;
    int old;
};

// Only the first 10 characters count, so a device that differs in the last
// character of its identity is still accepted.
constexpr IdentityTag kIdentityTags[] = {
    {"MDQZ-MV2.00", 6, 0},
    {"MPQZ-DV2.00", 8, 0},
    {"MDQZ-MV1.00", 6, 1},
    {"MPQZ-DV1.00", 8, 1},
};
constexpr size_t kIdentityCompared = 10;

} // namespace

CLinkSession::CLinkSession(std::shared_ptr<devlink::HidBackend> hid,
                           std::shared_ptr<devlink::ReachabilityProbe> probe)
    : CLinkController(std::move(hid), std::move(probe))
{
}

CLinkSession::~CLinkSession()
{
    m_uiStop.Set();
    // The transfer thread calls the scheduler, which reads the records.
    StopComm(false);
    SetScheduler(nullptr);
}

void CLinkSession::SetDataRoot(CKTV_Data* data)
{
    m_pData = data;
    if (data)
        SetScheduler([data] { return data->GetNextCommand(); });
    else
        SetScheduler(nullptr);
}

bool CLinkSession::OnLinkMessage(const platform::Message& m)
{
    switch (m.msg) {
    case WM_DEVICE_IDENTITY: OnDeviceVersion(m.wParam, m.lParam); return true;
    case WM_DEVICE_PASSWORD: OnDevicePassword(m.wParam, m.lParam); return true;
    case WM_PASSWORD_STORED: OnPasswordStored(m.wParam, m.lParam); return true;
    case WM_FACTORY_RESET_DONE: OnFactoryResetDone(m.wParam, m.lParam); return true;
    case WM_PRESET_DATA_READY: OnPresetDataReady(m.wParam, m.lParam); return true;
    case WM_ALL_PRESETS_READY: OnAllPresetsReady(m.wParam, m.lParam); return true;
    case WM_BATCH_PROGRESS: OnBatchProgress(m.wParam, m.lParam); return true;
    case WM_LINK_FAILED: OnLinkFailed(m.wParam, m.lParam); return true;
    case WM_FIRMWARE_REQUIRED: OnFirmwareRequired(m.wParam, m.lParam); return true;
    case WM_COMM_RETRY: OnCommRetry(m.wParam, m.lParam); return true;
    case WM_AUTO_CONNECT_USB: OnAutoConnectUsb(); return true;
    case WM_WIFI_REACHABLE: OnWifiReachable(m.wParam, m.lParam); return true;
    case WM_NET_CONNECTED: OnNetConnected(m.wParam, m.lParam); return true;
    case WM_NET_RELINKED: OnNetRelinked(m.wParam, m.lParam); return true;
    case WM_USB_REOPEN: OnUsbReopen(m.wParam, m.lParam); return true;
    case WM_UPDATE_FAILED: OnUpdateFailed(m.wParam, m.lParam); return true;
    case WM_FIRMWARE_DONE: OnFirmwareDone(m.wParam, m.lParam); return true;
    case WM_WIFI_RESET_RESULT: OnWifiResetResult(m.wParam, m.lParam); return true;
    case WM_DEVICECHANGE:
        OnDeviceChange(uint32_t(m.wParam), QString::fromUtf8(reinterpret_cast<const char*>(m.data.data()),
                                                             int(m.data.size())));
        return true;
    default: return false;
    }
}

bool CLinkSession::UiSleep(uint32_t ms) { return platform::InterruptibleSleep(m_uiStop, ms); }

void CLinkSession::ShowText(const char* en, const char* cn, int code)
{
    devlink::Ui().ShowMessage(g_bChinese ? QString::fromUtf8(cn) : QString::fromUtf8(en), code);
}

void CLinkSession::ShowNotConnected()
{
    // Without a link type there is no link-specific text: USB is the default link.
    if (g_nConnectType == 0)
        devlink::Ui().ShowMessage(Tr(g_strUsbFailEn, g_strUsbFailCn), 2000);
    else
        ShowLinkError();
}

bool CLinkSession::UnitGoneSince(uint32_t serial) const { return LinkSerial() != serial || IsRelinkHeld(); }

bool CLinkSession::LinkChangedSince(uint32_t serial)
{
    if (!UnitGoneSince(serial))
        return false;
    ShowNotConnected();
    return true;
}

void CLinkSession::ClearAllDirty()
{
    if (m_pData)
        m_pData->SetAllDirty(0);
}

void CLinkSession::ResetLoginState()
{
    // A second device may have a password of its own: ask again.
    g_bLoggedIn = 0;
    m_bLoginShown = 0;
    // An acknowledgement that never came will not come from the next link.
    m_bPasswordSetPending = 0;
}

// ---------------------------------------------------------------- connecting

void CLinkSession::UsbStartSteps()
{
    m_command.ClearQueue();
    m_command.Unit().Clear();
    ClearAllDirty();
    m_nBatchCounter = 0;
    m_bConnected = 1;
    m_bPaintConnected = 1;
    {
        std::lock_guard lock(g_csSend);
        QueueHandshake(0);
    }
    std::memset(g_HidInReport, 0, sizeof g_HidInReport);
    SetConnectedUI(true);
    StartComm(1);
}

void CLinkSession::OnAutoConnectUsb()
{
    // A program on its way out (its last box answered so) opens nothing.
    if (m_bExiting)
        return;
    // The start-up connect waits for the open boxes as an arrival does: the
    // answer is about what the box asked, not about the unit plugged in. The
    // WiFi poll starts now; a module it finds waits for the boxes too.
    // Opening the HID device would take over the link type of a WiFi or
    // serial link that is already open and leave that link unclosable.
    if (BoxShows())
        HoldUntilAnswered(m_bAutoConnectHeld, [this] { OnAutoConnectUsb(); });
    else if (!m_bConnected && g_nConnectType == 0 && OpenAnyHidDevice())
        UsbStartSteps();
    m_net.StartPoll();
}

void CLinkSession::CloseByLinkType()
{
    if (g_nConnectType == 1)
        DisconnectUsb();
    else if (g_nConnectType == 2)
        DisconnectNet();
    else if (g_nConnectType == 3)
        CloseSerial();
}

void CLinkSession::StopAndCloseByLinkType()
{
    StopComm(true);
    // A close with a deadline (a signal's) pauses only within what is left of it.
    uint64_t pause = devlink::Timing().disconnectPauseMs;
    if (m_closeDeadlineMs) {
        const uint64_t now = platform::GetClock().NowMs();
        pause = std::min<uint64_t>(pause, m_closeDeadlineMs > now ? m_closeDeadlineMs - now : 0);
    }
    UiSleep(uint32_t(pause));
    CloseByLinkType();
}

void CLinkSession::OnConnect()
{
    g_bHandshakePending = 0;
    if (m_bConnected) {
        StopAndCloseByLinkType();
        return;
    }
    EnumerateHidDevices();
    QStringList freePaths;
    for (const QString& path : devlink::HidPaths())
        if (IsDevicePathFree(path))
            freePaths.append(path);
    g_FreeHidPaths = freePaths;
    const bool reachable = m_net.IsReachable() != 0;

    auto numberedUsbItems = [&] {
        std::vector<PopupItem> items;
        for (int i = 0; i < freePaths.size(); ++i)
            items.push_back({ID_USB_DEVICE_FIRST + i, QStringLiteral("USB%1").arg(i + 1)});
        return items;
    };
    int chosen = 0;
    if (!freePaths.isEmpty() && reachable) {
        std::vector<PopupItem> items;
        if (freePaths.size() == 1) {
            items = {{ID_LINK_USB, QStringLiteral("USB")}, {ID_LINK_NETWORK, QStringLiteral("WIFI")}};
        } else {
            items = numberedUsbItems();
            items.push_back({ID_LINK_NETWORK, g_strWifiIP});
        }
        chosen = ShowLinkPopup(items);
    } else if (!freePaths.isEmpty()) {
        if (freePaths.size() == 1) {
            if (!ConnectUsb(freePaths.front()))
                devlink::Ui().ShowMessage(Tr(g_strUsbFailEn, g_strUsbFailCn), 2000);
            return;
        }
        chosen = ShowLinkPopup(numberedUsbItems());
    } else {
        if (reachable)
            ConnectNet();
        else
            ShowText("No connection can be opened", "没有连接可以打开", 2000);
        return;
    }

    if (chosen == ID_LINK_USB)
        OnMenuUsb();
    else if (chosen == ID_LINK_NETWORK)
        ConnectNet();
    else if (chosen >= ID_USB_DEVICE_FIRST && chosen <= ID_USB_DEVICE_LAST)
        OnSelectUsbDevice(chosen);
}

bool CLinkSession::LinkOpen() const { return m_bConnected || g_nConnectType != 0; }

void CLinkSession::OnSelectUsbDevice(int id)
{
    // A link opened since the popup was built keeps its type, path and lock.
    if (LinkOpen())
        return;
    const int i = id - ID_USB_DEVICE_FIRST;
    if (i < 0 || i >= g_FreeHidPaths.size() || !ConnectUsb(g_FreeHidPaths[i]))
        devlink::Ui().ShowMessage(Tr(g_strUsbFailEn, g_strUsbFailCn), 2000);
}

void CLinkSession::OnMenuUsb()
{
    if (LinkOpen())
        return;
    g_nConnectType = 1;
    if (OpenAnyHidDevice()) {
        UsbStartSteps();
        return;
    }
    // No link type is left behind while the box shows: a unit plugged in
    // meanwhile connects as usual.
    g_nConnectType = 0;
    devlink::Ui().ShowMessage(Tr(g_strUsbFailEn, g_strUsbFailCn), 2000);
}

bool CLinkSession::ConnectUsb(const QString& path)
{
    if (LinkOpen() || path.isEmpty() || !IsDevicePathFree(path))
        return false;
    devlink::SetHidPath(path);
    if (!OpenHidDevice())
        return false;
    g_nConnectType = 1;
    UsbStartSteps();
    return true;
}

bool CLinkSession::ConnectNet()
{
    if (g_nConnectType != 0)
        return false;
    g_nConnectType = 2;
    if (m_net.CheckSubnet() && NetConnect()) {
        g_nRetryCount = 0;
        m_nReadRestarts = 0;
        m_command.SetNotifyWnd(m_pNotify);
        m_command.ClearQueue();
        m_command.Unit().Clear();
        ClearAllDirty();
        m_nBatchCounter = 0;
        m_bConnected = 1;
        m_bPaintConnected = 1;
        {
            std::lock_guard lock(g_csSend);
            g_NetLinkState[0] = 1;
            QueueHandshake(0);
        }
        StartComm(1);
        SetConnectedUI(true);
        m_bPollFailReported = false;
        return true;
    }
    g_nConnectType = 0;
    // A module that missed the connect's ping, or answered it and refused
    // the TCP connection (one just powered on answers the ping before its
    // server listens), is not taken as in reach any more: the poll looks for
    // it again and connects once it can, instead of waiting for a change
    // that never comes. The failure is reported once: the poll's tries after
    // a box stay quiet, and a connect the user asks for always shows its box.
    m_net.SetReachable(0);
    if (m_bPollConnect && m_bPollFailReported)
        return false;
    m_bPollFailReported = true;
    devlink::Ui().ShowMessage(Tr(g_strWifiFailEn, g_strWifiFailCn), 2000);
    return false;
}

void CLinkSession::OnWifiReachable(uintptr_t wParam, intptr_t lParam)
{
    if (g_nConnectType != 0 || m_bExiting)
        return; // another link is open, or the program is ending
    // As with a USB arrival: the module connects once the open boxes are
    // answered (the update dialog aside).
    if (BoxShows()) {
        HoldUntilAnswered(m_bReachableHeld, [this, wParam, lParam] { OnWifiReachable(wParam, lParam); });
        return;
    }
    m_bPollConnect = true;
    const bool connected = ConnectNet();
    m_bPollConnect = false;
    if (connected)
        Post(WM_NET_CONNECTED);
}

void CLinkSession::OnNetConnected(uintptr_t, intptr_t) { m_net.StopPoll(true); }

void CLinkSession::OnNetRelinked(uintptr_t cutWork, intptr_t)
{
    if (!IsRelinkHeld())
        return; // the link has closed since
    // Another unit answers where the link had one, or a unit answers that
    // the link had not finished reading (it may be another), and the
    // transfer thread holds the connection. Nothing meant for the old unit
    // goes to it: no edit, name or password pending, and what a download
    // cut short had read is put back. A batch or write cut short lets the
    // window go and is told as not done, and so is a password set for the
    // old unit (its frame still to go, or gone and not acknowledged); the
    // unit's own read cut short is only read again.
    bool passwordCut = m_bPasswordSetPending != 0;
    {
        std::lock_guard lock(g_csSend);
        passwordCut = passwordCut || g_bSendPassword != 0;
    }
    const bool cut = cutWork == kRelinkWorkCut || (cutWork == kRelinkNothingCut && (g_bBusy != 0 || passwordCut));
    g_bOnline = 0;
    g_bBusy = 0;
    devlink::Ui().HideProgress();
    RestoreImages();
    {
        std::lock_guard lock(g_csSend);
        ClearAllDirty();
        g_bSendName = 0;
        g_bSendPassword = 0;
    }
    m_bPasswordSetPending = 0;
    if (cut)
        ShowNotConnected();
    // A module that drops in every read (at the same point, say) would have
    // the read start again for ever with the window busy: like a frame after
    // its tries, a read cut once more than the limit is a lost link.
    if (cutWork == kRelinkReadAgain && ++m_nReadRestarts > kReadRestartLimit) {
        m_nReadRestarts = 0;
        OnLinkFailed(0, 0);
        return;
    }
    ReadRelinkedUnit();
}

void CLinkSession::ReadRelinkedUnit()
{
    if (m_bExiting || !IsRelinkHeld() || g_nConnectType != 2)
        return;
    if (BoxShows()) {
        HoldUntilAnswered(m_bRelinkReadHeld, [this] { ReadRelinkedUnit(); });
        return;
    }
    // Whichever unit answers now is read as at a connect, on a connection
    // of its own, so the window shows what it holds.
    const bool polling = m_net.IsPolling();
    const int restarts = m_nReadRestarts;
    StopAndCloseByLinkType();
    const bool connected = ConnectNet();
    m_nReadRestarts = restarts; // the same read, started again
    if (connected && !polling)
        m_net.StopPoll(true);
}

void CLinkSession::OnDeviceVersion(uintptr_t, intptr_t)
{
    if (!m_bConnected)
        return; // a late report of a link already closed
    g_bOldDevice = 0;
    char identity[kIdentitySize + 1] = {};
    {
        std::lock_guard lock(g_csSend);
        std::memcpy(identity, g_szDevIdentity, kIdentitySize);
    }
    const IdentityTag* match = nullptr;
    for (const IdentityTag& tag : kIdentityTags) {
        if (std::strncmp(identity, tag.text, kIdentityCompared) == 0) {
            match = &tag;
            break;
        }
    }
    if (!match) {
        StopAndCloseByLinkType();
        m_command.ClearQueue();
        // Blank the identity but keep its terminating NUL.
        std::lock_guard lock(g_csSend);
        std::memset(g_szDevIdentity, ' ', kIdentitySize);
        g_szDevIdentity[kIdentitySize] = 0;
        return;
    }
    m_bSixOutputs = match->outputs == 6 ? 1 : 0;
    // The transfer thread reads the output count while it parses replies.
    std::lock_guard lock(g_csSend);
    g_bOldDevice = match->old;
    g_nOutChannels = match->outputs;
    Post(WM_OUTPUT_COUNT, uintptr_t(m_bSixOutputs), match->outputs);
    QueueDeviceRead();
}

void CLinkSession::QueueDeviceRead()
{
    std::lock_guard lock(g_csSend);
    m_command.Unit().BeginRead();
    QueueHandshake(1);
    if (!g_bOldDevice)
        Queue(BuildSysRequestFrame(SYS_ITEM_PASSWORD, 0), false);
    DownloadPreset(0);
    // g_bOnline stays 0 until the download has completed (OnPresetDataReady):
    // an edit made meanwhile would be sent from records about to be replaced.
}

void CLinkSession::OnFactoryResetDone(uintptr_t, intptr_t)
{
    if (!m_bConnected)
        return; // a late report of a link already closed
    // The device holds its factory settings now: what the program read
    // before (levels, roles, the lock state of the outputs) is gone. Read it
    // again as a connect does, so the window shows and the next load starts
    // from what the device holds; edits of the old records are not sent.
    std::lock_guard lock(g_csSend);
    ClearAllDirty();
    g_bSendSysLevel = 0;
    g_bSendSysInput = 0;
    m_nBatchCounter = 0;
    QueueDeviceRead();
}

bool CLinkSession::ReconnectNet()
{
    m_net.Close();
    UiSleep(devlink::Timing().reconnectNetPauseMs);
    if (!NetConnect())
        return false;
    devlink::Ui().HideProgress();
    return true;
}

void CLinkSession::OnCommRetry(uintptr_t, intptr_t)
{
    ++g_nRetryCount;
    if (g_nRetryCount < 3 && ReconnectNet()) {
        m_command.ResetReceive();
        StartComm(1);
        return;
    }
    StopComm(true);
    DisconnectNet();
    g_nRetryCount = 0;
    ShowLinkError();
}

void CLinkSession::Reconnect()
{
    if (g_nConnectType == 1) {
        if (!OpenAnyHidDevice()) {
            ShowLinkError();
            return;
        }
        m_bConnected = 1;
        m_bPaintConnected = 1;
        m_command.SetNotifyWnd(m_pNotify);
        {
            std::lock_guard lock(g_csSend);
            QueueHandshake(0);
        }
        std::memset(g_HidInReport, 0, sizeof g_HidInReport);
    } else if (g_nConnectType == 2) {
        // A refused or failed connect: a thread started now would mark the
        // view connected with no link behind it.
        if (!ConnectNet())
            return;
    } else {
        return;
    }
    StartComm(1);
}

void CLinkSession::OnDevicePassword(uintptr_t, intptr_t) { OnLogin(); }

void CLinkSession::OnLogin()
{
    QString password;
    int loginByte;
    {
        std::lock_guard lock(g_csSend);
        password = g_strDevicePassword;
        loginByte = g_SysLevel.passwordSwitch;
    }
    if (!loginByte || !m_bConnected || password.isEmpty() || g_bLoggedIn || m_bLoginShown)
        return;
    m_bLoginShown = 1;
    const uint32_t link = LinkSerial();
    if (m_loginDialog)
        m_loginDialog();
    // The login was for the unit connected when it was asked: once that
    // link has closed the answer neither greets nor ends the program, and
    // the next unit asks for its own password.
    if (UnitGoneSince(link) || !m_bConnected) {
        ResetLoginState();
        g_bFactoryResetRequest = 0;
        return;
    }
    if (g_bLoggedIn) {
        if (g_bFactoryResetRequest) {
            g_bFactoryResetRequest = 0;
            ShowText("Restoring factory settings, please wait\u00B7\u00B7\u00B7",
                     "正在恢复出厂设置，请稍后\u00B7\u00B7\u00B7", 2000);
        } else {
            ShowText("Login success!", "登陆成功!", 2000);
        }
        return;
    }
    // A refused login ends the program, releasing the device first.
    m_bExiting = 1;
    StopComm(false);
    UnlockDevicePath();
    m_net.StopPoll(false);
    CloseMainWindow();
}

void CLinkSession::OnDevicePasswordSetting()
{
    if (!m_passwordDialog)
        return;
    const uint32_t link = LinkSerial();
    const PasswordEntry entry = m_passwordDialog();
    if (UnitGoneSince(link) || !m_bConnected) {
        // The unit the password was for has gone: nothing is sent, and the
        // next unit asks for its own password.
        ResetLoginState();
        if (entry.accepted)
            ShowText("No connection can be opened", "没有连接可以打开", 2000);
        return;
    }
    if (entry.accepted) {
        if (!m_bConnected) {
            ShowText("No connection can be opened", "没有连接可以打开", 2000);
            return;
        }
        {
            std::lock_guard lock(g_csSend);
            g_strDevicePassword = entry.password;
            g_bSendPassword = 1;
            g_bLoggedIn = 0;
            g_byPasswordOn = 1;
        }
        SetMasterPending(1);
        // "Set password successfully!" waits for the device's acknowledgement.
        m_bPasswordSetPending = 1;
        return;
    }
    if (!entry.deleteRequest || !m_bConnected)
        return;
    {
        std::lock_guard lock(g_csSend);
        // Goes out as one space and seven NULs, which the device reads as no password.
        g_strDevicePassword = QStringLiteral(" ");
        g_bSendPassword = 1;
        g_bLoggedIn = 0;
        g_byPasswordOn = 0;
    }
    SetMasterPending(1);
    m_bPasswordSetPending = 0;
}

void CLinkSession::OnPasswordStored(uintptr_t, intptr_t)
{
    if (!m_bPasswordSetPending || !m_bConnected)
        return;
    m_bPasswordSetPending = 0;
    ShowText("Set password successfully!", "密码设置成功！", 2000);
}

void CLinkSession::ShowVersionMismatch()
{
    const char d = g_szDevIdentity[7];
    QString text;
    int code;
    if (g_bChinese) {
        code = -4;
        if (d < '2')
            text = QString::fromUtf8("设备版本比PC软件版本号低，只有版本号为“MPVX-CV2.01到MPVZ-CV2.99”之间的设备才能和该版本的PC软件连接。");
        else if (d > '2')
            text = QString::fromUtf8("PC软件版本比设备版本号低，只有版本号为“PPVX-CV%1.01到PPVX-CV%1.99”之间的PC软件才能和该版本的设备连接。")
                       .arg(QChar::fromLatin1(d));
    } else {
        code = -5;
        if (d < '2')
            text = QStringLiteral(" If device version is lower than the software version, only the device at version, "
                                  "MPVX_CV2.01 to MPVX_CV2.99, can be connected with this software.");
        else if (d > '2')
            text = QStringLiteral(" If software version is lower than the device version, only the software at version, "
                                  "PPVX_CV%1.01 to PPVX_CV%1.99, can be connected with this device.")
                       .arg(QChar::fromLatin1(d));
    }
    devlink::Ui().ShowMessage(text, code);
}

void CLinkSession::OnFirmwareRequired(uintptr_t, intptr_t)
{
    if (m_bConnected) {
        StopComm(true);
        CloseByLinkType();
    }
    ShowText("Please Update the Firmware!", "设备异常 请更新固件!", 2001);
}

void CLinkSession::LoadDownloadedImage(int slot)
{
    // The image is decoded by now: its outputs' lock state is the device's.
    m_bDeviceOutputsLocked = g_bDataLocked != 0;
    if (m_pData)
        m_pData->SetFromImage(g_CurrentImage, slot);
}

void CLinkSession::OnPresetDataReady(uintptr_t wParam, intptr_t)
{
    std::lock_guard lock(g_csSend);
    ForgetImages(true, false);
    LoadDownloadedImage(int(wParam));
    m_command.Unit().EndRead();
    m_nReadRestarts = 0;
    // A recall whose map did not change (or whose data was refused) gives
    // the switch back now.
    EndRecallHold();
    g_bEditedSinceLoad = 0;
    RefreshOutputStrips();
    // Only now do the records hold the device's state: edits may go out.
    g_bOnline = m_bConnected ? 1 : 0;
    g_bBusy = 0;
}

void CLinkSession::OnAllPresetsReady(uintptr_t, intptr_t)
{
    ForgetImages(false, true);
    g_bBusy = 0;
    if (m_bStoredReadForLoad) {
        m_bStoredReadForLoad = false;
        CompleteAllPresetsLoad();
        return;
    }
    WriteAllPresetsFile();
}

void CLinkSession::OnBatchProgress(uintptr_t, intptr_t)
{
    // Reading the stored presets for a file load is only the first half:
    // the upload follows at once.
    if (!m_bStoredReadForLoad)
        g_bBusy = 0;
}

// ------------------------------------------------------------------- closing

void CLinkSession::DisconnectUsb()
{
    CLinkController::DisconnectUsb();
    RestoreImages();
    g_bSendSysLevel = 0;
    g_bSendSysInput = 0;
    devlink::Ui().HideProgress();
    ResetLoginState();
}

void CLinkSession::DisconnectNet()
{
    CLinkController::DisconnectNet();
    RestoreImages();
    devlink::Ui().HideProgress();
    ResetLoginState();
}

bool CLinkSession::CloseSerial()
{
    if (!CLinkController::CloseSerial())
        return false;
    RestoreImages();
    ResetLoginState();
    return true;
}

// ------------------------------------------------------- firmware connects

bool CLinkSession::OpenUsbForUpgrade(const QString& path)
{
    if (!OpenHidDeviceAt(path))
        return false;
    m_command.ClearQueue();
    m_command.Unit().Clear();
    g_bUpgradeMode = 1;
    StartComm(1);
    return true;
}

bool CLinkSession::OpenNetForUpgrade()
{
    if (!m_net.IsReachable() || !NetConnect())
        return false;
    m_command.ClearQueue();
    // The update's own connection knows nothing of the unit, nor does the
    // link that follows it.
    m_command.Unit().Clear();
    g_bUpgradeMode = 1;
    g_NetLinkState[0] = 1;
    StartComm(1);
    return true;
}

bool CLinkSession::ConnectForUpgrade(bool retrying)
{
    devlink::LinkUi& ui = devlink::Ui();
    if (g_nConnectType == 1) {
        // The unit the user chose, and no other: a unit that stays taken is
        // never swapped for another on the bus.
        if (!OpenUpdatedUnit()) {
            if (retrying) {
                ui.SetUpgradeStatus(g_bChinese ? QString::fromUtf8("连接Usb") : QStringLiteral("Connected Usb"));
                UnlockDevicePath();
            } else {
                g_bUpgradeMode = 0;
                ShowLinkError();
                m_command.ClearQueue();
                if (ui.UpgradeDialogOpen())
                    ShowText("The firmware update failed!", "固件更新失败!", 2001);
            }
            return false;
        }
        m_command.ClearQueue();
    } else if (g_nConnectType == 2) {
        if (!m_net.IsReachable() || !NetConnect()) {
            if (retrying) {
                ui.SetUpgradeStatus(g_bChinese ? QString::fromUtf8("连接网络") : QStringLiteral("Connected NetWork"));
            } else {
                g_bUpgradeMode = 0;
                m_command.ClearQueue();
                ui.SetUpgradeStatus(g_bChinese ? QString::fromUtf8("固件更新失败")
                                               : QStringLiteral("The firmware update failed"));
                Post(WM_UPDATE_FAILED);
            }
            return false;
        }
        m_command.ClearQueue();
        g_NetLinkState[0] = 1;
    } else if (g_nConnectType == 3) {
        if (!retrying && !OpenSerial()) {
            g_bUpgradeMode = 0;
            ShowLinkError();
            m_command.ClearQueue();
            return false;
        }
    } else {
        return false;
    }
    std::lock_guard lock(m_fwStartMutex);
    if (m_bFwStartCancelled) {
        // Quit while this attempt was connecting: nothing may be written.
        if (g_nConnectType == 1) {
            CloseHidDevice();
            UnlockDevicePath();
        } else if (g_nConnectType == 2) {
            m_net.Close();
            g_NetLinkState[0] = 0;
        } else if (g_nConnectType == 3) {
            m_serial.ClosePortHandles();
        }
        return false;
    }
    g_bUpgradeMode = 1;
    StartComm(1);
    return true;
}

bool CLinkSession::CancelUpgradeStart()
{
    std::lock_guard lock(m_fwStartMutex);
    m_bFwStartCancelled = true;
    return g_bUpgradeMode != 0;
}

void CLinkSession::OnUpgradeFailed()
{
    if (m_bConnected) {
        StopComm(true);
        CloseByLinkType();
    }
    g_bUpgradeMode = 0;
    ShowText("The firmware update failed!", "固件更新失败!", 2001);
}

void CLinkSession::OnUpdateFailed(uintptr_t, intptr_t)
{
    ShowLinkError();
    ShowText("The firmware update failed", "固件更新失败", 2001);
}
