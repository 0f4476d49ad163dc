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

void FrameDecoder::SkipBytes(size_t count, std::vector<DecodeEvent>& events)
{
    // Bytes outside any frame: the loader's boot-entry pattern is looked for
    // only here, so frame payloads that happen to hold it are plain data.
    for (size_t i = 0; i < count && i < m_buffer.size(); ++i) {
        const uint8_t b = m_buffer[i];
        const uint8_t expected = (m_bootRun % 2 == 0) ? dev::kBootEntry0 : dev::kBootEntry1;
        if (b == expected)
            ++m_bootRun;
        else
            m_bootRun = b == dev::kBootEntry0 ? 1 : 0;
        if (m_bootRun == kBootRunMin)
            events.push_back({DecodeEvent::Kind::BootEntry, {}});
    }
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + long(std::min(count, m_buffer.size())));
}

std::vector<DecodeEvent> FrameDecoder::Feed(const uint8_t* data, size_t length)
{
    std::vector<DecodeEvent> events;
    size_t pos = 0;
    for (;;) {
        // Top up the buffer a bounded amount at a time, so a long stream of
        // garbage never grows it.
        while (pos < length && m_buffer.size() < dev::kMaxPayload + dev::kFrameOverhead) {
            size_t take = std::min(length - pos, dev::kMaxPayload + dev::kFrameOverhead - m_buffer.size());
            m_buffer.insert(m_buffer.end(), data + pos, data + pos + take);
            pos += take;
        }
        SkipBytes(FindSync(m_buffer), events);
        if (m_buffer.size() < dev::kFrameHeaderSize) {
            if (pos < length)
                continue;
            break;
        }
        const uint8_t* p = m_buffer.data();
        size_t n = size_t(p[12]) | (size_t(p[13]) << 8);
        if (n > dev::kMaxPayload) {
            events.push_back({DecodeEvent::Kind::Oversized, HeaderOf(p)});
            SkipBytes(1, events);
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
            SkipBytes(1, events);
        } else if (p[total - 2] != f.Checksum()) {
            events.push_back({DecodeEvent::Kind::BadChecksum, HeaderOf(p)});
            SkipBytes(1, events);
        } else {
            events.push_back({DecodeEvent::Kind::Frame, std::move(f)});
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + long(total));
            m_bootRun = 0; // a frame breaks any run of the pattern
        }
    }
    return events;
}

} // namespace devsim
