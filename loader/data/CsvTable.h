// Spreadsheet tables: a CSV file holds one or more calibration tables as level and volume rows.
// Each is read into a kind-4 form (levels in tenths of a millimetre, whole litres), sorted by
// level, and from there goes wherever a form file's forms go; a numeric table is written back as
// CSV for spreadsheets, and reads back as the same table.
//
// Text: UTF-8 with or without a BOM when the file is valid UTF-8; code page 1251 when it holds no
// well-formed multi-byte UTF-8 sequence; a file mixing both, or in UTF-16, is refused. CR LF, LF
// or CR line ends, blank lines and lines of empty cells (";;") skipped.
// Cells: separators ";", tab or "," (a "," separates cells only where the first data row has
// neither ";" nor tab outside quotes); decimal marks "." or "," (with "," separators a "," is a
// decimal mark only inside a quoted cell); cells quoted as spreadsheets quote them ("" for a quote
// inside); blanks around cells and digit-group blanks ignored. The mark spreadsheets also write
// between thousands with such separators ("," inside quotes with ",", "." with ";" or tab) is
// refused before exactly three digits after one to three ("1,234") unless another number of the
// table shows it is the decimal mark ("0,500", "12,5").
// Tables: a "# TEXT" line (also as a quoted first cell; empty cells after it dropped; "#" with no
// blank and further cells, a formula's error such as "#ЗНАЧ!;7", refused) names the
// table that follows (else the file's name without its extension does); one after data rows
// starts the next table, one after a header with no rows is refused. The line
// directly above a table's first data row is its column header when a cell of it names a column:
// then both cells must, each by its word (Уровень, Высота, Level, H; Объём, Объем, Volume, V),
// with its unit at the end (in brackets, or after a ",", "/" or ":"); the columns are taken in
// the header's order. Level units мм, mm, см, cm, м, m; volume units л, l, дм3, dm3, дм³, dm³,
// м3, м³, m3, m³, m^3, м^3, куб.м, куб. м, куб м, м.куб, тыс. л, тыс.л, тыс л; any other refused.
// Without a header: levels in millimetres, volumes in litres. No other line sets a unit: a header
// naming both columns higher up, or a row of units alone directly above the data, is refused.
#pragma once

#include <string>
#include <vector>

#include "loader/data/Fdata.h"

namespace zemtab {

// True for the name of a spreadsheet table: ".csv" or ".CSV".
bool IsCsvPath(const std::string& path);

// How one table of a file was read, for the line that tells the operator (CsvReadingText).
struct CsvReading {
    std::string title;           // UTF-8, as the form has it
    std::string levelUnit = {};  // as the header wrote it; empty without a header
    std::string volumeUnit = {};
    int levelFactor = 1;                   // millimetres per level unit
    int volumeFactor = 1;                  // litres per volume unit
    int rows = 0;                          // data rows read
    std::int64_t lowest = 0, highest = 0;  // levels, tenths of a millimetre
    int roundedLevels = 0;                 // levels not in whole millimetres
    int roundedVolumes = 0;                // volumes not in whole litres
    bool asTable = false;  // the unit's table as it is, its last point the step beyond
};

// Reads the file's bytes into forms, one form per table (at most kMaxForms), and how each was read
// into readings. False with the reason in error, "NAME:LINE: ..." where a line is to blame, name
// being the file's name as given; the set is then cleared.
bool ParseCsvTables(const std::string& bytes, const std::string& name, FDATA& forms,
                    std::vector<CsvReading>& readings, std::string& error);

// The one line per table that says how a file was read: "bak.csv: уровни см → мм ×10, объёмы л;
// 102 строки, уровни 0 … 1010 мм; без округления".
std::string CsvReadingText(const std::string& name, const std::vector<CsvReading>& readings);

// Reads the file as a set of forms, its reading line (CsvReadingText) kept in the set. Messages:
// UnreadableFileMessage (FormFile.h) for a file that cannot be read, is no regular file or is over
// the input cap, else the reason the table is refused; the set is left cleared.
bool ReadCsvTable(FDATA& forms, const std::string& path);

// The text after the third cell of an exported table's header: the rows are the unit's table as it
// is, nothing is added beyond them. The last row of a table converted from explicit levels carries
// kCsvStepBeyond in its third cell: the point the conversion added one step above the last level.
inline constexpr const char* kCsvAsTable = "точки таблицы БВ";
inline constexpr const char* kCsvStepBeyond = "шаг за последним уровнем";

// The numeric table as CSV: "# TITLE", "Уровень, мм;Объём, л;точки таблицы БВ", then
// "level;volume" per point (LF line ends; the title quoted as a cell when it ends in ";", "," or
// a tab), the last point marked as the step beyond when
// stepBeyond. Read back, it gives the same table point for point.
std::string CsvTableText(const PARTAB& table, const std::string& title, bool stepBeyond);

// The tables of a set as CSV, one after the other with a blank line between, each under its
// title, the step beyond marked for kind-4 forms; a form that did not convert gives its title
// and header with no rows, which the reader refuses. Only table `only` (0-based) when it is 0 or
// more. group is the set's (BuildGroup).
std::string CsvFormsText(const FDATA& forms, const GROUPTAB& group, int only = -1);

}  // namespace zemtab
