// The numeric table the unit stores: signed 32-bit litres at every 10 mm of level from 0 mm.
#pragma once

#include <cstdint>

#include "loader/data/Data.h"

namespace zemtab {

// One numeric table: n signed 32-bit volumes in litres (little-endian in the buffer), value i at
// level 10·i mm.
class PARTAB : public DATA {
public:
    PARTAB() = default;
    explicit PARTAB(int n) { Resize(n); }

    // Reallocates for n points (negative counts as 0); the values read as 0 until set.
    void Resize(int n);
    void Clear();
    void Assign(const PARTAB& other) { *this = other; }
    bool Equals(const PARTAB& other) const { return n_ == other.n_ && DATA::Equals(other); }

    int Points() const { return n_; }
    std::int32_t Value(int i) const;
    void SetValue(int i, std::int32_t v);

private:
    std::int32_t n_ = 0;
};

}  // namespace zemtab
