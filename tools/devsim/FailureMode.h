#pragma once
// Ways the simulated device can misbehave, for tests of the program's
// time-outs and failure handling.
//   core.AddFault({devsim::FailureMode::Silence, 2});             // next two frames unanswered
//   core.AddFault({devsim::FailureMode::ReplyDelay, -1, {}, 300}); // every reply 300 ms late
//   devsim::Fault f{devsim::FailureMode::RetryOnce};
//   f.filter.type = 9; f.filter.channel = 3;                      // only status polls
// Every matching fault applies to a frame and uses up one of its count; a
// fault whose count reaches 0 is dropped. The frame itself is handled as
// usual (state changes), unless the mode says otherwise; an update frame
// that a DropConnection cuts off is not taken by the loader.
#include <cstddef>
#include <cstdint>

#include "Frame.h"

namespace devsim {

enum class FailureMode {
    ReplyDelay,     // the reply starts delayMs late
    Silence,        // no reply at all
    RetryOnce,      // a 0x52 retry first, then the real reply
    RetryAlways,    // only a 0x52 retry; the frame is refused (nothing stored)
    BadChecksum,    // the reply's XOR byte is wrong
    EmptyPayload,   // a 0x53 data reply with N = 0 in place of the reply
    SplitReply,     // the reply leaves in pieces of pieceSize bytes, delayMs apart
    MergedReplies,  // a 0x52 retry and the real reply leave in one piece
    DropConnection, // no reply and the link goes: TCP closes, the fake HID device is unplugged
    WrongCommand,   // the reply carries a command byte that is none of 51/52/53
    OversizedLength, // the reply declares N = 1000 (and carries its real payload)
    GarbagePrefix,   // stray bytes that start no frame (zeros, a lone sync byte, two
                     // sync bytes and a start byte) come just before the reply
    ChecksumMismatch, // firmware: the end frame's checksum does not match what the
                      // loader received; it refuses the frame with a 0x52
    NoRestart,       // firmware: the device acknowledges HEXApply and never comes back
                     // (USB: it leaves the bus for good; TCP: the module stays, the
                     // device behind it is silent)
    RestartAtOnce    // firmware: a frame the device restarts after (HEXApply, an accepted
                     // end frame) restarts it the moment it is answered: over USB it
                     // leaves the bus before the host can read the answer, which is lost
};

const char* FailureModeName(FailureMode mode);
// Parses a name as printed by FailureModeName ("silence", "retry-once"...).
bool ParseFailureMode(const char* text, FailureMode& mode);

// Which received frames a fault applies to; -1 matches anything.
struct FrameFilter {
    int command = -1;
    int type = -1;
    int channel = -1;
    int slot = -1;
    int row = -1;
    bool Matches(const Frame& f) const
    {
        return (command < 0 || command == f.command) && (type < 0 || type == f.type)
            && (channel < 0 || channel == f.channel) && (slot < 0 || slot == f.slot) && (row < 0 || row == f.row);
    }
};

struct Fault {
    Fault(FailureMode mode_ = FailureMode::Silence, int count_ = -1, FrameFilter filter_ = {}, uint32_t delayMs_ = 0,
          size_t pieceSize_ = 5)
        : mode(mode_), count(count_), filter(filter_), delayMs(delayMs_), pieceSize(pieceSize_)
    {
    }
    FailureMode mode;
    int count;         // frames it applies to; -1 = every frame from now on
    FrameFilter filter;
    uint32_t delayMs;  // ReplyDelay: the delay; SplitReply: the pause between pieces
    size_t pieceSize;  // SplitReply: bytes per piece
};

} // namespace devsim
