// The configuration-block driver: the units that keep the directory's channel entries inside
// their configuration block and take coding 0 only. One algorithm; the units differ in the
// layout constants of DriverTable.h.
#pragma once

#include "loader/device/Device.h"
#include "loader/device/DriverTable.h"

namespace zemtab {

// Runs the context's operation (write, read or clear); false with the result code on failure.
bool RunCfgBlockDriver(Device& device, const CfgBlockLayout& layout);

}  // namespace zemtab
