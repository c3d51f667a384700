// kordo on a real terminal: tmux runs it at 80 x 25 in a temporary folder, the test types keys
// with send-keys and reads the screen with capture-pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/TmuxSession.h"

namespace kordo {
namespace {

using kit::test::ShellQuoted;

// Runs a shell command and returns what it printed.
std::string shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    std::size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// Waits up to ten seconds for a file that a shell writes with one echo or command: it is there
// and ends with a line feed (the shell creates it before it writes to it).
bool waitForLines(const std::filesystem::path& path) {
    for (int i = 0; i < 200; ++i) {
        if (std::filesystem::exists(path)) {
            const std::string text = kit::test::ReadFile(path);
            if (!text.empty() && text.back() == '\n') return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class TmuxKordo {
public:
    // kordo runs with args (a redirection too) and writes its process id to kordo.pid; after:
    // shell commands run once kordo has ended and its exit code is written to exit.code. Its
    // COM1 is a device that is not there, in the folder.
    explicit TmuxKordo(const kit::test::TempDir& dir, const std::string& args = {},
                       const std::string& after = {}, int width = 80, int height = 25)
        : dir_(dir),
          session_("env SORK_COM1=" + ShellQuoted((dir / "no-port").string()) + " sh -c " +
                       ShellQuoted(commandLine(args, after)),
                   dir.Path(), width, height) {}

    std::string screen() const { return session_.Screen(); }
    std::vector<std::string> rows() const { return session_.Rows(); }
    void resize(int width, int height) const { session_.Resize(width, height); }
    void keys(const std::string& k) const { session_.Keys(k); }
    // Waits up to ten seconds for the screen to satisfy the test.
    bool waitFor(const std::function<bool(const std::string&)>& test) const {
        return session_.WaitFor(test);
    }
    bool waitForText(const std::string& text) const { return session_.WaitForText(text); }
    // Waits up to ten seconds for a file that the shell writes with one echo or command: it
    // is there and ends with a line feed.
    bool waitForFile(const std::string& name) const { return waitForLines(dir_ / name); }
    // The modes of the pane's terminal as stty shows them.
    std::string terminalModes() {
        return shell("stty -a -F " + ShellQuoted(session_.PaneTty()) + " 2>&1");
    }
    // Waits up to ten seconds for kordo to have the terminal without echo and line editing.
    bool waitForRawTerminal() {
        for (int i = 0; i < 200; ++i) {
            const std::string modes = terminalModes();
            if (modes.find("-echo ") != std::string::npos &&
                modes.find("-icanon") != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // kordo's process id, once it has written it.
    pid_t kordoPid() {
        if (!waitForFile("kordo.pid")) return -1;
        return static_cast<pid_t>(std::stol(kit::test::ReadFile(dir_ / "kordo.pid")));
    }

private:
    static std::string commandLine(const std::string& args, const std::string& after) {
        const std::string kordo = kit::test::BinaryPath("dispatcher/shell/kordo").string();
        return "sh -c 'echo $$ > kordo.pid; exec \"$0\" \"$@\"' " + ShellQuoted(kordo) + " " +
               args + "; echo $? > exit.code" + (after.empty() ? "" : "; " + after) +
               "; sleep 30";  // the shell's last screen stays as it is
    }

    const kit::test::TempDir& dir_;
    kit::test::TmuxSession session_;
};

// Whether the row holds a time of day, hh:mm:ss.
bool holdsClock(const std::string& row) {
    auto digit = [&](std::size_t i, char top) { return row[i] >= '0' && row[i] <= top; };
    for (std::size_t i = 0; i + 8 <= row.size(); ++i) {
        if (digit(i, '2') && digit(i + 1, '9') && row[i + 2] == ':' && digit(i + 3, '5') &&
            digit(i + 4, '9') && row[i + 5] == ':' && digit(i + 6, '5') && digit(i + 7, '9'))
            return true;
    }
    return false;
}

// Whether the row ends with a figure of four digits or more, blanks after it.
bool endsWithFigure(const std::string& row) {
    std::size_t end = row.find_last_not_of(' ');
    if (end == std::string::npos) return false;
    std::size_t digits = 0;
    for (std::size_t i = end + 1; i > 0 && row[i - 1] >= '0' && row[i - 1] <= '9'; --i) ++digits;
    return digits >= 4;
}

bool haveTmux() {
    return kit::test::TmuxSession::Available();
}

TEST(KordoInTmux, MenusEnvironmentAndQuit) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    kit::test::TempDir dir;
    TmuxKordo kordo(dir);

    // The menu bar, the clock, the heap figure, and the service menu open by itself.
    ASSERT_TRUE(kordo.waitFor([&](const std::string& s) {
        return s.find("Cервис") != std::string::npos &&
               s.find("Клиент (Сорк)") != std::string::npos &&
               holdsClock(s.substr(0, s.find('\n')));
    })) << kordo.screen();
    const std::string first = kordo.screen();
    EXPECT_NE(first.find("Сервер (Сорк)"), std::string::npos) << first;
    EXPECT_NE(first.find("Выход"), std::string::npos) << first;
    std::string last = first.substr(0, first.find_last_not_of('\n') + 1);
    last = last.substr(last.rfind('\n') + 1);
    EXPECT_NE(last.find("Alt-X"), std::string::npos) << last;
    EXPECT_TRUE(endsWithFigure(last)) << last;

    // Right moves to the options menu; Esc closes the menu bar, and the service menu opens again
    // by itself, not the options menu that was open.
    kordo.keys("Right");
    ASSERT_TRUE(kordo.waitFor([](const std::string& s) {
        return s.find("Environment") != std::string::npos &&
               s.find("Клиент (Сорк)") == std::string::npos;
    })) << kordo.screen();
    kordo.keys("Escape");
    EXPECT_TRUE(kordo.waitFor([](const std::string& s) {
        return s.find("Environment") == std::string::npos &&
               s.find("Клиент (Сорк)") != std::string::npos;
    })) << kordo.screen();

    // Alt+O and Enter: the Environment dialog.
    kordo.keys("M-o");
    ASSERT_TRUE(kordo.waitForText("Environment")) << kordo.screen();
    kordo.keys("Enter");
    ASSERT_TRUE(kordo.waitForText("Communication")) << kordo.screen();
    EXPECT_NE(kordo.screen().find("COM1"), std::string::npos);

    // Down to the COM field, its list, COM3, then Esc ends the dialog and writes the file.
    kordo.keys("Down Down Down Enter");
    ASSERT_TRUE(kordo.waitForText("COM4")) << kordo.screen();
    kordo.keys("Down Down Enter");
    ASSERT_TRUE(kordo.waitFor([](const std::string& s) {
        return s.find("COM3") != std::string::npos && s.find("COM4") == std::string::npos;
    })) << kordo.screen();
    kordo.keys("Escape");
    ASSERT_TRUE(kordo.waitFor([&](const std::string&) {
        return std::filesystem::exists(dir / "kordo.env") &&
               std::filesystem::file_size(dir / "kordo.env") == 221u;
    }));
    const std::string env = kit::test::ReadFile(dir / "kordo.env");
    ASSERT_EQ(env.size(), 221u);
    EXPECT_EQ(env.substr(219, 2), std::string("\x02\x00", 2));
    EXPECT_TRUE(kordo.waitFor([](const std::string& s) {
        return s.find("Communication") == std::string::npos;
    })) << kordo.screen();
    EXPECT_TRUE(kordo.waitForText("Клиент (Сорк)")) << kordo.screen();  // the menu is back

    // Alt+X ends the program with exit code 0.
    kordo.keys("M-x");
    ASSERT_TRUE(kordo.waitForFile("exit.code")) << kordo.screen();
    EXPECT_EQ(kit::test::ReadFile(dir / "exit.code"), "0\n");
}

TEST(KordoInTmux, UsageWaitsForAKey) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    // Any key ends the wait with exit code 0, Ctrl+C included, and the terminal gets its echo
    // back; the bytes of an arrow key are all taken, none reach the shell's next read.
    for (const std::string key : {"q", "C-c", "Up"}) {
        kit::test::TempDir dir;
        TmuxKordo kordo(dir, "/c9", "stty -a > stty.txt; (read rest; echo \"[$rest]\") > rest.txt");
        ASSERT_TRUE(kordo.waitForText("Опции по умолчанию :  /c1")) << key << kordo.screen();
        // The key goes in once the wait has the terminal, not while the text is still going out.
        ASSERT_TRUE(kordo.waitForRawTerminal()) << key << kordo.terminalModes();
        EXPECT_FALSE(std::filesystem::exists(dir / "exit.code")) << key;  // still waiting
        kordo.keys(key);
        ASSERT_TRUE(kordo.waitForFile("exit.code")) << key << kordo.screen();
        EXPECT_EQ(kit::test::ReadFile(dir / "exit.code"), "0\n") << key;
        EXPECT_FALSE(std::filesystem::exists(dir / "kordo.env")) << key;
        ASSERT_TRUE(kordo.waitForFile("stty.txt")) << key;
        kordo.keys("Enter");
        ASSERT_TRUE(kordo.waitForFile("rest.txt")) << key;
        EXPECT_EQ(kit::test::ReadFile(dir / "rest.txt"), "[]\n") << key;
        const std::string stty = kit::test::ReadFile(dir / "stty.txt");
        EXPECT_NE(stty.find(" echo "), std::string::npos) << key << stty;
        EXPECT_EQ(stty.find("-echo "), std::string::npos) << key << stty;
    }
}

TEST(KordoInTmux, HelpDoesNotWaitForAKey) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    kit::test::TempDir dir;
    TmuxKordo kordo(dir, "--help");
    ASSERT_TRUE(kordo.waitForFile("exit.code")) << kordo.screen();
    EXPECT_EQ(kit::test::ReadFile(dir / "exit.code"), "0\n");
    EXPECT_NE(kordo.screen().find("Опции по умолчанию :  /c1"), std::string::npos);
}

TEST(KordoInTmux, EndsWithZeroAndGivesTheTerminalBack) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    // An input that is empty from the start, and the three signals that ask a program to end:
    // kordo ends with 0, the shell after it finds echo on and its own screen back.
    for (const std::string how : {"stdin", "TERM", "HUP", "INT", "QUIT"}) {
        kit::test::TempDir dir;
        TmuxKordo kordo(dir, how == "stdin" ? "< /dev/null" : "",
                        "stty -a > stty.txt; echo shell-is-back");
        if (how != "stdin") {
            ASSERT_TRUE(kordo.waitForText("Клиент (Сорк)")) << how << kordo.screen();
            const pid_t pid = kordo.kordoPid();
            ASSERT_GT(pid, 0) << how;
            shell("kill -" + how + " " + std::to_string(pid));
        }
        ASSERT_TRUE(kordo.waitForFile("exit.code")) << how << kordo.screen();
        EXPECT_EQ(kit::test::ReadFile(dir / "exit.code"), "0\n") << how;
        ASSERT_TRUE(kordo.waitForFile("stty.txt")) << how;
        const std::string stty = kit::test::ReadFile(dir / "stty.txt");
        EXPECT_NE(stty.find(" echo "), std::string::npos) << how << stty;
        EXPECT_NE(stty.find(" icanon "), std::string::npos) << how << stty;
        EXPECT_TRUE(kordo.waitFor([](const std::string& s) {
            return s.find("shell-is-back") != std::string::npos &&
                   s.find("Cервис") == std::string::npos;
        })) << how
            << kordo.screen();
    }
}

// The screen between the menu bar, whose clock moves on, and the status line, whose heap figure
// does.
std::vector<std::string> belowTheClock(const TmuxKordo& kordo) {
    std::vector<std::string> rows = kordo.rows();
    if (!rows.empty()) rows.erase(rows.begin());
    if (!rows.empty()) rows.pop_back();
    return rows;
}

std::string trimmedRight(std::string row) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
}

std::string joined(const std::vector<std::string>& rows) {
    std::string s;
    for (const std::string& r : rows) s += r + "\n";
    return s;
}

TEST(KordoInTmux, WindowsKeepTheirSizeWhileTheTerminalIsSmaller) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    for (const std::string window : {"client", "server"}) {
        SCOPED_TRACE(window);
        kit::test::TempDir dir;
        TmuxKordo kordo(dir);
        ASSERT_TRUE(kordo.waitForText("Клиент (Сорк)")) << kordo.screen();
        kordo.keys(window == "client" ? "Enter" : "Down Enter");
        const std::string title = window == "client" ? " Клиент " : " Сервер ";
        ASSERT_TRUE(kordo.waitForText(title)) << kordo.screen();
        ASSERT_TRUE(kordo.waitForText("Прд/прм")) << kordo.screen();
        const std::vector<std::string> whole = belowTheClock(kordo);
        EXPECT_EQ(joined(whole).find("80×25"), std::string::npos);

        // One column less, then far less: the windows are clipped, not cut down, and the status
        // line says why.
        for (const std::pair<int, int>& size :
             {std::pair{79, 25}, std::pair{60, 18}, std::pair{79, 24}}) {
            const int w = size.first;
            const int h = size.second;
            kordo.resize(w, h);
            // The status line holds the hint and nothing after it: no figure of the heap,
            // which stood at the right end, is left in the bottom right corner.
            ASSERT_TRUE(kordo.waitFor([&](const std::string&) {
                const std::vector<std::string> rows = kordo.rows();
                return rows.size() == static_cast<std::size_t>(h) &&
                       trimmedRight(rows.back()) == " Alt-X Exit │ Нужен терминал не меньше 80×25";
            })) << w
                << "x" << h << "\n"
                << kordo.screen();
        }
        // Grown back, every row is as it was.
        kordo.resize(80, 25);
        EXPECT_TRUE(kordo.waitFor([&](const std::string&) {
            return belowTheClock(kordo) == whole;
        })) << joined(whole)
            << "\n"
            << kordo.screen();
    }
}

TEST(KordoInTmux, StartedInASmallTerminalItSaysSoAndWorksClipped) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    kit::test::TempDir dir;
    TmuxKordo kordo(dir, "", "", 70, 22);
    ASSERT_TRUE(kordo.waitForText("Клиент (Сорк)")) << kordo.screen();
    EXPECT_TRUE(kordo.waitForText("Alt-X Exit │ Нужен терминал не меньше 80×25")) << kordo.screen();
    kordo.keys("Down Enter");
    ASSERT_TRUE(kordo.waitForText("ДАННЫЕ КАНАЛА")) << kordo.screen();
    EXPECT_NE(kordo.screen().find("Нужен терминал не меньше 80×25"), std::string::npos);
    kordo.keys("Escape");
    EXPECT_TRUE(kordo.waitFor([](const std::string& s) {
        return s.find("ДАННЫЕ КАНАЛА") == std::string::npos &&
               s.find("Клиент (Сорк)") != std::string::npos;
    })) << kordo.screen();
}

TEST(KordoInTmux, AltXOnTheStatusLineQuitsFromEveryWindow) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    // The client window, the server window, and a number field's popup in the server window.
    for (const std::string where : {"client", "server", "popup"}) {
        SCOPED_TRACE(where);
        kit::test::TempDir dir;
        TmuxKordo kordo(dir, "", "stty -a > stty.txt");
        ASSERT_TRUE(kordo.waitForText("Клиент (Сорк)")) << kordo.screen();
        kordo.keys(where == "client" ? "Enter" : "Down Enter");
        ASSERT_TRUE(kordo.waitForText(where == "client" ? " Клиент " : "ДАННЫЕ КАНАЛА"))
            << kordo.screen();
        if (where == "popup") {
            // Right twice to the level's number field of channel 1, Enter opens its popup.
            kordo.keys("Right Right Enter");
            ASSERT_TRUE(kordo.waitForText("↓")) << kordo.screen();
        }
        kordo.keys("M-x");
        ASSERT_TRUE(kordo.waitForFile("exit.code")) << kordo.screen();
        EXPECT_EQ(kit::test::ReadFile(dir / "exit.code"), "0\n");
        ASSERT_TRUE(kordo.waitForFile("stty.txt"));
        EXPECT_NE(kit::test::ReadFile(dir / "stty.txt").find(" echo "), std::string::npos);
    }
}

// Alt-X in the Colors dialog quits without taking the colours chosen there: kordo.env is written
// as when the dialog was cancelled first.
TEST(KordoInTmux, AltXInTheColorsDialogTakesNoColour) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    std::vector<std::string> files;
    for (const std::string end : {"M-x", "Escape"}) {
        SCOPED_TRACE(end);
        kit::test::TempDir dir;
        TmuxKordo kordo(dir);
        ASSERT_TRUE(kordo.waitForText("Клиент (Сорк)")) << kordo.screen();
        kordo.keys("M-o");
        ASSERT_TRUE(kordo.waitForText("Environment")) << kordo.screen();
        kordo.keys("Enter");
        ASSERT_TRUE(kordo.waitForText("Colors...")) << kordo.screen();
        kordo.keys("Down Enter");
        ASSERT_TRUE(kordo.waitForText("Foreground")) << kordo.screen();
        // Another foreground for the desktop.
        kordo.keys("Tab Tab Right Right " + end);
        if (end == "Escape") {
            ASSERT_TRUE(kordo.waitFor([](const std::string& s) {
                return s.find("Foreground") == std::string::npos;
            })) << kordo.screen();
            kordo.keys("M-x");
        }
        ASSERT_TRUE(kordo.waitForFile("exit.code")) << kordo.screen();
        files.push_back(kit::test::ReadFile(dir / "kordo.env"));
    }
    EXPECT_EQ(files[0], files[1]);
}

// Home, End and Delete as PuTTY and vt220-like terminals send them, under descriptions that do
// not list them: the keys edit the number, none of their bytes is typed into it. 7, Home, 9, End,
// 5, Home, Delete leaves 75 (the old reading typed "71~94~5H3~", stored as 71); the keypad's
// digits in application mode are digits, whatever key the description names them.
TEST(KordoInTmux, HomeEndAndDeleteEditANumberUnderEveryTerminal) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    const std::string kordo = kit::test::BinaryPath("dispatcher/shell/kordo").string();
    for (const std::string term : {"xterm-256color", "vt100"}) {
        SCOPED_TRACE(term);
        kit::test::TempDir dir;
        kit::test::TmuxSession session("env TERM=" + term +
                                           " SORK_COM1=" + ShellQuoted((dir / "no-port").string()) +
                                           " " + ShellQuoted(kordo) + "; sleep 30",
                                       dir.Path());
        ASSERT_TRUE(session.WaitForText("Сервер (Сорк)")) << session.Screen();
        session.Keys("Down Enter");
        ASSERT_TRUE(session.WaitForText("ДАННЫЕ КАНАЛА")) << session.Screen();
        session.Keys("Right Right Enter");  // the level's edit popup
        ASSERT_TRUE(session.WaitForText("↓")) << session.Screen();
        session.Keys("7");
        session.Send({"-H", "1b", "5b", "31", "7e"});  // Home
        session.Keys("9");
        session.Send({"-H", "1b", "5b", "34", "7e"});  // End
        session.Keys("5");
        session.Send({"-H", "1b", "5b", "48"});        // Home, as xterm's normal mode sends it
        session.Send({"-H", "1b", "5b", "33", "7e"});  // Delete
        session.Send({"-H", "1b", "5b", "34", "7e"});  // End
        session.Send({"-H", "1b", "4f", "71"});        // the keypad's 1 in application mode
        session.Send({"-H", "1b", "4f", "78"});        // its 8, F10 to vt100's description
        session.Keys("Enter");
        EXPECT_TRUE(session.WaitFor([](const std::string& s) {
            return s.find("│Уровень      │ 7518.0 ") != std::string::npos;
        })) << session.Screen();
    }
}

// A code of twelve characters in its popup of eleven text columns: the popup opens on the code's
// first digits, the cursor on the first of them, and what is typed replaces the whole code.
TEST(KordoInTmux, ACodeLongerThanItsPopupOpensShowingItsFirstDigits) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    kit::test::TempDir dir;
    TmuxKordo kordo(dir);
    ASSERT_TRUE(kordo.waitForText("Сервер (Сорк)")) << kordo.screen();
    kordo.keys("Down Enter");
    ASSERT_TRUE(kordo.waitForText("│Код1         │ 11608.000000│")) << kordo.screen();
    kordo.keys("Right Right Down Down Down Down Down Down Down Down Down Down Enter");
    EXPECT_TRUE(kordo.waitForText("│Код1         │ 11608.00000►↓")) << kordo.screen();
    kordo.keys("7");
    EXPECT_TRUE(kordo.waitForText("│Код1         │ 7           ↓")) << kordo.screen();
    kordo.keys("Enter");
    EXPECT_TRUE(kordo.waitForText("│Код1         │ 7.000000    │")) << kordo.screen();
}

// The row of the screen holding text, -1 when none does.
int rowOf(const std::vector<std::string>& rows, const std::string& text) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
}

// A popup stays on its field when the terminal changes its size under it, and back; at 80 x 25
// the server window leaves the exchange window's title row in sight.
TEST(KordoInTmux, APopupStaysOnItsFieldThroughAResize) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    kit::test::TempDir dir;
    TmuxKordo kordo(dir);
    ASSERT_TRUE(kordo.waitForText("Сервер (Сорк)")) << kordo.screen();
    kordo.keys("Down Enter");
    ASSERT_TRUE(kordo.waitForText("ДАННЫЕ КАНАЛА")) << kordo.screen();
    EXPECT_EQ(rowOf(kordo.rows(), "Диспетчер связи \"Сорк\""), 18) << kordo.screen();
    kordo.keys("Right Right Enter");  // the level's edit popup, over its field
    const std::string popupOnField = "│Уровень      │ 573.8       ↓";
    ASSERT_TRUE(kordo.waitForText(popupOnField)) << kordo.screen();
    for (const auto& size : {std::pair{100, 30}, std::pair{90, 40}, std::pair{80, 25}}) {
        const int width = size.first;
        const int height = size.second;
        kordo.resize(width, height);
        // The server window moves with the screen's right and bottom edges: once drawn anew, its
        // rows start after as many columns of desktop as the screen grew by, and the popup's
        // row is its field's.
        std::string margin;
        for (int i = 80; i < width; ++i) margin += "░";
        EXPECT_TRUE(kordo.waitFor([&](const std::string& s) {
            std::istringstream rows(s);
            int n = 0;
            bool onField = false;
            for (std::string row; std::getline(rows, row); ++n) {
                if (row.find(popupOnField) != std::string::npos)
                    onField = row.rfind(margin + "║ │Инициализация", 0) == 0;
            }
            return n == height && onField;
        })) << width
            << " x " << height << "\n"
            << kordo.screen();
    }
}

// A terminal kordo cannot draw on is named with what it lacks, before anything is written to it.
TEST(KordoInTmux, ATerminalThatCannotShowWindowsIsRefusedNamingWhatItLacks) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    const std::string kordo = kit::test::BinaryPath("dispatcher/shell/kordo").string();
    const struct {
        const char* term;
        const char* message;
    } cases[] = {
        {"dumb", "TERM=dumb: no cursor addressing, no reverse video"},
        {"vt52", "TERM=vt52: no reverse video"},
        {"no-such-terminal", "is TERM set to a known terminal?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        kit::test::TempDir dir;
        kit::test::TmuxSession session("env TERM=" + std::string(c.term) + " " +
                                           ShellQuoted(kordo) + "; echo $? > exit.code; sleep 30",
                                       dir.Path());
        EXPECT_TRUE(session.WaitForText("The terminal cannot be used: " + std::string(c.message)))
            << session.Screen();
        ASSERT_TRUE(waitForLines(dir / "exit.code")) << session.Screen();
        EXPECT_EQ(kit::test::ReadFile(dir / "exit.code"), "0\n");
        // Nothing but the message came before it: no escape sequence of a terminal set up.
        EXPECT_EQ(session.Rows()[0], "The terminal cannot be used: " + std::string(c.message))
            << session.Screen();
    }
}

}  // namespace
}  // namespace kordo
