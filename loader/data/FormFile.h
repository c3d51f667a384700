// Form files: ".fs" (kind 1), ".fs1" (kind 2), ".fs2" (kind 3) and ".f1" (kind 4), told apart by
// the extension alone, letter case included. Each form is a "#" header line with its title followed
// by data lines. The reader takes LF or CR LF and lines of any length; the writer writes CR LF.
#pragma once

#include <string>
#include <string_view>

#include "loader/data/Fdata.h"
#include "loader/data/Prompt.h"

namespace zemtab {

// The message of a file that could not be written, a form file's or any other the loader writes.
inline constexpr const char* kCannotWrite = "Невозможно записать файл!";

// The message of an input file that could not be read (sork::ReadRegularFile, errno in error):
// "NAME: файл больше 64 МБ" for one over the input cap, else "Файл испорчен!" with the path and
// the reason below it (UnreadFileText).
DetailedText UnreadableFileMessage(const std::string& path, int error);

// 1 to 4 for a form file's extension, 0 for anything else.
int DetectKind(const std::string& path);
// Replaces (or adds) the extension of path for kinds 1 to 4; any other kind leaves it unchanged.
void SetExtension(std::string& path, int kind);

// The path WriteFormFile writes forms to when given path: its extension that of form 0's kind.
std::string FormFilePath(const FDATA& forms, std::string path);

// Reads up to 16 forms. Messages: "Неизвестная форма!" with the path and the reason below it
// (UnknownFormText; set untouched), UnreadableFileMessage (set left cleared). A form holding more
// rows than a table of any unit opens cut (FORMA::Cut).
bool ReadFormFile(FDATA& forms, const std::string& path);
// Writes every form in the layout of form 0's kind, after setting path's extension from that kind.
// Message: "Невозможно записать файл!", with the cell named below it when a cell would not read
// back as it stands (CellReadsBack); nothing is written then, and path stays as it was.
bool WriteFormFile(const FDATA& forms, std::string& path);

// The file's bytes for a set, as WriteFormFile writes them.
std::string FormFileText(const FDATA& forms);
// Reads a set from a file's bytes as ReadFormFile does, for the given kind. A form holding more
// rows than a table of any unit has points keeps only those and is marked as cut (FORMA::Cut),
// and why names the first such form; the forms beside it are read as they are. Always true.
bool ParseFormFileText(FDATA& forms, std::string_view text, int kind, std::string* why = nullptr);
// The header lines in a file's bytes, each of which opens a form for the reader: also those from
// the 17th on, which it leaves out.
int CountFormHeaders(std::string_view text);

}  // namespace zemtab
