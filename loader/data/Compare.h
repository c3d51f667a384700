// Comparing the unit's tables with the project's, as the main window's "Сравнение" and zemtab-cli
// compare do: the verdict, and where they differ.
#pragma once

#include <string>
#include <vector>

#include "loader/data/Grouptab.h"

namespace zemtab {

inline constexpr const char* kTablesSame = "OKEY";
inline constexpr const char* kTablesDiffer = "Градуировки Ортаны отличны от проекта !";

// One line per channel whose tables differ, in channel order, table i serving channel i + 1:
//   "CHANNEL\tunit N points, project M points" when the point counts differ,
//   "CHANNEL\tfirst difference at LEVEL mm: unit V1, project V2" otherwise,
//   "CHANNEL\tno table in the unit" or "CHANNEL\tno table in the project" for a channel only one
//   side has.
// None exactly when unit.Equals(project).
std::vector<std::string> CompareLines(const GROUPTAB& unit, const GROUPTAB& project);

// The lines joined, each ended with a line end.
std::string JoinedLines(const std::vector<std::string>& lines);

}  // namespace zemtab
