// The layouts of the measured values in the answers to data requests.
#pragma once

#include <array>
#include <cstdint>

namespace sork {

// Integer-and-tenths value, 3 bytes: bytes 0 and 1 the low 16 bits of the integer part, byte 2 bits
// 16 to 19 of it in the high nibble and the tenths (0 to 10) in the low nibble.
std::array<std::uint8_t, 3> EncodeTenths(double value);
// Reads all 20 bits of the integer part; ten tenths read as one more unit.
double DecodeTenths(const std::uint8_t* bytes);

// Half-degree temperature, 1 byte: bit 7 the sign, bits 0 to 6 the magnitude in half degrees.
std::uint8_t EncodeHalfDegree(double celsius);
double DecodeHalfDegree(std::uint8_t byte);

// Whole byte: 0 to 255, truncated.
std::uint8_t EncodeWholeByte(double value);

// Unsigned 16-bit value, least significant byte first.
std::uint16_t DecodeWord(const std::uint8_t* bytes);
void EncodeWord(std::uint16_t value, std::uint8_t* bytes);

}  // namespace sork
