// What a technician should look at in a table before it goes to a unit: volumes that fall while
// the level rises, second differences beyond the one-byte coding (why a table shows "OK*"), and
// what the unit cannot hold or what does not convert at all (why it shows "-"). zemtab-cli lint
// prints the findings; the table editor marks the records they name.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "loader/data/Fdata.h"

namespace zemtab {

// The level of a finding that has none: a level cell that is not a number.
constexpr int kNoLevel = std::numeric_limits<int>::min();

enum class LintKind {
    VolumeFalls,       // "объём убывает"
    SecondDifference,  // beyond -128 .. 127: the table needs a wider coding ("OK*")
    UnitRange,         // a value, difference or length the unit cannot hold ("-")
    BadCell,           // a cell that is not a number, or records that make no table ("-")
};

struct LintFinding {
    int channel;       // 1 .. 16
    int levelMm;       // where in the tank, in mm; kNoLevel when the record has no level
    std::string text;  // UTF-8
    int row = -1;      // the form's record it is about, -1 when it is about no single record
    LintKind kind = LintKind::BadCell;
};

// The findings of one form, in the order of its levels within each kind of finding.
std::vector<LintFinding> LintForm(const FORMA& form, int channel);
// The findings of every form of the set, form i as channel i + 1.
std::vector<LintFinding> LintForms(const FDATA& forms);

// The finding's text for a second difference d beyond the one-byte coding, as the editor's
// frame is told as well: "вторая разность 270 вне -128 .. 127".
std::string SecondDifferenceText(std::int64_t d);

// "CHANNEL<TAB>LEVEL_MM<TAB>TEXT" (the level "-" when there is none), without a line end.
std::string LintLine(const LintFinding& finding);

}  // namespace zemtab
