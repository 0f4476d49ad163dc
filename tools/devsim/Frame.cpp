#include "Frame.h"

#include <cstdio>

#include "model/DeviceConstants.h"

namespace devsim {

uint8_t Frame::Checksum() const
{
    uint8_t x = command ^ address ^ slot ^ type ^ channel ^ row ^ link ^ spare;
    x ^= uint8_t(payload.size()) ^ uint8_t(payload.size() >> 8);
    for (uint8_t b : payload)
        x ^= b;
    return x;
}

std::vector<uint8_t> Frame::Encode() const
{
    std::vector<uint8_t> out;
    out.reserve(payload.size() + dev::kFrameOverhead);
    out.insert(out.end(), {dev::kSync0, dev::kSync0, dev::kSync0, dev::kSyncLast, command, address, slot, type,
                           channel, row, link, spare, uint8_t(payload.size()), uint8_t(payload.size() >> 8)});
    out.insert(out.end(), payload.begin(), payload.end());
    out.push_back(Checksum());
    out.push_back(dev::kEndByte);
    return out;
}

Frame Frame::ReplyWith(uint8_t replyCommand, std::vector<uint8_t> replyPayload) const
{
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

std::string DescribeBytes(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < dev::kFrameOverhead)
        return "(" + std::to_string(bytes.size()) + " bytes)";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02X %u/%u s%u r%u N=%u", bytes[4], bytes[7], bytes[8], bytes[6], bytes[9],
                  unsigned(bytes[12] | (bytes[13] << 8)));
    return buf;
}

} // namespace devsim
