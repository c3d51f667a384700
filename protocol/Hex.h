// Bytes as text: each byte as a blank and two upper-case hexadecimal digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sork {

std::string HexText(const std::uint8_t* bytes, std::size_t n);

}  // namespace sork
