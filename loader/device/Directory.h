// The table directory: the unit's 98-byte form of a Header. Directory-block units read and write
// it whole (command 4); configuration-block units keep its 96 channel bytes inside their
// configuration block (without the coding word).
#pragma once

#include <array>
#include <cstdint>

#include "loader/device/Header.h"

namespace zemtab {

constexpr std::uint32_t kDirectoryBytes = 98;
constexpr std::uint32_t kDirectoryEntryBytes = 96;  // the 16 six-byte channel entries
constexpr std::uint32_t kDirectoryEntriesAt = 2;    // offset of the entries, after the coding

using Directory = std::array<std::uint8_t, kDirectoryBytes>;

// The coding at offset 0; for each channel with a table: its table number, a zero word and the
// table's point count. A channel whose map names no table of the header (0, or outside 1 to 16)
// is left empty.
Directory BuildDirectory(const Header& header, int coding);

// The header a directory describes: the map from the channel entries, and for each table number
// the point count of the first channel that uses it; the count is the highest table number used.
Header ParseDirectory(const std::uint8_t* directory);

// The coding word of a directory.
int DirectoryCoding(const std::uint8_t* directory);

}  // namespace zemtab
