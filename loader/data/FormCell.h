// What a cell of a form may hold so that a form file, written and read again, gives it back
// exactly as it stands: the writer refuses a set holding any other cell, and the editor's edit box
// takes no other text. The rules mirror the data line grammar of the reader (FormLine.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zemtab {

enum class FormColumn { Level, Volume };

// True when the reader of a form file in the layout of `kind` (1 to 4) gives back exactly `text`
// for this cell of row `row`:
// - kinds 1 and 3, volume: digits only (whole litres; a "-" would only separate);
// - kind 2, volume: a digit, then digits and "." (cubic metres; a "," reads back as ".");
// - kind 4, level: one token, that is "?", or an optional "-" and digits, within a table of the
//   unit (KindFourLevelWithinTable: a higher level makes the reader refuse the whole file);
// - kind 4, volume: one such token, or nothing;
// - kinds 1 to 3, level: only 10·row, since the file holds no levels.
// Any other kind is written in the layout of kind 1.
bool CellReadsBack(int kind, FormColumn column, int row, std::string_view text);

// Whether a kind-4 level token (tenths of a millimetre) stays within a table of the unit: the
// table runs in 10 mm steps from level 0 to one step beyond its highest level, so a level from
// kFirstLevelBeyondTables (Convert.h) on is beyond every table. Levels below 0 and "?" add no
// points.
bool KindFourLevelWithinTable(std::string_view token);

// What a cell of that kind and column takes, for the operator: "Объём: целое число литров, только
// цифры", ...
std::string CellTakes(int kind, FormColumn column);

// The volumes a unit can hold, in litres: a table's first value and each step to the next are
// 16-bit numbers, over at most kMaxTablePoints points. A volume beyond them makes the table
// unconvertible for every unit.
inline constexpr long double kLeastUnitLitres = -32768.0L * 65535.0L;
inline constexpr long double kMostUnitLitres = 32767.0L * 65535.0L;

// Whether a volume cell (as it reads back) lies within what a unit can hold; "?" and an empty cell
// do.
bool VolumeWithinUnit(int kind, std::string_view text);

// A text typed for a cell, made into what the reader gives back where it has one obvious meaning:
// blanks around it dropped, blanks between groups of three digits dropped ("12 345" is 12345), and
// for kind 2 a decimal comma taken as the point. Nothing when it still would not read back, or is
// a volume no unit can hold.
std::optional<std::string> TypedCell(int kind, FormColumn column, int row, std::string_view typed);

// Why a typed text is refused, for the operator: what the cell takes (CellTakes), or the volumes a
// unit holds when the text is a volume beyond them.
std::string CellRefusal(int kind, FormColumn column, int row, std::string_view typed);

}  // namespace zemtab
