// The calibration record: a PDF of what a project holds, for the site's files. A4 portrait; every
// page has a header line (the project's name or file, when the record was made, the program and
// its version) and "стр. N из M". Per table: its channel, title, check mark, point count, level
// range, largest volume and number of lint findings, the V(L) and ddV graph as the table editor
// draws it (VGRAF) at the page's size, then the resampled table as level/volume columns filling
// the following pages. All text is real text, so it can be searched and copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "loader/data/Fdata.h"

namespace zemtab {

// The loader's version, as its programs show it.
inline constexpr const char* kLoaderVersion = "1.03";

struct RecordHeading {
    std::string source;    // the project's name or file, UTF-8
    std::time_t made = 0;  // when the record is made
    std::string program;   // "zemtab" or "zemtab-cli"
};

// The figures of one table on its first page.
struct RecordTable {
    int channel = 0;
    std::string title;  // UTF-8
    std::string mark;   // "-", "OK*" or "OK "
    bool converts = false;
    int points = 0;                  // of the resampled table
    std::int64_t lastLevelMm = 0;    // the levels run from 0 to this
    std::int64_t largestVolume = 0;  // litres
    std::size_t findings = 0;        // lint findings
};

// The figures of every table of the set, as the record shows them.
std::vector<RecordTable> RecordTables(const FDATA& forms);

// The record of the set as the bytes of a PDF file.
std::string RecordPdf(const FDATA& forms, const RecordHeading& heading);

// Writes the record to path through the atomic writer, so that a failure leaves no partial file
// (and an existing file as it was). Message: "Невозможно записать файл!", with the file and the
// reason as its detail.
bool WriteRecord(const FDATA& forms, const RecordHeading& heading, const std::string& path);

}  // namespace zemtab
