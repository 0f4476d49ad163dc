#include "FrameDecoder.h"

#include <algorithm>

#include "model/DeviceConstants.h"

namespace devsim {

namespace {

constexpr size_t kSyncLength = 4;

// Index of the first 6D 6D 6D EE, or of a tail that could still become one.
size_t FindSync(const std::vector<uint8_t>& buf)
{
    const uint8_t sync[kSyncLength] = {dev::kSync0, dev::kSync0, dev::kSync0, dev::kSyncLast};
    for (size_t i = 0; i < buf.size(); ++i) {
        size_t n = std::min(kSyncLength, buf.size() - i);
        if (std::equal(buf.begin() + i, buf.begin() + i + n, sync))
            return i;
    }
    return buf.size();
}

Frame HeaderOf(const uint8_t* p)
{
    Frame f;
    f.command = p[4];
    f.address = p[5];
    f.slot = p[6];
    f.type = p[7];
    f.channel = p[8];
    f.row = p[9];
    f.link = p[10];
    f.spare = p[11];
    return f;
}

} // namespace

std::vector<DecodeEvent> FrameDecoder::Feed(const uint8_t* data, size_t length)
{
    std::vector<DecodeEvent> events;
    // The boot-entry pattern is raw bytes, not a frame: watch for it apart.
    for (size_t i = 0; i < length; ++i) {
        const uint8_t expected = (m_bootRun % 2 == 0) ? dev::kBootEntry0 : dev::kBootEntry1;
        if (data[i] == expected)
            ++m_bootRun;
        else
            m_bootRun = data[i] == dev::kBootEntry0 ? 1 : 0;
        if (m_bootRun == kBootRunMin)
            events.push_back({DecodeEvent::Kind::BootEntry, {}});
    }
    size_t pos = 0;
    for (;;) {
        // Top up the buffer a bounded amount at a time, so a long stream of
        // garbage never grows it.
        while (pos < length && m_buffer.size() < dev::kMaxPayload + dev::kFrameOverhead) {
            size_t take = std::min(length - pos, dev::kMaxPayload + dev::kFrameOverhead - m_buffer.size());
            m_buffer.insert(m_buffer.end(), data + pos, data + pos + take);
            pos += take;
        }
        size_t start = FindSync(m_buffer);
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + start);
        if (m_buffer.size() < dev::kFrameHeaderSize) {
            if (pos < length)
                continue;
            break;
        }
        const uint8_t* p = m_buffer.data();
        size_t n = size_t(p[12]) | (size_t(p[13]) << 8);
        if (n > dev::kMaxPayload) {
            events.push_back({DecodeEvent::Kind::Oversized, HeaderOf(p)});
            m_buffer.erase(m_buffer.begin());
            continue;
        }
        size_t total = n + dev::kFrameOverhead;
        if (m_buffer.size() < total) {
            if (pos < length)
                continue;
            break;
        }
        Frame f = HeaderOf(p);
        f.payload.assign(p + dev::kFrameHeaderSize, p + dev::kFrameHeaderSize + n);
        if (p[total - 1] != dev::kEndByte) {
            events.push_back({DecodeEvent::Kind::BadEnd, HeaderOf(p)});
            m_buffer.erase(m_buffer.begin());
        } else if (p[total - 2] != f.Checksum()) {
            events.push_back({DecodeEvent::Kind::BadChecksum, HeaderOf(p)});
            m_buffer.erase(m_buffer.begin());
        } else {
            events.push_back({DecodeEvent::Kind::Frame, std::move(f)});
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + total);
        }
    }
    return events;
}

} // namespace devsim
