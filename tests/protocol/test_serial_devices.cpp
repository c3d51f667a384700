// The list of serial devices a port's device is chosen from, over a folder standing in for /dev:
// pseudo-terminals linked under the names the kernel and udev give.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "protocol/SerialDevices.h"
#include "tests/support/Pty.h"
#include "tests/support/TempDir.h"

namespace {

TEST(SerialDevices, StableNamesFirstThenAdaptersAndOnlyTtySWithAUart) {
    kit::test::TempDir dev;
    kit::test::PtyPair pty;
    namespace fs = std::filesystem;
    fs::create_directories(dev / "serial/by-id");
    const auto link = [&](const std::string& name) {
        fs::create_symlink(pty.SlavePath(), dev / name);
        return (dev / name).string();
    };
    const std::string byId = link("serial/by-id/usb-FTDI_FT232R_A1-if00-port0");
    const std::string usb10 = link("ttyUSB10");
    const std::string usb2 = link("ttyUSB2");
    const std::string acm0 = link("ttyACM0");
    link("ttyS0");  // no UART behind it, as the kernel says
    const std::string uart = link("ttyS1");
    kit::test::TempDir ttys;
    fs::create_directories(ttys / "ttyS0");
    fs::create_directories(ttys / "ttyS1");
    kit::test::WriteFile(ttys / "ttyS0/type", "0\n");
    kit::test::WriteFile(ttys / "ttyS1/type", "4\n");  // a 16550A
    link("ttyUSBx");                                   // no number
    link("ttyprintk");                                 // another kind of device
    kit::test::WriteFile(dev / "ttyUSB3", "not a device");
    const std::vector<std::string> expected = {byId, usb2, usb10, acm0, uart};
    EXPECT_EQ(sork::SerialDevices(dev.Path().string(), ttys.Path().string()), expected);

    kit::test::TempDir empty;
    EXPECT_TRUE(sork::SerialDevices(empty.Path().string(), empty.Path().string()).empty());
}

}  // namespace
