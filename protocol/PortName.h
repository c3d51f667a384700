// Port names "COM1" … "COM8" and the devices behind them: the device in the environment variable
// SORK_COMn when it is set and not empty, otherwise /dev/ttyS(n-1).
#pragma once

#include <string>

namespace sork {

constexpr int kPortCount = 8;

// "COM1" for index 0.
std::string PortName(int index);
// The device path behind port index (0 for COM1).
std::string PortDevice(int index);

}  // namespace sork
