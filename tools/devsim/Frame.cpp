/*
 * Builds and reads the wire form of a frame. Encode lays out the fixed header, the payload,
 * Checksum's XOR and the end byte. ReplyWith copies a request's addressing into a reply. Describe
 * and DescribeBytes render one-line trace text, the latter straight from raw bytes found by their
 * sync pattern.
 */
#include "Frame.h"

#include <algorithm>
#include <cstdio>

#include "model/DeviceConstants.h"

namespace devsim {

uint8_t Frame::Checksum() const
{
    uint8_t x = command ^ address ^ slot ^ type ^ channel ^ row ^ link ^ spare;
    // The length enters the XOR as its two little-endian bytes: a 300-byte payload adds 0x2C and
    // then 0x01.
    x ^= uint8_t(payload.size()) ^ uint8_t(payload.size() >> 8);
    for (uint8_t b : payload)
        x ^= b;
    return x;
}

std::vector<uint8_t> Frame::Encode() const
{
    const uint8_t header[dev::kFrameHeaderSize] = {dev::kSync0, dev::kSync0, dev::kSync0, dev::kSyncLast,
                                                   command, address, slot, type, channel, row, link, spare,
                                                   uint8_t(payload.size()), uint8_t(payload.size() >> 8)};
    std::vector<uint8_t> out(payload.size() + dev::kFrameOverhead);
    std::copy(std::begin(header), std::end(header), out.begin());
    std::copy(payload.begin(), payload.end(), out.begin() + dev::kFrameHeaderSize);
    // The payload ends at header plus N, so the two trailing slots left over hold the checksum and
    // the end byte.
    out[out.size() - 2] = Checksum();
    out[out.size() - 1] = dev::kEndByte;
    return out;
}

Frame Frame::ReplyWith(uint8_t replyCommand, std::vector<uint8_t> replyPayload) const
{
    // Starting from defaults leaves link and spare at zero in every reply.
    Frame r;
    r.command = replyCommand;
    r.address = address;
    r.slot = slot;
    r.type = type;
    r.channel = channel;
    r.row = row;
    r.payload = std::move(replyPayload);
    return r;
}

std::string Frame::Describe() const
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02X %u/%u s%u r%u N=%zu", command, type, channel, slot, row, payload.size());
    return buf;
}

std::string DescribeBytes(const std::vector<uint8_t>& all)
{
    // Stray bytes before the frame (a fault knob) are counted, not decoded.
    const uint8_t sync[] = {dev::kSync0, dev::kSync0, dev::kSync0, dev::kSyncLast};
    // With no sync found, skip equals all.size(); the min guards below keep the pointer and the
    // remaining count in range.
    size_t skip = size_t(std::search(all.begin(), all.end(), std::begin(sync), std::end(sync)) - all.begin());
    const uint8_t* bytes = all.data() + std::min(skip, all.size());
    if (all.size() - std::min(skip, all.size()) < dev::kFrameOverhead)
        return "(" + std::to_string(all.size()) + " bytes)";
    char buf[96];
    // The offsets follow the encoded header: 4 command, 6 slot, 7 type, 8 channel, 9 row, 12-13
    // length.
    std::snprintf(buf, sizeof buf, "%02X %u/%u s%u r%u N=%u", bytes[4], bytes[7], bytes[8], bytes[6], bytes[9],
                  unsigned(bytes[12] | (bytes[13] << 8)));
    std::string text = buf;
    if (skip > 0)
        text += " after " + std::to_string(skip) + " stray bytes";
    return text;
}

} // namespace devsim
