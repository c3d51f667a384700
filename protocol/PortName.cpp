/*
 * Maps a zero-based port index to name and device: 1 gives COM2, then SORK_COM2's value or
 * /dev/ttyS1.
 */
#include "protocol/PortName.h"

#include <cstdlib>

namespace sork {

std::string PortName(int index) {
    return "COM" + std::to_string(index + 1);
}

std::string PortDevice(int index) {
    const std::string variable = "SORK_" + PortName(index);
    const char* device = std::getenv(variable.c_str());
    if (device != nullptr && *device != '\0') return device;
    return "/dev/ttyS" + std::to_string(index);
}

}  // namespace sork
