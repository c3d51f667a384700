/*
 * Keeps the point count in step with the inherited byte buffer, four bytes a value, and converts
 * single values on access.
 */
#include "loader/data/Partab.h"

#include "protocol/LittleEndian.h"

namespace zemtab {

void PARTAB::Resize(int n) {
    n_ = n > 0 ? n : 0;
    DATA::Resize(4u * static_cast<std::uint32_t>(n_));
}

void PARTAB::Clear() {
    n_ = 0;
    DATA::Clear();
}

// i must lie in 0 .. Points() - 1; the offset is computed from it directly.
std::int32_t PARTAB::Value(int i) const {
    return static_cast<std::int32_t>(sork::GetLe32(Bytes() + 4u * static_cast<std::uint32_t>(i)));
}

void PARTAB::SetValue(int i, std::int32_t v) {
    sork::PutLe32(Bytes() + 4u * static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(v));
}

}  // namespace zemtab
