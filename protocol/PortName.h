// Port names "COM1" … "COM8" and the devices behind them: the device in the environment variable
// SORK_COMn when it is set and not empty, otherwise the device chosen for the port (zemtab keeps
// a choice per port), otherwise /dev/ttyS(n-1). A device may be a network serial server's line
// (socket://HOST:PORT, rfc2217://HOST:PORT).
#pragma once

#include <string>

namespace sork {

constexpr int kPortCount = 8;

// "COM1" for index 0.
std::string PortName(int index);
// The device path behind port index (0 for COM1).
std::string PortDevice(int index);
// The same where chosen is the device chosen for the port (empty: none).
std::string PortDevice(int index, const std::string& chosen);
// The device SORK_COMn names for port index; empty when it is unset or empty.
std::string PortOverride(int index);

}  // namespace sork
