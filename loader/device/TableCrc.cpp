#include "loader/device/TableCrc.h"

#include <cstdio>

#include "loader/data/Grouptab.h"
#include "loader/device/ArjTab.h"
#include "loader/device/Crc32.h"

namespace zemtab {

namespace {

// The group packed in the coding; false when a table does not fit it.
bool packedIn(const GROUPTAB& group, int coding, TableDataCrc& r) {
    TArjTab packed(coding);
    if (packed.Pack(group) != 0) return false;
    r.coding = coding;
    // A write of no table sends no table data at all.
    if (packed.GetHeader().count == 0) return true;
    r.bytes = packed.Size();
    r.crc = Crc32(packed.Bytes(), packed.Size());
    return true;
}

}  // namespace

TableDataCrc WrittenTableCrc(const GROUPTAB& group) {
    TableDataCrc r;
    for (const int coding : {0, 1})
        if (packedIn(group, coding, r)) return r;
    return r;
}

std::string CrcText(std::uint32_t crc) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc));
    return text;
}

}  // namespace zemtab
