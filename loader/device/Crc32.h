// CRC-32 as zip, PNG and Ethernet compute it (IEEE 802.3: reflected polynomial 0xEDB88320,
// initial value and final XOR 0xFFFFFFFF), so that any tool can check a figure the loader shows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zemtab {

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t n);

}  // namespace zemtab
