#include "link/LinkController.h"

#include "platform/UserMessages.h"
#include "link/HidApiBackend.h"
#include "link/LinkGlobals.h"
#include "link/LinkTiming.h"
#include "link/LinkUi.h"
#include "model/Globals.h"
#include "platform/Clock.h"
#include "platform/MessageTarget.h"

CLinkController::CLinkController(std::shared_ptr<devlink::HidBackend> hid,
                                 std::shared_ptr<devlink::ReachabilityProbe> probe)
    : m_net(std::move(probe)), m_hid(std::move(hid))
{
    if (!m_hid)
        m_hid = std::make_shared<devlink::HidApiBackend>();
    m_serial.SetNotifyTarget(nullptr);
}

CLinkController::~CLinkController()
{
    m_hid->SetChangeCallback(nullptr);
    StopComm(false);
    m_serial.ClosePortHandles();
    CloseHidDevice();
    m_net.StopPoll(false);
    m_net.Close();
}

void CLinkController::SetNotifyTarget(platform::MessageTarget* target)
{
    m_pNotify = target;
    m_command.SetNotifyWnd(target);
    m_net.SetNotifyTarget(target);
    m_serial.SetNotifyTarget(target);
}

void CLinkController::SetScheduler(Scheduler scheduler)
{
    std::lock_guard<std::mutex> lock(m_schedulerMutex);
    m_scheduler = std::move(scheduler);
}

void CLinkController::Post(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    platform::MessageTarget* target = m_pNotify ? m_pNotify : g_pMsgWnd;
    if (target)
        target->PostMessage(msg, wParam, lParam);
}

void CLinkController::PostLinkFailed(intptr_t cause)
{
    // The thread goes on turning until the view stops it: report a failure once.
    if (m_bFailurePosted.exchange(1))
        return;
    Post(WM_LINK_FAILED, 0, cause);
}

bool CLinkController::Sleep(uint32_t ms)
{
    return platform::InterruptibleSleep(m_hCommEvent[COMM_EVT_QUIT], ms);
}

uint64_t CLinkController::ElapsedMs() const { return platform::GetClock().NowMs() - m_liTxStart.load(); }

bool CLinkController::CreateCommThread()
{
    for (auto& e : m_hCommEvent)
        e.Reset();
    m_resume.Reset();
    m_bNetReconnecting = 0;
    m_bRelinkHeld = 0;
    m_bThreadAlive = 1;
    m_bThreadRunning = 0;
    m_pCommThread = std::make_unique<std::thread>(&CLinkController::CommThreadProc, this);
    return true;
}

bool CLinkController::StartComm(int)
{
    g_bFirmwareRequired = 0;
    m_bFailurePosted = 0;
    if (!m_pCommThread) {
        CreateCommThread();
        m_hCommEvent[g_bUpgradeMode ? COMM_EVT_UPGRADE : COMM_EVT_TRANSFER].Set();
        ResumeCommThread();
    }
    g_bLinkOpen = 1;
    m_bConnected = 1;
    m_bPaintConnected = 1;
    ++m_nLinkSerial;
    devlink::Ui().EnableWifiResetButton(true);
    return true;
}

bool CLinkController::StopComm(bool flag)
{
    if (m_pCommThread) {
        ResumeCommThread();
        m_hCommEvent[COMM_EVT_QUIT].Set();
        // Every wait of the thread watches the quit event, so this is prompt.
        if (m_pCommThread->joinable() && m_pCommThread->get_id() != std::this_thread::get_id())
            m_pCommThread->join();
    }
    if (!flag)
        return false;
    m_pCommThread.reset();
    // A close's one try ends with its thread: the next link tries as usual,
    // and sends a refused frame again.
    m_command.SetOneTry(false);
    m_command.AnswerRefusals(false);
    m_bThreadAlive = 0;
    m_bThreadRunning = 1;
    for (auto& e : m_hCommEvent)
        e.Reset();
    g_bLinkOpen = 0;
    m_bConnected = 0;
    m_bRelinkHeld = 0;
    m_net.StartPoll();
    devlink::Ui().EnableWifiResetButton(false);
    return true;
}

void CLinkController::StopCommForClose()
{
    StopComm(false);
    g_bLinkOpen = 0;
    m_bConnected = 0;
}

void CLinkController::ResumeCommThread()
{
    if (!m_bThreadRunning.load())
        m_resume.Set();
}

void CLinkController::SuspendCommThread() { m_hCommEvent[COMM_EVT_SUSPEND].Set(); }

void CLinkController::CommThreadProc()
{
    // Created suspended: the first resume starts the turns.
    platform::WaitForAny({&m_resume, &m_hCommEvent[COMM_EVT_QUIT]}, platform::INFINITE_WAIT);
    const devlink::LinkTiming& t = devlink::Timing();
    for (;;) {
        m_bThreadAlive = 1;
        m_bThreadRunning = 1;
        int which = platform::WaitForAny({&m_hCommEvent[0], &m_hCommEvent[1], &m_hCommEvent[2], &m_hCommEvent[3]},
                                         t.threadWaitMs);
        if (which == platform::WAIT_TIMEOUT_INDEX)
            continue;
        if (which == COMM_EVT_QUIT)
            break;
        if (which == COMM_EVT_SUSPEND) {
            m_resume.Reset();
            m_bThreadRunning = 0;
            platform::WaitForAny({&m_resume, &m_hCommEvent[COMM_EVT_QUIT]}, platform::INFINITE_WAIT);
            continue;
        }
        if (which == COMM_EVT_UPGRADE) {
            if (g_bUpgradeDone) {
                m_hCommEvent[COMM_EVT_UPGRADE].Reset();
            } else if (g_nConnectType == 1) {
                if (g_bLinkOpen)
                    UsbFirmwareTransact();
                else
                    Sleep(t.idleSleepMs);
            } else if (g_nConnectType == 2) {
                if (g_NetLinkState[0])
                    NetFirmwareTransact();
                else
                    Sleep(t.idleSleepMs);
            } else {
                Sleep(t.idleSleepMs);
            }
            continue;
        }
        // COMM_EVT_TRANSFER; a close that has given up on the device, or a
        // connection found again while a box showed, waits for the stop
        // without another exchange.
        if (g_bCommAbort || g_bFirmwareRequired || m_command.GaveUp() || m_bRelinkHeld) {
            m_hCommEvent[COMM_EVT_TRANSFER].Reset();
            continue;
        }
        // A frame refused before a close began does not go again once the
        // close waits: the refusal was its answer.
        m_command.DropRefusedHead();
        if (g_nConnectType == 1) {
            UsbTransact();
        } else if (g_nConnectType == 2) {
            if (g_NetLinkState[0])
                NetTransact();
            else
                Sleep(t.idleSleepMs);
        } else if (g_nConnectType == 3) {
            SerialTransact();
        }
        Sleep(t.turnPauseMs);
    }
    m_bThreadAlive = 0;
}

void CLinkController::QueueNextCommand()
{
    std::lock_guard<std::mutex> lock(m_schedulerMutex);
    if (!m_scheduler)
        return;
    // Built and queued in one hold of the model's lock: a frame queued from
    // the user-interface thread meanwhile (a close's ramp targets) never
    // goes before a row the scheduler built earlier.
    std::lock_guard model(g_csSend);
    // Once the unit has refused a frame while a close waits, the close sends
    // only what is queued: an edit built now (the rename to "Custom" after
    // a refused row) would tell the unit of a change it never took.
    if (m_command.AnyRefused())
        return;
    if (std::unique_ptr<CSendData> frame = m_scheduler())
        m_command.AddCommand(std::move(frame));
}

void CLinkController::UsbFirmwareTransact() { Sleep(devlink::Timing().idleSleepMs); }

void CLinkController::NetFirmwareTransact() { Sleep(devlink::Timing().idleSleepMs); }

void CLinkController::ShowLinkError() { ShowLinkError(g_nConnectType); }

void CLinkController::ShowLinkError(int connectType)
{
    if (connectType == 1)
        devlink::Ui().ShowMessage(Tr(g_strUsbFailEn, g_strUsbFailCn), 2000);
    else if (connectType == 2)
        devlink::Ui().ShowMessage(Tr(g_strWifiFailEn, g_strWifiFailCn), 2000);
}

void CLinkController::OnLinkFailed(uintptr_t, intptr_t)
{
    if (!m_bConnected)
        return; // a late report of a link already closed
    StopComm(true);
    const bool updating = g_bUpgradeMode != 0;
    g_bUpgradeMode = 0;
    const int connectType = g_nConnectType;
    // The failed link is closed before it is reported: a link opened while
    // the box shows is not the one this clean-up is for.
    if (connectType == 1)
        DisconnectUsb();
    else if (connectType == 2)
        DisconnectNet();
    else if (connectType == 3)
        CloseSerial();
    m_command.ClearQueue();
    if (updating)
        ShowUpdateFailed();
    ShowLinkError(connectType);
}

void CLinkController::Disconnect()
{
    if (!m_bConnected)
        return;
    StopComm(true);
    if (g_nConnectType == 1)
        DisconnectUsb();
    else if (g_nConnectType == 2)
        DisconnectNet();
    else if (g_nConnectType == 3)
        CloseSerial();
}

void CLinkController::DisconnectOnRemoval()
{
    const bool updating = g_bUpgradeMode != 0;
    g_bLinkOpen = 0;
    Disconnect();
    UnlockDevicePath();
    EnumerateHidDevices();
    g_bUpgradeMode = 0;
    devlink::SetHidPath(QString());
    if (updating)
        ShowUpdateFailed();
    else
        ShowDisconnectNotice();
}

void CLinkController::ShowUpdateFailed()
{
    const QString text = g_bChinese ? QString::fromUtf8("固件更新失败") : QStringLiteral("The firmware update failed");
    devlink::Ui().ShowMessage(text, 2001);
    devlink::Ui().SetUpgradeStatus(text);
}

void CLinkController::DisconnectUsb()
{
    // A closed link knows nothing of a unit: the next one starts afresh.
    m_command.Unit().Clear();
    CloseHidDevice();
    m_bConnected = 0;
    g_bBusy = 0;
    g_bOnline = 0;
    ClearLinkDisplay();
    ClearAllDirty();
    SetConnectedUI(false);
    UnlockDevicePath();
    g_nConnectType = 0;
    ClearUsbLinkState();
}

void CLinkController::DisconnectNet()
{
    // A closed link knows nothing of a unit: the next one starts afresh.
    m_command.Unit().Clear();
    m_net.Close();
    m_bConnected = 0;
    g_bBusy = 0;
    g_bOnline = 0;
    ClearLinkDisplay();
    ClearAllDirty();
    SetConnectedUI(false);
    g_nConnectType = 0;
    ClearNetLinkState();
}
