// The CRC-32 a write of a table group puts in the journal, worked out without a unit: the packed
// table data (the tables one after the other in their coding, without the header) as the driver
// sends it with its table data command. A record on paper carries the same 8 hex digits, so that
// it can be checked against the journal and against what a read of the unit finds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zemtab {

class GROUPTAB;

struct TableDataCrc {
    // None when nothing would be sent: no table, or no coding of the unit holds every table.
    std::optional<std::uint32_t> crc;
    int coding = 0;           // the coding the bytes are packed in
    std::uint32_t bytes = 0;  // how many bytes the CRC covers
};

// The group packed as a write packs it: coding 0, which every unit takes; where a table does not
// fit it, coding 1, which a directory-block unit that knows it takes instead (a configuration-block
// unit refuses such a group).
TableDataCrc WrittenTableCrc(const GROUPTAB& group);

// "1a2b3c4d": 8 lower-case hex digits, as the journal writes a CRC.
std::string CrcText(std::uint32_t crc);

}  // namespace zemtab
