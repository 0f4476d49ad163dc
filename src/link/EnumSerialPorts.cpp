/*
 * Lists serial ports by asking udev for tty devices, keeping those with a parent device and a
 * device node and not driven by serial8250. Each port gets a PortInfo whose friendly name is
 * "model (port)". The model comes from the hardware-database property, or from ID_MODEL with
 * underscores turned into spaces. CompletePortInfo then fills the remaining fields. udev handles
 * sit in unique_ptrs with UdevDeleter, so every early return releases them. With skipBusy, a last
 * pass opens each node and drops those that fail.
 */
#include "link/EnumSerialPorts.h"

#include <fcntl.h>
#include <libudev.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// One overload per handle type lets a single deleter type serve all three unique_ptrs.
struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

QString Property(udev_device* dev, const char* name)
{
    const char* v = udev_device_get_property_value(dev, name);
    // A missing property yields an empty string, which callers treat as absent.
    return v ? QString::fromUtf8(v).trimmed() : QString();
}

bool CanOpen(const QString& path)
{
    // O_NOCTTY keeps the port from becoming the controlling terminal, and O_NONBLOCK keeps the
    // open from waiting; the descriptor is closed at once, since only success matters.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

void CompletePortInfo(PortInfo& info)
{
    const QString& friendly = info.strFriendlyName;
    if (info.strPortName.isEmpty()) {
        // For "USB Serial (ttyUSB0)", '(' is at 11 and ')' at 19, so mid(12, 7) gives "ttyUSB0".
        const int open = friendly.lastIndexOf('(');
        const int close = friendly.lastIndexOf(')');
        if (open >= 0 && close > open)
            info.strPortName = friendly.mid(open + 1, close - open - 1).trimmed();
    }
    // This can only set the flag, never clear one already set from ID_BUS.
    if (friendly.contains(QStringLiteral("USB")))
        info.bUsbDevice = true;
    if (info.strFriendlyName.isEmpty())
        info.strFriendlyName = info.strPortName;
    if (info.strPortDesc.isEmpty()) {
        info.strPortDesc = info.strFriendlyName;
        // For "USB Serial (ttyUSB0)", " (" is at 10, so the description becomes "USB Serial". A
        // name starting with " (" (cut 0) keeps its whole text.
        const int cut = info.strFriendlyName.lastIndexOf(QStringLiteral(" ("));
        if (info.strFriendlyName.endsWith(')') && cut > 0)
            info.strPortDesc = info.strFriendlyName.left(cut);
    }
}

bool EnumSerialPorts(std::vector<PortInfo>& list, bool skipBusy, QString* error)
{
    list.clear();
    std::unique_ptr<udev, UdevDeleter> u(udev_new());
    if (!u) {
        if (error)
            *error = QStringLiteral("Could not open udev. (err=%1)").arg(errno, 0, 16);
        return false;
    }
    std::unique_ptr<udev_enumerate, UdevDeleter> e(udev_enumerate_new(u.get()));
    // Any of the three steps failing returns false; the short-circuit skips the later steps once
    // one fails.
    if (!e || udev_enumerate_add_match_subsystem(e.get(), "tty") < 0 || udev_enumerate_scan_devices(e.get()) < 0) {
        if (error)
            *error = QStringLiteral("Could not list the tty devices. (err=%1)").arg(errno, 0, 16);
        return false;
    }
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e.get()))
    {
        std::unique_ptr<udev_device, UdevDeleter> dev(
            udev_device_new_from_syspath(u.get(), udev_list_entry_get_name(entry)));
        if (!dev)
            continue;
        // Virtual terminals and ptys have no parent device: not serial ports.
        udev_device* parent = udev_device_get_parent(dev.get());
        const char* node = udev_device_get_devnode(dev.get());
        if (!parent || !node)
            continue;
        const char* driver = udev_device_get_driver(parent);
        const char* sysname = udev_device_get_sysname(dev.get());
        // The legacy 8250 driver lists ports for UARTs that are not fitted.
        if (driver && std::strcmp(driver, "serial8250") == 0)
            continue;
        PortInfo info;
        info.strDevPath = QString::fromLocal8Bit(node);
        info.strPortName = QString::fromLocal8Bit(sysname ? sysname : "");
        info.bUsbDevice = Property(dev.get(), "ID_BUS") == QStringLiteral("usb");
        QString model = Property(dev.get(), "ID_MODEL_FROM_DATABASE");
        if (model.isEmpty())
            model = Property(dev.get(), "ID_MODEL").replace('_', ' ');
        if (!model.isEmpty())
            info.strFriendlyName = QStringLiteral("%1 (%2)").arg(model, info.strPortName);
        // This is checked after the friendly name is built, so a port without a sysname is dropped
        // before CompletePortInfo could fill its name from the brackets.
        if (info.strPortName.isEmpty())
            continue;
        CompletePortInfo(info);
        list.push_back(info);
    }
    if (skipBusy) {
        // Busy ports are removed only after every port is listed, so the list keeps udev's order.
        std::erase_if(list, [](const PortInfo& p) { return !CanOpen(p.strDevPath); });
    }
    return true;
}
