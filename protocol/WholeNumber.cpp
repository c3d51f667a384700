#include "protocol/WholeNumber.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

namespace sork {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The blanks of the C library's isspace in the "C" locale.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// All of text as an unsigned number in base; from_chars takes no sign, no blank and no prefix
// for an unsigned type, and refuses a number beyond the type.
std::optional<std::uint64_t> allDigits(std::string_view text, int base) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value, base);
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

std::optional<std::int64_t> within(std::optional<std::uint64_t> value, std::int64_t low,
                                   std::int64_t high) {
    if (!value || *value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    const auto v = static_cast<std::int64_t>(*value);
    if (v < low || v > high) return std::nullopt;
    return v;
}

std::int64_t leading(std::string_view text, std::int64_t low, std::int64_t high) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // The magnitude stops growing at 2^63, beyond every int64 but the lowest: further digits
    // change nothing once the number is held at an end of the range.
    constexpr std::uint64_t kCap = std::uint64_t{1} << 63;
    std::uint64_t magnitude = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        magnitude = magnitude > kCap / 10 ? kCap : std::min(kCap, magnitude * 10 + digit);
    }
    std::int64_t value = 0;
    if (magnitude == kCap) {
        value = negative ? std::numeric_limits<std::int64_t>::min()
                         : std::numeric_limits<std::int64_t>::max();
    } else {
        value = static_cast<std::int64_t>(magnitude);
        if (negative) value = -value;
    }
    return std::clamp(value, low, high);
}

}  // namespace

std::optional<std::int64_t> ParseWholeNumber(std::string_view text, NumberForm form,
                                             std::int64_t low, std::int64_t high) {
    switch (form) {
        case NumberForm::Digits: return within(allDigits(text, 10), low, high);
        case NumberForm::DigitsOrHex:
            if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
                return within(allDigits(text.substr(2), 16), low, high);
            return within(allDigits(text, 10), low, high);
        case NumberForm::Leading: return leading(text, low, high);
    }
    return std::nullopt;
}

}  // namespace sork
