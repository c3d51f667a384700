// The three table codings of the unit. A table of n signed 32-bit values is stored as:
//   coding 0: 16-bit V[0], 16-bit V[1]-V[0], then one signed byte per second difference (n + 2
//             bytes; a table of fewer than 2 values keeps the n + 2 size: V[0], or 0 for an
//             empty table, then one zero byte for a single value);
//   coding 1: 16-bit V[0], then one 16-bit difference per value (2n bytes);
//   coding 2: the first min(n, 20) values in coding 1, the rest in coding 0 started afresh.
// 16-bit fields and bytes are little-endian and hold the low bits of their value; they are read
// back sign-extended.
#pragma once

#include <cstdint>
#include <span>

namespace zemtab {

constexpr int kCodings = 3;
constexpr int kMixedHead = 20;  // values of a coding 2 table kept in coding 1

// Bytes a table of n values takes in the coding (0 for n <= 0 in coding 1, 2 in coding 0).
std::uint32_t CodedSize(int coding, std::int32_t n);

// Writes the values in the coding to out (CodedSize bytes); returns false when a field cannot hold
// its value exactly, so that the unit would read back another table. Out-of-range fields are still
// written, cut to their width.
bool EncodeTable(int coding, std::span<const std::int32_t> values, std::uint8_t* out);

// Reads values.size() values in the coding from in (CodedSize bytes).
void DecodeTable(int coding, const std::uint8_t* in, std::span<std::int32_t> values);

}  // namespace zemtab
