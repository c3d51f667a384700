// What curses delivers, key by key, and the toolkit event it becomes.
#include <curses.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "tui/Keys.h"
#include "tui/platform/CursesKeys.h"

namespace tui {
namespace {

// A key code, which curses reports for keys such as arrows and function keys, marked by the
// leading true; ch below makes an ordinary character. The mark keeps the two number ranges apart.
CursesKey code(int value) {
    return {true, static_cast<std::uint32_t>(value)};
}
CursesKey ch(char32_t value) {
    return {false, static_cast<std::uint32_t>(value)};
}

// Turns the result into one string, so a table row can hold its expected value as text and a
// failed comparison prints both events in readable form.
std::string shown(const std::optional<TEvent>& e) {
    if (!e) return "none";
    // The keyDown fields have a meaning only once what says that the event is a key.
    if (e->what != evKeyDown) return "not a key";
    char buf[64];
    std::snprintf(buf, sizeof buf, "key 0x%04X ch %u state 0x%X", e->keyDown.keyCode,
                  static_cast<unsigned>(e->keyDown.ch), e->keyDown.controlKeyState);
    return buf;
}

// In a key code the high byte is the PC scan code and the low byte the character: q is 0x10 and
// 0x71, the latter being 113, the value in ch. Function keys and Alt with a letter leave the low
// byte 0, while a plain ж has key code 0 and travels in ch alone.
TEST(CursesKeys, EachKeyGivesItsEvent) {
    // next is the key that came after an Esc, empty when none did. The function keys are numbered
    // in blocks of 12: KEY_F(13) is Shift+F1, KEY_F(29) = 24 + 5 is Ctrl+F5 and KEY_F(51) = 48 + 3
    // is Alt+F3. KEY_F(24), the last of the Shift block, is expected to give no event.
    const struct {
        const char* name;
        CursesKey key;
        std::optional<CursesKey> next;
        const char* expected;
    } cases[] = {
        // Key codes: cursor and editing keys, function keys with their shift states.
        {"Up", code(KEY_UP), {}, "key 0x4800 ch 0 state 0x0"},
        {"PgDn", code(KEY_NPAGE), {}, "key 0x5100 ch 0 state 0x0"},
        {"Ins", code(KEY_IC), {}, "key 0x5200 ch 0 state 0x0"},
        {"Del", code(KEY_DC), {}, "key 0x5300 ch 0 state 0x0"},
        {"Backspace key", code(KEY_BACKSPACE), {}, "key 0x0E08 ch 0 state 0x0"},
        {"keypad Enter", code(KEY_ENTER), {}, "key 0x1C0D ch 0 state 0x0"},
        {"Shift+Tab", code(KEY_BTAB), {}, "key 0x0F00 ch 0 state 0x0"},
        {"F1", code(KEY_F(1)), {}, "key 0x3B00 ch 0 state 0x0"},
        {"F10", code(KEY_F(10)), {}, "key 0x4400 ch 0 state 0x0"},
        {"F11", code(KEY_F(11)), {}, "key 0x8500 ch 0 state 0x0"},
        {"F12", code(KEY_F(12)), {}, "key 0x8600 ch 0 state 0x0"},
        {"Shift+F1", code(KEY_F(13)), {}, "key 0x5400 ch 0 state 0x0"},
        {"Shift+F10", code(KEY_F(22)), {}, "key 0x5D00 ch 0 state 0x0"},
        {"Ctrl+F5", code(KEY_F(29)), {}, "key 0x6200 ch 0 state 0x0"},
        {"Alt+F3 as one code", code(KEY_F(51)), {}, "key 0x6A00 ch 0 state 0x0"},
        // Characters: control keys, ASCII with its scan code, and beyond.
        {"Tab", ch(9), {}, "key 0x0F09 ch 0 state 0x0"},
        {"Enter (CR)", ch(13), {}, "key 0x1C0D ch 0 state 0x0"},
        {"Enter (LF)", ch(10), {}, "key 0x1C0D ch 0 state 0x0"},
        {"Backspace (DEL)", ch(127), {}, "key 0x0E08 ch 0 state 0x0"},
        {"Backspace (BS)", ch(8), {}, "key 0x0E08 ch 0 state 0x0"},
        {"Ctrl+S", ch(19), {}, "key 0x1F13 ch 0 state 0x4"},
        {"Ctrl+A", ch(1), {}, "key 0x1E01 ch 0 state 0x4"},
        {"q", ch(U'q'), {}, "key 0x1071 ch 113 state 0x0"},
        {"Q", ch(U'Q'), {}, "key 0x1051 ch 81 state 0x0"},
        {"blank", ch(U' '), {}, "key 0x3920 ch 32 state 0x0"},
        {"Cyrillic zhe", ch(U'ж'), {}, "key 0x0000 ch 1078 state 0x0"},
        // Esc alone and Esc as the Alt prefix.
        {"Esc alone", ch(27), {}, "key 0x011B ch 0 state 0x0"},
        {"Esc Esc", ch(27), ch(27), "key 0x011B ch 0 state 0x0"},
        {"Alt+k", ch(27), ch(U'k'), "key 0x2500 ch 0 state 0x8"},
        {"Alt+X", ch(27), ch(U'X'), "key 0x2D00 ch 0 state 0x8"},
        {"Alt+1", ch(27), ch(U'1'), "key 0x7800 ch 0 state 0x8"},
        {"Alt+F1", ch(27), code(KEY_F(1)), "key 0x6800 ch 0 state 0x8"},
        {"Alt+F10", ch(27), code(KEY_F(10)), "key 0x7100 ch 0 state 0x8"},
        {"Esc then an arrow", ch(27), code(KEY_UP), "key 0x011B ch 0 state 0x0"},
        {"Alt+Cyrillic zhe, on the ; key", ch(27), ch(U'ж'), "key 0x2700 ch 1078 state 0x8"},
        {"Alt+Cyrillic es, on the C key", ch(27), ch(U'с'), "key 0x2E00 ch 1089 state 0x8"},
        {"Alt with a sign", ch(27), ch(U'+'), "key 0x0000 ch 43 state 0x8"},
        // No event at all.
        {"keypad centre", code(KEY_B2), {}, "none"},
        {"NUL", ch(0), {}, "none"},
        {"F13 + 11 (no PC key)", code(KEY_F(24)), {}, "none"},
        {"an unknown key code", code(KEY_SUSPEND), {}, "none"},
    };
    // The name is added to the message of a failing row, since all rows share this line.
    for (const auto& c : cases)
        EXPECT_EQ(shown(TranslateCursesKey(c.key, c.next)), c.expected) << c.name;
}

TEST(CursesKeys, OnlyTheEscCharacterIsAPrefix) {
    EXPECT_TRUE(IsEscPrefix(ch(27)));
    EXPECT_FALSE(IsEscPrefix(code(27)));  // a key code of the same number is another key
    EXPECT_FALSE(IsEscPrefix(ch(U'[')));
    EXPECT_FALSE(IsEscPrefix(code(KEY_F(1))));
}

}  // namespace
}  // namespace tui
