#pragma once
// A message target that records what the link posts, for tests. Safe to post
// to from any thread; tests wait for a message instead of sleeping.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/MessageTarget.h"

class RecordingReceiver final : public platform::MessageTarget {
public:
    bool PostMessage(const platform::Message& message) override;
    using platform::MessageTarget::PostMessage;
    platform::LRESULT SendMessage(uint32_t msg, platform::WPARAM wParam = 0, platform::LPARAM lParam = 0) override;

    std::vector<platform::Message> Messages() const;
    // Messages with this number, in arrival order.
    std::vector<platform::Message> Messages(uint32_t msg) const;
    int Count(uint32_t msg) const;
    // Waits until at least n messages with this number have arrived. Time
    // limits here are a plain build's; they grow with testtime::Factor().
    bool WaitFor(uint32_t msg, int n = 1, int timeoutMs = 5000) const;
    void Clear();
    // Plays the part of the window's message loop: hands every message not
    // yet handed out, in arrival order, to handler until done() holds.
    // False when done() still fails after timeoutMs.
    bool Pump(const std::function<void(const platform::Message&)>& handler, const std::function<bool()>& done,
              int timeoutMs = 5000);
    // Every message posted so far has been handed out by Pump.
    bool AllHandled() const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::vector<platform::Message> m_messages;
    size_t m_nextToPump = 0;
};
