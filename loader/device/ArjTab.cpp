#include "loader/device/ArjTab.h"

#include <vector>

#include "loader/data/Convert.h"
#include "loader/device/Coding.h"

namespace zemtab {

int TArjTab::Pack(const GROUPTAB& group) {
    Reset();
    Header& h = MutableHeader();
    h.count = group.Count();
    for (int j = 0; j < kTables; ++j) h.map[j] = group.Channel(j);
    for (int i = 0; i < UsedTables(h); ++i) h.points[i] = group.Table(i).Points();
    Zero(PackedSize());

    int overflow = 0;
    std::uint32_t at = 0;
    std::vector<std::int32_t> values;
    for (int i = 0; i < UsedTables(h); ++i) {
        const PARTAB& t = group.Table(i);
        values.resize(static_cast<std::size_t>(t.Points()));
        for (int k = 0; k < t.Points(); ++k) values[static_cast<std::size_t>(k)] = t.Value(k);
        // The directory counts a table's points in 16 bits: a longer table would be cut short.
        const bool fits =
            EncodeTable(coding_, values, Bytes() + at) && t.Points() <= kMaxTablePoints;
        if (!fits) ++overflow;
        at += CodedSize(coding_, t.Points());
    }
    SetOverflow(overflow);
    return overflow;
}

void TArjTab::Unpack(GROUPTAB& group) const {
    const Header& h = GetHeader();
    group.Clear();
    for (int j = 0; j < kTables; ++j) group.SetChannel(j, h.map[j]);
    // A data area shorter than its header (never made here) yields empty tables, not a read
    // past its end.
    const bool whole = Size() >= PackedSize();
    std::uint32_t at = 0;
    std::vector<std::int32_t> values;
    for (int i = 0; i < UsedTables(h); ++i) {
        // A negative count is taken as 0, as CodedSize takes it too, so the offsets still agree.
        const int n = h.points[i] < 0 ? 0 : h.points[i];
        PARTAB t(n);
        if (whole) {
            values.assign(static_cast<std::size_t>(n), 0);
            DecodeTable(coding_, Bytes() + at, values);
            for (int k = 0; k < n; ++k) t.SetValue(k, values[static_cast<std::size_t>(k)]);
        }
        at += CodedSize(coding_, h.points[i]);
        group.Append(t);
    }
}

std::uint32_t TArjTab::PackedSize() const {
    const Header& h = GetHeader();
    std::uint32_t size = 0;
    for (int i = 0; i < UsedTables(h); ++i) size += CodedSize(coding_, h.points[i]);
    return size;
}

}  // namespace zemtab
