#pragma once
// An update file's DSP and MCU images and the packetisers that cut them into
// update frames. The file is read whole and checked before anything is
// queued: a file without its tags, or with an MCU image too short for its
// start record, is refused and leaves the images empty. The packet state
// lives in the g_nDspState... globals (LinkGlobals.h), reset by every load.
//
//   CFirmwareImage fw;
//   if (fw.Load(path) == CFirmwareImage::kLoaded)
//       while (fw.NextUpgradePacket(command)) ... // one call per empty queue
#include <cstdint>
#include <vector>

#include <QString>

class CKTVCommand;

class CFirmwareImage {
public:
    enum LoadResult {
        kLoaded,
        kCannotOpen, // missing or unreadable
        kBadFile,    // no tags, a short MCU image: nothing to send
    };

    // File layout.
    static constexpr int64_t kDspLayoutMin = 0x40004; // a file this long starts with the DSP part
    static constexpr int kDspImageSize = 0x3FFFF;
    static constexpr int kTagSize = 4;
    static constexpr int kMcuStartRecord = 4;
    static constexpr int kDspChunk = 44;
    static constexpr int kMcuChunk = 48;
    static constexpr int kFullDspChunks = 5957;

    // Reads an update file into the images and resets the packet state.
    LoadResult Load(const QString& path);
    // Reads a file already in memory (Load's work after reading).
    LoadResult LoadBytes(const std::vector<uint8_t>& file);

    // Queues the next frame(s) into command; false when there is nothing left.
    bool NextUpgradePacket(CKTVCommand& command);
    void BuildBootEntryPacket(CKTVCommand& command);
    void BuildDspUpgradePackets(CKTVCommand& command);
    void BuildMcuUpgradePackets(CKTVCommand& command);

    // Whether the 4 bytes at offset are the tag.
    static bool IsDspTag(const std::vector<uint8_t>& file, size_t offset);
    static bool IsMcuTag(const std::vector<uint8_t>& file, size_t offset);

    const std::vector<uint8_t>& DspImage() const { return m_dsp; }
    const std::vector<uint8_t>& McuImage() const { return m_mcu; }
    uint8_t Checksum() const { return m_checksum; }

private:
    void Reset();

    std::vector<uint8_t> m_dsp; // bytes still to send, front first
    std::vector<uint8_t> m_mcu;
    size_t m_dspPos = 0;
    size_t m_mcuPos = 0;
    uint8_t m_checksum = 0;
};
