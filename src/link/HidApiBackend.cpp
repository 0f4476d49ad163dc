/*
 * Implements the HID backend on hidapi, adding each device's USB port chain and serial string from
 * udev and watching hidraw add and remove events on a background thread. Enumerate and Open return
 * nothing when hid_init failed. SetChangeCallback first stops any running monitor, stores the
 * callback under m_callbackMutex and starts MonitorLoop with a fresh eventfd. StopMonitor writes
 * to that eventfd to wake the thread's poll, joins the thread and closes the descriptor; the
 * destructor calls it before hid_exit.
 */
#include "link/HidApiBackend.h"

#include <hidapi.h>
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>

#include "model/DeviceConstants.h"

namespace devlink {
namespace {

// Owns its hid_device handle and closes it when destroyed.
class HidApiDevice final : public HidDevice {
public:
    explicit HidApiDevice(hid_device* dev) : m_dev(dev) {}
    ~HidApiDevice() override { hid_close(m_dev); }

    int Write(const uint8_t* report, size_t length) override
    {
        int n = hid_write(m_dev, report, length);
        // Any negative hidapi result becomes -1, the interface's "device gone".
        return n < 0 ? -1 : n;
    }

    int Read(uint8_t* buf, size_t length, int timeoutMs) override
    {
        // The buffer needs room for the id byte plus at least one data byte.
        if (length < 2)
            return -1;
        // hidraw hands over the data bytes only (the device uses no report
        // ids); put the id back in front so callers see the 65-byte form.
        buf[0] = 0;
        // Example: length 65 asks for up to 64 data bytes; if 10 arrive, bytes 11–64 are zeroed
        // and 65 is returned.
        int n = hid_read_timeout(m_dev, buf + 1, length - 1, timeoutMs);
        if (n < 0)
            return -1;
        if (n == 0)
            return 0;
        // Zeroing the tail means no bytes from an earlier report are left behind, and callers
        // always get the full report length.
        std::memset(buf + 1 + n, 0, length - 1 - size_t(n));
        return int(length);
    }

    void Purge() override
    {
        uint8_t scratch[dev::kHidReportSize];
        // Reads with zero time-out until nothing is queued, stopping after 256 reports so a device
        // that keeps sending cannot hold Purge forever.
        for (int i = 0; i < 256 && hid_read_timeout(m_dev, scratch, sizeof scratch, 0) > 0; ++i) {
        }
    }

private:
    hid_device* m_dev;
};

// Fills the unit's place on the bus from udev: the hidraw node's parent USB
// device gives the port chain (its sysname, "<bus>-<port>.<port>..."). Its
// serial string is recorded too, though it is no part of the place.
void FillPlace(udev* u, HidDeviceInfo& info)
{
    if (!u)
        return;
    // Example: "/dev/hidraw3" gives the sysname "hidraw3".
    const std::string::size_type slash = info.path.rfind('/');
    const std::string sysname = slash == std::string::npos ? info.path : info.path.substr(slash + 1);
    udev_device* node = udev_device_new_from_subsystem_sysname(u, "hidraw", sysname.c_str());
    if (!node)
        return;
    // The parent is owned by the child and freed with it.
    if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(node, "usb", "usb_device")) {
        if (const char* chain = udev_device_get_sysname(usb))
            info.portChain = chain;
        if (const char* serial = udev_device_get_sysattr_value(usb, "serial"))
            info.serialNumber = serial;
    }
    udev_device_unref(node);
}

} // namespace

HidApiBackend::HidApiBackend() { m_initialised = hid_init() == 0; }

HidApiBackend::~HidApiBackend()
{
    StopMonitor();
    if (m_initialised)
        hid_exit();
}

std::vector<HidDeviceInfo> HidApiBackend::Enumerate()
{
    std::vector<HidDeviceInfo> result;
    if (!m_initialised)
        return result;
    // One udev context serves every device; when it is null, FillPlace returns at once and the
    // place fields stay empty.
    udev* u = udev_new();
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* d = list; d; d = d->next) {
        if (!d->path)
            continue;
        // portChain and serialNumber start empty for FillPlace to fill.
        HidDeviceInfo info{d->path, d->vendor_id, d->product_id, d->release_number, {}, {}};
        FillPlace(u, info);
        result.push_back(std::move(info));
    }
    hid_free_enumeration(list);
    if (u)
        udev_unref(u);
    return result;
}

std::unique_ptr<HidDevice> HidApiBackend::Open(const std::string& path)
{
    if (!m_initialised || path.empty())
        return nullptr;
    hid_device* dev = hid_open_path(path.c_str());
    if (!dev)
        return nullptr;
    return std::make_unique<HidApiDevice>(dev);
}

void HidApiBackend::SetChangeCallback(HidChangeCallback callback)
{
    // Stopping first keeps a single monitor thread and frees m_wakeFd before a new one is made.
    StopMonitor();
    {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        m_callback = std::move(callback);
        // An empty callback leaves the monitor stopped.
        if (!m_callback)
            return;
    }
    m_wakeFd = eventfd(0, EFD_CLOEXEC);
    // Without an eventfd no thread starts, so no changes are reported.
    if (m_wakeFd < 0)
        return;
    m_monitor = std::thread(&HidApiBackend::MonitorLoop, this, m_wakeFd);
}

void HidApiBackend::StopMonitor()
{
    if (m_monitor.joinable()) {
        uint64_t one = 1;
        (void)!write(m_wakeFd, &one, sizeof one);
        m_monitor.join();
    }
    if (m_wakeFd >= 0) {
        close(m_wakeFd);
        m_wakeFd = -1;
    }
}

void HidApiBackend::MonitorLoop(int wakeFd)
{
    udev* u = udev_new();
    if (!u)
        return;
    udev_monitor* mon = udev_monitor_new_from_netlink(u, "udev");
    if (!mon || udev_monitor_filter_add_match_subsystem_devtype(mon, "hidraw", nullptr) < 0
        || udev_monitor_enable_receiving(mon) < 0) {
        if (mon)
            udev_monitor_unref(mon);
        udev_unref(u);
        return;
    }
    pollfd fds[2] = {{udev_monitor_get_fd(mon), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        // A failed poll, for example one interrupted by a signal, is simply retried.
        if (poll(fds, 2, -1) < 0)
            continue;
        // Any event on the wake descriptor ends the loop, checked before udev's events.
        if (fds[1].revents)
            break;
        if (!(fds[0].revents & POLLIN))
            continue;
        udev_device* d = udev_monitor_receive_device(mon);
        if (!d)
            continue;
        const char* action = udev_device_get_action(d);
        const char* node = udev_device_get_devnode(d);
        // Only add and remove events with a device node reach the callback; other actions are
        // dropped.
        if (action && node) {
            HidChange change;
            bool known = true;
            if (std::strcmp(action, "add") == 0)
                change = HidChange::Arrival;
            else if (std::strcmp(action, "remove") == 0)
                change = HidChange::Removal;
            else
                known = false;
            if (known) {
                // The callback runs on the monitor thread with the mutex held, so a replacement in
                // SetChangeCallback waits for a callback already running.
                std::lock_guard<std::mutex> lock(m_callbackMutex);
                if (m_callback)
                    m_callback(change, node);
            }
        }
        udev_device_unref(d);
    }
    udev_monitor_unref(mon);
    udev_unref(u);
}

} // namespace devlink
