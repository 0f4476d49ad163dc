#pragma once
// The first-in, first-out queue of frames waiting for the device. The head is
// the frame being exchanged; it leaves only when the device has answered it.
#include <deque>
#include <memory>
#include <mutex>

#include "model/SendData.h"
#include "platform/ModalGuard.h"

// Guards the records' values and dirty flags, both images, the system
// globals and the command queue. Recursive, so a batch can hold it across
// the queue's own locking; never held across I/O, a sleep or a wait.
extern platform::GuardedRecursiveMutex g_csSend;

class CSendDataQueue {
public:
    CSendDataQueue() = default;
    CSendDataQueue(const CSendDataQueue&) = delete;
    CSendDataQueue& operator=(const CSendDataQueue&) = delete;
    ~CSendDataQueue() = default; // queued frames are destroyed with the queue

    // Appends a frame; the queue owns it from now on. A null frame is ignored.
    void Add(std::unique_ptr<CSendData> frame);
    // The head frame, or nullptr when the queue is empty. The pointer stays
    // valid until the head is removed or the queue cleared.
    CSendData* Head() const;
    int Count() const;
    bool IsEmpty() const { return Count() == 0; }
    // Destroys the head frame; false when the queue was empty.
    bool RemoveHead();
    // Destroys every frame.
    void Clear();
    // Destroys every frame behind the head, which may be in its exchange.
    void ClearBehindHead();
    // A queued frame, the head included, gives the master switch its state back.
    bool HoldsMasterRestore() const;
    // Calls `visit` with every frame, the head first.
    template <class Fn>
    void Visit(Fn&& visit) const
    {
        std::lock_guard lock(g_csSend);
        for (const auto& frame : m_frames)
            visit(*frame);
    }

private:
    std::deque<std::unique_ptr<CSendData>> m_frames;
};
