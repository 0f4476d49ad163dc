#pragma once
// An in-process USB bus holding simulated processors, for tests of the USB
// link without hardware.
//
//   devsim::DeviceCore core;
//   devsim::FakeHidBackend bus;
//   bus.Attach(core, "fake-hid-1");                 // 0483:5750 release 0x0200
//   bus.Attach(oldCore, "fake-hid-2", dev::kUsbVid, dev::kUsbPid, 0x0100); // wrong version
//   auto dev = bus.Open("fake-hid-1");              // a second Open returns nullptr
//   bus.Detach("fake-hid-1");                       // unplug: Read/Write return -1
//
// Attach and Detach report Arrival and Removal to the change callback (on
// the caller's thread). A DropConnection fault unplugs the device the same way.
// A device that restarts (firmware update) leaves the bus once its answer has
// been read and comes back on the same path after its restart delay, both
// reported from a thread of the bus.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DeviceCore.h"
#include "FakeHidUnit.h"
#include "link/HidBackend.h"
#include "platform/Event.h"
#include "model/DeviceConstants.h"

namespace devsim {

class FakeHidBackend : public devlink::HidBackend {
public:
    FakeHidBackend() = default;
    ~FakeHidBackend() override;

    // Plugs a device in (replacing one at the same path). The core must
    // outlive the device's presence on the bus.
    void Attach(DeviceCore& core, const std::string& path, uint16_t vendorId = dev::kUsbVid,
                uint16_t productId = dev::kUsbPid, uint16_t releaseNumber = dev::kUsbVer);
    // Unplugs it; open handles fail from now on. False when nothing was there.
    // The handles fail before the removal is reported, so a program reading
    // from the device may see the failed read first, as on a real bus.
    bool Detach(const std::string& path);
    // Unplugs it with the removal reported first: the program learns of the
    // unplug from the removal, before any read of the device can fail.
    bool DetachReportedFirst(const std::string& path);
    bool IsOpen(const std::string& path) const;
    // The device plugged in at `path`, or nullptr.
    DeviceCore* DeviceAt(const std::string& path) const;
    // Waits until every device restart begun so far has left and rejoined the bus.
    void WaitForRestarts();

    std::vector<devlink::HidDeviceInfo> Enumerate() override;
    std::unique_ptr<devlink::HidDevice> Open(const std::string& path) override;
    void SetChangeCallback(devlink::HidChangeCallback callback) override;

private:
    std::shared_ptr<FakeHidUnit> Take(const std::string& path);
    void Notify(devlink::HidChange change, const std::string& path);
    void Restart(std::weak_ptr<FakeHidUnit> unit, DeviceCore* core, devlink::HidDeviceInfo info,
                 ReplyPlan::Restart kind, uint32_t ms);

    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<FakeHidUnit>> m_units;
    devlink::HidChangeCallback m_callback;
    platform::ManualResetEvent m_stop;
    std::mutex m_threadsMutex;
    std::vector<std::thread> m_restarts;
};

} // namespace devsim
