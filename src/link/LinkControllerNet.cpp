// TCP half of the link controller: the exchange with the WiFi module, its
// reconnects, and the result of the module's factory reset.
#include "platform/UserMessages.h"
#include "link/LinkController.h"
#include "link/LinkGlobals.h"
#include "link/LinkTiming.h"
#include "link/LinkUi.h"
#include "model/Globals.h"
#include "platform/Clock.h"
#include "platform/ModalScope.h"

void CLinkController::NetTransact()
{
    m_liTxStart = platform::GetClock().NowMs();
    g_liTxStart = int64_t(m_liTxStart.load());
    if (NetSend() == 1)
        NetReceive();
}

void CLinkController::NetReconnect()
{
    // A close allows no second try, on this connection or a new one.
    if (m_command.OneTry()) {
        m_command.GiveUp();
        return;
    }
    // Published before the pause: a close does not wait for a frame that
    // cannot go.
    m_bNetReconnecting = 1;
    m_net.Close();
    if (Sleep(devlink::Timing().reconnectSleepMs))
        return;
    if (m_command.OneTry()) {
        m_command.GiveUp();
        return;
    }
    if (!NetConnect(&m_hCommEvent[COMM_EVT_QUIT]))
        return;
    // Every module answers at the same address, so the unit found again may
    // be another one. A box that shows now was asked about the unit before
    // the drop: for it this is a new link (the serial moves), nothing more
    // goes out on it, and the view reads the unit again as at a connect once
    // the boxes are answered. Without a box the link goes on as it was.
    if (platform::ModalDepth() > 0 && !g_bUpgradeMode) {
        m_bRelinkHeld = 1;
        ++m_nLinkSerial;
        Post(WM_NET_RELINKED);
    }
}

bool CLinkController::NetConnect(const platform::ManualResetEvent* stop)
{
    if (!m_net.Connect(stop))
        return false;
    m_command.DropReceived();
    m_bNetReconnecting = 0;
    return true;
}

int CLinkController::NetSend()
{
    CSendData* head = m_command.GetHeadCommand();
    if (!head) {
        QueueNextCommand();
        return 0;
    }
    if (head->GetCmd() != 0)
        return 0;
    const int tries = head->GetTry() + 1;
    if (tries > 1 && m_command.OneTry()) {
        m_command.GiveUp();
        return 0;
    }
    head->SetTry(tries);
    if (tries > 2) {
        if (tries == 3) {
            g_NetLinkState[0] = 0;
            PostLinkFailed(0);
        }
        return 0;
    }
    head->Rewind();
    if (!m_net.Send(head->GetData(), size_t(head->GetLen()))) {
        NetReconnect();
        return 0;
    }
    if (head->GetLongOp()) {
        // The module resets without answering; wait it out, report, and let
        // the frame go so that it is not sent a second time.
        const devlink::LinkTiming& t = devlink::Timing();
        if (Sleep(t.wifiResetWaitMs))
            return 0;
        g_bBusy = 0;
        if (Sleep(t.wifiResetTailMs))
            return 0;
        Post(WM_WIFI_RESET_RESULT, 0, 0);
        m_command.RemoveHead();
        return 0;
    }
    return 1;
}

int CLinkController::NetReceive()
{
    if (m_command.HasPendingBytes() && m_command.OnBytes(nullptr, 0))
        return 1;
    const devlink::LinkTiming& t = devlink::Timing();
    for (;;) {
        const int n = m_net.Recv(g_NetRxBuffer, sizeof g_NetRxBuffer, &m_hCommEvent[COMM_EVT_QUIT]);
        if (n == CNet_Socket::kRecvStopped)
            return 0;
        if (n > 0) {
            if (m_command.OnNetworkData(n))
                return 1;
            if (ElapsedMs() < t.netReplyLimitMs)
                continue;
            if (!m_bConnected)
                return 0;
            if (m_net.CheckSubnet()) {
                NetReconnect();
                return 0;
            }
            g_NetLinkState[0] = 0;
            PostLinkFailed(2);
            return 0;
        }
        // Silence, or the connection closed or reset: the same road.
        if (m_net.CheckSubnet()) {
            NetReconnect();
            return 0;
        }
        g_NetLinkState[0] = 0;
        PostLinkFailed(0);
        return 1;
    }
}

void CLinkController::DisconnectForWifiReset() { Disconnect(); }

void CLinkController::OnWifiResetResult(uintptr_t, intptr_t result)
{
    devlink::LinkUi& ui = devlink::Ui();
    if (g_nConnectType == 1) {
        g_bBusy = 0;
        if (result == 1) {
            ui.ShowMessage(Tr(g_strWifiResetOkEn, g_strWifiResetOkCn), 2000);
            if (g_pAdvDlg) {
                CNet_Socket::SetTarget(dev::kWifiDefaultAddress, dev::kWifiDefaultPort);
                ui.ShowNetAddress();
            }
        } else {
            ui.ShowMessage(Tr(g_strWifiResetFailEn, g_strWifiResetFailCn), 2000);
        }
    } else if (g_nConnectType == 2) {
        CNet_Socket::SetTarget(dev::kWifiDefaultAddress, dev::kWifiDefaultPort);
        DisconnectForWifiReset();
        m_net.SetReachable(0);
        CNet_Socket::SetTarget(dev::kWifiDefaultAddress, dev::kWifiDefaultPort);
        if (g_pAdvDlg)
            ui.ShowNetAddress();
        ui.ShowMessage(Tr(g_strWifiFailEn, g_strWifiFailCn), 2000);
    }
}
