// Forms built from their rows for the data tests: (level, volume) pairs, or volumes alone for the
// kinds whose levels are generated.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "loader/data/Forma.h"

namespace zemtab::test {

inline FORMA Form(int kind, const std::vector<std::pair<std::string, std::string>>& rows) {
    FORMA f;
    f.SetKind(kind);
    for (const auto& [level, volume] : rows) f.AppendRow(level, volume);
    return f;
}

inline FORMA Volumes(int kind, const std::vector<std::string>& cells) {
    std::vector<std::pair<std::string, std::string>> rows;
    rows.reserve(cells.size());
    for (const std::string& c : cells) rows.emplace_back("", c);
    return Form(kind, rows);
}

}  // namespace zemtab::test
