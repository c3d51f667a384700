// Little-endian words and double words, least significant byte first: how the unit keeps its
// numbers in memory and sends them on the line, and how kordo's settings file stores its words.
#pragma once

#include <cstdint>
#include <vector>

namespace sork {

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

inline void PutLe32(std::uint8_t* p, std::uint32_t v) {
    PutLe16(p, static_cast<std::uint16_t>(v));
    PutLe16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

inline std::uint32_t GetLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(GetLe16(p)) |
           (static_cast<std::uint32_t>(GetLe16(p + 2)) << 16);
}

// Appends the N low bytes of v (N is 1 to 4), least significant first.
template <int N>
void AppendLe(std::vector<std::uint8_t>& out, std::uint32_t v) {
    static_assert(N >= 1 && N <= 4, "a 32-bit value has 1 to 4 bytes");
    for (int i = 0; i < N; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace sork
