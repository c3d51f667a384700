// Whole numbers as the kit's command lines write them: one reader, the form of the text its
// argument.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sork {

// How a whole number is written.
enum class NumberForm {
    // Decimal digits alone: no sign, no blank, nothing before or after them.
    Digits,
    // Decimal digits alone, or "0x" (or "0X") and hexadecimal digits. A leading 0 is decimal.
    DigitsOrHex,
    // The decimal number the text starts with, the way the C library's atol reads it: blanks and
    // a sign may come before the digits, the number ends at the first character that is no
    // digit, and a text without digits reads as 0. Never refused: a number outside the range
    // is held at its nearer end.
    Leading,
};

// The number text holds, written in form, when it lies within low..high; nothing when the text
// holds anything else or the number lies outside (except for Leading, above).
std::optional<std::int64_t> ParseWholeNumber(std::string_view text, NumberForm form,
                                             std::int64_t low, std::int64_t high);

}  // namespace sork
