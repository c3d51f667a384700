// The serial devices present on this machine, as a list to choose a port's device from: the
// stable names of /dev/serial/by-id first (a USB adapter keeps its name there whichever ttyUSB it
// gets), then the ttyUSB*, ttyACM* and ttyS* devices. A ttyS device is listed only where a UART
// answers behind it: the kernel makes ttyS0 … ttyS31 whether or not there is one. No device is
// opened to find that out (opening a line raises its DTR and RTS): the kernel's own word in
// sysfs, the UART type of the port, says whether one is there.
#pragma once

#include <string>
#include <vector>

namespace sork {

// The devices below root ("/dev" on the machine; a test's folder in the tests), each by its
// path, in the order above, each group sorted by name (ttyUSB2 before ttyUSB10); ttys is where
// the kernel describes its terminals (/sys/class/tty).
std::vector<std::string> SerialDevices(const std::string& root = "/dev",
                                       const std::string& ttys = "/sys/class/tty");

}  // namespace sork
