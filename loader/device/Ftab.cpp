/*
 * Manages the header and data area of a packed set together, so that the area's size follows from
 * the header.
 */
#include "loader/device/Ftab.h"

#include <cstring>

namespace zemtab {

int FTAB::PackFrom(GroupSource& source) {
    GROUPTAB group;
    source.FillGroup(group);
    return Pack(group);
}

bool FTAB::Equals(const FTAB& other) const {
    // Comparing raw bytes works because the header is 33 integers with no padding. The overflow
    // count is not compared.
    return std::memcmp(&header_, &other.header_, sizeof header_) == 0 && DATA::Equals(other);
}

void FTAB::Reset() {
    overflow_ = 0;
    header_ = Header{};
    Clear();
}

void FTAB::SetHeader(const Header& header) {
    header_ = header;
    // PackedSize depends on the header, so the header must be assigned first.
    Zero(PackedSize());
}

void FTAB::SetHeader(const std::uint8_t* bytes) {
    Header h;
    std::memcpy(&h, bytes, sizeof h);
    SetHeader(h);
}

}  // namespace zemtab
