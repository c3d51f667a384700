// Spreadsheet tables: a CSV file holds one calibration table as level and volume rows. It is read
// into a kind-4 form (levels in tenths of a millimetre, whole litres), sorted by level, and from
// there goes wherever a form file's forms go; a numeric table is written back as CSV for
// spreadsheets.
//
// Separators ";", tab or ","; decimal marks "." or "," (a "," separates cells only where the first
// data row has neither ";" nor tab, and a decimal mark is then "."). Blanks around cells and
// digit-group blanks are ignored, blank lines skipped; UTF-8 with or without a BOM when the file
// is valid UTF-8, else code page 1251; CR LF, LF or CR line ends. Lines before the first data row
// are header lines: "# TEXT" names the table (else the file's name without its extension does),
// and a header cell that names cubic metres or centimetres sets the unit of its column.
#pragma once

#include <string>

#include "loader/data/Fdata.h"

namespace zemtab {

// True for the name of a spreadsheet table: ".csv" or ".CSV".
bool IsCsvPath(const std::string& path);

// Reads the file's bytes as one table into form (made kind 4). False with the reason in error,
// "NAME:LINE: ..." where a line is to blame, name being the file's name as given.
bool ParseCsvTable(const std::string& bytes, const std::string& name, FORMA& form,
                   std::string& error);

// Reads the file as a set of one form. Messages: "Файл испорчен!" for a file that cannot be read
// (or is no regular file, or larger than the input cap), else the reason the table is refused;
// the set is left cleared.
bool ReadCsvTable(FDATA& forms, const std::string& path);

// The numeric table as CSV: "Уровень, мм;Объём, л", then "level;volume" per point (LF line ends).
std::string CsvTableText(const PARTAB& table);

}  // namespace zemtab
