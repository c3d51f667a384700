// The XOR checksum of a data block and when it travels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sork {

// XOR of all bytes, starting from 0.
std::uint8_t Checksum(const std::uint8_t* bytes, std::size_t n);

// A block from the slave carries a checksum from 2 bytes on, a block from the master from 3 bytes
// on. direction is kDirFromSlave or kDirToSlave; any other direction carries none.
bool HasChecksum(std::uint8_t direction, std::size_t n);

}  // namespace sork
