#pragma once
// The HID devices the USB link talks to, behind one small interface: hidapi's
// hidraw backend in the program, an in-process fake (the device simulator) in
// tests.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Not named "link": that would clash with POSIX link() from <unistd.h>.
namespace devlink {

struct HidDeviceInfo {
    std::string path;        // device node, unique while the device is present
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t releaseNumber = 0; // the HID attributes' version number
    // Where the unit sits on the bus: the port chain of its USB device
    // ("1-1.4"), which stays while it restarts. The node does not: the kernel
    // gives a unit that comes back the lowest free node. Empty when the
    // backend cannot tell.
    std::string portChain;
    // The serial string its USB device reports, where it has one. A firmware
    // loader or new firmware may report another, so it says nothing about
    // which unit this is.
    std::string serialNumber;
};

// The key that tells one unit from another whatever its node: its port chain
// alone (two units never share a port); empty when the place is unknown.
inline std::string UnitPlace(const HidDeviceInfo& info) { return info.portChain; }

// One opened HID device. Reports are 65 bytes: report id 0, then 64 data bytes.
class HidDevice {
public:
    virtual ~HidDevice() = default;
    // Writes one report; returns the bytes written or -1 on failure (device gone).
    virtual int Write(const uint8_t* report, size_t length) = 0;
    // Reads one input report into buf (the report id is stripped by the
    // backend and put back as byte 0 here, so buf receives the 65-byte form).
    // Returns the bytes stored, 0 on time-out, -1 on failure (device gone).
    virtual int Read(uint8_t* buf, size_t length, int timeoutMs) = 0;
    // Drops input reports already queued (the "purge" before first use).
    virtual void Purge() = 0;
};

// Arrival or removal of a HID interface, as the device notifications report it.
enum class HidChange { Arrival, Removal };
using HidChangeCallback = std::function<void(HidChange change, const std::string& path)>;

class HidBackend {
public:
    virtual ~HidBackend() = default;
    // Present HID interfaces with their attributes.
    virtual std::vector<HidDeviceInfo> Enumerate() = 0;
    // Opens a device exclusively for reading and writing; nullptr when it is
    // absent or already open elsewhere.
    virtual std::unique_ptr<HidDevice> Open(const std::string& path) = 0;
    // Reports arrivals and removals from now on (an empty callback stops the
    // reports). The callback may run on any thread. A backend that cannot
    // watch for changes reports nothing.
    virtual void SetChangeCallback(HidChangeCallback callback) {}
};

} // namespace devlink
