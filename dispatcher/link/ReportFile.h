// The report file "sork.rep": every exchange's two lines appended as one record, so that the file
// only ever holds whole records.
#pragma once

#include <string>
#include <string_view>

namespace kordo {

// The report file, in the current folder.
constexpr const char* kReportFile = "sork.rep";

// Why a record was not written.
enum class ReportFailure { None, NotOpened, NotRegular, NotWhole };

struct ReportOutcome {
    ReportFailure failure = ReportFailure::None;
    int error = 0;  // errno of the failed step

    bool Written() const { return failure == ReportFailure::None; }
};

// Appends record to the file at path in one write. The file is opened without waiting (a named
// pipe nobody reads would hold the program) and taken only when it is a regular file. A record
// that cannot be written whole is cut off again, back to the end of the last whole record.
ReportOutcome AppendRecord(const char* path, std::string_view record);

// The two lines of an exchange: ">" and the request's bytes, " " and the answer's.
std::string ReportRecord(std::string_view requestHex, std::string_view answerHex);

// One line for the exchange window: why the record of the exchange shown is missing from the
// report file. Short enough for the counts row beside the totals.
std::string ReportWarning(const ReportOutcome& outcome);

}  // namespace kordo
