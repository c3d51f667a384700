// What curses delivers, key by key, and the toolkit event it becomes.
#include <curses.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Pty.h"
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

// The keys of the sequences terminals send, whatever their description lists, and what each
// becomes: every sequence is one key or nothing, never text.
// Where no description lists the sequence the reader decodes it as the table says; some
// descriptions give the same sequence a meaning of their own (rxvt's "ESC O A" is Ctrl+Shift+Up),
// which curses then applies, so under every description
// only the keys marked the same everywhere are checked by name, and each other sequence is one
// key or nothing.
enum Terms { Same, OneKey, ReaderOnly };
struct SequenceCase {
    const char* bytes;
    const char* expected;
    Terms terms = OneKey;
};
const SequenceCase kSequences[] = {
    // Home and End as PuTTY, vt220, rxvt, xterm and the Linux console send them.
    {"\033[1~", "key 0x4700 ch 0 state 0x0", Same},
    {"\033[4~", "key 0x4F00 ch 0 state 0x0", Same},
    {"\033[7~", "key 0x4700 ch 0 state 0x0", Same},
    {"\033[8~", "key 0x4F00 ch 0 state 0x0", Same},
    {"\033[H", "key 0x4700 ch 0 state 0x0", Same},
    {"\033[F", "key 0x4F00 ch 0 state 0x0", Same},
    {"\033OH", "key 0x4700 ch 0 state 0x0"},
    {"\033OF", "key 0x4F00 ch 0 state 0x0"},
    // The editing and cursor keys in both modes.
    {"\033[2~", "key 0x5200 ch 0 state 0x0", Same},
    {"\033[3~", "key 0x5300 ch 0 state 0x0", Same},
    {"\033[5~", "key 0x4900 ch 0 state 0x0", Same},
    {"\033[6~", "key 0x5100 ch 0 state 0x0", Same},
    {"\033[A", "key 0x4800 ch 0 state 0x0"},
    {"\033OA", "key 0x4800 ch 0 state 0x0"},
    {"\033[D", "key 0x4B00 ch 0 state 0x0"},
    {"\033OC", "key 0x4D00 ch 0 state 0x0"},
    // Function keys: vt220 and PuTTY, xterm, the Linux console.
    {"\033[11~", "key 0x3B00 ch 0 state 0x0", Same},
    {"\033OP", "key 0x3B00 ch 0 state 0x0"},
    {"\033[[A", "key 0x3B00 ch 0 state 0x0"},
    {"\033[[E", "key 0x3F00 ch 0 state 0x0"},
    {"\033[21~", "key 0x4400 ch 0 state 0x0"},
    {"\033[24~", "key 0x8600 ch 0 state 0x0"},
    // xterm's modifiers and rxvt's.
    {"\033[1;5D", "key 0x7300 ch 0 state 0x0", Same},
    {"\033[1;5H", "key 0x7700 ch 0 state 0x0"},
    {"\033[1;2C", "key 0x4D00 ch 0 state 0x3"},
    {"\033[3;5~", "key 0x5300 ch 0 state 0x4"},
    {"\033[1;2P", "key 0x5400 ch 0 state 0x0"},
    {"\033[7^", "key 0x7700 ch 0 state 0x0"},
    {"\033[8$", "key 0x4F00 ch 0 state 0x3"},
    {"\033Od", "key 0x7300 ch 0 state 0x0"},
    {"\033[Z", "key 0x0F00 ch 0 state 0x0"},
    // The keypad in application mode types its characters, also where the description names
    // its keys otherwise (vt100's 8 is F10, PuTTY's 1 and 0 are keypad corners).
    {"\033Ow", "key 0x0837 ch 55 state 0x0", Same},
    {"\033On", "key 0x342E ch 46 state 0x0", Same},
    {"\033Ox", "key 0x0938 ch 56 state 0x0", Same},
    {"\033Oq", "key 0x0231 ch 49 state 0x0", Same},
    {"\033Op", "key 0x0B30 ch 48 state 0x0", Same},
    {"\033Ol", "key 0x332C ch 44 state 0x0", Same},
    {"\033Om", "key 0x0C2D ch 45 state 0x0", Same},
    // Sequences naming no key: dropped whole.
    {"\033[200~", "none"},
    {"\033[99~", "none"},
    {"\033[?1;2c", "none"},
    {"\033[<0;3;4M", "none", ReaderOnly},  // curses takes it as the mouse
    {"\033[I", "none"},
    {"\033[2A", "none"},
};

std::vector<std::string> eventsOf(PendingKeys keys) {
    std::vector<std::string> out;
    while (!keys.empty()) out.push_back(shown(TakeKey(keys)));
    return out;
}

PendingKeys charsOf(const std::string& bytes) {
    PendingKeys keys;
    for (const char c : bytes) keys.push_back(ch(static_cast<unsigned char>(c)));
    return keys;
}

TEST(CursesKeys, EscapeSequencesCursesLeftAreOneKeyOrNothing) {
    for (const SequenceCase& c : kSequences)
        EXPECT_EQ(eventsOf(charsOf(c.bytes)), std::vector<std::string>{c.expected}) << c.bytes + 1;
    // Home typed between 7 and 9 leaves "79" with the cursor moved, never "71~9".
    EXPECT_EQ(eventsOf(charsOf("7\033[1~9")),
              (std::vector<std::string>{"key 0x0837 ch 55 state 0x0", "key 0x4700 ch 0 state 0x0",
                                        "key 0x0A39 ch 57 state 0x0"}));
    // Alt with a letter, and with "[" or "O" alone (the Options menu's Alt+O), stay what they
    // were; Esc before a key curses knew leaves that key its own.
    EXPECT_EQ(eventsOf(charsOf("\033O")), std::vector<std::string>{"key 0x1800 ch 0 state 0x8"});
    EXPECT_EQ(eventsOf(charsOf("\033x")), std::vector<std::string>{"key 0x2D00 ch 0 state 0x8"});
    EXPECT_EQ(eventsOf({ch(27), code(KEY_UP)}),
              (std::vector<std::string>{"key 0x011B ch 0 state 0x0", "key 0x4800 ch 0 state 0x0"}));
    // Esc Esc and a sequence is Alt with its key.
    EXPECT_EQ(eventsOf(charsOf("\033\033[D")),
              std::vector<std::string>{"key 0x4B00 ch 0 state 0x8"});
}

TEST(CursesKeys, AnUnfinishedSequenceIsWaitedFor) {
    EXPECT_TRUE(EscapeSequenceUnfinished(charsOf("\033[")));
    EXPECT_TRUE(EscapeSequenceUnfinished(charsOf("\033[1")));
    EXPECT_TRUE(EscapeSequenceUnfinished(charsOf("\033[1;5")));
    EXPECT_TRUE(EscapeSequenceUnfinished(charsOf("\033O")));
    EXPECT_FALSE(EscapeSequenceUnfinished(charsOf("\033[1~")));
    EXPECT_FALSE(EscapeSequenceUnfinished(charsOf("\033")));
    EXPECT_FALSE(EscapeSequenceUnfinished(charsOf("\033x")));
    EXPECT_FALSE(EscapeSequenceUnfinished(charsOf("7\033[")));
}

TEST(CursesKeys, KeypadBindingsAreTheKeypadsSequences) {
    EXPECT_EQ(KeypadSequence("\033Ox"), U"Ox");
    EXPECT_EQ(KeypadSequence("\033On"), U"On");
    EXPECT_EQ(KeypadSequence("\033OP"), U"");  // PF1, F1
    EXPECT_EQ(KeypadSequence("\033OA"), U"");  // an arrow
    EXPECT_EQ(KeypadSequence("\033OM"), U"");  // the keypad's Enter, Enter already
    EXPECT_EQ(KeypadSequence("\033[20~"), U"");
    EXPECT_EQ(KeypadSequence("\033Oxy"), U"");
}

TEST(CursesKeys, CursesNamesOfModifiedKeysAreTheirSequences) {
    EXPECT_EQ(ExtendedKeySequence("kLFT5"), U"[1;5D");
    EXPECT_EQ(ExtendedKeySequence("kDC3"), U"[3;3~");
    EXPECT_EQ(ExtendedKeySequence("kUP"), U"[1;2A");
    EXPECT_EQ(ExtendedKeySequence("kUP9"), U"");
    EXPECT_EQ(ExtendedKeySequence("kxIN"), U"");
}

// The same sequences through curses itself under the descriptions of common terminals: what the
// description lists curses decodes, the rest the reader does, and both give the same key.
TEST(CursesKeys, EverySequenceIsItsKeyUnderEveryTerminalDescription) {
    for (const char* term : {"xterm-256color", "vt100", "vt220", "rxvt", "putty", "linux", "screen",
                             "tmux-256color"}) {
        kit::test::PtyPair pty;
        FILE* terminal = std::fopen(pty.SlavePath().c_str(), "r+");
        ASSERT_NE(terminal, nullptr);
        SCREEN* screen = newterm(term, terminal, terminal);
        ASSERT_NE(screen, nullptr) << term;
        SCREEN* previous = set_term(screen);
        raw();
        noecho();
        keypad(stdscr, TRUE);
        nodelay(stdscr, TRUE);
        set_escdelay(25);
        static_cast<void>(pty.Drain(20));  // what curses wrote to set the terminal up
        CursesKeyReader reader(fileno(terminal));
        const auto next = [&reader] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (std::chrono::steady_clock::now() < until) {
                TEvent e;
                const CursesKeyReader::Got got = reader.read(e);
                if (got == CursesKeyReader::Got::Event) return shown(e);
                if (got == CursesKeyReader::Got::Skipped) return std::string("none");
                if (got == CursesKeyReader::Got::Mouse) {
                    MEVENT m;
                    static_cast<void>(getmouse(&m));
                    return std::string("none");
                }
                usleep(1000);
            }
            return std::string("nothing came");
        };
        for (const SequenceCase& c : kSequences) {
            if (c.terms == ReaderOnly) continue;
            // A character after each, so that a dropped sequence shows as nothing before it.
            const std::string bytes = std::string(c.bytes) + "z";
            pty.Write(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
            std::string got = next();
            if (got != "key 0x2C7A ch 122 state 0x0") {
                if (c.terms == Same) {
                    EXPECT_EQ(got, c.expected) << term << ": " << c.bytes + 1;
                }
                got = next();
            } else if (c.terms == Same) {
                EXPECT_STREQ("none", c.expected) << term << ": " << c.bytes + 1;
            }
            EXPECT_EQ(got, "key 0x2C7A ch 122 state 0x0") << term << ": " << c.bytes + 1;
        }
        endwin();
        set_term(previous);
        delscreen(screen);
        std::fclose(terminal);
    }
}

}  // namespace
}  // namespace tui
