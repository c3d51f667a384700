/*
 * Takes the checksum one byte at a time through a 256-entry table that is built at compile time,
 * so no setup call is needed.
 */
#include "loader/device/Crc32.h"

#include <array>

namespace zemtab {

namespace {

constexpr std::array<std::uint32_t, 256> makeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = makeTable();

}  // namespace

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFU;
    // For n = 0 the loop is skipped and the two inversions cancel, giving 0 without touching
    // bytes.
    for (std::size_t i = 0; i < n; ++i) c = kTable[(c ^ bytes[i]) & 0xFFU] ^ (c >> 8);
    return c ^ 0xFFFFFFFFU;
}

}  // namespace zemtab
