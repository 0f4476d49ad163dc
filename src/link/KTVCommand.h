#pragma once
// The protocol object: the command queue of frames waiting for the device and
// the reply parser that collects, checks and applies the device's replies.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "link/UnitMark.h"
#include "model/SendDataQueue.h"

namespace platform {
class MessageTarget;
}
namespace devlink {
class HidDevice;
}

// Reply command bytes.
constexpr int REPLY_ACK = 0x51;
constexpr int REPLY_RETRY = 0x52;
constexpr int REPLY_DATA = 0x53;

// Firmware step codes carried in byte 8 of the update frames.
constexpr int HEXApply = '6';
constexpr int HEXStart = '7';
constexpr int HEXData = '8';
constexpr int HEXEnd = '9';
constexpr int IAP_DSP_REQUEST_INFO = ':';
constexpr int FW_DSP_DATA = ';';
constexpr int IAP_DSP_END_INF = '<';
constexpr int FW_BOOT_ENTRY = 0xFF;

// The frames that end an update; the unit restarts once it has taken one.
constexpr bool IsFirmwareEndStep(int step) { return step == HEXEnd || step == IAP_DSP_END_INF; }

class CKTVCommand {
public:
    static constexpr int kBufferSize = 400;

    CKTVCommand();
    virtual ~CKTVCommand();
    CKTVCommand(const CKTVCommand&) = delete;
    CKTVCommand& operator=(const CKTVCommand&) = delete;

    void SetNotifyWnd(platform::MessageTarget* window) { m_pNotify = window; }
    platform::MessageTarget* GetNotifyWnd() const { return m_pNotify; }

    // Queue. Every operation takes g_csSend.
    void AddCommand(std::unique_ptr<CSendData> frame);
    void AddCommand(CSendData* frame) { AddCommand(std::unique_ptr<CSendData>(frame)); }
    CSendData* GetHeadCommand() const;
    int GetQueueCount() const;
    int GetHeadCode() const;
    void RemoveHead();
    void ClearQueue();
    void ClearBehindHead() { m_queue.ClearBehindHead(); }
    bool HoldsMasterRestore() const { return m_queue.HoldsMasterRestore(); }
    // Calls `visit` with every queued frame, the head first (the caller holds g_csSend).
    template <class Fn>
    void VisitQueue(Fn&& visit) const
    {
        m_queue.Visit(visit);
    }
    void RewindHead();
    void MarkHeadRetry();
    // Writes the head frame's next report to dev; false when there is no
    // device, no head, nothing left to write or the write fails.
    bool WriteHidReport(devlink::HidDevice* dev);

    // Reply entries. TRUE means a complete, valid frame was taken and the
    // exchange may end; FALSE means read on.
    bool OnHidData(const uint8_t* report, int n); // a 65-byte report, n its length
    bool OnHidData(int n);                        // the report in g_HidInReport
    bool OnNetworkData(const uint8_t* data, int n);
    bool OnNetworkData(int n);                    // the bytes in g_NetRxBuffer
    bool OnSerialByte(uint8_t b);
    bool OnBytes(const uint8_t* data, int n);
    // Bytes that followed a complete frame and wait for the next parse.
    bool HasPendingBytes() const;
    void ResetReceive();
    // Forgets every received byte and the collector's state: a new connection
    // starts with nothing left over from the one before.
    void DropReceived();
    // The update has ended well; `unitBack`: the unit has already come back
    // from the restart into its new firmware.
    void FinishUpdate(bool unitBack = false);

    // One try per frame, for the close: a transport that would send a frame
    // again, reconnect or read on after a silence calls GiveUp() instead, and
    // a retry reply counts as giving up unless refusals are answered. The
    // transfer thread starts no exchange once given up. SetOneTry clears the
    // mark.
    void SetOneTry(bool on);
    bool OneTry() const { return m_bOneTry.load() != 0; }
    void GiveUp() { m_bGaveUp = 1; }
    bool GaveUp() const { return m_bGaveUp.load() != 0; }

    // While a close waits and a mute hold's restore of the master switch is
    // queued, a retry reply followed by silence is the frame's answer: the
    // unit has refused it, so it leaves the queue unsent and the frames
    // behind it go, the restore last. An answer after the retry reply is the
    // frame's answer as ever. Turned on, this forgets the frames refused
    // before; the link's stop turns it off.
    void AnswerRefusals(bool on);
    // Drops the head when refusals are answered and the unit refused it (a
    // refusal read before the close began); true when it did. Called only by
    // the thread that owns the exchange, where the head is not on the wire:
    // between exchanges, or where one ends in silence after the refusal.
    bool DropRefusedHead();
    // The head was refused while refusals are answered, and the link reads
    // on for its answer: silence makes it refused, an answer takes it.
    bool AwaitsAnswerAfterRefusal() const;
    // The frames dropped as refused since refusals were answered.
    bool AnyRefused() const;
    // Calls `visit` with the bytes and length of every such frame (the
    // caller holds g_csSend).
    template <class Fn>
    void VisitRefused(Fn&& visit) const
    {
        for (const std::vector<uint8_t>& frame : m_refused)
            visit(frame.data(), int(frame.size()));
    }

    // Reply fields of the frame last checked (for tests and the trace).
    int LastReplyCommand() const { return m_nReplyCmd; }

    // What the link knows of the unit it reaches, kept from its replies and
    // the writes it acknowledged (see CUnitMark).
    CUnitMark& Unit() { return m_unit; }

    // A complete, valid frame set aside instead of applied.
    struct ReplyFrame {
        int command = 0;
        int slot = 0;
        int type = 0;
        int item = 0; // the channel byte: a system item or a block's channel
        int row = 0;
        std::vector<uint8_t> payload;
    };
    // While `into` is set, every valid frame the parser completes goes there
    // and changes nothing else: the transfer thread reads a unit back this
    // way after a reconnect. Null returns to normal parsing.
    void CaptureReplies(ReplyFrame* into) { m_pCapture = into; }

private:
    bool CheckFrame();
    // Refusals are answered and the head is a frame the unit refused, with a
    // mute hold's restore queued behind it (the caller holds g_csSend).
    bool RefusalAnswered() const;
    void UpdateProgress();
    void OnDataReply();
    void OnMusicBlock();
    void OnOutputBlock();
    void OnSystemReply();
    void OnStatusReport();
    // Returns true when the head was a long operation.
    bool OnAckLongOp(int flag);
    // The head frame writes system item `item`.
    bool IsHeadSystemWrite(int item) const;
    void RestartCollector();
    void Post(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
    const uint8_t* Payload() const { return m_frame + 11; }

    platform::MessageTarget* m_pNotify = nullptr;
    int m_nFrameTotal = 0;
    uint8_t m_frame[kBufferSize] = {}; // from the 0xEE byte on: index i is frame byte i + 3
    std::vector<uint8_t> m_input;      // received bytes not yet collected
    CSendDataQueue m_queue;
    int m_nSyncCount = 0;
    int m_nByteCount = 0;
    int m_nPayloadLen = 0;
    int m_nReplyCmd = 0;
    int m_nBlockType = 0;
    int m_nSlot = 0;
    int m_nChannel = 0;
    int m_nItem = 0;
    uint8_t m_checkSum = 0;
    int m_bSynced = 0;
    int m_bFwDataPhase = 0;
    CUnitMark m_unit;
    ReplyFrame* m_pCapture = nullptr;
    std::atomic<int> m_bOneTry{0};
    std::atomic<int> m_bGaveUp{0};
    std::atomic<int> m_bAnswerRefusals{0};
    std::vector<std::vector<uint8_t>> m_refused; // under g_csSend
};
