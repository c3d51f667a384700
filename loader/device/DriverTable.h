// The constants of the drivers: one algorithm per family, these tables say how the units differ.
#pragma once

#include <cstdint>
#include <optional>

#include "loader/device/UnitTable.h"

namespace zemtab {

// Configuration-block units keep the directory's channel entries inside the configuration block
// (command 1) and take coding 0 only.
struct CfgBlockLayout {
    const char* name;
    std::uint32_t blockSize;      // the whole configuration block
    std::uint32_t directoryAt;    // the 96 channel-entry bytes of the directory
    std::uint32_t channelWordAt;  // 16 words; the bit of value 4 marks a channel with a table
    std::uint32_t reserved;       // memory the unit keeps besides the block and the tables
};

constexpr std::uint16_t kChannelHasTable = 0x0004;

// Directory-block units have a separate 98-byte directory (command 4); limit 0 means that the
// unit is asked for its memory size.
struct DirBlockLayout {
    const char* name;
    std::int32_t limit;
};

// The most packed bytes a directory-block unit takes, whatever its memory.
constexpr std::int32_t kDirBlockMaxPacked = 32760;

std::optional<CfgBlockLayout> CfgBlockLayoutOf(Driver d);
std::optional<DirBlockLayout> DirBlockLayoutOf(Driver d);

}  // namespace zemtab
