/*
 * Reads an update file holding a DSP image, an MCU image, or both, and cuts them into update
 * frames queued on a CKTVCommand. LoadBytes tells the layout apart by length and 4-byte tags,
 * copies the images, XORs the MCU checksum and stores a packet count in globals. NextUpgradePacket
 * then queues a boot-entry frame, then DSP frames until that image is used up, then MCU frames.
 * Each packetiser is a state machine held in g_nDspState and g_nMcuState, so the calls must follow
 * one load on the same object; Reset clears the states with the images.
 */
#include "link/FirmwareImage.h"

#include <algorithm>
#include <cstring>

#include <QFile>

#include "link/KTVCommand.h"
#include "link/LinkGlobals.h"
#include "model/DeviceConstants.h"
#include "model/FrameBuilders.h"
#include "model/SendData.h"
#include "platform/RegularFile.h"

namespace {

// Header of every update frame: a write to device 1, block type 9, the step
// code in byte 8.
constexpr uint8_t kUpdateCommand = 0xA1;
constexpr uint8_t kUpdateAddress = 0x01;
constexpr uint8_t kUpdateType = 0x09;
constexpr size_t kBootPayload = 48;
constexpr size_t kControlPayload = 16;
constexpr size_t kDataPayload = 48;

// Zero-filled buffer: sync bytes, command, address, type, the step code in byte 8, the payload
// length little-endian in bytes 12–13, then the payload at kFrameHeaderSize, and FinishFrame over
// the whole buffer. Cmd carries the step code, which UpdateProgress reads to pick the status text.
std::unique_ptr<CSendData> UpdateFrame(int code, const uint8_t* payload, size_t n, int index)
{
    std::vector<uint8_t> bytes(n + dev::kFrameOverhead, 0);
    bytes[0] = bytes[1] = bytes[2] = dev::kSync0;
    bytes[3] = dev::kSyncLast;
    bytes[4] = kUpdateCommand;
    bytes[5] = kUpdateAddress;
    bytes[7] = kUpdateType;
    bytes[8] = uint8_t(code);
    // For a 48-byte payload, byte 12 is 48 and byte 13 is 0.
    bytes[12] = uint8_t(n);
    bytes[13] = uint8_t(n >> 8);
    if (n)
        std::memcpy(bytes.data() + dev::kFrameHeaderSize, payload, n);
    FinishFrame(bytes.data(), bytes.size());
    auto frame = std::make_unique<CSendData>();
    frame->SetLen(int(bytes.size()));
    frame->SetData(std::move(bytes));
    frame->SetCmd(code);
    frame->SetIndex(index);
    return frame;
}

void QueueControl(CKTVCommand& command, int code, int index)
{
    const uint8_t zeros[kControlPayload] = {};
    command.AddCommand(UpdateFrame(code, zeros, sizeof zeros, index));
}

bool TagAt(const std::vector<uint8_t>& file, size_t offset, const char* tag)
{
    // A tag that would run past the end of the file counts as absent, so memcmp never reads beyond
    // the buffer.
    return offset + CFirmwareImage::kTagSize <= file.size()
        && std::memcmp(file.data() + offset, tag, CFirmwareImage::kTagSize) == 0;
}

} // namespace

bool CFirmwareImage::IsDspTag(const std::vector<uint8_t>& file, size_t offset) { return TagAt(file, offset, "WDSP"); }

bool CFirmwareImage::IsMcuTag(const std::vector<uint8_t>& file, size_t offset) { return TagAt(file, offset, "WMCU"); }

void CFirmwareImage::Reset()
{
    ClearRxStatus();
    g_bDspImageLoaded = 0;
    g_bMcuImageLoaded = 0;
    g_nDspState = 0;
    g_nMcuState = 0;
    g_nDspAddress = 0;
    g_nFwPacketCount = 0;
    g_bUpgradeDone = 0;
    // A set flag makes the next NextUpgradePacket call queue the boot-entry frame before any image
    // data.
    g_bFwFirstPacket = 1;
    m_dsp.clear();
    m_mcu.clear();
    m_dspPos = 0;
    m_mcuPos = 0;
    // A DSP-only update sends the start value as its checksum.
    m_checksum = dev::kFirmwareChecksumStart;
}

CFirmwareImage::LoadResult CFirmwareImage::Load(const QString& path)
{
    QFile file;
    if (!platform::OpenRegularFile(file, path)) {
        // Reset on failure leaves no image from an earlier load ready to send.
        Reset();
        return kCannotOpen;
    }
    const QByteArray all = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Reset();
        return kCannotOpen;
    }
    return LoadBytes(std::vector<uint8_t>(all.begin(), all.end()));
}

CFirmwareImage::LoadResult CFirmwareImage::LoadBytes(const std::vector<uint8_t>& file)
{
    Reset();
    const int64_t length = int64_t(file.size());
    int64_t counted = length;
    bool dsp = false;
    bool mcu = false;
    size_t mcuFrom = 0;
    // In a long file, the MCU tag is looked for right after the DSP part when a DSP tag is at 0,
    // and at offset 4 otherwise; with neither tag, the file is refused.
    if (length >= kDspLayoutMin) {
        size_t pos = kTagSize;
        if (IsDspTag(file, 0)) {
            dsp = true;
            pos = size_t(kDspLayoutMin);
        }
        if (IsMcuTag(file, pos)) {
            mcu = true;
            mcuFrom = pos + kTagSize;
            counted -= 5;
        } else if (dsp) {
            counted -= 5;
        } else {
            return kBadFile;
        }
    } else {
        // The two layouts are told apart by the file's length alone.
        if (!IsMcuTag(file, 0))
            return kBadFile;
        mcu = true;
        mcuFrom = kTagSize;
    }
    // IsMcuTag has already shown that mcuFrom is within the file, so this subtraction cannot wrap.
    if (mcu && file.size() - mcuFrom < size_t(kMcuStartRecord))
        return kBadFile; // no room for the start record

    if (dsp) {
        // A file of at least kDspLayoutMin bytes always holds the 4-byte tag plus kDspImageSize
        // bytes, so this range lies within the file.
        m_dsp.assign(file.begin() + kTagSize, file.begin() + kTagSize + kDspImageSize);
        // Starting the MCU packetiser at state 1 skips its own HEXApply.
        g_nMcuState = 1; // the DSP part already sends HEXApply
        g_bDspImageLoaded = 1;
    }
    if (mcu) {
        m_mcu.assign(file.begin() + long(mcuFrom), file.end());
        m_checksum = dev::kFirmwareChecksumStart;
        // The checksum is kFirmwareChecksumStart XOR every MCU byte after the start record.
        for (size_t i = kMcuStartRecord; i < m_mcu.size(); ++i)
            m_checksum ^= m_mcu[i];
        g_bMcuImageLoaded = 1;
    }
    // Example: an MCU-only file of 4804 bytes gives 4804/48 = 100 packets, and g_nFwPacketCount
    // becomes 106.
    const int64_t packets = dsp ? (counted - kDspImageSize) / kMcuChunk + kFullDspChunks : counted / kMcuChunk;
    g_nFwPacketCount = int(packets) + 6;
    return kLoaded;
}

bool CFirmwareImage::NextUpgradePacket(CKTVCommand& command)
{
    // The first call queues only the boot-entry frame.
    if (g_bFwFirstPacket) {
        BuildBootEntryPacket(command);
        g_bFwFirstPacket = 0;
        return true;
    }
    if (m_dspPos < m_dsp.size()) {
        BuildDspUpgradePackets(command);
        return true;
    }
    if (m_mcuPos < m_mcu.size()) {
        BuildMcuUpgradePackets(command);
        return true;
    }
    return false;
}

void CFirmwareImage::BuildBootEntryPacket(CKTVCommand& command)
{
    uint8_t payload[kBootPayload];
    // 48 bytes, as 24 pairs of kBootEntry0 then kBootEntry1.
    for (size_t i = 0; i < kBootPayload; i += 2) {
        payload[i] = dev::kBootEntry0;
        payload[i + 1] = dev::kBootEntry1;
    }
    command.AddCommand(UpdateFrame(FW_BOOT_ENTRY, payload, sizeof payload, 0));
}

void CFirmwareImage::BuildDspUpgradePackets(CKTVCommand& command)
{
    int index = 0;
    // State 0 queues HEXApply and IAP_DSP_REQUEST_INFO with indexes 1 and 2, then falls through so
    // the first data frame goes in the same call.
    if (g_nDspState == 0) {
        QueueControl(command, HEXApply, ++index);
        QueueControl(command, IAP_DSP_REQUEST_INFO, ++index);
        g_nDspState = 1;
    }
    if (g_nDspState == 1) {
        uint8_t payload[kDataPayload] = {};
        const uint32_t address = uint32_t(g_nDspAddress);
        // The load address goes little-endian into bytes 0–3, and up to 44 image bytes follow,
        // filling the 48-byte payload.
        payload[0] = uint8_t(address);
        payload[1] = uint8_t(address >> 8);
        payload[2] = uint8_t(address >> 16);
        payload[3] = uint8_t(address >> 24);
        const size_t remaining = m_dsp.size() - m_dspPos;
        // The 262143-byte image takes 5958 frames; the last carries 262143 − 5957×44 = 35 bytes,
        // and the rest of its payload stays zero.
        const size_t n = std::min(remaining, size_t(kDspChunk));
        std::memcpy(payload + 4, m_dsp.data() + m_dspPos, n);
        m_dspPos += n;
        command.AddCommand(UpdateFrame(FW_DSP_DATA, payload, sizeof payload, ++index));
        if (remaining > size_t(kDspChunk)) {
            g_nDspAddress += kDspChunk;
            return;
        }
        // While MCU data remains, state 3 ends the DSP part without HEXEnd, leaving the MCU part
        // to send it; otherwise state 2 sends HEXEnd now.
        g_nDspState = m_mcuPos < m_mcu.size() ? 3 : 2;
    }
    if (g_nDspState == 2) {
        // index is not advanced, so HEXEnd shares the index of the frame before it.
        command.AddCommand(UpdateFrame(HEXEnd, &m_checksum, 1, index));
        g_nDspState = 4;
    }
}

void CFirmwareImage::BuildMcuUpgradePackets(CKTVCommand& command)
{
    // Indexes continue from the number of frames already queued.
    int index = command.GetQueueCount();
    if (g_nMcuState == 0) {
        QueueControl(command, HEXApply, ++index);
        g_nMcuState = 1;
    }
    if (g_nMcuState == 1) {
        // The 4-byte start record goes as its own payload, unpadded.
        command.AddCommand(UpdateFrame(HEXStart, m_mcu.data() + m_mcuPos, kMcuStartRecord, ++index));
        m_mcuPos += kMcuStartRecord;
        g_nMcuState = 2;
    }
    if (g_nMcuState == 2) {
        uint8_t payload[kDataPayload];
        // A short last chunk is padded with 0xFF. With 100 bytes left after the start record, the
        // frames carry 48, 48, then 4 bytes plus 44×0xFF.
        std::memset(payload, 0xFF, sizeof payload);
        const size_t remaining = m_mcu.size() - m_mcuPos;
        const size_t n = std::min(remaining, size_t(kMcuChunk));
        if (n)
            std::memcpy(payload, m_mcu.data() + m_mcuPos, n);
        m_mcuPos += n;
        command.AddCommand(UpdateFrame(HEXData, payload, sizeof payload, ++index));
        if (remaining > size_t(kMcuChunk))
            return;
        g_nMcuState = 3;
    }
    if (g_nMcuState == 3) {
        // HEXEnd carries the one-byte XOR checksum computed at load.
        command.AddCommand(UpdateFrame(HEXEnd, &m_checksum, 1, index));
        g_nMcuState = 4;
    }
}
