/*
 * Builds device frames from the model and system globals. Each frame has a header (four sync
 * bytes, command, device address, slot, block, channel, row, link flag, a zero byte and a 16-bit
 * length), then the payload, then an XOR checksum and an end byte. Parameter, block and
 * system-write builders copy their data under g_csSend, and output blocks get the data-lock mask
 * when data is locked. Request builders send zero payloads. Any out-of-range argument gives
 * nullptr, so callers must check the result before queueing it.
 */
#include "model/FrameBuilders.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "model/SendDataQueue.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/SendScheduler.h"
#include "model/SpeakerRoles.h"
#include "platform/ByteOrder.h"

namespace {

// Every row write and every request carries eight payload bytes.
constexpr size_t kRowPayload = 8;

// Effect blocks go out with kEffectFrameBytes rather than their stored BlockSize; every other
// block sends its whole size.
size_t BlockFramePayload(int blockType)
{
    return blockType == kBlockEffect ? kEffectFrameBytes : BlockSize(blockType);
}

} // namespace

// Writes bytes 0 to 13, with the payload length little-endian at bytes 12 and 13, so the buffer
// must hold at least 14 bytes.
void WriteFrameHeader(uint8_t* buffer, uint8_t command, int slot, int blockType, int channel, int row,
                      int linkFlag, size_t payloadLen)
{
    buffer[0] = dev::kSync0;
    buffer[1] = dev::kSync0;
    buffer[2] = dev::kSync0;
    buffer[3] = dev::kSyncLast;
    buffer[4] = command;
    buffer[5] = uint8_t(g_nDevAddr);
    buffer[6] = uint8_t(slot);
    buffer[7] = uint8_t(blockType);
    buffer[8] = uint8_t(channel);
    buffer[9] = uint8_t(row);
    buffer[10] = uint8_t(linkFlag);
    buffer[11] = 0;
    platform::WriteLE16(buffer + 12, uint16_t(payloadLen));
}

// Fills the last two bytes and returns the checksum; a null buffer, or one shorter than the frame
// overhead, is left untouched and gives 0.
uint8_t FinishFrame(uint8_t* buffer, size_t length)
{
    if (!buffer || length < dev::kFrameOverhead)
        return 0;
    uint8_t x = 0;
    // The XOR runs from the command byte up to just before the checksum, so the sync bytes are
    // excluded; for length 24 it covers bytes 4 to 21.
    for (size_t i = 4; i + 2 < length; ++i)
        x ^= buffer[i];
    buffer[length - 2] = x;
    buffer[length - 1] = dev::kEndByte;
    return x;
}

std::unique_ptr<CSendData> BuildFrame(uint8_t command, int slot, int blockType, int channel, int row,
                                      int linkFlag, const uint8_t* payload, size_t payloadLen)
{
    // A null payload or zero length leaves the payload area zero-filled, so the length is always
    // the payload plus the overhead.
    if (payloadLen > dev::kMaxPayload)
        return nullptr;
    const size_t length = payloadLen + dev::kFrameOverhead;
    std::vector<uint8_t> bytes(length, 0);
    WriteFrameHeader(bytes.data(), command, slot, blockType, channel, row, linkFlag, payloadLen);
    if (payload && payloadLen)
        std::memcpy(bytes.data() + dev::kFrameHeaderSize, payload, payloadLen);
    // Must come after the header and payload are written, since the checksum covers both.
    FinishFrame(bytes.data(), length);
    auto frame = std::make_unique<CSendData>();
    frame->SetData(std::move(bytes));
    frame->SetLen(int(length));
    return frame;
}

RxStatusRecord g_RxStatus{};

void ClearRxStatus()
{
    g_RxStatus = {};
}

// Link group 0 means unlinked; for example, groups {2,0,2} make channel 0 linked and channel 1
// not. Only the first g_nOutChannels outputs, capped at kMaxOutputs, are compared.
int IsChannelLinked(int channel)
{
    if (channel < 0 || channel >= kMaxOutputs || g_nLinkGroup[channel] == 0)
        return 0;
    const int outputs = std::min(g_nOutChannels, kMaxOutputs);
    for (int i = 0; i < outputs; ++i)
        if (i != channel && g_nLinkGroup[i] == g_nLinkGroup[channel])
            return 1;
    return 0;
}

std::unique_ptr<CSendData> BuildParamFrame(int blockType, int channel, int row)
{
    // The status poll is a system-block request that reads no model data, so it takes no lock.
    if (blockType == kBlockStatusPoll) {
        // The poll's payload is zeros: it must never repeat an earlier frame's bytes.
        const uint8_t zeros[kRowPayload]{};
        return BuildFrame(dev::kCmdRequest, 0, kBlockSystem, SYS_ITEM_STATUS, 0, 0, zeros, kRowPayload);
    }
    std::lock_guard lock(g_csSend);
    // RowPtr finding no such row makes the whole frame nullptr.
    const uint8_t* src = RowPtr(g_CurrentImage, blockType, channel, row);
    if (!src)
        return nullptr;
    uint8_t payload[kRowPayload];
    std::memcpy(payload, src, kRowPayload);
    int link = 0;
    // Output rows are masked while data is locked. Only rows up to kOutRowMix, other than
    // kOutRowBasic, carry the link flag.
    if (blockType == kBlockOut) {
        if (g_bDataLocked)
            for (uint8_t& b : payload)
                b ^= dev::kDataLockMask;
        if (row <= kOutRowMix && row != kOutRowBasic)
            link = IsChannelLinked(channel);
    }
    return BuildFrame(dev::kCmdWrite, 0, blockType, channel, row, link, payload, kRowPayload);
}

std::unique_ptr<CSendData> BuildBlockFrame(int slot, int blockType, int channel, int fromCurrent, int /*fifth*/)
{
    std::lock_guard lock(g_csSend);
    // Without fromCurrent, only stored slots 1 and up have an image; slot 0 gives nullptr.
    const PresetImage* image = fromCurrent ? &g_CurrentImage : (slot >= 1 ? ImageForSlot(slot) : nullptr);
    if (!image || slot < 0 || slot > kPresetSlots)
        return nullptr;
    const uint8_t* block = BlockPtr(*image, blockType, channel);
    if (!block)
        return nullptr;
    const size_t n = BlockFramePayload(blockType);
    uint8_t payload[dev::kMaxPayload];
    std::memcpy(payload, block, n);

    int link = 0;
    // Whole output blocks always carry the link flag, whatever the row.
    if (blockType == kBlockOut) {
        link = IsChannelLinked(channel);
        if (fromCurrent && g_bDataLocked) {
            // The lock password goes out in output 0's name row; a password that
            // does not fit its field is refused and the block is not sent.
            if (channel == 0 && g_strLockPassword.size() > qsizetype(kLockPasswordLen))
                return nullptr;
            // The whole block is masked first. The marker is then written unmasked over it, and
            // the password is masked byte by byte, so this order decides which bytes go out
            // masked.
            for (size_t i = 0; i < n; ++i)
                payload[i] ^= dev::kDataLockMask;
            if (channel == 0) {
                // The field is zero-padded, so a shorter password sends masked zeros after its
                // characters.
                char field[kLockPasswordLen] = {};
                std::memcpy(field, g_strLockPassword.constData(), size_t(g_strLockPassword.size()));
                payload[kOutLockMarkerByte] = kLockMarker;
                for (size_t i = 0; i < kLockPasswordLen; ++i)
                    payload[kOutLockPasswordByte + i] = uint8_t(field[i]) ^ dev::kDataLockMask;
            }
        } else if (fromCurrent && g_bClearLockMark && channel == 0) {
            // Without the data lock, g_bClearLockMark makes output 0's block carry the clear
            // marker instead.
            payload[kOutLockMarkerByte] = kLockMarkerClear;
        }
    }
    // Sending a music or output block from the current image marks the data as edited since load.
    if (fromCurrent && (blockType == kBlockMusic || blockType == kBlockOut))
        g_bEditedSinceLoad = 1;
    return BuildFrame(dev::kCmdWrite, slot, blockType, channel, 0, link, payload, n);
}

std::unique_ptr<CSendData> BuildRequestFrame(int slot, int blockType, int channel, int recall, int /*fifth*/)
{
    if (slot < 0 || slot > kPresetSlots || (blockType != kBlockMusic && blockType != kBlockOut)
        || BlockOffset(blockType, channel) < 0)
        return nullptr;
    // Row 0 asks for a slot's block when recall is set and the slot is nonzero; otherwise the
    // request uses kRowRequestStored.
    const int row = (recall && slot) ? 0 : kRowRequestStored;
    const uint8_t zeros[kRowPayload]{};
    return BuildFrame(dev::kCmdRequest, slot, blockType, channel, row, 0, zeros, kRowPayload);
}

std::unique_ptr<CSendData> BuildSysRequestFrame(int item, int slot, int /*address*/)
{
    // The item goes into the one-byte channel field of the header, so it must fit in 0 to 255.
    if (item < 0 || item > 0xFF || slot < 0 || slot > kPresetSlots)
        return nullptr;
    const uint8_t zeros[kRowPayload]{};
    return BuildFrame(dev::kCmdRequest, slot, kBlockSystem, item, 0, 0, zeros, kRowPayload);
}

std::unique_ptr<CSendData> BuildSysFrame(int item, int slot)
{
    if (slot < 0 || slot > kPresetSlots)
        return nullptr;
    std::lock_guard lock(g_csSend);
    uint8_t payload[kModeTableSize]{};
    // Most items send eight bytes. Name, current preset and mode table set their own length, and
    // unknown items give nullptr.
    size_t n = kRowPayload;
    switch (item) {
    case SYS_ITEM_NAME:
        n = kImageNameSize;
        // One byte less than the field is copied and the last byte is forced to zero, so the sent
        // name is always terminated.
        std::memcpy(payload, ImageForSlot(slot)->name, kImageNameSize - 1);
        payload[kImageNameSize - 1] = 0;
        break;
    case SYS_ITEM_INPUT:
        std::memcpy(payload, &g_SysInput, sizeof g_SysInput);
        break;
    case SYS_ITEM_LEVEL:
        std::memcpy(payload, &g_SysLevel, sizeof g_SysLevel);
        break;
    case SYS_ITEM_OUTPUT_MAP:
        std::memcpy(payload, g_byOutputMap, sizeof g_byOutputMap);
        break;
    case SYS_ITEM_PASSWORD:
        // A refused password is not sent (the field would not be the password).
        if (!CStringToFixed(reinterpret_cast<char*>(payload), int(kDevicePasswordField), g_strDevicePassword))
            return nullptr;
        break;
    case SYS_ITEM_CUR_PRESET:
        n = 1;
        payload[0] = g_byCurPreset;
        break;
    case SYS_ITEM_MODE_TABLE:
        n = kModeTableSize;
        std::memcpy(payload, g_byModeTable, kModeTableSize);
        break;
    case SYS_ITEM_WIFI_RESET:
    case SYS_ITEM_FACTORY_RESET:
        break; // eight zero bytes
    default:
        return nullptr;
    }
    return BuildFrame(dev::kCmdWrite, slot, kBlockSystem, item, 0, 0, payload, n);
}
