#pragma once
// A window that private messages are posted to. Worker threads reach windows
// only through this: the GUI window base implements it by queueing into Qt's
// event loop, tests with a recording receiver.
#include <cstdint>
#include <vector>

namespace platform {

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

struct Message {
    uint32_t msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // Bytes that travel with the message (a copy, so the sender may reuse its
    // buffer at once); empty for most messages.
    std::vector<uint8_t> data;
};

class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    // Thread-safe; returns false when the target no longer accepts messages.
    virtual bool PostMessage(const Message& message) = 0;
    bool PostMessage(uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return PostMessage(Message{msg, wParam, lParam, {}});
    }
    // Handled before returning: directly on the target's thread, otherwise a
    // blocking call into it.
    virtual LRESULT SendMessage(uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0) = 0;
};

} // namespace platform
