// Batches of frames queued in one piece: the handshake, downloads and uploads
// of settings and presets, single channels and system items, with the
// master-volume hold around block uploads and the batch progress display.
// Every batch is queued under g_csSend, so the transfer thread (which asks
// the scheduler only when the queue is empty) never slips a row in between.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "link/LinkGlobals.h"
#include "link/LinkSession.h"
#include "link/LinkTiming.h"
#include "link/LinkUi.h"
#include "model/DeviceConstants.h"
#include "model/FrameBuilders.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/LegalRanges.h"
#include "model/SendScheduler.h"
#include "model/SpeakerRoles.h"
#include "platform/Clock.h"

namespace {

constexpr int kRoleMenuOffset = 26;

int PresentOutputs() { return std::clamp(g_nOutChannels, 0, kMaxOutputs); }

// A role is the speaker wired to an output, not one of its settings: a copy
// keeps the target's role, so the output map stays true and a tweeter keeps
// its protection below.
void CopyKeepingRole(CKTV_OutData& dst, const CKTV_OutData& src)
{
    const int role = dst.GetRole();
    dst.CopyFrom(src);
    dst.SetRoleNoXover(role);
}

void AddFrame(std::vector<std::unique_ptr<CSendData>>& frames, std::unique_ptr<CSendData> frame)
{
    if (frame)
        frames.push_back(std::move(frame));
}

// The reply limit of the link in use.
uint64_t ReplyLimitMs()
{
    const devlink::LinkTiming& t = devlink::Timing();
    return g_nConnectType == 1 ? t.usbReplyLimitMs : g_nConnectType == 2 ? t.netReplyLimitMs : t.serialLastFrameWaitMs;
}

// A close's wait through the WiFi link's own reconnect, as long as the link
// itself waits for the same unit: the pause, the new connection and the
// read-back's first answer, then one reply limit from each answer on.
class ReconnectWait {
public:
    void Start(uint64_t now, uint32_t answers)
    {
        const devlink::LinkTiming& t = devlink::Timing();
        m_since = now;
        m_answers = answers;
        m_window = uint64_t(t.reconnectSleepMs) + t.netSendTimeoutMs + t.netReplyLimitMs;
    }
    // False once the reconnect has gone a whole window without progress.
    bool Going(uint64_t now, uint32_t answers)
    {
        if (answers != m_answers) {
            m_answers = answers;
            m_since = now;
            m_window = devlink::Timing().netReplyLimitMs;
        }
        return now - m_since < m_window;
    }

private:
    uint64_t m_since = 0;
    uint32_t m_answers = 0;
    uint64_t m_window = 0;
};

} // namespace

CSendData* CLinkSession::Queue(std::unique_ptr<CSendData> frame, bool numbered)
{
    if (!frame)
        return nullptr;
    CSendData* raw = frame.get();
    if (numbered) {
        frame->SetIndex(m_nBatchCounter++);
        frame->SetRawWrite(1);
    }
    m_command.AddCommand(std::move(frame));
    return raw;
}

void CLinkSession::QueueBatchFrame(std::unique_ptr<CSendData> frame, bool last, BatchEnd end)
{
    if (!frame)
        return;
    frame->SetIndex(m_nBatchCounter);
    frame->SetRawWrite(1);
    // The last frame carries the batch's end flag and leaves the counter at
    // the number of steps the progress bar shows.
    if (!last)
        ++m_nBatchCounter;
    else if (end == kDownloadEnd)
        frame->SetLastA(1);
    else
        frame->SetLastB(1);
    m_command.AddCommand(std::move(frame));
}

void CLinkSession::QueueBatchEndingWithLast(std::vector<std::unique_ptr<CSendData>>& frames, BatchEnd end)
{
    for (size_t i = 0; i < frames.size(); ++i)
        QueueBatchFrame(std::move(frames[i]), i + 1 == frames.size(), end);
    frames.clear();
}

void CLinkSession::ResetBatchProgress() { devlink::Ui().SetBatchRange(m_nBatchCounter); }

void CLinkSession::StartBatchDisplay(int ownerIsDialog)
{
    ResetBatchProgress();
    g_bBusy = 1;
    devlink::Ui().ShowProgress(ownerIsDialog);
}

void CLinkSession::RememberImages(bool current, bool stored)
{
    std::lock_guard lock(g_csSend);
    if (current && !m_savedCurrent) {
        m_savedCurrent = std::make_unique<PresetImage>(g_CurrentImage);
        m_bySavedCurPreset = g_byCurPreset;
    }
    if (stored && !m_savedPresets) {
        m_savedPresets = std::make_unique<PresetImage[]>(kPresetSlots);
        std::copy(std::begin(g_PresetImages), std::end(g_PresetImages), m_savedPresets.get());
    }
}

void CLinkSession::ForgetImages(bool current, bool stored)
{
    std::lock_guard lock(g_csSend);
    if (current)
        m_savedCurrent.reset();
    if (stored)
        m_savedPresets.reset();
}

void CLinkSession::RestoreImages()
{
    std::lock_guard lock(g_csSend);
    if (m_savedCurrent) {
        g_CurrentImage = *m_savedCurrent;
        // The records still hold the old setting, not the preset being recalled.
        g_byCurPreset = m_bySavedCurPreset;
    }
    if (m_savedPresets)
        std::copy(m_savedPresets.get(), m_savedPresets.get() + kPresetSlots, std::begin(g_PresetImages));
    m_savedCurrent.reset();
    m_savedPresets.reset();
    // A file load waiting for the stored presets sends nothing now, nor
    // does a recall whose data never came.
    m_bStoredReadForLoad = false;
    m_bRecallHold = false;
}

void CLinkSession::MuteHold(int restore)
{
    std::lock_guard lock(g_csSend);
    if (restore) {
        g_SysLevel.byMasterOn = m_bySavedMasterOn;
    } else {
        m_bySavedMasterOn = g_SysLevel.byMasterOn;
        g_SysLevel.byMasterOn = 0;
    }
    if (CSendData* frame = Queue(BuildSysFrame(SYS_ITEM_LEVEL, 0), false))
        frame->SetMasterRestore(restore);
}

void CLinkSession::RestoreMasterBeforeClose(bool programEnds)
{
    // A link that has given up, or found another unit, cannot carry the
    // frame to this unit: the close does not wait for it.
    if (!m_bConnected || !IsCommThreadAlive() || g_bUpgradeMode || IsRelinkHeld() || m_command.GaveUp())
        return;
    const uint64_t start = platform::GetClock().NowMs();
    // The whole wait, a reconnect's included, stays within the close's budget.
    uint64_t budget = devlink::Timing().closeMasterWaitMs;
    if (m_closeDeadlineMs)
        budget = std::min<uint64_t>(budget, m_closeDeadlineMs > start ? m_closeDeadlineMs - start : 0);
    bool reconnecting = false;
    {
        std::lock_guard lock(g_csSend);
        // Until its restore frame has been answered, a mute hold may have
        // left the device's master switch off.
        const bool restoreQueued = m_command.HoldsMasterRestore();
        if (!restoreQueued && !m_bRecallHold)
            return;
        m_bRecallHold = false;
        // One try: each frame goes out once, and the first silence or
        // failure ends the wait. A link pausing to reconnect first
        // sends the frame the drop cut to the same unit again, as its
        // reconnect does: the one try starts with the switch.
        reconnecting = IsNetReconnecting();
        if (!reconnecting)
            m_command.SetOneTry(true);
        // A frame the unit refuses ahead of the restore is answered, and the
        // next one goes.
        m_command.AnswerRefusals(true);
        // A close that leaves the program running sends the frames the hold
        // covers before its own restore: a new tweeter role never plays
        // without its high-pass. So does the program's end on a signal or the
        // display's loss (a close with a deadline), so the unit never plays
        // half a load: where those frames do not go within the budget, the
        // restore does not go either and the switch stays off. The window's
        // own close at the program's end lets the rest of the batch die with
        // the link; the head may be on the wire.
        if ((programEnds && !m_closeDeadlineMs) || !restoreQueued) {
            m_command.ClearBehindHead();
            if (CSendData* frame = Queue(BuildSysFrame(SYS_ITEM_LEVEL, 0), false))
                frame->SetMasterRestore(1);
        }
    }
    // Both exchanges together get one reply limit of the link in use, from
    // now or from the end of the reconnect.
    const uint64_t replyLimit = ReplyLimitMs();
    uint64_t exchanges = start;
    ReconnectWait reconnect;
    reconnect.Start(start, ReadBackAnswers());
    while (m_command.HoldsMasterRestore() && IsCommThreadAlive() && !m_bFailurePosted.load() && !m_command.GaveUp()
           && !IsRelinkHeld()) {
        const uint64_t now = platform::GetClock().NowMs();
        if (now - start >= budget)
            return;
        if (IsNetReconnecting()) {
            if (!reconnecting) {
                reconnecting = true;
                reconnect.Start(now, ReadBackAnswers());
            }
            if (!reconnect.Going(now, ReadBackAnswers()))
                return;
        } else {
            if (reconnecting) {
                reconnecting = false;
                exchanges = now;
            }
            if (now - exchanges >= replyLimit)
                return;
            if (!m_command.OneTry()) {
                std::lock_guard lock(g_csSend);
                const CSendData* head = m_command.GetHeadCommand();
                if (!head || head->IsMasterRestore())
                    m_command.SetOneTry(true);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

unsigned CLinkSession::TakeBackUnsentSystemItems()
{
    std::lock_guard lock(g_csSend);
    // Waiting in its flag, taken for sending and still queued, or refused.
    bool level = g_bSendSysLevel != 0, input = g_bSendSysInput != 0, map = false;
    // The rename to "Custom" of the current setting, asked or under way.
    bool name = g_bSendName != 0 || (m_pData && m_pData->RenamePending());
    // A mute hold's restore sends the master switch from item 5 as the
    // program holds it: the unit's item (the switch off) must not replace it.
    bool restoreHeld = m_bRecallHold;
    const auto unsent = [&](const uint8_t* f, int len) {
        if (!f || len < int(dev::kFrameHeaderSize) || f[4] != dev::kCmdWrite || f[7] != kBlockSystem)
            return;
        level = level || f[8] == SYS_ITEM_LEVEL;
        input = input || f[8] == SYS_ITEM_INPUT;
        map = map || f[8] == SYS_ITEM_OUTPUT_MAP;
        name = name || (f[8] == SYS_ITEM_NAME && f[6] == 0);
    };
    m_command.VisitQueue([&](const CSendData& frame) {
        restoreHeld = restoreHeld || frame.IsMasterRestore();
        unsent(frame.GetData(), frame.GetLen());
    });
    // Refused by the unit while the close waited.
    m_command.VisitRefused(unsent);
    unsigned changed = 0;
    auto takeBack = [&](bool pending, uint32_t field, void* item, size_t size, TakenBack bit) {
        const std::vector<uint8_t> unit = pending ? m_command.Unit().Bytes(field) : std::vector<uint8_t>();
        if (unit.size() != size || std::memcmp(item, unit.data(), size) == 0)
            return;
        std::memcpy(item, unit.data(), size);
        changed |= bit;
    };
    takeBack(level && !restoreHeld, CUnitMark::kLevel, &g_SysLevel, sizeof g_SysLevel, kLevelTakenBack);
    takeBack(input, CUnitMark::kInput, &g_SysInput, sizeof g_SysInput, kInputTakenBack);
    takeBack(map, CUnitMark::kMap, g_byOutputMap, sizeof g_byOutputMap, kMapTakenBack);
    if (name) {
        // The setting's name and preset number as the unit holds them; the
        // rename goes with the other edits that did not go.
        const std::vector<uint8_t> unitName = m_command.Unit().Bytes(CUnitMark::kNameFirst);
        const std::vector<uint8_t> unitPreset = m_command.Unit().Bytes(CUnitMark::kCurPreset);
        if (unitName.size() == kImageNameSize - 1 && unitPreset.size() == 1) {
            uint8_t held[kImageNameSize] = {};
            std::memcpy(held, unitName.data(), unitName.size());
            // Told even when unchanged: the name field may show a rename
            // the unit has not taken.
            std::memcpy(g_CurrentImage.name, held, kImageNameSize);
            g_byCurPreset = unitPreset[0];
            changed |= kNameTakenBack;
            g_bSendName = 0;
            g_bEditedSinceLoad = 0;
        }
    }
    return changed;
}

PresetImage CLinkSession::UnitSetting()
{
    std::lock_guard lock(g_csSend);
    // What the link last read or had acknowledged, and nothing in flight.
    const CUnitMark& unit = m_command.Unit();
    PresetImage image = g_CurrentImage;
    for (int i = 0; i < kMusicInputs; ++i) {
        const std::vector<uint8_t> bytes = unit.Bytes(CUnitMark::kMusicFirst << i);
        if (bytes.size() == kMusicBlockSize)
            std::memcpy(image.music[i].bytes, bytes.data(), kMusicBlockSize);
    }
    // A locked unit's outputs travel scrambled; output 0's marker says so, as
    // it does to a download.
    const std::vector<uint8_t> first = unit.Bytes(CUnitMark::kOutFirst);
    const bool locked = first.size() == kOutBlockSize ? first[kOutLockMarkerByte] == kLockMarker : m_bDeviceOutputsLocked;
    constexpr size_t kSettingBytes = size_t(kOutRowName) * kRowSize;
    for (int o = 0; o < PresentOutputs(); ++o) {
        std::vector<uint8_t> bytes = unit.Bytes(CUnitMark::kOutFirst << o);
        if (bytes.size() != kOutBlockSize)
            continue;
        if (locked)
            for (size_t k = 0; k < kSettingBytes; ++k)
                bytes[k] ^= dev::kDataLockMask;
        const uint8_t role = image.out[o].bytes[kOutRoleByte];
        std::memcpy(image.out[o].bytes, bytes.data(), kSettingBytes);
        image.out[o].bytes[kOutRoleByte] = role;
    }
    return image;
}

bool CLinkSession::SendEditsBeforeClose(const std::function<void()>& pump)
{
    // A batch under way (its transfer disables the window) is not waited for:
    // what it leaves pending is its own, and the master switch's restore
    // ends its hold.
    if (!m_pData || !m_bConnected || !g_bOnline || g_bUpgradeMode || g_bBusy)
        return true;
    // An edit the scheduler has taken is a frame in the queue until answered.
    if (QueuedChanges() == 0 && !m_pData->HasEditsToSend() && !m_pData->RenamePending())
        return true;
    const uint64_t replyLimit = ReplyLimitMs();
    // Read after the edits: an idle turn from now on came after them.
    const uint64_t idle = m_pData->IdleSchedulerTurns();
    uint64_t turns = m_pData->SchedulerTurns();
    // Progress is a frame that changes the unit, built or answered: a frame
    // the scheduler repeats (the rename's name write before the view takes
    // its notice) never keeps the close waiting.
    uint64_t fresh = m_pData->FreshSchedulerTurns();
    int queued = QueuedChanges();
    uint64_t progress = platform::GetClock().NowMs();
    bool reconnecting = false;
    ReconnectWait reconnect;
    // What one frame takes, as this close sees it: the longest time between
    // two scheduler turns, and at least the time since the last one.
    uint64_t lastTurn = progress;
    uint64_t longestTurn = 0;
    bool rampsFinished = false;
    // A frame the unit refuses ahead of a mute hold's restore is answered by
    // its refusal from now on: it stays unsent and the frames behind it go,
    // so the switch comes back after the frames the hold covers.
    m_command.AnswerRefusals(true);
    // A close that stops waiting reports the edits sent when every row has
    // been answered, none refused, and only the rename's bookkeeping is left.
    const auto everyRowWent = [this] {
        std::lock_guard lock(g_csSend);
        return QueuedChanges() == 0 && !m_pData->HasEditsToSend() && !m_command.AnyRefused();
    };
    while (m_pData->IdleSchedulerTurns() == idle) {
        if (!IsCommThreadAlive() || m_bFailurePosted.load() || m_command.GaveUp() || IsRelinkHeld())
            return false;
        // After a refusal the scheduler builds nothing more: the close ends
        // once what was queued has gone.
        if (m_command.AnyRefused() && QueuedChanges() == 0)
            return false;
        const uint64_t now = platform::GetClock().NowMs();
        if (m_closeDeadlineMs && now >= m_closeDeadlineMs)
            return everyRowWent();
        const uint64_t turnsNow = m_pData->SchedulerTurns();
        const uint64_t freshNow = m_pData->FreshSchedulerTurns();
        const int queuedNow = QueuedChanges();
        if (turnsNow != turns) {
            longestTurn = std::max(longestTurn, now - lastTurn);
            lastTurn = now;
        }
        if (IsNetReconnecting() != reconnecting) {
            // The frame cut by the drop goes again once the link is back.
            reconnecting = !reconnecting;
            progress = now;
            if (reconnecting)
                reconnect.Start(now, ReadBackAnswers());
        }
        if (reconnecting) {
            // The link reads the unit back after the pause: while that goes
            // on, each answer within the reply limit, the close waits.
            if (!reconnect.Going(now, ReadBackAnswers()))
                return false;
        } else if (freshNow != fresh || queuedNow != queued || m_command.AwaitsAnswerAfterRefusal()) {
            // A refused frame's answer is the silence the link waits out
            // after the refusal, or an answer that comes meanwhile.
            progress = now;
        } else if (now - progress >= replyLimit) {
            return everyRowWent();
        }
        turns = turnsNow;
        fresh = freshNow;
        queued = queuedNow;
        if (m_closeDeadlineMs && !rampsFinished)
            rampsFinished = FinishRampsIfLate(now, std::max(longestTurn, now - lastTurn));
        if (pump)
            pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return !m_command.AnyRefused();
}

int CLinkSession::QueuedChanges()
{
    std::lock_guard lock(g_csSend);
    int frames = 0;
    m_command.VisitQueue([&](const CSendData& frame) { frames += !IsStatusPoll(frame) && !frame.IsRepeat(); });
    return frames;
}

bool CLinkSession::FinishRampsIfLate(uint64_t now, uint64_t frameMs)
{
    std::lock_guard lock(g_csSend);
    const int rows = m_pData->RampRowsLeft();
    if (rows == 0)
        return false;
    // Judged on the safe side: the frames queued now, then every row of the
    // ramps, each as long as the longest frame this close has seen (and the
    // one under way). Where they would not all go before the deadline, each
    // ramp's target goes next, ahead of whatever the scheduler would send.
    const uint64_t left = m_closeDeadlineMs > now ? m_closeDeadlineMs - now : 0;
    if (uint64_t(m_command.GetQueueCount() + rows) * frameMs < left)
        return false;
    for (std::unique_ptr<CSendData>& frame : m_pData->FinishRampsAtTargets())
        Queue(std::move(frame), false);
    return true;
}

void CLinkSession::QueueHandshake(int phase)
{
    std::lock_guard lock(g_csSend);
    if (phase == 0) {
        m_command.Unit().BeginRead();
        // Edits belong to the setting they were made on: a new link renames
        // nothing before the user edits what it reads.
        g_bEditedSinceLoad = 0;
        g_bHandshakePending = 1;
        Queue(BuildSysRequestFrame(SYS_ITEM_HANDSHAKE, 0), false);
        Queue(BuildSysRequestFrame(SYS_ITEM_IDENTITY, 0), false);
        return;
    }
    for (int slot = 1; slot <= kPresetSlots; ++slot)
        Queue(BuildSysRequestFrame(SYS_ITEM_NAME, slot), true);
    for (int item : {SYS_ITEM_NAME, SYS_ITEM_CUR_PRESET, SYS_ITEM_INPUT, SYS_ITEM_LEVEL, SYS_ITEM_OUTPUT_MAP})
        Queue(BuildSysRequestFrame(item, 0), true);
}

void CLinkSession::DownloadPreset(int slot)
{
    if (slot < 0 || slot > kPresetSlots)
        return;
    g_bOnline = 0;
    if (!m_bConnected) {
        ShowNotConnected();
        return;
    }
    std::lock_guard lock(g_csSend);
    RememberImages(true, false);
    // A recalled preset brings its name; taken after the setting was
    // remembered, so a link lost half-way restores the old name too.
    if (slot)
        std::memcpy(g_CurrentImage.name, g_PresetImages[slot - 1].name, kImageNameSize);
    g_bEditedSinceLoad = 0;
    g_byCurPreset = uint8_t(slot);
    const int recall = slot != 0 ? 1 : 0;
    if (slot) {
        m_nBatchCounter = 0;
        MuteHold(0);
    }
    for (int i = 0; i < kMusicInputs; ++i)
        Queue(BuildRequestFrame(slot, kBlockMusic, i, recall), true);
    const int outputs = PresentOutputs();
    for (int o = 0; o < outputs; ++o) {
        QueueBatchFrame(BuildRequestFrame(slot, kBlockOut, o, recall), o + 1 == outputs, kDownloadEnd);
    }
    ResetBatchProgress();
    g_bBusy = 1;
    if (slot) {
        Queue(BuildSysFrame(SYS_ITEM_NAME, 0), true);
        // The device plays the recalled blocks from the first request on; its
        // switch comes back once the map they may change has gone out. The
        // program shows the user's switch meanwhile.
        g_SysLevel.byMasterOn = m_bySavedMasterOn;
        m_bRecallHold = true;
        devlink::Ui().ShowProgress(1);
    } else {
        devlink::Ui().ShowProgress(0);
    }
    g_bEditedSinceLoad = 0;
}

uint8_t CLinkSession::CurrentOutputsToSend(uint8_t outputs)
{
    // An upload that changes the lock state sends every output the device
    // has, so that all of them are in one lock state: the next download
    // unscrambles them all alike, or none.
    const bool locked = g_bDataLocked != 0;
    if (locked != m_bDeviceOutputsLocked)
        outputs = 0xFF;
    const uint8_t present = uint8_t((1u << PresentOutputs()) - 1);
    if ((outputs & present) == present)
        m_bDeviceOutputsLocked = locked;
    return outputs;
}

void CLinkSession::UploadPreset(int slot, int withRecords, uint8_t outputs, bool withMap)
{
    if (!m_bConnected) {
        if (slot)
            ShowNotConnected();
        return;
    }
    if (slot < 0 || slot > kPresetSlots)
        return;
    std::lock_guard lock(g_csSend);
    m_nBatchCounter = 0;
    if (withRecords) {
        if (m_pData)
            m_pData->WriteAllToImage();
    } else {
        MuteHold(0);
    }
    if (withMap)
        Queue(BuildSysFrame(SYS_ITEM_OUTPUT_MAP, 0), false);
    if (slot == 0)
        outputs = CurrentOutputsToSend(outputs);
    // The blocks carry the targets the records wrote: a ramp under way ends.
    if (withRecords && slot == 0 && m_pData)
        m_pData->TakeTargetsAsSent(outputs);
    g_byCurPreset = uint8_t(slot);
    Queue(BuildSysFrame(SYS_ITEM_NAME, slot), true);
    if (withRecords) {
        Queue(BuildSysFrame(SYS_ITEM_NAME, 0), true);
        Queue(BuildSysFrame(SYS_ITEM_CUR_PRESET, 0), true);
    }
    std::vector<std::unique_ptr<CSendData>> blocks;
    for (int i = 0; i < kMusicInputs; ++i)
        AddFrame(blocks, BuildBlockFrame(slot, kBlockMusic, i, 1));
    for (int o = 0; o < PresentOutputs(); ++o)
        if (outputs & (1u << o))
            AddFrame(blocks, BuildBlockFrame(slot, kBlockOut, o, 1));
    if (slot == 0)
        m_byStaleRoles &= uint8_t(~outputs);
    QueueBatchEndingWithLast(blocks, kUploadEnd);
    if (!withRecords)
        MuteHold(1);
    g_bEditedSinceLoad = 0;
    StartBatchDisplay(0);
    SetLockButtonChecked(g_bDataLocked != 0);
}

void CLinkSession::UploadAll(uint8_t outputs, const StoredHeldBlocks& stored)
{
    if (!m_bConnected)
        return;
    std::lock_guard lock(g_csSend);
    m_nBatchCounter = 0;
    outputs = CurrentOutputsToSend(outputs);
    const uint8_t masterOn = g_SysLevel.byMasterOn;
    MuteHold(0);
    Queue(BuildSysFrame(SYS_ITEM_OUTPUT_MAP, 0), false);
    // A stored block the file did not hold (a preset its device left empty,
    // an output it lacked) is not sent, nor is the program's own copy of it:
    // the device keeps its own, and a preset the file held nothing of keeps
    // its name too.
    std::vector<std::unique_ptr<CSendData>> batch;
    for (int i = 0; i < kMusicInputs; ++i)
        AddFrame(batch, BuildBlockFrame(0, kBlockMusic, i, 1));
    for (int o = 0; o < PresentOutputs(); ++o)
        if (outputs & (1u << o))
            AddFrame(batch, BuildBlockFrame(0, kBlockOut, o, 1));
    m_byStaleRoles &= uint8_t(~outputs);
    for (int slot = 1; slot <= kPresetSlots; ++slot) {
        const PresetImage& image = g_PresetImages[slot - 1];
        const HeldBlocks& held = stored[size_t(slot - 1)];
        if (!held.Any())
            continue;
        AddFrame(batch, BuildSysFrame(SYS_ITEM_NAME, slot));
        for (int i = 0; i < kMusicInputs; ++i)
            if ((held.music & (1u << i)) && legal::MusicBlockHeld(image.music[i]))
                AddFrame(batch, BuildBlockFrame(slot, kBlockMusic, i, 0));
        for (int o = 0; o < PresentOutputs(); ++o)
            if ((held.out & (1u << o)) && legal::OutBlockHeld(image.out[o]))
                AddFrame(batch, BuildBlockFrame(slot, kBlockOut, o, 0));
    }
    QueueBatchEndingWithLast(batch, kUploadEnd);
    g_SysLevel.byMasterOn = masterOn;
    Queue(BuildSysFrame(SYS_ITEM_INPUT, 0), false);
    if (CSendData* frame = Queue(BuildSysFrame(SYS_ITEM_LEVEL, 0), false))
        frame->SetMasterRestore(1);
    g_bEditedSinceLoad = 0;
    StartBatchDisplay(0);
}

bool CLinkSession::DownloadAllPresets()
{
    if (!m_bConnected) {
        ShowNotConnected();
        return false;
    }
    const uint32_t link = LinkSerial();
    if (!ChooseAllPresetsFile())
        return false;
    // The presets are read from the unit the file was named for; one that
    // went while the file dialog showed leaves nothing to read.
    if (UnitGoneSince(link) || !m_bConnected) {
        ShowNotConnected();
        return false;
    }
    m_bStoredReadForLoad = false;
    QueueStoredPresetReads(true);
    return true;
}

void CLinkSession::QueueStoredPresetReads(bool withMusic)
{
    std::lock_guard lock(g_csSend);
    RememberImages(false, true);
    m_nBatchCounter = 0;
    const int outputs = PresentOutputs();
    for (int slot = 1; slot <= kPresetSlots; ++slot) {
        if (withMusic)
            for (int i = 0; i < kMusicInputs; ++i)
                Queue(BuildRequestFrame(slot, kBlockMusic, i, 0), true);
        for (int o = 0; o < outputs; ++o) {
            QueueBatchFrame(BuildRequestFrame(slot, kBlockOut, o, 0), slot == kPresetSlots && o + 1 == outputs, kDownloadEnd);
        }
    }
    StartBatchDisplay(0);
}

void CLinkSession::ReadStoredOutputsBeforeLoad()
{
    if (!m_bConnected)
        return;
    m_bStoredReadForLoad = true;
    QueueStoredPresetReads(false);
}

void CLinkSession::SendInputChannel(int input)
{
    if (!m_bConnected || !m_pData)
        return;
    std::lock_guard lock(g_csSend);
    CMusic_InData* rec = m_pData->GetMusicData(input);
    if (!rec)
        return;
    MuteHold(0);
    const int on = rec->GetOn();
    rec->SetOn(0);
    rec->SetBasicDirty(0);
    Queue(rec->WriteBasic(1), false);
    rec->WriteToImage();
    rec->TakeTargetsAsSent();
    Queue(BuildBlockFrame(0, kBlockMusic, input, 1), false);
    rec->SetOn(on);
    rec->SetBasicDirty(0);
    Queue(rec->WriteBasic(1), false);
    MuteHold(1);
}

void CLinkSession::SendOutputChannel(int output)
{
    if (!m_bConnected || !m_pData)
        return;
    std::lock_guard lock(g_csSend);
    CKTV_OutData* rec = m_pData->GetOutData(output);
    if (!rec || output >= PresentOutputs())
        return;
    const int on = rec->GetOn();
    rec->SetOn(0);
    rec->SetBasicDirty(0);
    Queue(rec->WriteBasic(1), false);
    rec->WriteToImage();
    rec->TakeTargetsAsSent();
    Queue(BuildBlockFrame(0, kBlockOut, output, 1), false);
    m_byStaleRoles &= uint8_t(~(1u << output));
    rec->SetOn(on);
    rec->SetBasicDirty(0);
    Queue(rec->WriteBasic(1), false);
}

void CLinkSession::SendCommand(int item, int value)
{
    if (!m_bConnected)
        return;
    std::lock_guard lock(g_csSend);
    std::unique_ptr<CSendData> frame = BuildSysFrame(item, value);
    if (!frame)
        return;
    if (item == SYS_ITEM_WIFI_RESET) {
        frame->SetLongOp(1);
        g_bBusy = 1;
        devlink::Ui().SetFactoryResetMode();
        devlink::Ui().ShowProgress(0);
    }
    m_command.AddCommand(std::move(frame));
}

void CLinkSession::SendChannelType(int output, int mode)
{
    if (!m_pData)
        return;
    std::lock_guard lock(g_csSend);
    if (mode == 0) {
        CKTV_OutData* rec = m_pData->GetOutData(output);
        if (!rec || kRoleMenuOffset + output >= kRoleStateSize)
            return;
        rec->SetRole(g_byRoleState[kRoleMenuOffset + output]);
        if (!m_bConnected)
            return;
        // The map and the crossover go out; the block keeps its role byte.
        m_byStaleRoles |= uint8_t(1u << output);
        MuteHold(0);
        Queue(BuildSysFrame(SYS_ITEM_OUTPUT_MAP, 0), false);
        Queue(rec->WriteXoverTarget(), false);
        MuteHold(1);
        return;
    }
    if (!m_bConnected)
        return;
    m_byStaleRoles |= uint8_t((1u << PresentOutputs()) - 1);
    MuteHold(0);
    Queue(BuildSysFrame(SYS_ITEM_OUTPUT_MAP, 0), false);
    for (int o = 0; o < PresentOutputs(); ++o)
        if (CKTV_OutData* rec = m_pData->GetOutData(o))
            Queue(rec->WriteXoverTarget(), false);
    MuteHold(1);
}

void CLinkSession::SendOutputMap(uint8_t outputs)
{
    if (!m_bConnected)
        return;
    std::lock_guard lock(g_csSend);
    // Inside a recall's hold the switch is off already.
    const bool recall = m_bRecallHold;
    m_bRecallHold = false;
    if (recall)
        m_bySavedMasterOn = g_SysLevel.byMasterOn;
    else
        MuteHold(0);
    Queue(BuildSysFrame(SYS_ITEM_OUTPUT_MAP, 0), false);
    // The blocks carry what the setting holds: sending them is no edit of
    // it, so its name stays as it was.
    const int edited = g_bEditedSinceLoad;
    for (int o = 0; o < PresentOutputs(); ++o)
        if (outputs & (1u << o))
            SendOutputChannel(o);
    g_bEditedSinceLoad = edited;
    MuteHold(1);
}

void CLinkSession::EndRecallHold()
{
    std::lock_guard lock(g_csSend);
    if (!m_bRecallHold)
        return;
    m_bRecallHold = false;
    m_bySavedMasterOn = g_SysLevel.byMasterOn;
    if (m_bConnected)
        MuteHold(1);
}

uint8_t CLinkSession::OutputsWithStaleRole() const
{
    std::lock_guard lock(g_csSend);
    return m_byStaleRoles;
}

void CLinkSession::SetOutputsWithStaleRole(uint8_t outputs)
{
    std::lock_guard lock(g_csSend);
    m_byStaleRoles = outputs;
}

void CLinkSession::DeleteCurrentPreset(int slot)
{
    if (!m_bConnected || slot < 1 || slot > kPresetSlots)
        return;
    std::lock_guard lock(g_csSend);
    Queue(BuildSysFrame(SYS_ITEM_NAME, slot), false);
    g_byCurPreset = 0;
    Queue(BuildSysFrame(SYS_ITEM_CUR_PRESET, 0), false);
}

void CLinkSession::SetMasterPending(int flag)
{
    std::lock_guard lock(g_csSend);
    g_bSendSysLevel = (flag && m_bConnected) ? 1 : 0;
}

void CLinkSession::SetSourcePending(int flag)
{
    std::lock_guard lock(g_csSend);
    g_bSendSysInput = (flag && m_bConnected) ? 1 : 0;
}

CKTV_OutData* CLinkSession::CopyOutputRecord(int from, int to)
{
    if (!m_pData || from == to)
        return nullptr;
    CKTV_OutData* src = m_pData->GetOutData(from);
    CKTV_OutData* dst = m_pData->GetOutData(to);
    if (!src || !dst)
        return nullptr;
    CopyKeepingRole(*dst, *src);
    if (IsTweeterRole(dst->GetRole())) {
        // A tweeter must not be given the low frequencies of the copied output.
        XoverRecord xover{};
        dst->GetXoverRecord(xover);
        GuardTweeterXover(xover);
        // A low-pass below the high-pass would leave the tweeter silent.
        if (xover.wLpfFreq < xover.wHpfFreq)
            xover.wLpfFreq = 20000;
        dst->SetXoverFromRecord(xover);
    }
    return dst;
}

void CLinkSession::CopyOutputChannelSimple(int from, int to)
{
    std::lock_guard lock(g_csSend);
    CKTV_OutData* dst = CopyOutputRecord(from, to);
    if (!dst)
        return;
    if (m_bConnected) {
        dst->WriteToImage();
        dst->TakeTargetsAsSent();
        Queue(BuildBlockFrame(0, kBlockOut, to, 1), false);
    }
}

void CLinkSession::CopyOutputChannel(int from, int to)
{
    std::lock_guard lock(g_csSend);
    CKTV_OutData* dst = CopyOutputRecord(from, to);
    if (!dst)
        return;
    if (m_bConnected) {
        MuteHold(0);
        dst->WriteToImage();
        dst->TakeTargetsAsSent();
        Queue(BuildBlockFrame(0, kBlockOut, to, 1), false);
        MuteHold(1);
    }
}

bool CLinkSession::CopyChannelsByTable(int direction)
{
    std::lock_guard lock(g_csSend);
    const bool hold = m_bConnected != 0;
    if (hold)
        MuteHold(0);
    bool selected = false;
    for (const LinkPair& pair : g_OrderedLinkPairs) {
        if (!pair.used)
            continue;
        const int source = direction == 0 ? pair.chA : pair.chB;
        const int target = direction == 0 ? pair.chB : pair.chA;
        if (source < 0 || source >= kMaxOutputs || target < 0 || target >= kMaxOutputs)
            continue;
        g_nLinkGroup[target] = source;
        CopyOutputChannelSimple(source, target);
        if (target == g_nCurOutput || target == (direction == 0 ? g_nCurOutput + 1 : g_nCurOutput - 1))
            selected = true;
    }
    if (hold)
        MuteHold(1);
    return selected;
}

void CLinkSession::ResetOutputEq(int output)
{
    if (!m_pData)
        return;
    std::lock_guard lock(g_csSend);
    CKTV_OutData* rec = m_pData->GetOutData(output);
    if (!rec)
        return;
    for (int band = 0; band < CKTV_OutData::kBands && band < kOutBands; ++band)
        if (CFilter* f = rec->GetFilter(band))
            f->ResetBand(g_nOutBandFreq[band]);
    if (m_bConnected) {
        rec->WriteToImage();
        rec->TakeTargetsAsSent();
        Queue(BuildBlockFrame(0, kBlockOut, output, 1), false);
    }
}

void CLinkSession::ResetSelectedOutputEq()
{
    {
        std::lock_guard lock(g_csSend);
        const int selected = g_nCurOutput;
        if (selected < 0 || selected >= kMaxOutputs)
            return;
        const bool hold = m_bConnected != 0;
        if (hold)
            MuteHold(0);
        ResetOutputEq(selected);
        const int group = g_nLinkGroup[selected];
        if (group != 0)
            for (int o = 0; o < PresentOutputs(); ++o)
                if (o != selected && g_nLinkGroup[o] == group)
                    ResetOutputEq(o);
        if (hold)
            MuteHold(1);
    }
    RefreshOutputFilters();
}

void CLinkSession::ResetInputEq(int input)
{
    if (!m_pData)
        return;
    {
        std::lock_guard lock(g_csSend);
        CMusic_InData* rec = m_pData->GetMusicData(input);
        if (!rec)
            return;
        for (int band = 0; band < CKTV_OutData::kBands; ++band) {
            CFilter* f = rec->GetFilter(band);
            if (!f)
                break;
            // Inputs have their own frequencies for the first bands, then the outputs'.
            const int freq = band < 15 && band < kInBandFreqCount ? g_nInBandFreq[band] : g_nOutBandFreq[band];
            f->ResetBand(freq);
        }
        if (m_bConnected) {
            MuteHold(0);
            rec->WriteToImage();
            rec->TakeTargetsAsSent();
            Queue(BuildBlockFrame(0, kBlockMusic, input, 1), false);
            MuteHold(1);
        }
    }
    RefreshInputBands();
}

void CLinkSession::RefreshOutputStrips()
{
    if (m_pData)
        m_pData->InitLinks();
    RefreshStrips();
}
