/*
 * Compares two table groups index by index and puts each mismatch into words. An empty text stands
 * for equal tables and adds no line, so an empty list means that the groups match.
 */
#include "loader/data/Compare.h"

#include <algorithm>

namespace zemtab {

namespace {

std::string differenceOf(const PARTAB& unit, const PARTAB& project) {
    // Must come before the loop below, which uses the unit's point count to index both tables.
    if (unit.Points() != project.Points()) {
        return "в БВ точек " + std::to_string(unit.Points()) + ", в проекте " +
               std::to_string(project.Points());
    }
    for (int k = 0; k < unit.Points(); ++k) {
        if (unit.Value(k) == project.Value(k)) continue;
        // Points lie 10 mm apart from level 0, so k = 3 is reported as 30 mm.
        return "первое расхождение на " + std::to_string(10 * static_cast<long long>(k)) +
               " мм: в БВ " + std::to_string(unit.Value(k)) + ", в проекте " +
               std::to_string(project.Value(k));
    }
    return {};
}

}  // namespace

std::vector<std::string> CompareLines(const GROUPTAB& unit, const GROUPTAB& project) {
    std::vector<std::string> lines;
    // The larger count, so that tables only one side has are reported too.
    const int count = std::max(unit.Count(), project.Count());
    for (int i = 0; i < count; ++i) {
        std::string what;
        if (i >= unit.Count())
            what = "в БВ нет таблицы";
        else if (i >= project.Count())
            what = "в проекте нет таблицы";
        else
            what = differenceOf(unit.Table(i), project.Table(i));
        if (!what.empty()) lines.push_back(std::to_string(i + 1) + '\t' + what);
    }
    return lines;
}

std::string JoinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    return text;
}

}  // namespace zemtab
