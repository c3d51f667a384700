// Drv570: the directory-block driver, for the units with a separate 98-byte directory that take
// more than one coding. Its variants differ only in the memory limit (DriverTable.h).
#pragma once

#include "loader/device/Device.h"
#include "loader/device/DriverTable.h"

namespace zemtab {

// Runs the context's operation; a limit of 0 is asked from the unit.
bool RunDrv570(Device& device, const DirBlockLayout& layout);

}  // namespace zemtab
