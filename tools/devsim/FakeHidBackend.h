#pragma once
// An in-process USB bus holding simulated processors, for tests of the USB
// link without hardware. It numbers its nodes as the Linux kernel numbers
// hidraw nodes.
//
//   devsim::DeviceCore core;
//   devsim::FakeHidBackend bus;
//   bus.Attach(core, "fake-hid-1");                 // 0483:5750 release 0x0200
//   bus.Attach(oldCore, "fake-hid-2", dev::kUsbVid, dev::kUsbPid, 0x0100); // wrong version
//   std::string node = bus.Plug(core3, "1-4");      // lowest free node, port 1-4
//   bus.SetSerialNumber(core3, "LDR-1");            // reported from its next arrival
//   auto dev = bus.Open("fake-hid-1");              // a second Open returns nullptr
//   bus.Detach("fake-hid-1");                       // unplug: Read/Write return -1
//
// Attach places a unit at the node the test names, as a bus set up earlier
// left it; Plug and a restart leave the choice to the bus. Nodes are
// "fake-hid-N", N from 1: a unit that arrives gets the lowest free one, and a
// node stays taken while a handle opened on it is still open, even after its
// unit has left (naming such a node in Attach is refused). Each unit has a
// place on the bus (a port chain) that stays across its restarts. The serial
// string it reports is read at each arrival, so a unit may come back from a
// restart with another one, as a firmware loader or new firmware may report.
//
// Attach, Plug and Detach report Arrival and Removal to the change callback
// (on the caller's thread). A DropConnection fault unplugs the device the
// same way. A device that restarts (firmware update) leaves the bus once its
// answer has been read and comes back at the same place after its restart
// delay, at the lowest free node, both reported from a thread of the bus. A
// RestartAtOnce fault has it leave before the write that restarts it returns:
// its answer is lost, the host's reads fail and the removal is reported then.
#include <condition_variable>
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

    // Plugs a device in at node `path` (replacing one there), at a port of
    // its own. The core must outlive the device's presence on the bus. Throws
    // std::logic_error when a handle on a unit that has left still holds the
    // node: the kernel gives such a node to no device.
    void Attach(DeviceCore& core, const std::string& path, uint16_t vendorId = dev::kUsbVid,
                uint16_t productId = dev::kUsbPid, uint16_t releaseNumber = dev::kUsbVer);
    // Plugs a processor in at port `portChain` (a port of its own when
    // empty); it gets the lowest free node, which is returned.
    std::string Plug(DeviceCore& core, std::string portChain = {});
    // The serial string the unit of `core` reports from its next arrival on
    // (an Attach, a Plug or its return from a restart); none until set.
    void SetSerialNumber(const DeviceCore& core, std::string serial);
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
    // The node `core` is plugged in at now; empty while it is off the bus.
    std::string NodeOf(const DeviceCore& core) const;
    // True while a handle opened on the unit at `path` is open, whether or
    // not that unit is still on the bus.
    bool IsHeld(const std::string& path) const;
    // Waits until every device restart begun so far has left and rejoined the
    // bus; a hold on restarts is lifted.
    void WaitForRestarts();
    // While restarts are held, a unit that restarts leaves the bus and stays
    // off it after its delay until ReleaseRestart lets one such unit back.
    // Lifting the hold lets every unit back.
    void HoldRestarts(bool hold);
    void ReleaseRestart();

    std::vector<devlink::HidDeviceInfo> Enumerate() override;
    std::unique_ptr<devlink::HidDevice> Open(const std::string& path) override;
    void SetChangeCallback(devlink::HidChangeCallback callback) override;

private:
    // Puts a unit on the bus; an empty info.path takes the lowest free node.
    std::string AttachUnit(DeviceCore& core, devlink::HidDeviceInfo info);
    std::string LowestFreeNodeLocked() const;
    bool IsHeldLocked(const std::string& path) const;
    std::shared_ptr<FakeHidUnit> Take(const std::string& path);
    void Notify(devlink::HidChange change, const std::string& path);
    // left: the unit has already left the bus.
    void Restart(std::weak_ptr<FakeHidUnit> unit, DeviceCore* core, devlink::HidDeviceInfo info,
                 ReplyPlan::Restart kind, uint32_t ms, bool left);
    // Unplugs `unit` if it is still the one at its node.
    bool DetachUnit(const std::shared_ptr<FakeHidUnit>& unit);

    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<FakeHidUnit>> m_units;
    // Units that have left the bus; their nodes stay taken while opened.
    std::vector<std::weak_ptr<FakeHidUnit>> m_gone;
    std::map<const DeviceCore*, std::string> m_serials;
    int m_nextPort = 1;
    std::mutex m_holdMutex;
    std::condition_variable m_holdChanged;
    bool m_holdRestarts = false;
    bool m_stopping = false;
    int m_restartsLetBack = 0;
    // False when the bus is going away.
    bool WaitUntilLetBack();
    devlink::HidChangeCallback m_callback;
    platform::ManualResetEvent m_stop;
    std::mutex m_threadsMutex;
    std::vector<std::thread> m_restarts;
};

} // namespace devsim
