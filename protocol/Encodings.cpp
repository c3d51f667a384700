#include "protocol/Encodings.h"

#include <cmath>

#include "protocol/LittleEndian.h"

namespace sork {

namespace {

constexpr double kMaxInteger = 0xFFFFF;  // 20 bits of integer part
constexpr int kMaxHalfDegrees = 0x7F;
// Far above the binary rounding of a 20-bit value's fraction, far below a hundredth.
constexpr double kHundredthsAllowance = 1e-6;

}  // namespace

std::array<std::uint8_t, 3> EncodeTenths(double value) {
    // The line carries no sign and 20 bits: values outside are sent as the nearest one it carries.
    if (!(value >= 0)) value = 0;
    if (value >= kMaxInteger + 1) value = kMaxInteger + 0.9;
    const double whole = std::trunc(value);
    const auto integer = static_cast<std::uint32_t>(whole);
    // Hundredths of the fraction. A decimal value such as 12.95 is held in binary a hair below
    // itself, which truncation would take down to 94 hundredths; the allowance keeps it at 95.
    const auto h = static_cast<unsigned>(std::trunc((value - whole) * 100 + kHundredthsAllowance));
    const unsigned tenths = (h % 10 < 5) ? h / 10 : (h + 10) / 10;
    std::array<std::uint8_t, 3> bytes{};
    PutLe16(bytes.data(), static_cast<std::uint16_t>(integer));
    bytes[2] = static_cast<std::uint8_t>(((integer >> 12) & 0xF0) | (tenths & 0x0F));
    return bytes;
}

double DecodeTenths(const std::uint8_t* bytes) {
    const std::uint32_t integer = GetLe16(bytes) | ((bytes[2] & 0xF0u) << 12);
    return integer + (bytes[2] & 0x0F) / 10.0;
}

std::uint8_t EncodeHalfDegree(double celsius) {
    double t = std::trunc(celsius * 2);
    if (std::isnan(t)) t = 0;
    const bool negative = t < 0;
    double magnitude = negative ? -t : t;
    if (magnitude > kMaxHalfDegrees) magnitude = kMaxHalfDegrees;
    const auto m = static_cast<std::uint8_t>(magnitude);
    return negative ? static_cast<std::uint8_t>(m | 0x80) : m;
}

double DecodeHalfDegree(std::uint8_t byte) {
    const double magnitude = (byte & 0x7F) / 2.0;
    // 0x80, a sign without a magnitude, is zero, not a negative zero.
    return (byte & 0x80) != 0 && magnitude != 0 ? -magnitude : magnitude;
}

std::uint8_t EncodeWholeByte(double value) {
    if (!(value >= 0)) return 0;
    if (value >= 255) return 255;
    return static_cast<std::uint8_t>(value);
}

std::uint16_t DecodeWord(const std::uint8_t* bytes) {
    return GetLe16(bytes);
}

void EncodeWord(std::uint16_t value, std::uint8_t* bytes) {
    PutLe16(bytes, value);
}

}  // namespace sork
