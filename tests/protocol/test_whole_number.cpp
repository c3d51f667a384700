// The one reader of whole numbers on the kit's command lines, and the parity names.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "protocol/Parity.h"
#include "protocol/WholeNumber.h"

namespace {

using sork::NumberForm;

// The widest bounds a case can ask for: with them the range refuses nothing that fits in 64 bits.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
// The limits of int, held in 64 bits so that they go into a case's low, high and value without a
// conversion.
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();

// The forms differ in what they do with bad input. Digits and DigitsOrHex answer nullopt for a
// stray character or a value out of range. Leading answers with a number in these cases: it skips
// blanks, takes a sign, stops at the first character that does not fit and clamps to the range.
TEST(WholeNumber, FormsRangesAndWhatEachRefuses) {
    // Both low and high belong to the range: "0" within 0 to 0 is accepted. In value, nullopt
    // means the text is refused, which is different from a parsed 0.
    struct Case {
        const char* text;
        NumberForm form;
        std::int64_t low, high;
        std::optional<std::int64_t> value;
    };
    // The same kind of input ends differently by form: "256" within 0 to 255 is refused as Digits,
    // while "99999999999999" as Leading becomes kIntMax. "0x10" is 16 as DigitsOrHex, refused as
    // Digits, and 0 as Leading, where reading stops at the x.
    const Case cases[] = {
        {"9600", NumberForm::Digits, 0, kMax, 9600},
        {"0", NumberForm::Digits, 0, 0, 0},
        {"010", NumberForm::Digits, 0, kMax, 10},
        {"", NumberForm::Digits, 0, kMax, std::nullopt},
        {"+5", NumberForm::Digits, 0, kMax, std::nullopt},
        {"-5", NumberForm::Digits, -9, 9, std::nullopt},  // no sign, whatever the range
        {" 5", NumberForm::Digits, 0, kMax, std::nullopt},
        {"5 ", NumberForm::Digits, 0, kMax, std::nullopt},
        {"5x", NumberForm::Digits, 0, kMax, std::nullopt},
        {"0x10", NumberForm::Digits, 0, kMax, std::nullopt},
        {"256", NumberForm::Digits, 0, 255, std::nullopt},
        {"4", NumberForm::Digits, 5, 8, std::nullopt},
        {"9223372036854775807", NumberForm::Digits, 0, kMax, kMax},
        {"9223372036854775808", NumberForm::Digits, 0, kMax, std::nullopt},
        {"99999999999999999999999", NumberForm::Digits, 0, kMax, std::nullopt},
        {"0x10", NumberForm::DigitsOrHex, 0, 255, 16},
        {"0XfF", NumberForm::DigitsOrHex, 0, 255, 255},
        {"0x100", NumberForm::DigitsOrHex, 0, 255, std::nullopt},
        {"010", NumberForm::DigitsOrHex, 0, 255, 10},  // decimal, not octal
        {"0x", NumberForm::DigitsOrHex, 0, 255, std::nullopt},
        {"0x-1", NumberForm::DigitsOrHex, 0, 255, std::nullopt},
        {"0x+1", NumberForm::DigitsOrHex, 0, 255, std::nullopt},
        {"0x 1", NumberForm::DigitsOrHex, 0, 255, std::nullopt},
        {"0x1g", NumberForm::DigitsOrHex, 0, 255, std::nullopt},
        {"x10", NumberForm::DigitsOrHex, 0, 255, std::nullopt},
        {"-1", NumberForm::DigitsOrHex, -5, 255, std::nullopt},
        {" 7", NumberForm::DigitsOrHex, 0, 255, std::nullopt},
        {"3", NumberForm::Leading, kIntMin, kIntMax, 3},
        {" \t3", NumberForm::Leading, kIntMin, kIntMax, 3},
        {"+2x", NumberForm::Leading, kIntMin, kIntMax, 2},
        {"-2", NumberForm::Leading, kIntMin, kIntMax, -2},
        {"", NumberForm::Leading, kIntMin, kIntMax, 0},
        {"x3", NumberForm::Leading, kIntMin, kIntMax, 0},
        {"- 3", NumberForm::Leading, kIntMin, kIntMax, 0},  // the sign must touch the digits
        {"99999999999999", NumberForm::Leading, kIntMin, kIntMax, kIntMax},
        {"-99999999999999", NumberForm::Leading, kIntMin, kIntMax, kIntMin},
        {"99999999999999999999999999", NumberForm::Leading, kMin, kMax, kMax},
        {"-9223372036854775808", NumberForm::Leading, kMin, kMax, kMin},
        {"-99999999999999999999999999", NumberForm::Leading, kMin, kMax, kMin},
        {"0x10", NumberForm::Leading, kIntMin, kIntMax, 0},
    };
    for (const Case& c : cases) {
        // The brackets make an empty text and blanks at either end visible in a failure message;
        // the form is printed as its number because the same text occurs under several forms.
        SCOPED_TRACE(std::string("[") + c.text + "] form " + std::to_string(int(c.form)));
        EXPECT_EQ(sork::ParseWholeNumber(c.text, c.form, c.low, c.high), c.value);
    }
}

// Each name must survive the trip in both directions, so a parity added to one lookup but not to
// the other fails here once it has a row.
TEST(Parity, NamesBothWays) {
    const struct {
        sork::Parity parity;
        const char* name;
    } names[] = {{sork::Parity::None, "none"},
                 {sork::Parity::Odd, "odd"},
                 {sork::Parity::Even, "even"},
                 {sork::Parity::Mark, "mark"},
                 {sork::Parity::Space, "space"}};
    for (const auto& n : names) {
        EXPECT_EQ(sork::ParityName(n.parity), n.name);
        EXPECT_EQ(sork::ParityOfName(n.name), n.parity);
        EXPECT_TRUE(sork::IsKnown(n.parity));
        // None is the one row expected to have no parity bit; Mark and Space count as having one.
        EXPECT_EQ(sork::HasParityBit(n.parity), n.parity != sork::Parity::None);
    }
    // A settings record's stray byte has no name; a command line's near miss is no parity.
    EXPECT_FALSE(sork::IsKnown(static_cast<sork::Parity>(5)));
    EXPECT_EQ(sork::ParityName(static_cast<sork::Parity>(5)), "");
    // The name must match whole and in lower case: an abbreviation, capitals, a trailing blank and
    // a misspelling are each refused, as is the empty text.
    for (const char* wrong : {"", "e", "EVEN", "even ", "evn", "no"})
        EXPECT_EQ(sork::ParityOfName(wrong), std::nullopt) << wrong;
}

}  // namespace
