// Identification of the unit and the hand-over to the driver its row of the unit version table
// names.
#pragma once

#include <optional>

#include "loader/device/Device.h"

namespace zemtab {

struct UnitId {
    bool identified = false;  // false: the result code holds the failing step's status
    std::optional<int> row;   // none: a version that matches no row
};

// The version probe (a unit that answers it is row 4, once its activation succeeds), else the
// version read looked up in the table (a unit that does not know the read is row 0).
UnitId IdentifyUnit(Device& device);

// Runs the row's driver for the device's context; no driver (or no row) gives result code 81.
bool RunDriver(Device& device, std::optional<int> row);

}  // namespace zemtab
