// Titles between code page 1251 and UTF-8, and what a terminal may be shown.
#include <gtest/gtest.h>

#include "loader/data/Text1251.h"

namespace zemtab {
namespace {

TEST(Text1251, DecodeAndEncode) {
    struct Case {
        std::string cp1251;
        std::string utf8;
    } const cases[] = {
        {"Tank 3", "Tank 3"},         {"\xD0\xE5\xE7\xE5\xF0\xE2\xF3\xE0\xF0", "Резервуар"},
        {"\xC0\xFF\xA8\xB8", "АяЁё"}, {"\xB9\x88\x96\xA0", "№€–\u00A0"},
        {"\x80\xBF", "Ђї"},
    };
    // Each pair is checked in both directions, so the two conversion tables cannot drift apart.
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8From1251(c.cp1251), c.utf8);
        EXPECT_EQ(Cp1251FromUtf8(c.utf8), c.cp1251);
    }
}

TEST(Text1251, EveryAssignedByteSurvivesBothWays) {
    std::string all;
    for (int b = 1; b < 256; ++b) {
        // 0x98 has no character in code page 1251 and would come back as a question mark.
        if (b != 0x98) all += static_cast<char>(b);
    }
    EXPECT_EQ(Cp1251FromUtf8(Utf8From1251(all)), all);
}

TEST(Text1251, WhatCannotBeCarriedBecomesQuestionMark) {
    EXPECT_EQ(Utf8From1251("a\x98"
                           "b"),
              "a?b");
    // A character without a 1251 code costs one mark however many UTF-8 bytes it takes. Malformed
    // input costs one mark per byte, as the overlong form and the surrogate below show.
    EXPECT_EQ(Cp1251FromUtf8("ä漢😀"), "???");
    EXPECT_EQ(Cp1251FromUtf8("x\xC3"), "x?");  // cut sequence
    EXPECT_EQ(Cp1251FromUtf8("\xC0\xAF"
                             "z"),
              "??z");                                  // overlong form of "/"
    EXPECT_EQ(Cp1251FromUtf8("\xED\xA0\x80"), "???");  // a surrogate
}

TEST(Text1251, ControlCharactersNeverReachTheTerminal) {
    EXPECT_EQ(PrintableText("a\x1b[2Jb\tc\x7f"), "a?[2Jb?c?");
    // These two bytes are one valid character, U+009B, so they give one mark.
    EXPECT_EQ(PrintableText("\xC2\x9B"
                            "1m"),
              "?1m");  // C1 control introducer
    EXPECT_EQ(PrintableText("Ёмкость"), "Ёмкость");
    EXPECT_EQ(PrintableText("\xFF"), "?");
    // The explicit length keeps the zero byte, at which a plain literal would end.
    EXPECT_EQ(DisplayText(std::string("\xD0\x1b\x00", 3)), "Р??");
}

}  // namespace
}  // namespace zemtab
