/*
 * Treats the first count_ slots as the group: Append fills the next one and Equals looks no
 * further, while Clear resets every slot and the channel map.
 */
#include "loader/data/Grouptab.h"

namespace zemtab {

void GROUPTAB::Clear() {
    for (PARTAB& t : tables_) t.Clear();
    for (std::int32_t& m : map_) m = 0;
    count_ = 0;
}

void GROUPTAB::Append(const PARTAB& table) {
    if (count_ >= kMaxForms) return;
    tables_[count_++].Assign(table);
}

bool GROUPTAB::Equals(const GROUPTAB& other) const {
    if (count_ != other.count_) return false;
    for (int i = 0; i < count_; ++i) {
        if (!Table(i).Equals(other.Table(i))) return false;
    }
    return true;
}

}  // namespace zemtab
