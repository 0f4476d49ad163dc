#include "FakeHidBackend.h"

#include "FakeHidHandle.h"

namespace devsim {

FakeHidBackend::~FakeHidBackend()
{
    m_stop.Set();
    {
        std::lock_guard threads(m_threadsMutex);
        for (auto& t : m_restarts)
            if (t.joinable())
                t.join();
    }
    std::lock_guard lock(m_mutex);
    for (auto& [path, unit] : m_units) {
        unit->SetDropHandler(nullptr);
        unit->SetRestartHandler(nullptr);
        unit->Remove();
    }
}

void FakeHidBackend::WaitForRestarts()
{
    std::vector<std::thread> running;
    {
        std::lock_guard threads(m_threadsMutex);
        running.swap(m_restarts);
    }
    for (auto& t : running)
        if (t.joinable())
            t.join();
}

void FakeHidBackend::Restart(std::weak_ptr<FakeHidUnit> weak, DeviceCore* core, devlink::HidDeviceInfo info,
                             ReplyPlan::Restart kind, uint32_t ms)
{
    // The host reads the answer first; then the device drops off the bus.
    for (int i = 0; i < 250; ++i) {
        std::shared_ptr<FakeHidUnit> unit = weak.lock();
        if (!unit || unit->PendingReports() == 0)
            break;
        if (platform::InterruptibleSleep(m_stop, 2))
            return;
    }
    std::shared_ptr<FakeHidUnit> self = weak.lock();
    {
        std::lock_guard lock(m_mutex);
        auto it = m_units.find(info.path);
        if (!self || it == m_units.end() || it->second != self)
            return;
    }
    Detach(info.path);
    if (kind == ReplyPlan::Restart::Never || platform::InterruptibleSleep(m_stop, ms))
        return;
    Attach(*core, info.path, info.vendorId, info.productId, info.releaseNumber);
}

void FakeHidBackend::Attach(DeviceCore& core, const std::string& path, uint16_t vendorId, uint16_t productId,
                            uint16_t releaseNumber)
{
    Detach(path);
    auto unit = std::make_shared<FakeHidUnit>(core, devlink::HidDeviceInfo{path, vendorId, productId, releaseNumber});
    std::weak_ptr<FakeHidUnit> weak = unit;
    unit->SetDropHandler([this, path, weak] {
        // Only unplug the unit that asked; the path may hold a new one by now.
        std::shared_ptr<FakeHidUnit> self = weak.lock();
        {
            std::lock_guard lock(m_mutex);
            auto it = m_units.find(path);
            if (!self || it == m_units.end() || it->second != self)
                return;
            m_units.erase(it);
        }
        self->Remove();
        Notify(devlink::HidChange::Removal, path);
    });
    DeviceCore* corePtr = &core;
    unit->SetRestartHandler([this, weak, corePtr](ReplyPlan::Restart kind, uint32_t ms) {
        std::shared_ptr<FakeHidUnit> self = weak.lock();
        if (!self)
            return;
        std::lock_guard threads(m_threadsMutex);
        if (m_stop.IsSet())
            return;
        m_restarts.emplace_back(&FakeHidBackend::Restart, this, weak, corePtr, self->Info(), kind, ms);
    });
    {
        std::lock_guard lock(m_mutex);
        m_units[path] = std::move(unit);
    }
    Notify(devlink::HidChange::Arrival, path);
}

std::shared_ptr<FakeHidUnit> FakeHidBackend::Take(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    auto it = m_units.find(path);
    if (it == m_units.end())
        return nullptr;
    std::shared_ptr<FakeHidUnit> unit = std::move(it->second);
    m_units.erase(it);
    return unit;
}

bool FakeHidBackend::Detach(const std::string& path)
{
    const std::shared_ptr<FakeHidUnit> unit = Take(path);
    if (!unit)
        return false;
    unit->Remove();
    Notify(devlink::HidChange::Removal, path);
    return true;
}

bool FakeHidBackend::DetachReportedFirst(const std::string& path)
{
    const std::shared_ptr<FakeHidUnit> unit = Take(path);
    if (!unit)
        return false;
    Notify(devlink::HidChange::Removal, path);
    unit->Remove();
    return true;
}

bool FakeHidBackend::IsOpen(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_units.find(path);
    return it != m_units.end() && it->second->IsOpen();
}

DeviceCore* FakeHidBackend::DeviceAt(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_units.find(path);
    return it != m_units.end() ? &it->second->Core() : nullptr;
}

std::vector<devlink::HidDeviceInfo> FakeHidBackend::Enumerate()
{
    std::lock_guard lock(m_mutex);
    std::vector<devlink::HidDeviceInfo> infos;
    for (const auto& [path, unit] : m_units)
        infos.push_back(unit->Info());
    return infos;
}

std::unique_ptr<devlink::HidDevice> FakeHidBackend::Open(const std::string& path)
{
    std::shared_ptr<FakeHidUnit> unit;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_units.find(path);
        if (it == m_units.end())
            return nullptr;
        unit = it->second;
    }
    if (!unit->TryOpen())
        return nullptr;
    return std::make_unique<FakeHidHandle>(std::move(unit));
}

void FakeHidBackend::SetChangeCallback(devlink::HidChangeCallback callback)
{
    std::lock_guard lock(m_mutex);
    m_callback = std::move(callback);
}

void FakeHidBackend::Notify(devlink::HidChange change, const std::string& path)
{
    devlink::HidChangeCallback callback;
    {
        std::lock_guard lock(m_mutex);
        callback = m_callback;
    }
    if (callback)
        callback(change, path);
}

} // namespace devsim
