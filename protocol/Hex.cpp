/*
 * Turns a byte buffer into text, two uppercase hex digits per byte, each pair preceded by a space.
 */
#include "protocol/Hex.h"

namespace sork {

// The space comes first, so 0x5A, 0x0F gives " 5A 0F"; n of 0 gives an empty string.
std::string HexText(const std::uint8_t* bytes, std::size_t n) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        out += ' ';
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

}  // namespace sork
