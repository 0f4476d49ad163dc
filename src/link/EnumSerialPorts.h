#pragma once
// The serial ports of this machine, from udev's tty devices that sit on real
// hardware (USB adapters, on-board UARTs), for the firmware dialog's port list.
#include <vector>

#include <QString>

struct PortInfo {
    QString strDevPath;      // the device node, e.g. /dev/ttyUSB0
    QString strPortName;     // the node's name, e.g. ttyUSB0
    QString strFriendlyName; // the adapter's name followed by the port name in brackets
    bool bUsbDevice = false; // the port belongs to a USB adapter
    QString strPortDesc;     // the adapter's name
};

// Empties list and fills it. With skipBusy, ports that cannot be opened for
// reading and writing (in use, or not permitted) are left out. Returns false
// with a message in error when udev cannot be asked; never throws.
bool EnumSerialPorts(std::vector<PortInfo>& list, bool skipBusy, QString* error = nullptr);

// Completes a record: the port name from the brackets of the friendly name
// when it has none, the USB flag from the friendly name, an empty friendly
// name becomes the port name, an empty description the friendly name cut
// before its " (" (when it ends with ")" and the " (" is not at its start).
void CompletePortInfo(PortInfo& info);
