// The calibration record: a PDF of what a project or a unit holds, for the site's files and for a
// technician to sign. A4 portrait; every page has a header line (the source's file name, when the
// record was made, the program and its version) and "стр. N из M". The first page names the
// source (a file's whole path, or the unit with its port, version and row of the unit version
// table), the CRC-32 of the table data as the journal records it for a write of these tables (or,
// for a unit, as read from it), the tables in a list, and the block to sign. Per table then: its
// figures, its title whole, its lint findings one by one, the graph of V(L) and ddV(L) on round
// axes (RecordGraph), and the resampled table as level/volume columns filling the following pages.
// Long texts are wrapped, never cut. All text is real text, so it can be searched and copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "loader/data/Fdata.h"
#include "loader/data/Lint.h"
#include "loader/device/TableCrc.h"

namespace zemtab {

// The loader's version, as its programs show it.
inline constexpr const char* kLoaderVersion = "1.03";

// The unit a record was read from.
struct RecordUnit {
    std::string port;                  // as chosen: "COM1" or a device path
    std::string device;                // the device path the port opened
    std::string version;               // the unit version text
    std::optional<int> row;            // its row of the unit version table
    std::optional<std::uint32_t> crc;  // of the table data read
};

struct RecordHeading {
    RecordHeading(std::string sourceName, std::time_t when, std::string programName,
                  std::optional<RecordUnit> from = std::nullopt)
        : source(std::move(sourceName)),
          made(when),
          program(std::move(programName)),
          unit(std::move(from)) {}

    std::string source;              // the project's file (its whole path) or name, UTF-8
    std::time_t made = 0;            // when the record is made
    std::string program;             // "zemtab" or "zemtab-cli"
    std::optional<RecordUnit> unit;  // when the tables were read from a unit
    // The tables were edited since the file was read or saved: the record is of them, not of
    // what the file holds.
    bool unsaved = false;
};

// The figures of one table.
struct RecordTable {
    int channel = 0;
    std::string title;  // UTF-8
    std::string mark;   // "-", "OK*" or "OK "
    bool converts = false;
    int points = 0;                // of the resampled table
    std::int64_t lastLevelMm = 0;  // the levels run from 0 to this
    // The last measured level, where the resampled table's last point is the step the conversion
    // adds beyond it (explicit levels); none where every point is a record of the form.
    std::optional<std::int64_t> measuredMm;
    std::int64_t largestVolume = 0;  // litres
    std::vector<LintFinding> findings;
};

// The figures of every table of the set, as the record shows them.
std::vector<RecordTable> RecordTables(const FDATA& forms);

// The CRC of the table data a write of the set sends, as the journal records it; none when a
// write refuses the set (a table that does not convert or that no unit holds as it stands).
TableDataCrc RecordCrc(const FDATA& forms);

// The record of the set as the bytes of a PDF file.
std::string RecordPdf(const FDATA& forms, const RecordHeading& heading);

// Whether path names a record: a file name ending in ".pdf" (in any case).
bool IsRecordName(const std::string& path);
// The file a typed name writes: the name as typed when it ends in ".pdf", else with ".pdf" added.
std::string RecordPath(const std::string& typed);
// Why the record may not go to out, in words; empty when it may. A record never replaces the
// file it is made of (source, when it is a file): not under another spelling of its path, nor
// through a hard or a symbolic link.
std::string RecordOutRefusal(const std::string& out, const std::string& source);

// Writes the record to path through the atomic writer, so that a failure leaves no partial file
// (and an existing file as it was). Message: "Невозможно записать файл!", with the file and the
// reason as its detail.
bool WriteRecord(const FDATA& forms, const RecordHeading& heading, const std::string& path);

}  // namespace zemtab
