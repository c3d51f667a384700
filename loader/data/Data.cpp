/*
 * Keeps one vector as the whole buffer, so size and contents change together.
 */
#include "loader/data/Data.h"

#include <algorithm>

namespace zemtab {

void DATA::Clear() {
    bytes_.clear();
    bytes_.shrink_to_fit();
}

void DATA::Resize(std::uint32_t n) {
    std::vector<std::uint8_t> fresh(n);
    bytes_.swap(fresh);
}

void DATA::Zero(std::uint32_t n) {
    Resize(n);
}

void DATA::Assign(const std::uint8_t* bytes, std::uint32_t n) {
    // Resize frees the old buffer first, so bytes must not point into it.
    Resize(n);
    if (n > 0) std::copy(bytes, bytes + n, bytes_.begin());
}

void DATA::Append(std::uint8_t byte) {
    bytes_.push_back(byte);
}

}  // namespace zemtab
