// UTF-8 texts as the toolkit shows them: every Unicode character takes one column; "~" marks
// the start and end of a highlighted part (the hot letter of a menu item or button).
#pragma once

#include <string>
#include <string_view>

namespace tui {

// The characters of a UTF-8 text; a byte that does not start a valid sequence gives U+FFFD.
std::u32string utf8Decode(std::string_view text);
std::string utf8Encode(std::u32string_view text);
std::string utf8Encode(char32_t c);
// Columns the text takes on the screen.
int strwidth(std::string_view text);
// Columns the text takes without its "~" marks.
int cstrlen(std::string_view text);
// The first characters of text that fit in the columns.
std::string utf8Left(std::string_view text, int columns);
// The last characters of text that fit in the columns.
std::string utf8Right(std::string_view text, int columns);
// The hot letter of a text marked with "~" (upper-cased for Latin and Cyrillic letters), or 0.
char32_t hotKey(std::string_view text);
// Upper case of a Latin or Cyrillic letter; other characters are returned unchanged.
char32_t toUpper(char32_t c);

}  // namespace tui
