// The unit's tables read for a command that is not itself a unit command (report --port).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "loader/cli/LinkOptions.h"

namespace zemtab {
class GROUPTAB;
}

namespace zemtab::cli {

struct UnitReading {
    bool ok = false;
    std::string version;               // the unit version text
    std::string port;                  // as chosen: "COMn" or the device path given
    std::string device;                // the device path the port opened
    std::optional<int> row;            // the unit's row of the unit version table
    std::optional<std::uint32_t> crc;  // of the table data read
};

// Reads the unit's tables into group as `read` does: the unit line on standard output, messages
// on standard error, journalled as a read.
UnitReading ReadUnit(const LinkOptions& options, GROUPTAB& group);

}  // namespace zemtab::cli
