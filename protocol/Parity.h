// The parity of a serial line's frame, and the names the command lines give it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sork {

// The values are the codes the loader's settings record stores. A record may hold a byte outside
// them: it is carried as it is and refused when a port is opened with it.
enum class Parity : std::uint8_t {
    None = 0,
    Odd = 1,
    Even = 2,
    Mark = 3,
    Space = 4,
};

// One of the five above.
constexpr bool IsKnown(Parity parity) {
    return static_cast<std::uint8_t>(parity) <= static_cast<std::uint8_t>(Parity::Space);
}

// A parity bit is sent with each byte.
constexpr bool HasParityBit(Parity parity) {
    return parity != Parity::None;
}

// "none", "odd", "even", "mark" or "space"; empty for a code outside the five.
std::string_view ParityName(Parity parity);
// The parity a command line names, by the names above (nothing else: no letters, no case).
std::optional<Parity> ParityOfName(std::string_view name);

}  // namespace sork
