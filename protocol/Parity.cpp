#include "protocol/Parity.h"

#include <array>

namespace sork {

namespace {

// By code.
constexpr std::array<std::string_view, 5> kNames = {"none", "odd", "even", "mark", "space"};

}  // namespace

std::string_view ParityName(Parity parity) {
    if (!IsKnown(parity)) return {};
    return kNames[static_cast<std::uint8_t>(parity)];
}

std::optional<Parity> ParityOfName(std::string_view name) {
    for (std::size_t code = 0; code < kNames.size(); ++code) {
        if (name == kNames[code]) return static_cast<Parity>(code);
    }
    return std::nullopt;
}

}  // namespace sork
