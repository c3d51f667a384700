// The journal of unit operations: every write, read, clear and compare of zemtab and zemtab-cli,
// and the backup read before a write, appends a line to a tab-separated UTF-8 file, so that the
// site can tell afterwards what went into which unit, from which file, and when. An operation that
// changes the unit (write, clear) has a line when it starts and one when it ends, so that one cut
// off half-way (the program killed, the machine down) still shows. A journal begins with a header
// line naming its fields (kJournalHeader); a journal written before the header and the fields from
// "stage" on still reads, its lines with 11 fields. Fields, in this order:
//   time         local time with its offset (2026-12-20T14:03:11+03:00)
//   program      zemtab or zemtab-cli
//   port         the port as chosen (COM1 or a path)
//   device       the device path the port opened
//   version      the unit version text
//   operation    write, read, clear, compare or backup
//   code, result the result code and text ("-" on a start line)
//   tables       the number of tables, then their points comma-separated ("-" for none)
//   crc          the CRC-32 of the packed table data sent (write) or received (read, compare,
//                backup) as 8 lower-case hex digits ("-" when none moved)
//   stage        start or end
//   id           the operation's own mark, the same on its start and end lines
//   file         the project file's whole path: written, read into, compared; the backup's own
//                file on a backup line
//   backup       the backup file taken before a write
//   project_crc  the CRC-32 a write of the project sends, as its record gives it (compare)
//   outcome      what the result code does not say: same, differs (and where), stopped by the
//                operator, the unit's tables may be damaged
// A journal that cannot be written never fails the operation; the caller shows the warning.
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

// The first line of a journal, its line end included.
inline constexpr const char* kJournalHeader =
    "time\tprogram\tport\tdevice\tversion\toperation\tcode\tresult\ttables\tpoints\tcrc\tstage\tid"
    "\tfile\tbackup\tproject_crc\toutcome\n";

// The fields of a journal line, by their place.
enum JournalField : int {
    kFieldTime,
    kFieldProgram,
    kFieldPort,
    kFieldDevice,
    kFieldVersion,
    kFieldOperation,
    kFieldCode,
    kFieldResult,
    kFieldTables,
    kFieldPoints,
    kFieldCrc,
    kFieldStage,
    kFieldId,
    kFieldFile,
    kFieldBackup,
    kFieldProjectCrc,
    kFieldOutcome,
    kJournalFields
};

// The backup read before a write, in the operation field.
inline constexpr const char* kBackupOperation = "backup";

inline constexpr const char* kStageStart = "start";
inline constexpr const char* kStageEnd = "end";
// What the journal command shows in place of "start" for an operation that never ended.
inline constexpr const char* kStageInterrupted = "interrupted";

// Outcome words.
inline constexpr const char* kOutcomeSame = "same";
inline constexpr const char* kOutcomeDiffers = "differs";
inline constexpr const char* kOutcomeStopped = "stopped by the operator";
inline constexpr const char* kOutcomeDamaged = "the unit's tables may be damaged";
inline constexpr const char* kOutcomeHeldNone = "the unit held no tables";
// The window's tables, not the file's: the operator edited them and did not save them to the file
// the line names.
inline constexpr const char* kOutcomeUnsaved = "the tables were edited and not saved to the file";
inline constexpr const char* kOutcomeNeverEnded = "never ended: the unit's tables may be damaged";

struct JournalEntry {
    std::string program;            // "zemtab" or "zemtab-cli"
    std::string port;               // as chosen: "COM1" or a device path
    std::string device;             // the device path the port opened
    std::string version;            // the unit version text
    std::string operation;          // "write", "read", "clear", "compare" or "backup"
    std::optional<int> resultCode;  // none on a start line
    std::string resultText;
    std::vector<int> points;  // one entry per table
    std::optional<std::uint32_t> crc;
    std::string stage = kStageEnd;
    std::string id;
    std::string file;
    std::string backup;
    std::optional<std::uint32_t> projectCrc;
    std::string outcome;
};

// The journal's path: $ZEMTAB_JOURNAL when set and not empty, else
// $XDG_DATA_HOME/zemtab/journal.tsv, with ~/.local/share for an unset or relative XDG_DATA_HOME;
// empty when neither that nor HOME names a place.
std::string JournalPath();

// The operation's name in the journal: "write", "read" or "clear" by the operation code, "compare"
// for a read that compares.
const char* JournalOperation(std::uint8_t operation, bool compare);

// A mark no other operation of this machine's journal has: the process and the moment.
std::string NewOperationId();

// The entry of a finished device operation: its texts, result code and table data CRC, and the
// tables it sent or received (none for a clear). An operation the operator stopped has the result
// text "Остановлено оператором" and says so in its outcome; one that failed after it began to
// write the unit's memory says that the tables may be damaged.
JournalEntry UnitJournalEntry(const std::string& program, const std::string& operation,
                              const std::string& port, const std::string& device, const SLINK& op,
                              const GROUPTAB* tables);

// The start line's entry of an operation about to change the unit: what it is about to write.
JournalEntry StartJournalEntry(const std::string& program, const std::string& operation,
                               const std::string& port, const std::string& version,
                               const GROUPTAB* tables);

// A compare's outcome: same, or differs with where ("differs: 2: unit 5 points, project 6
// points; ..."), and the project's CRC: the one a write of the project sends and its record
// carries, so that the unit's CRC equals it when the unit holds what a write of the file put in.
void SetCompareOutcome(JournalEntry& entry, const GROUPTAB& unit, const GROUPTAB& project);

// One journal line with its line end, made at local time when. Control characters in a field
// (a tab, a line end) become "?", so that every line keeps its fields.
std::string JournalLine(const JournalEntry& entry, std::time_t when);

// Appends the entry's line, made now, to the journal at JournalPath() (its folder made as needed).
// The journal is opened without following a symbolic link and taken only when it is a regular
// file; a new journal gets the header first. The line goes in whole or not at all: a write cut
// short (a full disk) is taken back to where the journal ended, and a journal whose last line was
// left without its line end gets one before the new line. False with a one-line warning naming the
// journal and the reason when the line is not in the journal.
bool AppendJournal(const JournalEntry& entry, std::string& warning);
// The same into the journal at path.
bool AppendJournalAt(const std::string& path, const JournalEntry& entry, std::string& warning);

}  // namespace zemtab
