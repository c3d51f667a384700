// What the operator reads below "Файл испорчен!" and "Неизвестная форма!": the file's path and
// why it was not read, as a port that cannot be opened names its device and the reason.
#pragma once

#include <string>

namespace zemtab {

// "PATH: REASON" for a file ReadRegularFile refused with errno `error` (a missing file, one that
// is not a regular file, a read error). The path is printable. A file over the size cap has a
// message of its own (UnreadableFileMessage, FormFile.h).
std::string UnreadFileText(const std::string& path, int error);

// "PATH: REASON" for a name whose extension names no kind of form.
std::string UnknownFormText(const std::string& path);

}  // namespace zemtab
