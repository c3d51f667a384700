#include "loader/data/Partab.h"

namespace zemtab {

void PARTAB::Resize(int n) {
    n_ = n > 0 ? n : 0;
    DATA::Resize(4u * static_cast<std::uint32_t>(n_));
}

void PARTAB::Clear() {
    n_ = 0;
    DATA::Clear();
}

std::int32_t PARTAB::Value(int i) const {
    const auto at = 4u * static_cast<std::uint32_t>(i);
    const std::uint32_t u = static_cast<std::uint32_t>((*this)[at]) |
                            static_cast<std::uint32_t>((*this)[at + 1]) << 8 |
                            static_cast<std::uint32_t>((*this)[at + 2]) << 16 |
                            static_cast<std::uint32_t>((*this)[at + 3]) << 24;
    return static_cast<std::int32_t>(u);
}

void PARTAB::SetValue(int i, std::int32_t v) {
    const auto at = 4u * static_cast<std::uint32_t>(i);
    const auto u = static_cast<std::uint32_t>(v);
    for (std::uint32_t b = 0; b < 4; ++b) (*this)[at + b] = static_cast<std::uint8_t>(u >> (8 * b));
}

}  // namespace zemtab
