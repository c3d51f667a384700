/*
 * Converts between a Header and its little-endian directory bytes. The directory repeats a table's
 * point count in every channel entry that uses the table, while the header keeps it once per
 * table.
 */
#include "loader/device/Directory.h"

#include "protocol/LittleEndian.h"

namespace zemtab {

namespace {

// Channel 0 starts at byte 2 and channel 15 at byte 92, which ends at the directory's 98 bytes.
constexpr std::uint32_t entryAt(int channel) {
    return kDirectoryEntriesAt + 6u * channel;
}

}  // namespace

Directory BuildDirectory(const Header& header, int coding) {
    Directory d{};
    sork::PutLe16(d.data(), static_cast<std::uint16_t>(coding));
    if (header.count == 0) return d;
    for (int j = 0; j < kTables; ++j) {
        const std::int32_t t = header.map[j];
        if (t < 1 || t > kTables) continue;
        sork::PutLe16(d.data() + entryAt(j), static_cast<std::uint16_t>(t));
        sork::PutLe16(d.data() + entryAt(j) + 2, 0);
        sork::PutLe16(d.data() + entryAt(j) + 4, static_cast<std::uint16_t>(header.points[t - 1]));
    }
    return d;
}

Header ParseDirectory(const std::uint8_t* directory) {
    Header h;
    for (int j = 0; j < kTables; ++j) h.map[j] = sork::GetLe16s(directory + entryAt(j));
    // Tables are visited in ascending order, so the last match leaves the highest number in count:
    // channels using tables 3 and 1 give count 3, with 0 points for table 2.
    for (int i = 0; i < kTables; ++i) {
        for (int j = 0; j < kTables; ++j) {
            if (h.map[j] != i + 1) continue;
            h.points[i] = sork::GetLe16(directory + entryAt(j) + 4);
            h.count = i + 1;
            break;
        }
    }
    return h;
}

int DirectoryCoding(const std::uint8_t* directory) {
    return sork::GetLe16s(directory);
}

}  // namespace zemtab
