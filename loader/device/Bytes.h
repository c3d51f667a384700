// Little-endian fields in the unit's memory and on the line.
#pragma once

#include <cstdint>

namespace zemtab {

// Stores and loads fields byte by byte, low byte first, so the host's byte order and the alignment
// of p do not matter: 0x1234 lies as 0x34, 0x12.
inline void PutLe16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline std::uint16_t GetLe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::int16_t GetLe16s(const std::uint8_t* p) {
    return static_cast<std::int16_t>(GetLe16(p));
}

inline std::uint32_t GetLe32(const std::uint8_t* p) {
    // Each byte is widened before its shift, so the top one never reaches a sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace zemtab
