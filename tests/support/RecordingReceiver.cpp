/*
 * Records every message posted to it in one mutex-guarded list and wakes waiters through one
 * condition variable. SendMessage is only a post that answers 0. Readers get copies taken under
 * the lock, and WaitFor sleeps until enough messages with one number have arrived. Pump hands the
 * list out in arrival order through a cursor, m_nextToPump. Clear resets that cursor together with
 * the list, and AllHandled compares it with the list's length.
 */
#include "support/RecordingReceiver.h"

#include <chrono>

#include "support/TestTime.h"

bool RecordingReceiver::PostMessage(const platform::Message& message)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back(message);
    }
    // Notifies after the lock is released, so a woken thread can take the mutex at once. It uses
    // notify_all because WaitFor and Pump may be waiting at the same time.
    m_cv.notify_all();
    return true;
}

platform::LRESULT RecordingReceiver::SendMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    PostMessage(platform::Message{msg, wParam, lParam, {}});
    return 0;
}

std::vector<platform::Message> RecordingReceiver::Messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

std::vector<platform::Message> RecordingReceiver::Messages(uint32_t msg) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<platform::Message> out;
    for (const auto& m : m_messages)
        if (m.msg == msg)
            out.push_back(m);
    return out;
}

int RecordingReceiver::Count(uint32_t msg) const { return int(Messages(msg).size()); }

bool RecordingReceiver::WaitFor(uint32_t msg, int n, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate recounts under the lock on every wake-up, so spurious wake-ups and messages
    // with other numbers just resume the wait. The limit is scaled: 5000 ms with Factor() at 3
    // waits up to 15000 ms.
    return m_cv.wait_for(lock, std::chrono::milliseconds(testtime::Limit(timeoutMs)), [&] {
        int count = 0;
        for (const auto& m : m_messages)
            count += m.msg == msg;
        return count >= n;
    });
}

bool RecordingReceiver::AllHandled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nextToPump == m_messages.size();
}

void RecordingReceiver::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.clear();
    m_nextToPump = 0;
}

bool RecordingReceiver::Pump(const std::function<void(const platform::Message&)>& handler,
                             const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(testtime::Limit(timeoutMs));
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        platform::Message next;
        bool have = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Short slices: done() may also wait on things that post nothing.
            m_cv.wait_for(lock, std::chrono::milliseconds(10), [&] { return m_nextToPump < m_messages.size(); });
            if (m_nextToPump < m_messages.size()) {
                // The cursor moves on before the lock is dropped, so each message is handed out
                // once.
                next = m_messages[m_nextToPump++];
                have = true;
            }
        }
        // The handler runs without the lock, so it may post or read messages itself. done() is
        // checked again before the next message is taken.
        if (have)
            handler(next);
    }
}
