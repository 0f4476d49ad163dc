// TCP half of the link controller: the exchange with the WiFi module, its
// reconnects, and the result of the module's factory reset.
#include <utility>
#include <vector>

#include "platform/UserMessages.h"
#include "link/LinkController.h"
#include "link/LinkGlobals.h"
#include "link/LinkTiming.h"
#include "link/LinkUi.h"
#include "model/Globals.h"
#include "platform/Clock.h"
#include "model/FrameBuilders.h"

bool CLinkController::IsStatusPoll(const CSendData& frame)
{
    const uint8_t* f = frame.GetData();
    return f && frame.GetLen() >= int(dev::kFrameHeaderSize) && f[4] == dev::kCmdRequest && f[7] == kBlockSystem
        && f[8] == SYS_ITEM_STATUS;
}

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
    if (!m_net.Connect(&m_hCommEvent[COMM_EVT_QUIT]))
        return;
    m_command.DropReceived();
    if (g_bUpgradeMode) {
        m_bNetReconnecting = 0;
        return;
    }
    // Every module answers at the same address, so the unit found again may
    // be another one. The same unit goes on where the link left off: the
    // frame in flight goes again and every answer given since the drop
    // reaches it. Another unit is a new link: the serial moves, so no answer
    // about the old unit reaches it, nothing queued for the old unit goes,
    // and the view reads the unit as at a connect once the boxes are answered.
    // So is any unit found before the link has read what tells it apart.
    const bool reading = m_command.Unit().Reading();
    switch (ReadBackUnit()) {
    case kSameUnit:
        if (!reading) {
            m_bNetReconnecting = 0;
            return;
        }
        [[fallthrough]];
    case kOtherUnit: {
        m_bRelinkHeld = 1;
        ++m_nLinkSerial;
        // Whether work for the old unit is dropped unfinished (anything but
        // the idle status poll), so the user can be told it was not done.
        // The unit's own read is no such work: the view reads the unit anew.
        bool cut = false;
        {
            std::lock_guard lock(g_csSend);
            m_command.VisitQueue([&](const CSendData& frame) { cut = cut || !IsStatusPoll(frame); });
            m_command.ClearQueue();
        }
        m_bNetReconnecting = 0;
        Post(WM_NET_RELINKED, reading ? kRelinkReadAgain : cut ? kRelinkWorkCut : kRelinkNothingCut);
        return;
    }
    case kUnitUnanswered:
        // The next turn finds the connection closed and reconnects again,
        // or reports the link lost once the frame has had its tries.
        m_net.Close();
        return;
    case kCheckStopped:
        return;
    }
}

CLinkController::UnitCheck CLinkController::ReadBackUnit()
{
    // What the link knows of its unit is read back with the connect's own
    // requests. A link sends one frame at a time, so only the frame in
    // flight when the link dropped (the head, once it has gone out) may have
    // changed the unit, its answer lost: a field it changes may hold the
    // unit's old bytes or those the frame leaves, and either is the same
    // unit. Every other field must hold the old bytes: the frames behind the
    // head, those queued during the pause included, never left the program
    // (a recall's requests behind its first leave their blocks as they
    // were). A factory reset in flight carries no bytes of its fields, so
    // they must hold the old ones: every unit of a model shares its
    // identity, and another unit is never taken for this one (and reset)
    // only because a reset was on its way. Records edited but not queued
    // have reached no unit yet.
    const uint32_t fields = m_command.Unit().KnownFields();
    std::vector<CUnitMark::Change> inFlight;
    {
        std::lock_guard lock(g_csSend);
        const CSendData* head = m_command.GetHeadCommand();
        if (head && head->GetTry() > 0)
            for (CUnitMark::Change& change : CUnitMark::ChangesBy(*head))
                if (change.field & fields)
                    inFlight.push_back(std::move(change));
    }
    CUnitMark readBack;
    const devlink::LinkTiming& t = devlink::Timing();
    CKTVCommand::ReplyFrame reply;
    for (const CUnitMark::Request& r : CUnitMark::Requests(fields)) {
        const bool block = r.type != kBlockSystem;
        const std::unique_ptr<CSendData> request =
            block ? BuildRequestFrame(0, r.type, r.channel, 0) : BuildSysRequestFrame(r.channel, r.slot);
        if (!request || !m_net.Send(request->GetData(), size_t(request->GetLen())))
            return kUnitUnanswered;
        const uint64_t start = platform::GetClock().NowMs();
        bool answered = false;
        m_command.CaptureReplies(&reply);
        while (!answered && platform::GetClock().NowMs() - start < t.netReplyLimitMs) {
            const int n = m_net.Recv(g_NetRxBuffer, sizeof g_NetRxBuffer, &m_hCommEvent[COMM_EVT_QUIT]);
            if (n == CNet_Socket::kRecvStopped) {
                m_command.CaptureReplies(nullptr);
                return kCheckStopped;
            }
            if (n <= 0)
                break; // silence, or the connection went again
            // A frame that answers something else is passed over.
            for (bool taken = m_command.OnNetworkData(g_NetRxBuffer, n); taken && !answered;
                 taken = m_command.HasPendingBytes() && m_command.OnBytes(nullptr, 0))
                answered = reply.command == REPLY_DATA && reply.type == r.type && reply.item == r.channel
                        && reply.slot == r.slot && (!block || reply.row == dev::kRowRequestStored);
        }
        m_command.CaptureReplies(nullptr);
        if (!answered)
            return kUnitUnanswered;
        readBack.TakeReply(reply.type, reply.item, reply.row, reply.slot, reply.payload.data(), reply.payload.size());
        ++m_nReadBackAnswers;
    }
    m_command.DropReceived();
    return m_command.Unit().Agrees(readBack, inFlight) ? kSameUnit : kOtherUnit;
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
    // A retry reply refused the try before; this one may be taken, so the
    // frame counts as refused again only if its own answer is a retry.
    {
        std::lock_guard lock(g_csSend);
        head->SetRetry(0);
    }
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
        // A refusal followed by silence is the frame's answer while a close
        // waits.
        if (m_command.DropRefusedHead())
            return 1;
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
