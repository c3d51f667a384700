/*
 * Folds a block into one byte, 0 for an empty block; 0x12 and 0x34 give 0x26. HasChecksum decides
 * from direction and length alone.
 */
#include "protocol/Checksum.h"

#include "protocol/Constants.h"

namespace sork {

std::uint8_t Checksum(const std::uint8_t* bytes, std::size_t n) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < n; ++i) x ^= bytes[i];
    return x;
}

bool HasChecksum(std::uint8_t direction, std::size_t n) {
    if (direction == kDirFromSlave) return n >= 2;
    if (direction == kDirToSlave) return n >= 3;
    return false;
}

}  // namespace sork
