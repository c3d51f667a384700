// Forms become numeric tables here: the conversion of one form by its kind, the resampling of
// explicit level/volume pairs onto the 10 mm grid, the table group of a set of forms, and the check
// pass that marks each form as convertible and as fitting the one-byte coding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "loader/data/Fdata.h"

namespace zemtab {

// A kind-4 table runs in 10 mm steps from level 0 to one step beyond its highest level: the points
// of a table whose highest level is lastMm millimetres.
constexpr std::int64_t PointsUpTo(std::int64_t lastMm) {
    return lastMm / 10 + 2;
}
// The first kind-4 level, in tenths of a millimetre, whose table has more points than a unit
// counts: PointsUpTo(kFirstLevelBeyondTables / 10) is kMaxTablePoints + 1.
constexpr std::int64_t kFirstLevelBeyondTables = (kMaxTablePoints - 1) * 100;
static_assert(PointsUpTo(kFirstLevelBeyondTables / 10) == kMaxTablePoints + 1);
static_assert(PointsUpTo(kFirstLevelBeyondTables / 10 - 1) == kMaxTablePoints);

// Fills table from form by the form's kind. False when a cell is not a number (or the kind is
// unknown); the values from the first bad cell on are then 0.
bool ConvertForm(const FORMA& form, PARTAB& table);

// Clears the group, converts every form of the set into it (setting each form's converted flag),
// maps channel j to table j+1 for the tables present. True when the set has at least one form.
bool BuildGroup(FDATA& forms, GROUPTAB& group);

// Builds the group and sets each form's converted and byte-fit flags. A table the unit cannot
// hold as it stands (FitsUnit) counts as not converted, so that no write is offered for it.
void CheckForms(FDATA& forms);

// True when every second difference of the table lies in -128 .. 127.
bool FitsByteCoding(const PARTAB& table);
// True when a coding of the unit holds the table exactly: at most kMaxTablePoints points, a first
// value in 16 bits, and then either a first difference in 16 bits and every second difference in
// 8 (the one-byte coding) or every difference in 16 bits (the two-byte coding).
bool FitsUnit(const PARTAB& table);

// Cell readers the conversion uses: a decimal integer with optional sign, and a decimal number
// with "." or "," as separator. Empty when the text is not such a number or leaves the 32-bit
// range.
std::optional<std::int32_t> ParseInteger(std::string_view text);
std::optional<long double> ParseDecimal(std::string_view text);

// The volume of record i in litres as the conversion reads it by the form's kind (kind 2: cubic
// metres); empty when the cell does not convert.
std::optional<std::int32_t> RecordVolume(const FORMA& form, int i);

// The marks the windows show per form after the check: "-", "OK*" or "OK ".
const char* CheckMark(const FORMA& form);

}  // namespace zemtab
