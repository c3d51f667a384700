// The terminal layer in a real terminal: the demo program runs in tmux, 80 × 25.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tests/support/TmuxSession.h"

using kit::test::TempDir;
using kit::test::TmuxSession;

namespace {

using Screen = std::vector<std::string>;

// Looks at one row at a time, so text that runs over from one row into the next is not found.
bool contains(const Screen& s, const std::string& text) {
    for (const std::string& row : s)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

// The same search for the predicates of WaitFor, which get the whole screen as one string with its
// rows separated by newlines.
bool contains(const std::string& screen, const std::string& text) {
    return screen.find(text) != std::string::npos;
}

// Gives each test a tmux session and a folder of its own, with the demo already waiting for keys
// when the test body starts.
class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test uses the null session.
        if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
        const std::string demo = kit::test::BinaryPath("tests/tui/tui-demo").string();
        // The shell runs echo only after the demo has ended, so the presence of exit-code in the
        // temporary folder tells that the program is over and its content tells how. The single
        // quotes keep a path with spaces together.
        session = std::make_unique<TmuxSession>(
            "env TERM=tmux-256color LANG=C.UTF-8 '" + demo + "'; echo $? > exit-code", dir.Path());
        ASSERT_TRUE(
            session->WaitFor([](const std::string& s) { return contains(s, "press a key"); }));
    }
    // The text the key window shows after the keys.
    std::string keyLine(const std::vector<std::string>& keys, const std::string& expected) {
        // The predicate overwrites line at each look at the screen, and the result of WaitFor is
        // not used. After a timeout the caller thus gets the last key text seen, or an empty
        // string if there was none, and its comparison shows the difference.
        session->Send(keys);
        std::string line;
        session->WaitFor(
            [&](const std::string& s) {
                std::istringstream rows(s);
                for (std::string row; std::getline(rows, row);) {
                    const auto p = row.find("key 0x");
                    if (p != std::string::npos) {
                        // Two spaces end the text; the single spaces within it stay. Without two
                        // spaces the count is huge and substr stops at the end of the row.
                        line = row.substr(p, row.find("  ", p) - p);
                        // A matching beginning is enough to stop waiting, but the caller compares
                        // the whole text: "state 0x0" would end the wait on "state 0x0 'q'" and
                        // then fail.
                        return line.find(expected) == 0;
                    }
                }
                return false;
            },
            2000);
        return line;
    }
    // A click as the terminal reports it (X10 mouse encoding: button, column and row plus 33).
    void click(int x, int y) {
        // Two digits and the terminating null fill the buffer, so a value must not exceed 0xFF.
        auto hex = [](int v) {
            char b[3];
            std::snprintf(b, sizeof b, "%02x", v);
            return std::string(b);
        };
        // Button 0 is the press and 3 the release. click(3, 0) sends ESC [ M and then 20 24 21 for
        // the press, 23 24 21 for the release.
        for (int button : {0, 3})
            session->Send({"-H", "1b", "5b", "4d", hex(32 + button), hex(33 + x), hex(33 + y)});
    }
    // Declared before the session, so it is destroyed after it: the folder outlives the program
    // running in it.
    TempDir dir;
    std::unique_ptr<TmuxSession> session;
};

}  // namespace

TEST_F(TerminalTest, DrawsUnicodeFramesMenusAndColours) {
    const Screen s = session->Rows();
    ASSERT_EQ(s.size(), 25u);
    EXPECT_EQ(s[0].substr(0, 6), "  File");
    // A prefix test with rfind, because the frame characters take three bytes each in UTF-8 and a
    // substr counted in columns would cut the text short.
    EXPECT_EQ(s[3].rfind("░░╔═[■]", 0), 0u) << s[3];
    EXPECT_NE(s[3].find(" Клавиши "), std::string::npos);
    EXPECT_EQ(s[24].substr(0, 11), " Alt-X Exit");
    // Black on light grey with a red hot letter on the menu bar; white on blue in the window.
    const Screen c = session->Rows(true);
    EXPECT_EQ(c[0].rfind("\x1b[30m\x1b[47m  \x1b[31mF\x1b[30mile", 0), 0u) << c[0];
    // Searched for anywhere in the row, since the desktop left of the window brings its own
    // colours first.
    EXPECT_NE(c[3].find("\x1b[97m\x1b[44m"), std::string::npos) << c[3];

    // Alt+F drops the menu down, Esc closes it.
    session->Send({"M-f"});
    EXPECT_TRUE(session->WaitFor(
        [](const std::string& text) { return contains(text, "│ Dialog...  F2 │"); }));
    session->Send({"Escape"});
    EXPECT_TRUE(
        session->WaitFor([](const std::string& text) { return !contains(text, "Dialog..."); }));
}

TEST_F(TerminalTest, KeysArriveWithTheirCodes) {
    // Alt shows as state 0x8 and Ctrl as 0x4. A character typed plainly comes in ch too: q is 0x71
    // in the low byte of its code and 113 in ch. Plain ж has code 0 and only ch, while with Alt it
    // gets a key code as well.
    const struct {
        std::vector<std::string> keys;
        const char* expected;
    } cases[] = {
        {{"F3"}, "key 0x3D00 ch 0 state 0x0"},
        {{"F1"}, "key 0x3B00 ch 0 state 0x0"},
        {{"IC"}, "key 0x5200 ch 0 state 0x0"},
        {{"DC"}, "key 0x5300 ch 0 state 0x0"},
        {{"Tab"}, "key 0x0F09 ch 0 state 0x0"},
        {{"BTab"}, "key 0x0F00 ch 0 state 0x0"},
        {{"Up"}, "key 0x4800 ch 0 state 0x0"},
        {{"Down"}, "key 0x5000 ch 0 state 0x0"},
        {{"Left"}, "key 0x4B00 ch 0 state 0x0"},
        {{"Right"}, "key 0x4D00 ch 0 state 0x0"},
        {{"Home"}, "key 0x4700 ch 0 state 0x0"},
        {{"End"}, "key 0x4F00 ch 0 state 0x0"},
        {{"PPage"}, "key 0x4900 ch 0 state 0x0"},
        {{"NPage"}, "key 0x5100 ch 0 state 0x0"},
        {{"Enter"}, "key 0x1C0D ch 0 state 0x0"},
        {{"BSpace"}, "key 0x0E08 ch 0 state 0x0"},
        {{"M-k"}, "key 0x2500 ch 0 state 0x8"},
        {{"M-ж"}, "key 0x2700 ch 1078 state 0x8 'ж'"},
        {{"M-с"}, "key 0x2E00 ch 1089 state 0x8 'с'"},  // Cyrillic es, on the C key
        {{"C-s"}, "key 0x1F13 ch 0 state 0x4"},
        {{"q"}, "key 0x1071 ch 113 state 0x0 'q'"},
        {{"ж"}, "key 0x0000 ch 1078 state 0x0 'ж'"},
        {{"Escape"}, "key 0x011B ch 0 state 0x0"},
    };
    // All cases share one session, and the text of the previous key may still be on the screen
    // when the next is sent. Neighbouring cases must therefore expect different texts, or the
    // second would pass without its key arriving.
    for (const auto& c : cases) EXPECT_EQ(keyLine(c.keys, c.expected), c.expected) << c.keys[0];
}

TEST_F(TerminalTest, DialogTypingAndQuitWithExitCodeZero) {
    session->Send({"F2"});
    ASSERT_TRUE(session->WaitFor([](const std::string& s) { return contains(s, " Диалог "); }));
    // With -l tmux sends the text literally instead of looking it up as a key name.
    session->Send({"-l", "Проба"});
    session->Send({"Enter"});
    ASSERT_TRUE(
        session->WaitFor([](const std::string& s) { return contains(s, " Information "); }));
    EXPECT_TRUE(contains(session->Rows(), "Проба"));
    session->Send({"Enter"});
    EXPECT_TRUE(session->WaitFor([](const std::string& s) { return !contains(s, "Information"); }));
    session->Send({"M-x"});
    // Waits at most 100 × 50 ms, 5 seconds; running out is not reported here but by the comparison
    // that follows.
    for (int i = 0; i < 100 && !std::filesystem::exists(dir / "exit-code"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(kit::test::ReadFile(dir / "exit-code"), "0\n");
}

TEST_F(TerminalTest, MouseClicksOpenTheMenuAndChooseAnItem) {
    // Column 3 of row 0 lies on the "i" of "  File".
    click(3, 0);
    ASSERT_TRUE(session->WaitFor([](const std::string& s) { return contains(s, "Dialog..."); }));
    click(5, 2);
    EXPECT_TRUE(session->WaitFor([](const std::string& s) { return contains(s, " Диалог "); }));
}

TEST(TerminalStart, AnUnknownTerminalEndsTheProgramWithAMessage) {
    const auto r = kit::test::RunProgram(kit::test::BinaryPath("tests/tui/tui-demo").string(), {},
                                         {{"TERM", "no-such-terminal"},
                                          {"LANG", "C.UTF-8"},
                                          {"LC_ALL", ""},
                                          // ncurses keeps a block of its own after the failed start
                                          {"ASAN_OPTIONS", "detect_leaks=0"}},
                                         {}, 10000);
    // A terminal that cannot be used still gives exit code 0; only the message on standard error
    // tells of it.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "The terminal cannot be used: is TERM set to a known terminal?\n");
}

// Does not use the fixture, which fixes TERM to tmux-256color. With eight colours, bright white
// becomes bold plus colour 37 instead of 97.
TEST(TerminalColours, EightColourTerminalsShowBrightColoursBold) {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    const std::string demo = kit::test::BinaryPath("tests/tui/tui-demo").string();
    TmuxSession session("env TERM=screen LANG=C.UTF-8 '" + demo + "'", dir.Path());
    ASSERT_TRUE(session.WaitFor([](const std::string& s) { return contains(s, "press a key"); }));
    const Screen c = session.Rows(true);
    // The window frame (attribute 0x1F): bold white on blue; the menu bar as with 16 colours.
    EXPECT_NE(c[3].find("\x1b[1m\x1b[37m\x1b[44m"), std::string::npos) << c[3];
    // None of the menu bar's colours is bright, so the sequence is the same as with 16 colours and
    // holds no bold.
    EXPECT_EQ(c[0].rfind("\x1b[30m\x1b[47m  \x1b[31mF\x1b[30mile", 0), 0u) << c[0];
}
