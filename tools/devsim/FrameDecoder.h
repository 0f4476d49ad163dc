#pragma once
// Collects frames from a byte stream that may split, merge or garble them.
//   devsim::FrameDecoder dec;
//   for (const auto& ev : dec.Feed(data, n)) if (ev.kind == DecodeEvent::Kind::Frame) ...
// It scans for 6D 6D 6D EE, refuses a declared length above dev::kMaxPayload
// and frames with a bad XOR or end byte, and resynchronises one byte after a
// refused start. Its buffer never holds more than one frame's worth of bytes.
// Bytes outside frames are watched for the firmware boot-entry pattern.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Frame.h"

namespace devsim {

struct DecodeEvent {
    // BootEntry: a run of the firmware boot-entry pattern outside any frame
    // (one per report: the report id byte breaks the run).
    enum class Kind { Frame, BadChecksum, BadEnd, Oversized, BootEntry };
    Kind kind = Kind::Frame;
    Frame frame; // the frame, or the header of a refused one (no payload)
};

class FrameDecoder {
public:
    std::vector<DecodeEvent> Feed(const uint8_t* data, size_t length);
    std::vector<DecodeEvent> Feed(const std::vector<uint8_t>& data) { return Feed(data.data(), data.size()); }
    // Forgets a partial frame (a new connection starts clean).
    void Reset()
    {
        m_buffer.clear();
        m_bootRun = 0;
    }
    // Pattern bytes in a row that count as a boot-entry report.
    static constexpr size_t kBootRunMin = 16;
    size_t Buffered() const { return m_buffer.size(); }

private:
    // Drops `count` bytes from the front of the buffer, watching them for
    // the boot-entry pattern.
    void SkipBytes(size_t count, std::vector<DecodeEvent>& events);

    std::vector<uint8_t> m_buffer;
    size_t m_bootRun = 0;
};

} // namespace devsim
