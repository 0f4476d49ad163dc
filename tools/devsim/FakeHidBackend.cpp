#include "FakeHidBackend.h"

#include "FakeHidHandle.h"

namespace devsim {

FakeHidBackend::~FakeHidBackend()
{
    std::lock_guard lock(m_mutex);
    for (auto& [path, unit] : m_units) {
        unit->SetDropHandler(nullptr);
        unit->Remove();
    }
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
    {
        std::lock_guard lock(m_mutex);
        m_units[path] = std::move(unit);
    }
    Notify(devlink::HidChange::Arrival, path);
}

bool FakeHidBackend::Detach(const std::string& path)
{
    std::shared_ptr<FakeHidUnit> unit;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_units.find(path);
        if (it == m_units.end())
            return false;
        unit = std::move(it->second);
        m_units.erase(it);
    }
    unit->Remove();
    Notify(devlink::HidChange::Removal, path);
    return true;
}

bool FakeHidBackend::IsOpen(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_units.find(path);
    return it != m_units.end() && it->second->IsOpen();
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
