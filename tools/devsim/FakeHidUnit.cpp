#include "FakeHidUnit.h"

#include <algorithm>

#include "model/DeviceConstants.h"

namespace devsim {

namespace {
constexpr size_t kReportData = dev::kHidReportSize - 1;
}

FakeHidUnit::FakeHidUnit(DeviceCore& core, devlink::HidDeviceInfo info)
    : m_core(core), m_info(std::move(info))
{
}

bool FakeHidUnit::TryOpen()
{
    std::lock_guard lock(m_mutex);
    if (m_open || m_removed)
        return false;
    m_open = true;
    m_reports.clear();
    m_lastReady = {}; // replies planned for the last handle went with it
    m_decoder.Reset();
    return true;
}

void FakeHidUnit::Close()
{
    std::lock_guard lock(m_mutex);
    m_open = false;
    m_reports.clear();
}

bool FakeHidUnit::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

void FakeHidUnit::Remove()
{
    // Once the unit is gone nothing more reaches its device, not even the
    // end of a write that had begun.
    std::lock_guard writer(m_writeMutex);
    {
        std::lock_guard lock(m_mutex);
        m_removed = true;
        m_reports.clear();
    }
    m_changed.notify_all();
}

int FakeHidUnit::Write(const uint8_t* report, size_t length)
{
    if (report == nullptr || length == 0)
        return -1;
    std::lock_guard writer(m_writeMutex);
    {
        std::lock_guard lock(m_mutex);
        if (m_removed)
            return -1;
    }
    // Byte 0 is the report id; the rest are frame bytes and padding.
    auto plans = m_core.Receive(m_decoder, report + 1, std::min(length - 1, kReportData));
    bool drop = false;
    const ReplyPlan* restart = nullptr;
    for (const auto& plan : plans) {
        drop = drop || plan.drop;
        if (plan.restart != ReplyPlan::Restart::None)
            restart = &plan;
        Queue(plan);
    }
    if (drop && m_onDrop)
        m_onDrop();
    else if (restart && m_onRestart)
        m_onRestart(restart->restart, restart->restartMs, restart->restartAtOnce);
    return int(length);
}

void FakeHidUnit::Queue(const ReplyPlan& plan)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_removed || plan.frames.empty())
            return;
        TimePoint at = std::max(std::chrono::steady_clock::now(), m_lastReady)
            + std::chrono::milliseconds(plan.delayMs);
        // On USB a split reply is a pause between its reports: cutting a frame
        // inside a report would put padding in the middle of it.
        const auto gap = std::chrono::milliseconds(plan.pieceSize ? plan.pieceGapMs : 0);
        ReplyPlan whole = plan;
        whole.pieceSize = 0;
        bool first = true;
        for (const auto& unit : whole.Pieces()) {
            for (size_t i = 0; i < unit.size(); i += kReportData) {
                if (!first)
                    at += gap;
                first = false;
                Report r{at, std::vector<uint8_t>(dev::kHidReportSize, 0)};
                std::copy(unit.begin() + i, unit.begin() + std::min(unit.size(), i + kReportData),
                          r.bytes.begin() + 1);
                m_reports.push_back(std::move(r));
            }
        }
        m_lastReady = at;
    }
    m_changed.notify_all();
}

int FakeHidUnit::Read(uint8_t* buf, size_t length, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        if (m_removed)
            return -1;
        auto now = std::chrono::steady_clock::now();
        if (!m_reports.empty() && m_reports.front().readyAt <= now) {
            Report r = std::move(m_reports.front());
            m_reports.pop_front();
            size_t n = std::min(length, r.bytes.size());
            std::copy_n(r.bytes.begin(), n, buf);
            return int(n);
        }
        if (timeoutMs >= 0 && now >= deadline)
            return 0;
        TimePoint wake = m_reports.empty() ? deadline : std::min(deadline, m_reports.front().readyAt);
        if (timeoutMs < 0 && m_reports.empty())
            m_changed.wait(lock);
        else if (timeoutMs < 0)
            m_changed.wait_until(lock, m_reports.front().readyAt);
        else
            m_changed.wait_until(lock, wake);
    }
}

size_t FakeHidUnit::PendingReports() const
{
    std::lock_guard lock(m_mutex);
    return m_reports.size();
}

void FakeHidUnit::Purge()
{
    std::lock_guard lock(m_mutex);
    // Only reports that have reached the host are dropped; later ones are
    // still on their way from the device.
    const auto now = std::chrono::steady_clock::now();
    while (!m_reports.empty() && m_reports.front().readyAt <= now)
        m_reports.pop_front();
}

} // namespace devsim
