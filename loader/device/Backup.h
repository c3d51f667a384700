// The unit's old tables kept before a write: the tables read from the unit saved as a form file in
// the backups folder beside the journal, one file per write, named by the moment (UTC, so that the
// names sort by time whatever the clock's zone does) and the unit's version. Writing that file back
// gives the unit its old tables.
#pragma once

#include <ctime>
#include <string>

namespace zemtab {

class GROUPTAB;

// The box and the line on standard error when the backup could not be taken; the program adds
// why and how to write without one.
inline constexpr const char* kBackupFailedText =
    "Резервная копия таблиц Ортаны не снята, запись не начата.";

// Before the backup's path, in the traffic window and on standard error.
inline constexpr const char* kBackupKeptText = "Резервная копия таблиц Ортаны: ";

// The folder "backups" beside the journal (JournalPath); empty when the journal has no place.
std::string BackupFolder();

// The file name of a backup taken at when from a unit of the version text:
// 20270103T025800Z-570.fs; characters of the version other than letters, digits, "." and "-"
// become "_".
std::string BackupName(std::time_t when, const std::string& version);

// Saves the unit's tables (as a read left them; at least one) in the backups folder, made as
// needed, under BackupName, with "-2", "-3"... before the extension when that name is taken. True
// with the file's whole path in path; false with the reason, in the operator's words, in error.
bool SaveBackup(const GROUPTAB& unit, const std::string& version, std::string& path,
                std::string& error);

// The line below kDamagedText that tells how to give the unit its old tables back: the backup's
// path, or when there is none (empty path) that the unit held no tables (heldNone) or that none
// was taken.
std::string BackupRestoreHint(const std::string& path, bool heldNone);

}  // namespace zemtab
