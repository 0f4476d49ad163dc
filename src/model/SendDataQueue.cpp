/*
 * Keeps outgoing frames in a deque guarded by g_csSend, and each member takes the lock only for
 * its own access. Frames that leave the queue are first moved into a local, so their destructors
 * run after the lock is released.
 */
#include "model/SendDataQueue.h"

#include <iterator>

platform::GuardedRecursiveMutex g_csSend;

void CSendDataQueue::Add(std::unique_ptr<CSendData> frame)
{
    if (!frame)
        return;
    std::lock_guard lock(g_csSend);
    m_frames.push_back(std::move(frame));
}

CSendData* CSendDataQueue::Head() const
{
    std::lock_guard lock(g_csSend);
    return m_frames.empty() ? nullptr : m_frames.front().get();
}

int CSendDataQueue::Count() const
{
    std::lock_guard lock(g_csSend);
    return int(m_frames.size());
}

bool CSendDataQueue::RemoveHead()
{
    std::unique_ptr<CSendData> head;
    {
        std::lock_guard lock(g_csSend);
        if (m_frames.empty())
            return false;
        head = std::move(m_frames.front());
        m_frames.pop_front();
    }
    return true; // the frame is destroyed here, outside the lock
}

void CSendDataQueue::ClearBehindHead()
{
    std::deque<std::unique_ptr<CSendData>> behind;
    {
        std::lock_guard lock(g_csSend);
        if (m_frames.size() < 2)
            return;
        // The frames behind the head move into behind, and resize(1) keeps only the head. The
        // removed frames are destroyed when behind goes out of scope, after the unlock.
        behind.assign(std::make_move_iterator(m_frames.begin() + 1), std::make_move_iterator(m_frames.end()));
        m_frames.resize(1);
    }
}

bool CSendDataQueue::HoldsMasterRestore() const
{
    std::lock_guard lock(g_csSend);
    for (const auto& frame : m_frames)
        if (frame->IsMasterRestore())
            return true;
    return false;
}

void CSendDataQueue::Clear()
{
    std::deque<std::unique_ptr<CSendData>> frames;
    {
        std::lock_guard lock(g_csSend);
        // The swap empties the queue in one step under the lock, and the old frames are destroyed
        // with the local after the lock is released.
        frames.swap(m_frames);
    }
}
