#pragma once
// One protocol frame as the device sees it, and its encoding.
//   devsim::Frame f; f.command = dev::kReplyAck; ...; auto bytes = f.Encode();
// Layout: 6D 6D 6D EE, command, address, slot, type, channel, row, link flag,
// 0, length (LE16), payload, XOR of bytes 4..13+N, AA.
#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

struct Frame {
    uint8_t command = 0;
    uint8_t address = 1;
    uint8_t slot = 0;
    uint8_t type = 0;
    uint8_t channel = 0; // channel, system item or firmware step
    uint8_t row = 0;
    uint8_t link = 0;
    uint8_t spare = 0;
    std::vector<uint8_t> payload;

    std::vector<uint8_t> Encode() const;
    // XOR of command .. end of payload, as the frame carries it.
    uint8_t Checksum() const;
    // A reply with this frame's header (address, slot, type, channel, row),
    // bytes 10-11 zero.
    Frame ReplyWith(uint8_t replyCommand, std::vector<uint8_t> replyPayload = {}) const;
    // One short line for traces: "A2 9/3 s0 r0 N=8".
    std::string Describe() const;
    bool operator==(const Frame&) const = default;
};

// Describes raw frame bytes (for traces of replies as sent).
std::string DescribeBytes(const std::vector<uint8_t>& bytes);

} // namespace devsim
