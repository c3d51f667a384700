/*
 * Walks both groups in step and turns each mismatch into one text line; an empty text from the
 * per-table check means equality, so equal tables add nothing.
 */
#include "loader/data/Compare.h"

#include <algorithm>

namespace zemtab {

namespace {

std::string differenceOf(const PARTAB& unit, const PARTAB& project) {
    if (unit.Points() != project.Points()) {
        return "unit " + std::to_string(unit.Points()) + " points, project " +
               std::to_string(project.Points()) + " points";
    }
    // The counts are equal here, so one index serves both tables; k = 3 is the 30 mm level.
    for (int k = 0; k < unit.Points(); ++k) {
        if (unit.Value(k) == project.Value(k)) continue;
        return "first difference at " + std::to_string(10 * static_cast<long long>(k)) +
               " mm: unit " + std::to_string(unit.Value(k)) + ", project " +
               std::to_string(project.Value(k));
    }
    return {};
}

}  // namespace

std::vector<std::string> CompareLines(const GROUPTAB& unit, const GROUPTAB& project) {
    std::vector<std::string> lines;
    // The longer group sets the range, so surplus tables on either side are reported; Table(i) is
    // called only when both groups have it.
    const int count = std::max(unit.Count(), project.Count());
    for (int i = 0; i < count; ++i) {
        std::string what;
        if (i >= unit.Count())
            what = "no table in the unit";
        else if (i >= project.Count())
            what = "no table in the project";
        else
            what = differenceOf(unit.Table(i), project.Table(i));
        if (!what.empty()) lines.push_back(std::to_string(i + 1) + '\t' + what);
    }
    return lines;
}

std::string JoinedLines(const std::vector<std::string>& lines) {
    std::string text;
    // No lines give an empty text.
    for (const std::string& line : lines) text += line + '\n';
    return text;
}

}  // namespace zemtab
