// Texts, keys, rectangles and collections.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tui/Collection.h"
#include "tui/Keys.h"
#include "tui/Rect.h"
#include "tui/Text.h"

using namespace tui;

TEST(Utf8, DecodesAndEncodesEveryForm) {
    struct Case {
        const char* bytes;
        std::u32string chars;
    };
    // The cases cover sequences of one, two, three and four bytes as well as the empty text.
    const Case cases[] = {
        {"", U""},
        {"abc", U"abc"},
        {"Сервис", U"Сервис"},
        {"═║╔", U"═║╔"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8Decode(c.bytes), c.chars) << c.bytes;
        EXPECT_EQ(utf8Encode(c.chars), c.bytes);
    }
}

TEST(Utf8, BrokenBytesBecomeReplacementCharacters) {
    // The literal is split because b is a hex digit: written together, "\xFFb" would be read as
    // one escape.
    EXPECT_EQ(utf8Decode("a\xFF"
                         "b"),
              U"a\uFFFDb");
    // One replacement stands for each byte here, not one for the pair.
    EXPECT_EQ(utf8Decode("\xC0\xAF"), U"\uFFFD\uFFFD");            // overlong "/"
    EXPECT_EQ(utf8Decode("\xD0"), U"\uFFFD");                      // cut sequence
    // The three bytes would decode to U+D800, half of a surrogate pair, which is no character of
    // its own.
    EXPECT_EQ(utf8Decode("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");  // surrogate
}

TEST(Utf8, WidthsAndHotKeys) {
    // Columns are counted, not bytes: the six letters take twelve bytes.
    EXPECT_EQ(strwidth("Сервис"), 6);
    // The two tildes mark the hot letter and take no room on the screen.
    EXPECT_EQ(cstrlen("~C~ервис"), 6);
    EXPECT_EQ(hotKey("~C~ервис"), U'C');
    EXPECT_EQ(hotKey("O~K~"), U'K');
    // The hot letter comes back as a capital, Cyrillic included.
    EXPECT_EQ(hotKey("~з~апись"), U'З');
    EXPECT_EQ(hotKey("Cancel"), 0U);
    // A tilde with nothing after it marks no letter, so the answer is 0 as for a text without
    // tildes.
    EXPECT_EQ(hotKey("end~"), 0U);
    // The count is in characters; a cut after three bytes would split the second letter.
    EXPECT_EQ(utf8Left("Клиент", 3), "Кли");
    // A device path cut for its row keeps its end, whole characters only.
    EXPECT_EQ(utf8Right("/dev/ttyКлиент", 4), "иент");
    // A count beyond the length gives the whole text.
    EXPECT_EQ(utf8Right("ab", 5), "ab");
    EXPECT_EQ(utf8Right("ab", 0), "");
}

TEST(Keys, AltCodesOfEveryLetterAndDigitRoundTrip) {
    for (char c = 'A'; c <= 'Z'; ++c) {
        const ushort code = getAltCode(c);
        // Zero stands for no code, and there would be nothing to turn back into a letter.
        ASSERT_NE(code, 0) << c;
        EXPECT_EQ(getAltChar(code), c);
        // Adding 32 turns an ASCII capital into its small letter, so both cases must share one
        // code.
        EXPECT_EQ(getAltCode(static_cast<char>(c + 32)), code);
    }
    for (char c = '0'; c <= '9'; ++c) EXPECT_EQ(getAltChar(getAltCode(c)), c);
    // The round trip would also hold for a table with two letters swapped in both directions; the
    // named constants pin the real codes.
    EXPECT_EQ(getAltCode('X'), kbAltX);
    EXPECT_EQ(getAltCode('C'), kbAltC);
    EXPECT_EQ(getAltCode('O'), kbAltO);
    EXPECT_EQ(getAltChar(kbEnter), 0);
}

TEST(Keys, CyrillicLettersWithAltGiveTheCodesOfTheirKeys) {
    // The code follows the place on the keyboard, not the sound or shape: щ lies on the O key.
    // Small and capital letters agree, and a Latin or Greek letter gives 0.
    const struct {
        char32_t c;
        ushort code;
    } cases[] = {{U'с', kbAltC}, {U'С', kbAltC}, {U'щ', kbAltO}, {U'ч', kbAltX},
                 {U'ф', kbAltA}, {U'я', kbAltZ}, {U'й', kbAltQ}, {U'ж', 0x2700},
                 {U'ё', 0x2900}, {U'x', 0},      {U'Ω', 0}};
    // The cast prints the code point, as a char32_t cannot be streamed.
    for (const auto& c : cases) EXPECT_EQ(cyrillicAltCode(c.c), c.code) << static_cast<int>(c.c);
    // Such a key presses both the Latin hot letter of its key and its own Cyrillic one.
    const TEvent altEs = TEvent::key(kbAltC, U'с', kbAltShift);
    EXPECT_TRUE(isHotKey(altEs.keyDown, U'C', false));
    EXPECT_TRUE(isHotKey(altEs.keyDown, U'С', false));
    EXPECT_FALSE(isHotKey(altEs.keyDown, U'X', true));
    const TEvent plain = TEvent::key(0, U'п');
    // The last argument decides whether a letter pressed without Alt counts as a hot key.
    EXPECT_TRUE(isHotKey(plain.keyDown, U'П', true));
    EXPECT_FALSE(isHotKey(plain.keyDown, U'П', false));
}

TEST(Keys, ControlKeysMapToArrows) {
    const struct {
        ushort ctrl, arrow;
    } cases[] = {{kbCtrlS, kbLeft},  {kbCtrlD, kbRight}, {kbCtrlE, kbUp},  {kbCtrlX, kbDown},
                 {kbCtrlR, kbPgUp},  {kbCtrlC, kbPgDn},  {kbCtrlG, kbDel}, {kbCtrlV, kbIns},
                 {kbEnter, kbEnter}, {kbTab, kbTab},     {kbUp, kbUp}};
    // A key without an arrow of its own, such as Enter or Tab, comes back unchanged.
    for (const auto& c : cases) EXPECT_EQ(ctrlToArrow(c.ctrl), c.arrow) << std::hex << c.ctrl;
}

TEST(Rect, UnionIntersectionAndContainment) {
    TRect a(0, 0, 10, 5);
    const TRect b(5, 2, 20, 8);
    // The larger start (5, 2) and the smaller end (10, 5) bound the common part. Working on copies
    // keeps a unchanged for the checks that follow.
    EXPECT_EQ(TRect(a).intersect(b), TRect(5, 2, 10, 5));
    EXPECT_EQ(TRect(a).Union(b), TRect(0, 0, 20, 8));
    EXPECT_TRUE(a.contains({9, 4}));
    EXPECT_FALSE(a.contains({10, 4}));  // the bottom-right corner lies outside
    // The two only touch at x = 10, so the common part has no width.
    EXPECT_TRUE(TRect(a).intersect(TRect(10, 0, 12, 5)).isEmpty());
    // Both corners move outwards: 0 - 1 and 10 + 1 across, 0 - 2 and 5 + 2 down.
    EXPECT_EQ(TRect(a).grow(1, 2), TRect(-1, -2, 11, 7));
    EXPECT_EQ(a.move(3, 1), TRect(3, 1, 13, 6));
}

TEST(Collection, IndexOutsideReachesTheIndexError) {
    TStringCollection c;
    c.insertText("нет");
    c.insertText("есть");
    // Items stay in the order of insertion; sorted, "есть" would come first.
    EXPECT_STREQ(c.textAt(1), "есть");
    EXPECT_THROW(c.at(2), std::out_of_range);
    EXPECT_THROW(c.at(-1), std::out_of_range);
    EXPECT_THROW(c.atRemove(5), std::out_of_range);
    c.atFree(0);  // frees the item (the sanitizer build sees a leak otherwise)
    EXPECT_EQ(c.getCount(), 1);
    // The item behind the freed one has moved down from index 1 to 0.
    EXPECT_STREQ(c.textAt(0), "есть");
}
