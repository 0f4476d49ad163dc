#include "link/KTVCommand.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/UserMessages.h"
#include "link/HidBackend.h"
#include "link/LinkGlobals.h"
#include "link/LinkUi.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/SpeakerRoles.h"
#include "platform/MessageTarget.h"

namespace {

// Frame buffer indexes (the buffer starts at the 0xEE byte, frame byte 3).
constexpr int kIdxCmd = 1;
constexpr int kIdxSlot = 3;
constexpr int kIdxType = 4;
constexpr int kIdxChannel = 5;
constexpr int kIdxItem = 6;
constexpr int kIdxLenLo = 9;
constexpr int kIdxLenHi = 10;
constexpr int kHeaderBytes = 13; // 0xEE through the length bytes
constexpr int kWholeBlockRow = 0x77;
// Received bytes kept at most while waiting for a frame; older ones are dropped.
constexpr size_t kInputCap = 4 * CKTVCommand::kBufferSize;

constexpr size_t kNameReplyMin = 15;
constexpr size_t kNameReplyMax = kImageNameSize;

// The frame carries `command` (write or request) for system item `item`.
bool IsSystemFrame(const CSendData& frame, uint8_t command, int item)
{
    const uint8_t* f = frame.GetData();
    return f && frame.GetLen() >= int(dev::kFrameHeaderSize) && f[4] == command && f[7] == kBlockSystem
        && f[8] == item;
}

} // namespace

CKTVCommand::CKTVCommand() = default;

CKTVCommand::~CKTVCommand()
{
    // The serial link must not keep a pointer into a queue that is going away.
    g_pSerialCurFrame.store(nullptr);
}

void CKTVCommand::AddCommand(std::unique_ptr<CSendData> frame)
{
    if (!frame)
        return;
    // The device answers one frame at a time, in queue order: a status poll
    // queued before a write of item 2 reports the source the device had
    // before that write. Each frame takes the source-change count as it is
    // queued and a write of item 2 raises it, so the view can drop a report
    // whose poll came first (CSourceController::OnDeviceSource).
    std::lock_guard lock(g_csSend);
    frame->SetSourceStamp(g_nSourceChangeSeq.load());
    if (IsSystemFrame(*frame, dev::kCmdWrite, SYS_ITEM_INPUT))
        ++g_nSourceChangeSeq;
    m_queue.Add(std::move(frame));
}

CSendData* CKTVCommand::GetHeadCommand() const { return m_queue.Head(); }

int CKTVCommand::GetQueueCount() const { return m_queue.Count(); }

int CKTVCommand::GetHeadCode() const
{
    std::lock_guard lock(g_csSend);
    CSendData* head = m_queue.Head();
    return head ? head->GetCmd() : 0;
}

void CKTVCommand::RemoveHead()
{
    if (!m_queue.RemoveHead())
        return;
    ClearRxFlags();
    g_pSerialCurFrame.store(nullptr);
}

void CKTVCommand::ClearQueue()
{
    m_queue.Clear();
    g_pSerialCurFrame.store(nullptr);
    DropReceived();
}

void CKTVCommand::SetOneTry(bool on)
{
    m_bGaveUp = 0;
    m_bOneTry = on ? 1 : 0;
}

void CKTVCommand::AnswerRefusals(bool on)
{
    std::lock_guard lock(g_csSend);
    if (!on || !m_bAnswerRefusals.load())
        m_refused.clear();
    m_bAnswerRefusals = on ? 1 : 0;
}

bool CKTVCommand::RefusalAnswered() const
{
    if (!m_bAnswerRefusals.load())
        return false;
    const CSendData* head = m_queue.Head();
    // Only where a mute hold's restore waits behind it: what else the unit
    // refuses keeps what follows it (a rename to "Custom" after a refused
    // edit) from going, as outside a close.
    return head && head->GetRetry() && m_queue.HoldsMasterRestore();
}

bool CKTVCommand::DropRefusedHead()
{
    if (!m_bAnswerRefusals.load())
        return false;
    std::lock_guard lock(g_csSend);
    if (!RefusalAnswered())
        return false;
    const CSendData* head = m_queue.Head();
    std::vector<uint8_t> bytes;
    if (head->GetData())
        bytes.assign(head->GetData(), head->GetData() + head->GetLen());
    // A repeated write refused again is still one edit that did not go.
    if (std::find(m_refused.begin(), m_refused.end(), bytes) == m_refused.end())
        m_refused.push_back(std::move(bytes));
    RemoveHead();
    return true;
}

bool CKTVCommand::AwaitsAnswerAfterRefusal() const
{
    std::lock_guard lock(g_csSend);
    return RefusalAnswered();
}

bool CKTVCommand::AnyRefused() const
{
    std::lock_guard lock(g_csSend);
    return !m_refused.empty();
}

void CKTVCommand::RewindHead()
{
    std::lock_guard lock(g_csSend);
    if (CSendData* head = m_queue.Head())
        head->Rewind();
}

void CKTVCommand::MarkHeadRetry()
{
    std::lock_guard lock(g_csSend);
    if (CSendData* head = m_queue.Head())
        head->SetRetry(1);
}

bool CKTVCommand::WriteHidReport(devlink::HidDevice* dev)
{
    if (!dev)
        return false;
    uint8_t report[dev::kHidReportSize];
    {
        std::lock_guard lock(g_csSend);
        CSendData* head = m_queue.Head();
        if (!head || !head->NextPacket(report))
            return false;
    }
    return dev->Write(report, sizeof report) == int(sizeof report);
}

bool CKTVCommand::OnHidData(const uint8_t* report, int n)
{
    if (!report || n <= 1)
        return true;
    n = std::min(n, int(dev::kHidReportSize));
    return OnBytes(report + 1, n - 1);
}

bool CKTVCommand::OnHidData(int n)
{
    uint8_t copy[dev::kHidReportSize];
    std::memcpy(copy, g_HidInReport, sizeof copy);
    std::memset(g_HidInReport + 1, 0, sizeof g_HidInReport - 1);
    return OnHidData(copy, n);
}

bool CKTVCommand::OnNetworkData(const uint8_t* data, int n) { return OnBytes(data, n); }

bool CKTVCommand::OnNetworkData(int n)
{
    n = std::clamp(n, 0, kNetRxBufferSize);
    uint8_t copy[kNetRxBufferSize];
    std::memcpy(copy, g_NetRxBuffer, size_t(n));
    std::memset(g_NetRxBuffer, 0, size_t(n));
    return OnBytes(copy, n);
}

bool CKTVCommand::OnSerialByte(uint8_t b) { return OnBytes(&b, 1); }

bool CKTVCommand::HasPendingBytes() const { return !m_input.empty(); }

bool CKTVCommand::OnBytes(const uint8_t* data, int n)
{
    m_checkSum = 0;
    if (data && n > 0) {
        m_input.insert(m_input.end(), data, data + n);
        if (m_input.size() > kInputCap)
            m_input.erase(m_input.begin(), m_input.end() - kInputCap);
    }
    bool taken = false;
    size_t i = 0;
    while (i < m_input.size() && !taken) {
        const uint8_t b = m_input[i++];
        if (!m_bSynced) {
            // Exactly three 0x6D directly before 0xEE start a frame.
            if (b == dev::kSync0) {
                ++m_nSyncCount;
                g_byRxFlags[10] = 1;
            } else if (b == dev::kSyncLast && m_nSyncCount == 3) {
                m_bSynced = 1;
                m_nSyncCount = 0;
                m_nByteCount = 0;
                m_frame[m_nByteCount++] = b;
            } else {
                m_nSyncCount = 0;
            }
            continue;
        }
        m_frame[m_nByteCount++] = b;
        if (m_nByteCount == kHeaderBytes) {
            const int len = m_frame[kIdxLenLo] | (m_frame[kIdxLenHi] << 8);
            if (len > int(dev::kMaxPayload)) {
                // No reply is that long: drop the header and look for a sync
                // sequence in the bytes that followed the 0xEE.
                std::vector<uint8_t> back(m_frame + 1, m_frame + kHeaderBytes);
                m_input.erase(m_input.begin(), m_input.begin() + long(i));
                m_input.insert(m_input.begin(), back.begin(), back.end());
                i = 0;
                RestartCollector();
                continue;
            }
            m_nFrameTotal = len + kHeaderBytes;
        }
        if (m_nByteCount >= kHeaderBytes && m_nByteCount == m_nFrameTotal) {
            g_byRxFlags[1] = 1;
            taken = CheckFrame();
        }
    }
    // Bytes after a taken frame stay for the next parse.
    m_input.erase(m_input.begin(), m_input.begin() + long(i));
    return taken;
}

void CKTVCommand::RestartCollector()
{
    m_nByteCount = 0;
    m_bSynced = 0;
    m_nSyncCount = 0;
}

void CKTVCommand::ResetReceive()
{
    RestartCollector();
    std::memset(m_frame, 0, 300);
}

void CKTVCommand::DropReceived()
{
    m_input.clear();
    ResetReceive();
}

void CKTVCommand::Post(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    platform::MessageTarget* target = m_pNotify ? m_pNotify : g_pMsgWnd;
    if (target)
        target->PostMessage(msg, wParam, lParam);
}

bool CKTVCommand::CheckFrame()
{
    m_checkSum = 0;
    const int total = m_nFrameTotal;
    for (int k = 1; k <= total - 3; ++k)
        m_checkSum ^= m_frame[k];
    if (m_frame[total - 1] != dev::kEndByte || m_checkSum != m_frame[total - 2]) {
        RestartCollector();
        g_byRxFlags[5] = 1;
        return false;
    }
    m_nReplyCmd = m_frame[kIdxCmd];
    m_nSlot = m_frame[kIdxSlot];
    m_nBlockType = m_frame[kIdxType];
    m_nChannel = m_frame[kIdxChannel];
    m_nItem = m_frame[kIdxItem];
    m_nPayloadLen = m_frame[kIdxLenLo] | (m_frame[kIdxLenHi] << 8);

    if (m_pCapture) {
        m_pCapture->command = m_nReplyCmd;
        m_pCapture->slot = m_nSlot;
        m_pCapture->type = m_nBlockType;
        m_pCapture->item = m_nChannel;
        m_pCapture->row = m_nItem;
        m_pCapture->payload.assign(Payload(), Payload() + m_nPayloadLen);
        RestartCollector();
        return true;
    }

    switch (m_nReplyCmd) {
    case REPLY_ACK: {
        RestartCollector();
        UpdateProgress();
        OnAckLongOp(1);
        {
            // The unit holds what it acknowledged.
            std::lock_guard lock(g_csSend);
            if (const CSendData* head = m_queue.Head())
                m_unit.TakeWrite(*head);
        }
        // The view confirms a new password only once the device has stored it,
        // and reads the device again once it has restored its factory settings.
        const bool passwordStored = IsHeadSystemWrite(SYS_ITEM_PASSWORD);
        const bool factoryReset = IsHeadSystemWrite(SYS_ITEM_FACTORY_RESET);
        RemoveHead();
        if (passwordStored)
            Post(WM_PASSWORD_STORED);
        if (factoryReset)
            Post(WM_FACTORY_RESET_DONE);
        return true;
    }
    case REPLY_RETRY:
        // Progress and last-frame flags wait for the real answer.
        ResetReceive();
        if (OnAckLongOp(0))
            return true; // the long operation failed and left the queue: nothing more to read
        RewindHead();
        MarkHeadRetry();
        {
            // While a close waits, the read goes on: the unit may still take
            // the frame, and its next answer is the frame's answer. Only
            // silence after the refusal makes the frame refused (the reader
            // drops it then), and the close's one try is not given up.
            std::lock_guard lock(g_csSend);
            if (RefusalAnswered())
                return false;
        }
        if (OneTry())
            GiveUp();
        return false;
    case REPLY_DATA:
        UpdateProgress();
        OnDataReply();
        return true;
    default:
        RestartCollector();
        return true;
    }
}

bool CKTVCommand::OnAckLongOp(int flag)
{
    {
        std::lock_guard lock(g_csSend);
        CSendData* head = m_queue.Head();
        if (!head || !head->GetLongOp())
            return false;
    }
    if (flag == 0)
        RemoveHead();
    platform::MessageTarget* target = g_pMsgWnd ? g_pMsgWnd : m_pNotify;
    if (target)
        target->PostMessage(WM_WIFI_RESET_RESULT, 0, flag);
    return true;
}

bool CKTVCommand::IsHeadSystemWrite(int item) const
{
    std::lock_guard lock(g_csSend);
    const CSendData* head = m_queue.Head();
    return head && IsSystemFrame(*head, dev::kCmdWrite, item);
}

void CKTVCommand::UpdateProgress()
{
    int extra, index, cmd, lastA, lastB;
    {
        std::lock_guard lock(g_csSend);
        CSendData* head = m_queue.Head();
        if (!head)
            return;
        extra = head->GetExtra();
        index = head->GetIndex();
        cmd = head->GetCmd();
        lastA = head->IsLastA();
        lastB = head->IsLastB();
    }
    if (extra) {
        Post(WM_BATCH_PROGRESS, 0, 0);
        return;
    }
    if (index == 0)
        return;
    devlink::LinkUi& ui = devlink::Ui();
    if (cmd == 0) {
        ui.SetBatchProgress(index);
        if (lastB)
            Post(WM_BATCH_PROGRESS, 0, 1);
        if (lastA)
            Post(WM_BATCH_PROGRESS, 0, 0);
        return;
    }

    const bool aborted = g_bCommAbort.load() != 0;
    const int upper = ui.UpgradeProgressUpper();
    int p = ui.UpgradeProgressPos() + 1;
    auto status = [&](const char* en, const char* cn) {
        if (!aborted)
            ui.SetUpgradeStatus(g_bChinese ? QString::fromUtf8(cn) : QString::fromUtf8(en));
    };
    static const char* kProgEn = "Programming Do not interrupt";
    static const char* kProgCn = "数据传输中 请勿中断";
    static const char* kDoneEn = "Update successfully";
    static const char* kDoneCn = "更新完成";
    switch (cmd) {
    case HEXApply:
        m_bFwDataPhase = 0;
        status("Firmware update begins Do not interrupt", "固件更新开始 请勿中断");
        break;
    case HEXStart:
        m_bFwDataPhase = 0;
        break;
    case HEXData:
        if (!m_bFwDataPhase) {
            status(kProgEn, kProgCn);
            if (p == upper)
                --p;
            m_bFwDataPhase = 1;
        }
        break;
    case IAP_DSP_REQUEST_INFO:
        status(kProgEn, kProgCn);
        m_bFwDataPhase = 1;
        break;
    case FW_DSP_DATA:
        if (!aborted) {
            status(kProgEn, kProgCn);
            if (p == upper)
                --p;
        }
        m_bFwDataPhase = 1;
        break;
    case HEXEnd:
        status(kDoneEn, kDoneCn);
        p = upper;
        m_bFwDataPhase = 0;
        g_bUpgradeDone = 1;
        Post(WM_FIRMWARE_DONE, 0, 57);
        break;
    case IAP_DSP_END_INF:
        status(kDoneEn, kDoneCn);
        p = upper;
        Post(WM_FIRMWARE_DONE, 0, 57);
        m_bFwDataPhase = 0;
        break;
    default:
        break;
    }
    if (!aborted)
        ui.SetUpgradeProgress(p);
}

void CKTVCommand::FinishUpdate(bool unitBack)
{
    devlink::LinkUi& ui = devlink::Ui();
    ui.SetUpgradeStatus(g_bChinese ? QString::fromUtf8("更新完成") : QStringLiteral("Update successfully"));
    ui.SetUpgradeProgress(ui.UpgradeProgressUpper());
    m_bFwDataPhase = 0;
    g_bUpgradeDone = 1;
    Post(WM_FIRMWARE_DONE, unitBack ? 1 : 0, 57);
    RemoveHead();
}

void CKTVCommand::OnDataReply()
{
    if (g_bHandshakePending) {
        // Only the handshake reply counts until it has come.
        if (m_nBlockType == kBlockSystem && m_nChannel == SYS_ITEM_HANDSHAKE && m_nPayloadLen == 1
            && Payload()[0] == 0) {
            RestartCollector();
            RemoveHead();
            g_bHandshakePending = 0;
        } else {
            RestartCollector();
        }
        return;
    }
    if (m_nPayloadLen == 0) {
        Post(WM_FIRMWARE_REQUIRED);
        g_bFirmwareRequired = 1;
        RestartCollector();
        return;
    }
    switch (m_nBlockType) {
    case kBlockMic:
    case kBlockEffect:
        break;
    case kBlockMusic:
        m_unit.TakeReply(m_nBlockType, m_nChannel, m_nItem, m_nSlot, Payload(), size_t(m_nPayloadLen));
        OnMusicBlock();
        break;
    case kBlockOut:
        m_unit.TakeReply(m_nBlockType, m_nChannel, m_nItem, m_nSlot, Payload(), size_t(m_nPayloadLen));
        OnOutputBlock();
        break;
    case kBlockSystem:
        OnSystemReply();
        break;
    default:
        RestartCollector();
        return;
    }
    RemoveHead();
    RestartCollector();
}

void CKTVCommand::OnMusicBlock()
{
    if (m_nPayloadLen != int(kMusicBlockSize) || m_nChannel >= kMusicInputs)
        return;
    PresetImage* image = &g_CurrentImage;
    if (m_nItem == kWholeBlockRow && m_nSlot != 0) {
        image = ImageForSlot(m_nSlot);
        if (!image)
            return;
    }
    std::lock_guard lock(g_csSend);
    std::memcpy(image->music[m_nChannel].bytes, Payload(), kMusicBlockSize);
}

void CKTVCommand::OnOutputBlock()
{
    if (m_nPayloadLen != int(kOutBlockSize) || m_nChannel >= kMaxOutputs)
        return;
    PresetImage* image = &g_CurrentImage;
    if (m_nItem == kWholeBlockRow && m_nSlot != 0) {
        image = ImageForSlot(m_nSlot);
        if (!image)
            return;
    }
    int outputs = 0;
    {
        std::lock_guard lock(g_csSend);
        std::memcpy(image->out[m_nChannel].bytes, Payload(), kOutBlockSize);
        outputs = g_nOutChannels;
    }
    if (m_nChannel + 1 != outputs)
        return;
    if (m_nItem == kWholeBlockRow && m_nSlot == kPresetSlots)
        Post(WM_ALL_PRESETS_READY, kPresetSlots, 0);
    else if (m_nItem == kWholeBlockRow && m_nSlot >= 1 && m_nSlot < kPresetSlots)
        return;
    else
        Post(WM_PRESET_DATA_READY, uintptr_t(m_nSlot), 0);
}

void CKTVCommand::OnSystemReply()
{
    const uint8_t* p = Payload();
    const size_t n = size_t(m_nPayloadLen);
    m_unit.TakeReply(kBlockSystem, m_nChannel, m_nItem, m_nSlot, p, n);
    switch (m_nChannel) {
    case SYS_ITEM_NAME: {
        PresetImage* image = ImageForSlot(m_nSlot);
        if (!image || n < kNameReplyMin || n > kNameReplyMax)
            return;
        std::lock_guard lock(g_csSend);
        for (size_t k = 0; k < kDeviceNameChars; ++k)
            image->name[k] = (p[k] >= 32 && p[k] <= 127) ? p[k] : 0;
        image->name[13] = 0;
        image->name[14] = 0;
        return;
    }
    case SYS_ITEM_INPUT:
        if (n != sizeof g_SysInput)
            return;
        {
            std::lock_guard lock(g_csSend);
            std::memcpy(&g_SysInput, p, sizeof g_SysInput);
        }
        return;
    case SYS_ITEM_STATUS:
        OnStatusReport();
        return;
    case SYS_ITEM_IDENTITY:
        if (n != kIdentitySize)
            return;
        {
            std::lock_guard lock(g_csSend);
            std::memcpy(g_szDevIdentity, p, kIdentitySize);
            g_szDevIdentity[kIdentitySize] = 0;
        }
        Post(WM_DEVICE_IDENTITY);
        return;
    case SYS_ITEM_LEVEL:
        if (n != sizeof g_SysLevel)
            return;
        {
            std::lock_guard lock(g_csSend);
            std::memcpy(&g_SysLevel, p, sizeof g_SysLevel);
        }
        return;
    case SYS_ITEM_OUTPUT_MAP: {
        if (n != sizeof g_byOutputMap)
            return;
        platform::Message message{WM_OUTPUT_MAP_READY, 0, 0, std::vector<uint8_t>(p, p + sizeof g_byOutputMap)};
        {
            // The program's map never holds a code outside the role table; the
            // view sees the device's bytes and sends the corrected map back.
            std::lock_guard lock(g_csSend);
            std::memcpy(g_byOutputMap, p, sizeof g_byOutputMap);
            ClearUnknownRoles(g_byOutputMap);
        }
        // Posted with its own copy of the map: a blocking send from here could
        // wait on a view that is itself waiting for this thread to stop.
        platform::MessageTarget* target = m_pNotify ? m_pNotify : g_pMsgWnd;
        if (target)
            target->PostMessage(message);
        return;
    }
    case SYS_ITEM_PASSWORD: {
        if (n != kDevicePasswordField)
            return;
        char scratch[kDevicePasswordField] = {};
        std::memcpy(scratch, p, sizeof scratch);
        {
            std::lock_guard lock(g_csSend);
            g_strDevicePassword = FixedToCString(scratch, 7);
        }
        Post(WM_DEVICE_PASSWORD);
        return;
    }
    case SYS_ITEM_CUR_PRESET: {
        if (n != 1 || p[0] > kPresetSlots)
            return;
        const int preset = p[0];
        std::lock_guard lock(g_csSend);
        if (preset >= 1)
            std::memcpy(g_CurrentImage.name, g_PresetImages[preset - 1].name, 15);
        g_byCurPreset = uint8_t(preset);
        return;
    }
    case SYS_ITEM_MODE_TABLE:
        if (n != kModeTableSize)
            return;
        {
            std::lock_guard lock(g_csSend);
            std::memcpy(g_byModeTable, p, kModeTableSize);
        }
        Post(WM_OUTPUT_MAP_READY);
        return;
    default:
        return;
    }
}

void CKTVCommand::OnStatusReport()
{
    // A shorter report still carries the lamps; only a 16-byte one carries
    // the input source, which the view checks by the length posted.
    if (m_nPayloadLen > int(kDevStatusSize))
        return;
    {
        std::lock_guard lock(g_csSend);
        for (int k = 0; k < m_nPayloadLen; ++k)
            g_nDevStatus[k] = Payload()[k];
    }
    // The source the unit plays now, its panel's choice included: the link
    // has read it, whatever the view makes of a report that answers a poll
    // sent before the program's own change.
    if (m_nPayloadLen == int(kDevStatusSize))
        m_unit.TakeReportedSource(Payload()[14], Payload()[15]);
    // Stamped with the source-change count its poll was queued with, so the
    // view can drop a report that answers a poll sent before the program
    // changed the source (a user's choice, a load, a write of item 2).
    uint32_t stamp = 0;
    {
        std::lock_guard lock(g_csSend);
        const CSendData* head = m_queue.Head();
        stamp = head && IsSystemFrame(*head, dev::kCmdRequest, SYS_ITEM_STATUS) ? head->GetSourceStamp()
                                                                                : g_nSourceChangeSeq.load() - 1;
    }
    Post(WM_DEVICE_STATUS, stamp, m_nPayloadLen);
}
