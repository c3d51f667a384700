// Files the programs keep: a whole file replaced at once, so that a full disk, a killed process or
// a failing write never leaves a half-written file in place of a good one, and input files read
// whole under a size cap without waiting on a FIFO or a device.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sork {

// The largest input file a program reads into memory.
constexpr std::size_t kMaxInputFile = std::size_t{64} << 20;

// Replaces path's contents: writes to a temporary file in the same folder, flushes it to disk and
// renames it over the old file, keeping the old file's permissions (new files: 0666 & ~umask) and
// writing through a symbolic link to its target. An existing target that is not a regular file
// (a folder, a FIFO, a device) is left alone and refused (errno EISDIR or EINVAL), and so is one
// the user may not write (EACCES, or EROFS on a read-only file system). A target with more than
// one hard link is written in place once the new contents are whole on disk in the temporary
// file, so the links stay one file with its owner, group and mode; should that in-place write
// fail, the temporary file is renamed over the path and false is returned. On any other failure
// the old file is left as it was, the temporary file is removed and false is returned with errno
// kept.
bool ReplaceFile(const std::string& path, std::string_view contents);

// Reads a regular file of at most maxBytes; nullopt for a missing file, a file that is not a
// regular file (FIFO, folder, device), one larger than the cap, or a read error, with errno set
// (from open, EISDIR for a folder, EINVAL for another kind of file, EFBIG for a file over the
// cap). Never blocks on a FIFO: the file is opened without waiting and checked before it is read.
std::optional<std::string> ReadRegularFile(const std::string& path,
                                           std::size_t maxBytes = kMaxInputFile);

}  // namespace sork
