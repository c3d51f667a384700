// The table group: up to 16 numeric tables with the map of which table serves which channel.
#pragma once

#include <cstdint>

#include "loader/data/Forma.h"
#include "loader/data/Partab.h"

namespace zemtab {

class GROUPTAB {
public:
    GROUPTAB() = default;

    // All tables cleared, channel map all 0, count 0.
    void Clear();
    PARTAB& Table(int i) { return tables_[static_cast<std::size_t>(i)]; }
    const PARTAB& Table(int i) const { return tables_[static_cast<std::size_t>(i)]; }
    // Copies the table into slot Count() when there is room; a 17th table is ignored.
    void Append(const PARTAB& table);
    // Equal counts and tables 0..count-1 pairwise; the channel maps are not compared.
    bool Equals(const GROUPTAB& other) const;

    int Count() const { return count_; }
    // Entry j: the 1-based number of the table serving channel j, 0 for none.
    std::int32_t Channel(int j) const { return map_[static_cast<std::size_t>(j)]; }
    void SetChannel(int j, std::int32_t table) { map_[static_cast<std::size_t>(j)] = table; }

private:
    PARTAB tables_[kMaxForms];
    std::int32_t map_[kMaxForms] = {};
    std::int32_t count_ = 0;
};

}  // namespace zemtab
