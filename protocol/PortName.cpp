/*
 * Resolves a port index to a device path: the two-argument PortDevice asks PortOverride first,
 * then takes the caller's choice, then builds a ttyS path. The environment is read again on each
 * call.
 */
#include "protocol/PortName.h"

#include <cstdlib>

namespace sork {

std::string PortName(int index) {
    return "COM" + std::to_string(index + 1);
}

std::string PortOverride(int index) {
    const std::string variable = "SORK_" + PortName(index);
    const char* device = std::getenv(variable.c_str());
    return device != nullptr ? std::string(device) : std::string();
}

std::string PortDevice(int index) {
    return PortDevice(index, {});
}

std::string PortDevice(int index, const std::string& chosen) {
    std::string device = PortOverride(index);
    if (!device.empty()) return device;
    if (!chosen.empty()) return chosen;
    return "/dev/ttyS" + std::to_string(index);
}

}  // namespace sork
