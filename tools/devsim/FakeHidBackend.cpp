/*
 * Runs the simulated USB bus. It keeps a map from node name to the unit plugged in there, a list
 * of departed units that may still be held open, and the threads that bring restarting units back.
 * AttachUnit is the one way a unit gets onto the bus, and it installs the drop and restart
 * handlers through which a unit asks to be unplugged or restarted. Take moves a leaving unit onto
 * the gone list, so its node stays held while handles remain open. Change callbacks and Remove run
 * outside m_mutex.
 */
#include "FakeHidBackend.h"

#include "FakeHidHandle.h"

#include <stdexcept>

namespace devsim {

FakeHidBackend::~FakeHidBackend()
{
    // Setting the stop event wakes restart threads out of their sleeps, and m_stopping wakes those
    // waiting to be let back, so the joins below can finish.
    m_stop.Set();
    {
        std::lock_guard hold(m_holdMutex);
        m_stopping = true;
    }
    m_holdChanged.notify_all();
    {
        std::lock_guard threads(m_threadsMutex);
        // Joined under m_threadsMutex. The restart handler checks m_stop under the same lock, so
        // no thread can be added once this point is reached.
        for (auto& t : m_restarts)
            if (t.joinable())
                t.join();
    }
    std::lock_guard lock(m_mutex);
    for (auto& [path, unit] : m_units) {
        // Handlers are cleared before Remove so that no unit calls back into the bus while it is
        // being destroyed.
        unit->SetDropHandler(nullptr);
        unit->SetRestartHandler(nullptr);
        unit->Remove();
    }
}

void FakeHidBackend::WaitForRestarts()
{
    // The hold is lifted first; otherwise threads waiting to be let back would never finish.
    HoldRestarts(false);
    std::vector<std::thread> running;
    {
        std::lock_guard threads(m_threadsMutex);
        // Threads are joined outside the lock, so a restart handler firing meanwhile can still
        // queue a thread; such threads are not waited for here.
        running.swap(m_restarts);
    }
    for (auto& t : running)
        if (t.joinable())
            t.join();
}

void FakeHidBackend::Restart(std::weak_ptr<FakeHidUnit> weak, DeviceCore* core, devlink::HidDeviceInfo info,
                             ReplyPlan::Restart kind, uint32_t ms, bool left)
{
    // A unit that has not left yet is polled up to 250 times, 2 ms apart (about half a second),
    // until the host has read every pending report. A stop ends the restart at once.
    if (!left) {
        // The host reads the answer first; then the device drops off the bus.
        for (int i = 0; i < 250; ++i) {
            std::shared_ptr<FakeHidUnit> unit = weak.lock();
            if (!unit || unit->PendingReports() == 0)
                break;
            if (platform::InterruptibleSleep(m_stop, 2))
                return;
        }
        std::shared_ptr<FakeHidUnit> self = weak.lock();
        // Only the unit still at its node is unplugged; if the node holds another unit by now, the
        // restart is abandoned.
        if (!self || !DetachUnit(self))
            return;
    }
    // A Never restart stays off the bus. Otherwise the thread sleeps for the restart delay and
    // then waits for the hold, and either step returns early when the bus is stopping.
    if (kind == ReplyPlan::Restart::Never || platform::InterruptibleSleep(m_stop, ms) || !WaitUntilLetBack())
        return;
    // Back at the same place, at whatever node is free by then, with the
    // serial string it reports now.
    info.path.clear();
    AttachUnit(*core, std::move(info));
}

void FakeHidBackend::HoldRestarts(bool hold)
{
    {
        std::lock_guard lock(m_holdMutex);
        m_holdRestarts = hold;
        // Releases granted under an earlier hold do not carry over into a new one.
        m_restartsLetBack = 0;
    }
    m_holdChanged.notify_all();
}

void FakeHidBackend::ReleaseRestart()
{
    {
        std::lock_guard lock(m_holdMutex);
        ++m_restartsLetBack;
    }
    m_holdChanged.notify_all();
}

bool FakeHidBackend::WaitUntilLetBack()
{
    std::unique_lock lock(m_holdMutex);
    m_holdChanged.wait(lock, [this] { return m_stopping || !m_holdRestarts || m_restartsLetBack > 0; });
    if (m_stopping)
        return false;
    // Under a hold, each unit let back uses up one release. Once the hold is lifted, units pass
    // without consuming any.
    if (m_holdRestarts)
        --m_restartsLetBack;
    return true;
}

void FakeHidBackend::Attach(DeviceCore& core, const std::string& path, uint16_t vendorId, uint16_t productId,
                            uint16_t releaseNumber)
{
    // AttachUnit treats an empty path as a request to pick a node, so Attach requires one.
    if (path.empty())
        throw std::logic_error("a fake HID node needs a name");
    AttachUnit(core, devlink::HidDeviceInfo{path, vendorId, productId, releaseNumber, {}, {}});
}

std::string FakeHidBackend::Plug(DeviceCore& core, std::string portChain)
{
    return AttachUnit(core,
                      devlink::HidDeviceInfo{{}, dev::kUsbVid, dev::kUsbPid, dev::kUsbVer, std::move(portChain), {}});
}

void FakeHidBackend::SetSerialNumber(const DeviceCore& core, std::string serial)
{
    std::lock_guard lock(m_mutex);
    m_serials[&core] = std::move(serial);
}

std::string FakeHidBackend::LowestFreeNodeLocked() const
{
    // A node is free when no unit sits there and no handle on a departed unit still holds it. For
    // example, with units at 1 and 3 and a handle still open on the unit that left 2, the result
    // is fake-hid-4.
    for (int n = 1;; ++n) {
        std::string node = "fake-hid-" + std::to_string(n);
        if (!m_units.count(node) && !IsHeldLocked(node))
            return node;
    }
}

bool FakeHidBackend::IsHeldLocked(const std::string& path) const
{
    auto it = m_units.find(path);
    if (it != m_units.end() && it->second->IsOpen())
        return true;
    for (const auto& weak : m_gone) {
        std::shared_ptr<FakeHidUnit> unit = weak.lock();
        if (unit && unit->Info().path == path && unit->IsOpen())
            return true;
    }
    return false;
}

std::string FakeHidBackend::AttachUnit(DeviceCore& core, devlink::HidDeviceInfo info)
{
    // The named node is emptied first, outside m_mutex, because Detach takes that lock itself and
    // reports the removal.
    if (!info.path.empty())
        Detach(info.path);
    std::shared_ptr<FakeHidUnit> unit;
    {
        std::lock_guard lock(m_mutex);
        if (info.path.empty())
            info.path = LowestFreeNodeLocked();
        else if (IsHeldLocked(info.path))
            throw std::logic_error("node " + info.path + " is still held open; the kernel gives it to no device");
        // The port counter advances only when a unit arrives without a place, so a restarting
        // unit, which carries its port chain, keeps its place.
        if (info.portChain.empty())
            info.portChain = "1-" + std::to_string(m_nextPort++);
        // The unit reports its serial string anew at each arrival.
        if (auto serial = m_serials.find(&core); serial != m_serials.end())
            info.serialNumber = serial->second;
        unit = std::make_shared<FakeHidUnit>(core, info);
        m_units[info.path] = unit;
    }
    const std::string path = info.path;
    // Handlers capture a weak pointer, so a handler stored in the unit does not keep that unit
    // alive.
    std::weak_ptr<FakeHidUnit> weak = unit;
    unit->SetDropHandler([this, path, weak] {
        // Only unplug the unit that asked; the node may hold a new one by now.
        std::shared_ptr<FakeHidUnit> self = weak.lock();
        {
            std::lock_guard lock(m_mutex);
            auto it = m_units.find(path);
            if (!self || it == m_units.end() || it->second != self)
                return;
            m_units.erase(it);
            m_gone.push_back(self);
        }
        self->Remove();
        Notify(devlink::HidChange::Removal, path);
    });
    DeviceCore* corePtr = &core;
    unit->SetRestartHandler([this, weak, corePtr](ReplyPlan::Restart kind, uint32_t ms, bool atOnce) {
        std::shared_ptr<FakeHidUnit> self = weak.lock();
        if (!self)
            return;
        // A unit that restarts at once is gone before the host can read its answer.
        if (atOnce && !DetachUnit(self))
            return;
        std::lock_guard threads(m_threadsMutex);
        if (m_stop.IsSet())
            return;
        // The thread gets a copy of the unit's info, which keeps its port chain, and left = atOnce
        // tells it whether the unit is already off the bus.
        m_restarts.emplace_back(&FakeHidBackend::Restart, this, weak, corePtr, self->Info(), kind, ms, atOnce);
    });
    Notify(devlink::HidChange::Arrival, path);
    return path;
}

std::shared_ptr<FakeHidUnit> FakeHidBackend::Take(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    auto it = m_units.find(path);
    if (it == m_units.end())
        return nullptr;
    std::shared_ptr<FakeHidUnit> unit = std::move(it->second);
    m_units.erase(it);
    // Forget units whose handles have all gone: their nodes are free.
    std::erase_if(m_gone, [](const std::weak_ptr<FakeHidUnit>& w) {
        std::shared_ptr<FakeHidUnit> u = w.lock();
        return !u || !u->IsOpen();
    });
    // The departing unit joins m_gone so that IsHeldLocked keeps its node taken while a handle on
    // it is open.
    m_gone.push_back(unit);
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

bool FakeHidBackend::DetachUnit(const std::shared_ptr<FakeHidUnit>& unit)
{
    {
        std::lock_guard lock(m_mutex);
        auto it = m_units.find(unit->Info().path);
        // The identity of the shared pointer decides, not the path: a unit whose node has been
        // reused returns false.
        if (it == m_units.end() || it->second != unit)
            return false;
    }
    return Detach(unit->Info().path);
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

std::string FakeHidBackend::NodeOf(const DeviceCore& core) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& [path, unit] : m_units)
        if (&unit->Core() == &core)
            return path;
    return {};
}

bool FakeHidBackend::IsHeld(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    return IsHeldLocked(path);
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
    // TryOpen refuses a second handle on the unit, and Open then returns nullptr; the unit is
    // copied out under the lock and opened after the lock is released.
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
    // The callback is copied under the lock and called outside it, so a callback that calls back
    // into the bus, such as Enumerate, does not deadlock on m_mutex.
    devlink::HidChangeCallback callback;
    {
        std::lock_guard lock(m_mutex);
        callback = m_callback;
    }
    if (callback)
        callback(change, path);
}

} // namespace devsim
