// Port names and the devices behind them, also as the serial port channel opens them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "protocol/Bytes.h"
#include "protocol/Pci.h"
#include "protocol/PortName.h"
#include "tests/support/Pty.h"

namespace {

TEST(PortName, NamesAndDevices) {
    EXPECT_EQ(sork::PortName(0), "COM1");
    EXPECT_EQ(sork::PortName(7), "COM8");
    struct Case {
        int index;
        const char* variable;  // SORK_COMn's value; null: not set
        const char* device;
    };
    const Case cases[] = {
        {2, nullptr, "/dev/ttyS2"}, {2, "/dev/ttyUSB0", "/dev/ttyUSB0"},
        {2, "", "/dev/ttyS2"},  // set but empty: the rule's default
        {0, nullptr, "/dev/ttyS0"}, {7, "/tmp/a b", "/tmp/a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const std::string name = "SORK_" + sork::PortName(c.index);
        if (c.variable == nullptr)
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), c.variable, 1);
        EXPECT_EQ(sork::PortDevice(c.index), c.device);
        // Another port's variable is not this port's.
        EXPECT_EQ(sork::PortDevice(c.index == 0 ? 1 : 0),
                  c.index == 0 ? "/dev/ttyS1" : "/dev/ttyS0");
        unsetenv(name.c_str());
    }
}

TEST(PortName, TheChannelOpensTheDeviceBehindTheName) {
    // The port rule reaches the channel: COM4 behind a pseudo-terminal.
    kit::test::PtyPair line;
    setenv("SORK_COM4", line.SlavePath().c_str(), 1);
    sork::PCI pci;
    EXPECT_EQ(pci.Configure({.port = 3}), sork::kOpenOk);
    EXPECT_EQ(pci.DevicePath(), line.SlavePath());
    EXPECT_TRUE(pci.WriteByte(0x10));
    EXPECT_EQ(line.Read(1), (sork::Bytes{0x10}));
    unsetenv("SORK_COM4");
}

}  // namespace
