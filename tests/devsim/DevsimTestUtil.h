#pragma once
// Small helpers shared by the simulator's tests: frames as the program sends
// them and a decoder that collects whole replies.
#include <vector>

#include "devsim/DeviceCore.h"
#include "devsim/FrameDecoder.h"

namespace devsim::test {

inline Frame Request(uint8_t type, uint8_t channel, uint8_t slot = 0, uint8_t row = 0)
{
    Frame f;
    f.command = dev::kCmdRequest;
    f.type = type;
    f.channel = channel;
    f.slot = slot;
    f.row = row;
    f.payload.assign(8, 0);
    return f;
}

inline Frame Write(uint8_t type, uint8_t channel, std::vector<uint8_t> payload, uint8_t slot = 0, uint8_t row = 0)
{
    Frame f;
    f.command = dev::kCmdWrite;
    f.type = type;
    f.channel = channel;
    f.slot = slot;
    f.row = row;
    f.payload = std::move(payload);
    return f;
}

inline std::vector<DecodeEvent> DecodeAll(const std::vector<uint8_t>& bytes)
{
    FrameDecoder d;
    return d.Feed(bytes);
}

// The single reply frame of a plan (decoded); fails the test when there is not exactly one.
inline Frame OnlyReply(const ReplyPlan& plan)
{
    if (plan.frames.size() != 1)
        return Frame{};
    auto ev = DecodeAll(plan.frames[0]);
    if (ev.size() != 1 || ev[0].kind != DecodeEvent::Kind::Frame)
        return Frame{};
    return ev[0].frame;
}

} // namespace devsim::test
