#pragma once
// One simulated processor on the fake USB bus: it takes the program's 65-byte
// output reports, hands their data bytes to the device core and queues the
// replies as 65-byte input reports (report id 0, each reply starting a fresh
// report, zero padded). Used through FakeHidBackend; not for direct use.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "DeviceCore.h"
#include "FrameDecoder.h"
#include "link/HidBackend.h"

namespace devsim {

class FakeHidUnit {
public:
    FakeHidUnit(DeviceCore& core, devlink::HidDeviceInfo info);

    const devlink::HidDeviceInfo& Info() const { return m_info; }
    DeviceCore& Core() const { return m_core; }
    bool TryOpen();
    void Close();
    bool IsOpen() const;
    // The device left the bus: every later Read and Write fails.
    void Remove();
    // Called (outside any lock) when a fault asks to drop the link.
    void SetDropHandler(std::function<void()> handler) { m_onDrop = std::move(handler); }
    // Called (outside any lock) when the device restarts after a reply;
    // atOnce: it leaves the bus before the write that restarted it returns.
    using RestartHandler = std::function<void(ReplyPlan::Restart, uint32_t ms, bool atOnce)>;
    void SetRestartHandler(RestartHandler handler) { m_onRestart = std::move(handler); }
    // Replies queued that the host has not read yet.
    size_t PendingReports() const;

    int Write(const uint8_t* report, size_t length);
    int Read(uint8_t* buf, size_t length, int timeoutMs);
    void Purge();

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Report {
        TimePoint readyAt;
        std::vector<uint8_t> bytes; // 65 bytes
    };
    void Queue(const ReplyPlan& plan);

    DeviceCore& m_core;
    const devlink::HidDeviceInfo m_info;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // One writer at a time keeps frames whole; a removal waits for the write
    // under way (recursive: a drop fault removes the unit from inside a write).
    std::recursive_mutex m_writeMutex;
    FrameDecoder m_decoder;
    std::deque<Report> m_reports;
    TimePoint m_lastReady{};
    bool m_open = false;
    bool m_removed = false;
    std::function<void()> m_onDrop;
    RestartHandler m_onRestart;
};

} // namespace devsim
