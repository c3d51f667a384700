// The journal of unit operations: every write, read, clear and compare of zemtab and zemtab-cli
// appends one line to a tab-separated UTF-8 file, so that the site can tell afterwards what went
// into which unit and when. Fields, in this order: local time with its offset
// (2026-12-20T14:03:11+03:00), program, the port as chosen (COM1 or a path), the device path, the
// unit version text, the operation (write, read, clear, compare), the result code, the result
// text, the number of tables, the points of each table comma-separated ("-" for none), and the
// CRC-32 of the packed table data sent (write) or received (read, compare) as 8 lower-case hex
// digits ("-" when none moved). A journal that cannot be written never fails the operation; the
// caller shows the warning.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace zemtab {

class GROUPTAB;
class SLINK;

inline constexpr const char* kJournalVariable = "ZEMTAB_JOURNAL";

struct JournalEntry {
    std::string program;    // "zemtab" or "zemtab-cli"
    std::string port;       // as chosen: "COM1" or a device path
    std::string device;     // the device path the port opened
    std::string version;    // the unit version text
    std::string operation;  // "write", "read", "clear" or "compare"
    int resultCode = 0;
    std::string resultText;
    std::vector<int> points;  // one entry per table
    std::optional<std::uint32_t> crc;
};

// The journal's path: $ZEMTAB_JOURNAL when set and not empty, else
// $XDG_DATA_HOME/zemtab/journal.tsv, with ~/.local/share for an unset or relative XDG_DATA_HOME;
// empty when neither that nor HOME names a place.
std::string JournalPath();

// The operation's name in the journal: "write", "read" or "clear" by the operation code, "compare"
// for a read that compares.
const char* JournalOperation(std::uint8_t operation, bool compare);

// The entry of a finished device operation: its texts, result code and table data CRC, and the
// tables it sent or received (none for a clear).
JournalEntry UnitJournalEntry(const std::string& program, const std::string& operation,
                              const std::string& port, const std::string& device, const SLINK& op,
                              const GROUPTAB* tables);

// One journal line with its line end, made at local time when. Control characters in a field
// (a tab, a line end) become "?", so that every line keeps its fields.
std::string JournalLine(const JournalEntry& entry, std::time_t when);

// Appends the entry's line, made now, to the journal at JournalPath() (its folder made as needed)
// with one write() on an O_APPEND descriptor, then fsync. False with a one-line warning naming the
// journal and the reason when it could not.
bool AppendJournal(const JournalEntry& entry, std::string& warning);
// The same into the journal at path.
bool AppendJournalAt(const std::string& path, const JournalEntry& entry, std::string& warning);

}  // namespace zemtab
