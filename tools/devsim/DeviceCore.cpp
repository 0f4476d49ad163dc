/*
 * Simulates the device's side of the link. Receive runs incoming bytes through the caller's
 * FrameDecoder and passes each complete frame to Handle, which takes the one mutex, logs the
 * frame, applies any matching faults and builds a ReplyPlan from Answer, AnswerWrite,
 * AnswerRequest or AnswerFirmware. Those answerers read and change the shared DeviceState. The
 * update steps walk a Normal, Boot, Loader mode machine: a boot entry starts it and HEXApply moves
 * it into the loader. Trace lines are gathered under the lock and handed to the trace callback
 * only after the lock is released, and each frame passed to Handle wakes threads blocked in
 * WaitForFrames.
 */
#include "DeviceCore.h"

#include <algorithm>
#include <chrono>

namespace devsim {

namespace {

// Cap on log entries, received and sent together. Record drops the oldest entry once the cap is
// reached, so CountFrames and LastFrame see only the most recent traffic.
constexpr size_t kLogLimit = 65536;
// Length value the OversizedLength fault writes into bytes 12 and 13 of a reply, low byte first.
constexpr uint16_t kOversizedLength = 1000;
// Noise before a reply: nothing here is three sync bytes and a start byte.
constexpr uint8_t kGarbage[] = {0x00, 0x00, dev::kSync0, 0x55, dev::kSync0, dev::kSync0, dev::kSyncLast, 0x13};

// Microseconds on the steady clock, stored in LogEntry::atUs. Only differences between entries
// carry meaning.
uint64_t NowUs()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// Bytes that a whole-block frame carries. Effect blocks use the fixed kEffectFrameBytes, and every
// other type uses the size BlockSpan reported.
size_t BlockFrameBytes(uint8_t type, size_t blockSize)
{
    return type == kTypeEffect ? kEffectFrameBytes : blockSize;
}

// Rows that a block type can be written one at a time. Other types get 0, so a row write of those
// types fails the row check in AnswerWrite.
int RowsOf(uint8_t type)
{
    switch (type) {
    case kTypeMic: return kMicRows;
    case kTypeEffect: return kEffectRows;
    case kTypeMusic: return kMusicRows;
    case kTypeOut: return kOutRows;
    default: return 0;
    }
}

// Label for a refused frame in the trace. Any other kind falls back to "frame".
const char* DecodeName(DecodeEvent::Kind kind)
{
    switch (kind) {
    case DecodeEvent::Kind::BadChecksum: return "bad XOR";
    case DecodeEvent::Kind::BadEnd: return "bad end byte";
    case DecodeEvent::Kind::Oversized: return "length too large";
    default: return "frame";
    }
}

} // namespace

// A count of 6 gets kIdentity6 and any other count gets kIdentity8, but the count itself goes to
// Defaults unchanged, unlike SetOutputCount.
DeviceCore::DeviceCore(int outputs)
    : m_state(DeviceState::Defaults(outputs, outputs == 6 ? kIdentity6 : kIdentity8))
{
}

std::vector<ReplyPlan> DeviceCore::Receive(FrameDecoder& decoder, const uint8_t* data, size_t length)
{
    std::vector<ReplyPlan> plans;
    // One chunk may yield several events, or none while a frame is still incomplete. Every frame
    // handed to Handle adds a plan, even an empty one. Boot entries add none, and refused frames
    // add one only when a retry is sent.
    for (auto& ev : decoder.Feed(data, length)) {
        if (ev.kind == DecodeEvent::Kind::BootEntry) {
            std::lock_guard lock(m_mutex);
            ++m_bootReports;
            // The running firmware hands over to the boot loader, which waits
            // for HEXApply; a loader already running starts over.
            if (!m_fwDead)
                m_fwMode = FirmwareMode::Boot;
            continue;
        }
        if (ev.kind == DecodeEvent::Kind::Frame) {
            plans.push_back(Handle(ev.frame));
            continue;
        }
        // A refused frame is counted and traced but never reaches HandleLocked. It is therefore
        // missing from m_frames, the per-command counts, the duplicate check and the log; only its
        // retry reply, if any, is logged.
        std::vector<std::string> lines;
        ReplyPlan plan;
        std::function<void(const std::string&)> trace;
        {
            std::lock_guard lock(m_mutex);
            trace = m_trace;
            ++m_badFrames;
            lines.push_back(std::string("<- refused (") + DecodeName(ev.kind) + "): " + ev.frame.Describe());
            // Oversized frames get no retry even with the knob on.
            if (m_retryOnBadFrame && ev.kind != DecodeEvent::Kind::Oversized) {
                plan.frames.push_back(ev.frame.ReplyWith(dev::kReplyRetry).Encode());
                Record({false, NowUs(), {}, plan.frames.back()});
                lines.push_back("-> " + DescribeBytes(plan.frames.back()));
            }
        }
        // The callback runs outside the lock, so it may call back into this object without
        // deadlocking on the non-recursive mutex.
        if (trace)
            for (const auto& l : lines)
                trace(l);
        if (!plan.frames.empty())
            plans.push_back(std::move(plan));
    }
    return plans;
}

// Copies the trace callback while locked and calls it after unlocking, as Receive does. notify_all
// wakes WaitForFrames callers, whose predicates recheck the counts under the lock.
ReplyPlan DeviceCore::Handle(const Frame& frame)
{
    std::vector<std::string> lines;
    ReplyPlan plan;
    std::function<void(const std::string&)> trace;
    {
        std::lock_guard lock(m_mutex);
        plan = HandleLocked(frame, lines);
        trace = m_trace;
    }
    m_arrived.notify_all();
    if (trace)
        for (const auto& l : lines)
            trace(l);
    return plan;
}

ReplyPlan DeviceCore::HandleLocked(const Frame& frame, std::vector<std::string>& lines)
{
    // Duplicates are judged on the re-encoded bytes. Every received frame is logged and counted
    // before the address check.
    std::vector<uint8_t> bytes = frame.Encode();
    ++m_frames;
    ++m_byCommand[frame.command];
    if (bytes == m_lastFrame)
        ++m_duplicates;
    m_lastFrame = bytes;
    Record({true, NowUs(), frame, bytes});
    lines.push_back("<- " + frame.Describe());
    // Index of the received line, so that notes added later land on it rather than on a reply
    // line.
    const size_t received = lines.size() - 1;

    ReplyPlan plan;
    // Frames for another address are logged and counted but get an empty plan, and they use up no
    // fault counts.
    if (frame.address != kDeviceAddress) {
        lines[received] += "  (another device address: ignored)";
        return plan;
    }

    // Faults that apply to this frame; each uses up one of its count.
    std::vector<Fault> active;
    // A negative count never runs out. A positive count drops by one on each matching frame, and
    // the fault is erased at zero: a fault with count 2 affects the next two matching frames. The
    // copy in active keeps the count from before the decrement.
    for (auto& f : m_faults) {
        if (f.count != 0 && f.filter.Matches(frame)) {
            active.push_back(f);
            if (f.count > 0)
                --f.count;
        }
    }
    std::erase_if(m_faults, [](const Fault& f) { return f.count == 0; });
    auto has = [&](FailureMode m) {
        return std::any_of(active.begin(), active.end(), [m](const Fault& f) { return f.mode == m; });
    };

    // A device that never came back still logs the frame and uses up faults but sends nothing
    // until PowerCycle.
    if (m_fwDead) {
        lines[received] += "  (the device never came back from its restart: no reply)";
        return plan;
    }
    // System-type writes with a channel from kStepHexApply to kStepLast go to the update loader.
    // Other system writes go to AnswerWrite.
    const bool update = frame.command == dev::kCmdWrite && frame.type == kTypeSystem
        && frame.channel >= kStepHexApply && frame.channel <= kStepLast;
    Frame reply;
    // Only one branch picks the base answer. RetryAlways beats everything. DropConnection during
    // an update acknowledges without calling AnswerFirmware, so loader state stays untouched.
    if (has(FailureMode::RetryAlways))
        reply = frame.ReplyWith(dev::kReplyRetry);
    else if (update && has(FailureMode::DropConnection))
        reply = frame.ReplyWith(dev::kReplyAck); // cut off: the loader never took it
    else if (update)
        reply = AnswerFirmware(frame, has(FailureMode::ChecksumMismatch), has(FailureMode::NoRestart), plan);
    else
        reply = Answer(frame);
    // These faults rewrite whatever answer was chosen above. EmptyPayload swaps in a bare data
    // reply, and WrongCommand keeps the payload but changes the command byte.
    if (has(FailureMode::EmptyPayload))
        reply = frame.ReplyWith(dev::kReplyData);
    if (has(FailureMode::WrongCommand))
        reply.command = kBadReplyCommand;
    std::vector<uint8_t> out = reply.Encode();
    // XORing the old and new length bytes into the byte after the payload keeps that byte
    // consistent with an XOR taken over the changed length bytes. The frame then differs only in
    // its length field.
    if (has(FailureMode::OversizedLength)) {
        out[dev::kFrameHeaderSize + reply.payload.size()] ^= out[12] ^ out[13] ^ uint8_t(kOversizedLength)
            ^ uint8_t(kOversizedLength >> 8);
        out[12] = uint8_t(kOversizedLength);
        out[13] = uint8_t(kOversizedLength >> 8);
    }
    // Flips every bit of the second-to-last byte. This runs after the length rewrite, so both
    // faults together leave both changes in place.
    if (has(FailureMode::BadChecksum))
        out[out.size() - 2] ^= 0xFF;
    // The noise is prepended after every byte edit, so the fixed indexes used above still point
    // into the frame itself.
    if (has(FailureMode::GarbagePrefix))
        out.insert(out.begin(), std::begin(kGarbage), std::end(kGarbage));
    // The retry reply is planned ahead of the real reply. MergedReplies also sets plan.merged
    // below.
    if (has(FailureMode::RetryOnce) || has(FailureMode::MergedReplies))
        plan.frames.push_back(frame.ReplyWith(dev::kReplyRetry).Encode());
    plan.frames.push_back(std::move(out));
    plan.merged = has(FailureMode::MergedReplies);
    // ReplyDelay faults add up: 100 and 250 ms give 350 ms, on top of any erase delay
    // AnswerFirmware already added. With several SplitReply faults the last one wins, and a piece
    // size of 0 becomes 1.
    for (const auto& f : active) {
        if (f.mode == FailureMode::ReplyDelay)
            plan.delayMs += f.delayMs;
        if (f.mode == FailureMode::SplitReply) {
            plan.pieceSize = std::max<size_t>(1, f.pieceSize);
            plan.pieceGapMs = f.delayMs;
        }
    }
    // Discards every planned frame and cancels any restart. Only DropConnection also asks for the
    // link to be dropped.
    if (has(FailureMode::Silence) || has(FailureMode::DropConnection)) {
        plan.frames.clear();
        plan.drop = has(FailureMode::DropConnection);
        plan.restart = ReplyPlan::Restart::None;
    }
    if (plan.restart != ReplyPlan::Restart::None) {
        plan.restartAtOnce = has(FailureMode::RestartAtOnce);
        lines[received] += plan.restart == ReplyPlan::Restart::Never ? "  (restarts and never comes back)"
                                                                      : "  (restarts)";
    }
    // Active fault names are joined by commas inside one pair of brackets after the received line.
    for (size_t i = 0; i < active.size(); ++i)
        lines[received] += std::string(i == 0 ? "  [" : ", ") + FailureModeName(active[i].mode)
            + (i + 1 == active.size() ? "]" : "");
    if (plan.frames.empty())
        lines[received] += plan.drop ? "  (no reply, dropping the link)" : "  (no reply)";
    // Replies are logged at planning time, so their timestamps come before any planned delay.
    for (const auto& f : plan.frames) {
        Record({false, NowUs(), {}, f});
        lines.push_back("-> " + DescribeBytes(f));
    }
    return plan;
}

Frame DeviceCore::Answer(const Frame& f)
{
    if (f.command == dev::kCmdWrite)
        return AnswerWrite(f);
    // Requests, and anything else the device does not understand, get a data
    // reply; an empty one means "not understood".
    if (f.command == dev::kCmdRequest)
        return AnswerRequest(f);
    return f.ReplyWith(dev::kReplyData);
}

// Each answer is either this frame's acknowledgement or its retry reply, and a retry reply means
// nothing was stored.
Frame DeviceCore::AnswerWrite(const Frame& f)
{
    const Frame ack = f.ReplyWith(dev::kReplyAck);
    const Frame refused = f.ReplyWith(dev::kReplyRetry);
    // Slots at or above kSlots are refused before any image is touched.
    if (f.slot >= kSlots)
        return refused;
    Image& img = m_state.m_images[f.slot];
    const auto& p = f.payload;

    if (f.type != kTypeSystem) {
        size_t offset = 0, size = 0;
        // The mic type accepts only channel 0, even where BlockSpan knows other channels.
        if (!DeviceState::BlockSpan(f.type, f.channel, offset, size) || (f.type == kTypeMic && f.channel != 0))
            return refused;
        // A row write stores one kRowBytes row at offset + row * kRowBytes, so row 2 lands 2 *
        // kRowBytes past the block's start. This check runs first, so a payload that also fits a
        // whole block is treated as a row.
        if (p.size() == kRowBytes && f.row < RowsOf(f.type)) {
            std::copy(p.begin(), p.end(), img.begin() + offset + f.row * kRowBytes);
            return ack;
        }
        // A whole-block write needs row 0 and exactly BlockFrameBytes bytes.
        if (f.row == 0 && p.size() == BlockFrameBytes(f.type, size)) {
            std::copy(p.begin(), p.end(), img.begin() + offset);
            return ack;
        }
        return refused;
    }

    // Fixed-size system items accept exactly kSysItemBytes bytes and are otherwise left unchanged.
    auto store8 = [&](std::array<uint8_t, kSysItemBytes>& item) {
        if (p.size() != kSysItemBytes)
            return refused;
        std::copy(p.begin(), p.end(), item.begin());
        return ack;
    };
    switch (f.channel) {
    case kItemName:
        if (p.size() != kNameBytes)
            return refused;
        std::copy(p.begin(), p.end(), img.begin() + kNameOffset);
        return ack;
    case kItemInput: {
        // Whether the write was refused or not, the status report's source is resynced from
        // m_sysInput.
        Frame r = store8(m_state.m_sysInput);
        m_state.SyncStatusSource();
        return r;
    }
    case kItemLevel: return store8(m_state.m_sysLevel);
    case kItemOutputMap: return store8(m_state.m_outputMap);
    case kItemPassword: return store8(m_state.m_password);
    case kItemCurPreset:
        // The current preset must name a valid slot and arrive as exactly one byte.
        if (p.size() != 1 || p[0] >= kSlots)
            return refused;
        m_state.m_curPreset = p[0];
        return ack;
    case kItemModeTable:
        if (p.size() != kModeTableBytes)
            return refused;
        std::copy(p.begin(), p.end(), m_state.m_modeTable.begin());
        return ack;
    case kItemWifiReset:
        // The module would restore its own address and port; the simulator has
        // nothing to forget.
        return ack;
    case kItemFactoryReset:
        m_state.FactoryReset();
        return ack;
    default:
        break;
    }
    // Firmware update steps. A device in normal mode acknowledges them; the
    // boot and loader modes of the update take over here.
    if ((f.channel >= kStepHexApply && f.channel <= kStepLast) || f.channel == kStepAbort)
        return ack;
    return refused;
}

// Called only for update-range channels. Loader state lives in members rather than in DeviceState,
// so FactoryReset and Modify never touch it.
Frame DeviceCore::AnswerFirmware(const Frame& f, bool checksumMismatch, bool noRestart, ReplyPlan& plan)
{
    const Frame ack = f.ReplyWith(dev::kReplyAck);
    const Frame refused = f.ReplyWith(dev::kReplyRetry);
    const auto& p = f.payload;
    // HEXApply counts only after a boot entry. It enters the loader, drops any earlier MCU upload,
    // fills the DSP flash with 0xFF only while it is still empty, and plans a restart. NoRestart
    // marks the device dead, so later frames get no reply until PowerCycle.
    if (f.channel == kStepHexApply) {
        if (m_fwMode == FirmwareMode::Normal)
            return ack; // no boot entry came first: the running firmware ignores it
        m_fwMode = FirmwareMode::Loader;
        m_mcuStart.clear();
        m_mcuData.clear();
        m_mcuStarted = false;
        if (m_dspFlash.empty())
            m_dspFlash.assign(kDspFlashBytes, 0xFF);
        plan.restart = noRestart ? ReplyPlan::Restart::Never : ReplyPlan::Restart::Back;
        plan.restartMs = m_restartDelayMs;
        m_fwDead = noRestart;
        return ack;
    }
    // Outside the loader the running firmware acknowledges update steps and
    // keeps nothing.
    if (m_fwMode != FirmwareMode::Loader)
        return ack;
    switch (f.channel) {
    case kStepErase:
        // Erase returns the whole DSP flash to 0xFF, and its delay adds to any ReplyDelay fault.
        std::fill(m_dspFlash.begin(), m_dspFlash.end(), 0xFF);
        plan.delayMs += m_eraseDelayMs;
        return ack;
    case kStepDspData: {
        if (p.size() != kDspDataPayload)
            return refused;
        // The first four payload bytes hold the start address, low byte first: 00 10 00 00 is
        // 0x1000. A chunk near the end of flash is clipped to the bytes that fit.
        const size_t address = size_t(p[0]) | size_t(p[1]) << 8 | size_t(p[2]) << 16 | size_t(p[3]) << 24;
        if (address >= m_dspFlash.size())
            return refused;
        const size_t n = std::min(kDspChunkBytes, m_dspFlash.size() - address);
        std::copy_n(p.begin() + 4, n, m_dspFlash.begin() + long(address));
        return ack;
    }
    // A start record replaces any earlier one and discards the data received so far. Data frames
    // are refused until a start record has arrived in this loader session.
    case kStepHexStart:
        if (p.size() != kMcuStartBytes)
            return refused;
        m_mcuStart = p;
        m_mcuData.clear();
        m_mcuStarted = true;
        return ack;
    case kStepHexData:
        if (p.size() != kMcuChunkBytes || !m_mcuStarted)
            return refused;
        m_mcuData.insert(m_mcuData.end(), p.begin(), p.end());
        return ack;
    case kStepHexEnd: {
        if (p.size() != 1)
            return refused;
        // The loader cannot tell the last frame's 0xFF padding from data: an
        // odd number of padding bytes flips every bit of the XOR.
        uint8_t x = dev::kFirmwareChecksumStart;
        for (uint8_t b : m_mcuData)
            x ^= b;
        const bool padded = !m_mcuData.empty() && m_mcuData.back() == 0xFF;
        // Without a start record, only kFirmwareChecksumStart is accepted, since that is the XOR
        // of no data.
        bool ok = m_mcuStarted ? (p[0] == x || (padded && p[0] == uint8_t(x ^ 0xFF)))
                               : p[0] == dev::kFirmwareChecksumStart;
        // The ChecksumMismatch fault forces a refusal, and that refusal counts in
        // m_updatesRefused.
        if (checksumMismatch)
            ok = false;
        if (!ok) {
            ++m_updatesRefused;
            return refused;
        }
        // A completed update leaves the loader for normal mode and plans a restart. Flash and MCU
        // data stay readable afterwards.
        ++m_updatesCompleted;
        m_fwMode = FirmwareMode::Normal;
        if (!m_identityAfterUpdate.empty())
            m_state.SetIdentity(m_identityAfterUpdate);
        plan.restart = ReplyPlan::Restart::Back;
        plan.restartMs = m_restartDelayMs;
        return ack;
    }
    default:
        return refused;
    }
}

// Unknown or out-of-range requests get a bare data reply.
Frame DeviceCore::AnswerRequest(const Frame& f)
{
    const Frame unknown = f.ReplyWith(dev::kReplyData);
    if (f.slot >= kSlots)
        return unknown;
    if (f.type == kTypeSystem) {
        auto data = [&](const auto& bytes) {
            return f.ReplyWith(dev::kReplyData, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        };
        switch (f.channel) {
        // The handshake answers a single zero byte.
        case kItemHandshake: return f.ReplyWith(dev::kReplyData, {0});
        case kItemIdentity: {
            std::vector<uint8_t> id(m_state.m_identity.begin(), m_state.m_identity.end());
            // The identity is padded with zero bytes, or cut, to exactly kIdentityBytes.
            id.resize(kIdentityBytes, 0);
            return f.ReplyWith(dev::kReplyData, id);
        }
        case kItemName: {
            const Image& img = m_state.m_images[f.slot];
            // Reads kNameReplyBytes from the name offset, which need not equal the kNameBytes a
            // name write takes.
            return f.ReplyWith(dev::kReplyData, std::vector<uint8_t>(img.begin() + kNameOffset,
                                                                     img.begin() + kNameOffset + kNameReplyBytes));
        }
        case kItemCurPreset: return f.ReplyWith(dev::kReplyData, {m_state.m_curPreset});
        case kItemInput: return data(m_state.m_sysInput);
        case kItemLevel: return data(m_state.m_sysLevel);
        case kItemOutputMap: return data(m_state.m_outputMap);
        case kItemPassword: return data(m_state.m_password);
        case kItemStatus: return data(m_state.m_status);
        case kItemModeTable: return data(m_state.m_modeTable);
        default: return unknown;
        }
    }

    size_t offset = 0, size = 0;
    if (!DeviceState::BlockSpan(f.type, f.channel, offset, size))
        return unknown;
    // Effect blocks reply with kEffectFrameBytes rather than their span size.
    size = BlockFrameBytes(f.type, size);
    // Only whole-block reads exist: row 0 or kRowBlockRequest. Any other row is unknown.
    if (f.row != kRowBlockRequest && f.row != 0)
        return unknown;
    // Row 0 with a stored preset's slot is a recall: the preset's block
    // becomes the current one, and the device now plays that preset.
    if (f.row == 0 && f.slot != 0) {
        const Image& src = m_state.m_images[f.slot];
        // The copy into slot 0 happens before the reply is built, and the reply is read from the
        // requested slot. Slot 0 with row 0 is a plain read.
        std::copy(src.begin() + offset, src.begin() + offset + size, m_state.m_images[0].begin() + offset);
        m_state.m_curPreset = f.slot;
    }
    const Image& img = m_state.m_images[f.slot];
    return f.ReplyWith(dev::kReplyData, std::vector<uint8_t>(img.begin() + offset, img.begin() + offset + size));
}

// Every caller already holds m_mutex, and the deque stays bounded at kLogLimit.
void DeviceCore::Record(LogEntry entry)
{
    if (m_log.size() >= kLogLimit)
        m_log.pop_front();
    m_log.push_back(std::move(entry));
}

// Returns a copy, so the caller can read it without holding the lock.
DeviceState DeviceCore::Snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

// The callback runs under the lock, so it must not call other DeviceCore methods.
void DeviceCore::Modify(const std::function<void(DeviceState&)>& change)
{
    std::lock_guard lock(m_mutex);
    change(m_state);
}

// An offset equal to the image size returns empty, and length is clipped: offset kImageSize - 4
// with length 16 gives 4 bytes.
std::vector<uint8_t> DeviceCore::ImageBytes(int slot, size_t offset, size_t length) const
{
    std::lock_guard lock(m_mutex);
    if (slot < 0 || slot >= kSlots || offset > dev::kImageSize)
        return {};
    length = std::min(length, dev::kImageSize - offset);
    const Image& img = m_state.m_images[slot];
    return std::vector<uint8_t>(img.begin() + offset, img.begin() + offset + length);
}

// Uses the same clipping as ImageBytes. Bytes past the image's end are dropped.
void DeviceCore::SetImageBytes(int slot, size_t offset, const std::vector<uint8_t>& bytes)
{
    std::lock_guard lock(m_mutex);
    if (slot < 0 || slot >= kSlots || offset > dev::kImageSize)
        return;
    size_t n = std::min(bytes.size(), dev::kImageSize - offset);
    std::copy_n(bytes.begin(), n, m_state.m_images[slot].begin() + offset);
}

void DeviceCore::SetPassword(const std::string& password, bool protect)
{
    std::lock_guard lock(m_mutex);
    m_state.SetPassword(password, protect);
}

// Any count other than 6 becomes 8, so 7 gives 8 outputs with kIdentity8.
void DeviceCore::SetOutputCount(int outputs)
{
    std::lock_guard lock(m_mutex);
    m_state.m_outputs = outputs == 6 ? 6 : 8;
    m_state.m_identity = outputs == 6 ? kIdentity6 : kIdentity8;
}

void DeviceCore::SetIdentity(const std::string& identity)
{
    std::lock_guard lock(m_mutex);
    m_state.SetIdentity(identity);
}

void DeviceCore::SetLamp(int output, uint8_t value)
{
    std::lock_guard lock(m_mutex);
    // Outputs outside 0..kOutBlocks-1 are ignored.
    if (output >= 0 && output < kOutBlocks)
        m_state.m_status[kStatusLampOffset + output] = value;
}

void DeviceCore::SetInputSource(uint8_t source, uint8_t secondSource)
{
    std::lock_guard lock(m_mutex);
    m_state.m_sysInput[kInputSource] = source;
    m_state.m_sysInput[kInputSecondSource] = secondSource;
    // Keeps the status report's source in step, as a kItemInput write does.
    m_state.SyncStatusSource();
}

void DeviceCore::FactoryReset()
{
    std::lock_guard lock(m_mutex);
    m_state.FactoryReset();
}

DeviceCore::FirmwareMode DeviceCore::Mode() const
{
    std::lock_guard lock(m_mutex);
    return m_fwMode;
}

void DeviceCore::SetEraseDelayMs(uint32_t ms)
{
    std::lock_guard lock(m_mutex);
    m_eraseDelayMs = ms;
}

void DeviceCore::SetRestartDelayMs(uint32_t ms)
{
    std::lock_guard lock(m_mutex);
    m_restartDelayMs = ms;
}

void DeviceCore::SetIdentityAfterUpdate(const std::string& identity)
{
    std::lock_guard lock(m_mutex);
    m_identityAfterUpdate = identity;
}

size_t DeviceCore::BootEntryReports() const
{
    std::lock_guard lock(m_mutex);
    return m_bootReports;
}

int DeviceCore::UpdatesCompleted() const
{
    std::lock_guard lock(m_mutex);
    return m_updatesCompleted;
}

int DeviceCore::UpdatesRefused() const
{
    std::lock_guard lock(m_mutex);
    return m_updatesRefused;
}

std::vector<uint8_t> DeviceCore::DspFlash() const
{
    std::lock_guard lock(m_mutex);
    return m_dspFlash;
}

std::vector<uint8_t> DeviceCore::McuStartRecord() const
{
    std::lock_guard lock(m_mutex);
    return m_mcuStart;
}

std::vector<uint8_t> DeviceCore::McuData() const
{
    std::lock_guard lock(m_mutex);
    return m_mcuData;
}

// Returns to normal mode. Flash, MCU data and the update counters are kept.
void DeviceCore::PowerCycle()
{
    std::lock_guard lock(m_mutex);
    m_fwDead = false;
    m_fwMode = FirmwareMode::Normal;
}

void DeviceCore::AddFault(const Fault& fault)
{
    std::lock_guard lock(m_mutex);
    // A fault with count 0 would never apply, so it is not stored.
    if (fault.count != 0)
        m_faults.push_back(fault);
}

void DeviceCore::ClearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

void DeviceCore::SetRetryOnBadFrame(bool on)
{
    std::lock_guard lock(m_mutex);
    m_retryOnBadFrame = on;
}

size_t DeviceCore::FramesReceived() const
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}

size_t DeviceCore::CountByCommand(uint8_t command) const
{
    std::lock_guard lock(m_mutex);
    // The command is a uint8_t, so it always indexes within the 256 counters.
    return m_byCommand[command];
}

// Counts only received entries still in the log, so after 65,536 entries older frames drop out
// while m_frames keeps counting. The caller must hold m_mutex.
size_t DeviceCore::CountLocked(const FrameFilter& filter) const
{
    return size_t(std::count_if(m_log.begin(), m_log.end(),
                                [&](const LogEntry& e) { return e.received && filter.Matches(e.frame); }));
}

size_t DeviceCore::CountFrames(const FrameFilter& filter) const
{
    std::lock_guard lock(m_mutex);
    return CountLocked(filter);
}

std::optional<Frame> DeviceCore::LastFrame(const FrameFilter& filter) const
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_log.rbegin(); it != m_log.rend(); ++it)
        if (it->received && filter.Matches(it->frame))
            return it->frame;
    return std::nullopt;
}

size_t DeviceCore::DuplicateFrames() const
{
    std::lock_guard lock(m_mutex);
    return m_duplicates;
}

size_t DeviceCore::BadFrames() const
{
    std::lock_guard lock(m_mutex);
    return m_badFrames;
}

// m_frames counts frames for any address but never refused ones.
bool DeviceCore::WaitForFrames(size_t n, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_frames >= n; });
}

// Matching frames pushed out of the capped log no longer count toward n.
bool DeviceCore::WaitForFrames(const FrameFilter& filter, size_t n, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return CountLocked(filter) >= n; });
}

std::vector<LogEntry> DeviceCore::Log() const
{
    std::lock_guard lock(m_mutex);
    return std::vector<LogEntry>(m_log.begin(), m_log.end());
}

std::vector<Frame> DeviceCore::ReceivedFrames() const
{
    std::lock_guard lock(m_mutex);
    std::vector<Frame> frames;
    for (const auto& e : m_log)
        if (e.received)
            frames.push_back(e.frame);
    return frames;
}

// Faults, device state, firmware mode and update counters survive. Clearing m_lastFrame keeps the
// next frame from counting as a duplicate.
void DeviceCore::ClearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
    m_lastFrame.clear();
    m_frames = 0;
    std::fill(std::begin(m_byCommand), std::end(m_byCommand), 0);
    m_duplicates = 0;
    m_badFrames = 0;
    m_bootReports = 0;
}

// The callback runs without the lock held and may be called from several adapter threads.
void DeviceCore::SetTrace(std::function<void(const std::string&)> trace)
{
    std::lock_guard lock(m_mutex);
    m_trace = std::move(trace);
}

} // namespace devsim
