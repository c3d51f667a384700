// Titles travel as bytes of the Windows Cyrillic code page 1251, as form files from the field carry
// them. These routines turn them into UTF-8 for a screen and back.
#pragma once

#include <string>
#include <string_view>

namespace zemtab {

// Every byte becomes its character; the one byte 1251 leaves unassigned (0x98) becomes "?".
std::string Utf8From1251(std::string_view bytes);
// Every character becomes its 1251 byte; a character 1251 lacks, or a broken UTF-8 sequence,
// becomes "?".
std::string Cp1251FromUtf8(std::string_view text);
// True when text is well-formed UTF-8 (no broken, overlong or surrogate sequences).
bool IsUtf8(std::string_view text);
// The length of the well-formed UTF-8 sequence at text[i], 0 where none starts there.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i);
// UTF-8 text safe for a terminal: control characters (C0, DEL, C1) become "?".
std::string PrintableText(std::string_view text);
// A 1251 title as a terminal line shows it: decoded, control characters as "?".
std::string DisplayText(std::string_view bytes);

}  // namespace zemtab
