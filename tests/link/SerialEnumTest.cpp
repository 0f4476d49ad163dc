// Serial port enumeration: the record completion rules, and a live udev
// listing that must come back well-formed whatever the machine has.
#include <gtest/gtest.h>

#include "link/EnumSerialPorts.h"

namespace {

TEST(SerialEnumTest, RecordCompletionRules)
{
    struct Case {
        PortInfo in;
        QString portName;
        QString friendly;
        bool usb;
        QString desc;
    };
    const Case cases[] = {
        // An adapter's name with the port in brackets: port name, USB flag, the adapter's name.
        {{"", "", "USB-SERIAL CH340 (ttyUSB0)", false, ""}, "ttyUSB0", "USB-SERIAL CH340 (ttyUSB0)", true,
         "USB-SERIAL CH340"},
        // No friendly name: the port name stands in for both.
        {{"/dev/ttyS4", "ttyS4", "", false, ""}, "ttyS4", "ttyS4", false, "ttyS4"},
        // A " (" at the very start is not cut.
        {{"", "ttyACM0", " (ttyACM0)", false, ""}, "ttyACM0", " (ttyACM0)", false, " (ttyACM0)"},
        // A description already there stays.
        {{"", "ttyUSB1", "FT232R USB UART (ttyUSB1)", false, "Console"}, "ttyUSB1", "FT232R USB UART (ttyUSB1)",
         true, "Console"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.friendly.toStdString());
        PortInfo p = c.in;
        CompletePortInfo(p);
        EXPECT_EQ(p.strPortName, c.portName);
        EXPECT_EQ(p.strFriendlyName, c.friendly);
        EXPECT_EQ(p.bUsbDevice, c.usb);
        EXPECT_EQ(p.strPortDesc, c.desc);
    }
}

TEST(SerialEnumTest, LiveListingIsWellFormedAndBusyPortsAreDropped)
{
    std::vector<PortInfo> all{PortInfo{"stale", "stale", "", false, ""}};
    QString error;
    ASSERT_TRUE(EnumSerialPorts(all, false, &error)) << error.toStdString();
    for (const PortInfo& p : all) {
        EXPECT_TRUE(p.strDevPath.startsWith("/dev/")) << p.strDevPath.toStdString();
        EXPECT_FALSE(p.strPortName.isEmpty());
        EXPECT_FALSE(p.strFriendlyName.isEmpty());
        EXPECT_FALSE(p.strPortDesc.isEmpty());
    }
    std::vector<PortInfo> usable;
    ASSERT_TRUE(EnumSerialPorts(usable, true));
    EXPECT_LE(usable.size(), all.size());
}

} // namespace
