// The unitsim program: its command line, the printed line path, and the summary when stopped.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/Process.h"
#include "tests/support/Pty.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnitProcess.h"
#include "unitsim/Memory.h"
#include "unitsim/Models.h"

namespace {

// Without --device the unit makes a pseudo-terminal, hence a path below /dev/pts. Nothing is
// written to it, so both byte counts stay 0.
TEST(Program, PrintsThePathAndASummaryWhenStopped) {
    kit::test::UnitProcess unit({"--row", "29"});
    EXPECT_EQ(unit.Path().rfind("/dev/pts/", 0), 0u) << unit.Path();
    EXPECT_TRUE(unit.Running());
    const std::string summary = unit.Stop();
    EXPECT_EQ(unit.Exit(), 0);
    EXPECT_NE(summary.find("row 29 \"518 \""), std::string::npos) << summary;
    EXPECT_NE(summary.find("bytes received 0, sent 0"), std::string::npos) << summary;
}

TEST(Program, ServesADeviceAndStopsOnSigint) {
    kit::test::PtyPair line;  // the unit takes the far end as its device
    kit::test::UnitProcess unit({"--device", line.SlavePath(), "--row", "4"});
    EXPECT_EQ(unit.Path(), line.SlavePath());
    line.Write({0x0F});
    // Waiting for the answer before stopping makes sure the unit has handled the byte; otherwise
    // the signal could come first and the counts in the summary would vary.
    EXPECT_EQ(line.Read(1), std::vector<std::uint8_t>{0});
    const std::string summary = unit.Stop(SIGINT);
    EXPECT_EQ(unit.Exit(), 0);
    EXPECT_NE(summary.find("command byte 0x0F: 1\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("bytes received 1, sent 1"), std::string::npos) << summary;
}

// The cases are an empty command line, values that are refused, an option without its value and an
// unknown option. Each gives exit code 2 and the usage text on standard error.
TEST(Program, WrongCommandLines) {
    const std::string program = kit::test::BinaryPath("unitsim/unitsim").string();
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"--row", "34"},
                                                 {"--row"},
                                                 {"--version", "5.7"},
                                                 {"--row", "3", "--status", "20"},
                                                 {"--row", "3", "--status", "4:6:0"},
                                                 {"--row", "3", "--status", "4:6:x"},
                                                 {"--row", "3", "--wobble"}}) {
        const auto r = kit::test::RunProgram(program, args, {}, {}, 5000);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("usage: unitsim"), std::string::npos);
    }
}

// Help wins over the rest of the line, even over an unknown option after it, and leaves standard
// error empty.
TEST(Program, HelpGoesToStandardOutput) {
    const std::string program = kit::test::BinaryPath("unitsim/unitsim").string();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"--row", "3", "--help"}, {"--help", "--wobble"}}) {
        const auto r = kit::test::RunProgram(program, args, {}, {}, 5000);
        // The number of arguments names the failing case, as the three cases have 1, 3 and 2.
        EXPECT_EQ(r.exitCode, 0) << args.size();
        EXPECT_EQ(r.out.rfind("usage: unitsim", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

// Whatever the command line holds reaches the terminal without control characters.
TEST(Program, MessagesShowNoControlCharacters) {
    kit::test::TempDir dir;
    // The name carries a terminal sequence that sets the window title. The folder really exists,
    // so the refusal comes from the image check and its message has to show the name.
    const std::string folder = (dir / "img\x1b]0;x\x07").string();
    std::filesystem::create_directory(folder);
    const std::string program = kit::test::BinaryPath("unitsim/unitsim").string();
    // Errors in the command line itself end with 2, files that cannot be used with 1. The literal
    // with \x9b is split because a hex escape takes in every hex digit after it, and the 2 would
    // become part of it.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    } const cases[] = {
        {{"--row", "3", "--wob\x1b[2Jble"}, 2},
        {{"--row", "\x1b[31m3"}, 2},
        {{"--row", "3", "--parity",
          "\x9b"
          "2J"},
         2},
        {{"--row", "3", "--image", folder}, 1},
        {{"--row", "3", "--load", (dir / "no\rfile.fs").string()}, 1},
    };
    for (const Case& c : cases) {
        const auto r = kit::test::RunProgram(program, c.args, {}, {}, 5000);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_FALSE(r.err.empty());
        // The bytes must be unsigned: as signed char, those of UTF-8 text would be negative and
        // fail the test against 0x20.
        for (const unsigned char ch : r.err) {
            EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch != 0x7F))
                << "byte " << int(ch) << " in " << r.err;
        }
        // The loop lets bytes from 0x80 up pass, so this control character needs a check of its
        // own: U+009B, the one-character form of ESC [, is C2 9B in UTF-8.
        EXPECT_EQ(r.err.find("\xC2\x9B"), std::string::npos) << r.err;
    }
}

// An image that is not a regular file is refused with a message: a folder crashed the unit, and a
// FIFO held it for ever.
TEST(Program, RefusesAnImageThatIsNotARegularFile) {
    kit::test::TempDir dir;
    const std::string folder = (dir / "folder.img").string();
    const std::string fifo = (dir / "fifo.img").string();
    std::filesystem::create_directory(folder);
    // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would not return.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string program = kit::test::BinaryPath("unitsim/unitsim").string();
    struct Case {
        std::string image;
        const char* message;
    } const cases[] = {
        {folder, "is a folder, not a unit image"},
        {fifo, "is not a regular file"},
    };
    for (const Case& c : cases) {
        const auto r =
            kit::test::RunProgram(program, {"--row", "30", "--image", c.image}, {}, {}, 10000);
        EXPECT_EQ(r.exitCode, 1) << c.image << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// The image is replaced whole, through its symbolic link and with its permissions.
TEST(Program, KeepsTheImageLinkAndPermissions) {
    kit::test::TempDir dir;
    const std::filesystem::path target = dir / "kept.img";
    const std::filesystem::path link = dir / "u.img";
    { kit::test::UnitProcess unit({"--row", "28", "--image", target.string()}); }
    // Set by hand after the first run has made the image, so that the later check shows the mode
    // was carried over from the old file.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    // A relative target is resolved from the folder of the link, so it leads to kept.img beside
    // it.
    std::filesystem::create_symlink("kept.img", link);
    {
        // The new memory size changes the content, which makes it visible whether this run reached
        // the file behind the link.
        kit::test::UnitProcess unit({"--row", "28", "--image", link.string(), "--memory", "4321"});
        ASSERT_FALSE(unit.Path().empty());
    }
    // Renaming a new file onto the link's own path would have turned the link into a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    unitsim::UnitMemory memory(unitsim::ModelOfRow(28));
    std::string error;
    ASSERT_TRUE(memory.Load(target.string(), error)) << error;
    EXPECT_EQ(memory.FreeMemory(), 4321u);
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        static_cast<void>(e);
        ++files;
    }
    // The two are kept.img and u.img; the iterator leaves out the "." and ".." entries.
    EXPECT_EQ(files, 2);
}

// The first unit leaves an image for row 10 when its scope ends. The second must refuse it and
// name the row found in the image, not the one asked for.
TEST(Program, RefusesAnImageOfAnotherRow) {
    kit::test::TempDir dir;
    const std::string image = (dir / "u.img").string();
    { kit::test::UnitProcess unit({"--row", "10", "--image", image}); }
    const auto r = kit::test::RunProgram(kit::test::BinaryPath("unitsim/unitsim").string(),
                                         {"--row", "11", "--image", image}, {}, {}, 5000);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("row 10"), std::string::npos) << r.err;
}

// The first run makes the image without these options, the second gives them on the existing
// image. Reading the file afterwards shows that the values were stored and did not just hold while
// the unit ran.
TEST(Program, CommandLineSetsTheMemoryOfAKeptImage) {
    kit::test::TempDir dir;
    const std::string image = (dir / "u.img").string();
    { kit::test::UnitProcess unit({"--row", "28", "--image", image}); }
    {
        kit::test::UnitProcess unit(
            {"--row", "28", "--image", image, "--memory", "5000", "--codings", "1"});
        ASSERT_FALSE(unit.Path().empty());
    }
    unitsim::UnitMemory memory(unitsim::ModelOfRow(28));
    std::string error;
    ASSERT_TRUE(memory.Load(image, error)) << error;
    EXPECT_EQ(memory.FreeMemory(), 5000u);
    EXPECT_EQ(memory.Codings(), 1);
}

using Line = std::vector<std::uint8_t>;

// Up to n bytes from fd, waiting at most timeout for each.
std::vector<std::uint8_t> readBytes(int fd, std::size_t n,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::vector<std::uint8_t> out;
    while (out.size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) break;
        std::uint8_t b = 0;
        // One byte at a time, so that nothing beyond the n bytes asked for is taken from fd.
        if (read(fd, &b, 1) != 1) break;
        out.push_back(b);
    }
    return out;
}

// A master that starts a block read of the tables and then takes none of the block: the unit
// still ends on SIGTERM with its summary, however much of its answer the line holds.
TEST(Program, StopsWhileTheMasterTakesNoMoreOfABlock) {
    kit::test::TempDir dir;
    const std::string forms = (dir / "big.fs").string();
    {
        // Writes 16 tables of 200 rows with ten numbers each. The number is k * 10 + t, so entry 3
        // of the table with t = 2 is 32. Binary mode keeps the \r\n line ends as written.
        std::ofstream f(forms, std::ios::binary);
        for (int t = 0; t < 16; ++t) {
            f << "# t" << t + 1 << "\r\n";
            for (int i = 0; i < 2000; i += 10) {
                f << "|";
                for (int k = i; k < i + 10; ++k) f << " " << k * 10 + t;
                f << "\r\n";
            }
        }
    }
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid =
        kit::test::SpawnProgram(kit::test::BinaryPath("unitsim/unitsim").string(),
                                {"--row", "30", "--load", forms}, -1, out[1], -1, {}, {out[0]});
    ASSERT_GT(pid, 0) << "unitsim did not start";
    // The test must not keep a write end open: the last read of the summary could then not see the
    // end of the pipe and would wait out its timeout.
    close(out[1]);
    std::string path;
    // Stops at the newline after the path, so that the later output stays in the pipe for the
    // summary check. An empty result, on timeout or end of output, ends the loop too.
    for (Line c = readBytes(out[0], 1); !c.empty() && c[0] != '\n'; c = readBytes(out[0], 1))
        path += static_cast<char>(c[0]);
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;

    // O_NOCTTY keeps the unit's pseudo-terminal from becoming the controlling terminal of the
    // test.
    const int line = open(path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(line, 0);
    termios t{};
    tcgetattr(line, &t);
    // In cooked mode the terminal would echo the unit's answers back to it as input and hold them
    // from the test until a line end.
    cfmakeraw(&t);
    tcsetattr(line, TCSANOW, &t);
    auto ask = [&](std::vector<std::uint8_t> bytes, std::size_t answer) {
        EXPECT_EQ(write(line, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        return readBytes(line, answer);
    };
    // The confirmation word, echoed twice; the header asks for 32032 bytes from the unit.
    EXPECT_EQ(ask({0x03}, 4), (Line{0x00, 0x55, 0xAA, 0xFF}));
    // Each round sends a command byte of its own; these two count in the total checked in the
    // summary.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ask({0x03}, 1), Line{0x00});
        EXPECT_EQ(ask({0x55, 0xAA}, 1), Line{0x00});
    }
    EXPECT_EQ(ask({0x03}, 1), Line{0x00});
    // The length goes low byte first: 0x20, 0x7D is 0x7D20, 32032. The last byte is the exclusive
    // or of the four before it, 0x5C; the 0x00 changes nothing and is left out of the expression.
    EXPECT_EQ(ask({0x20, 0x7D, 0x01, 0x00, 0x20 ^ 0x7D ^ 0x01}, 1), Line{0x00});
    EXPECT_EQ(ask({0x03}, 1), Line{0x00});  // the block follows; none of it is read

    kill(pid, SIGTERM);
    int status = 0;
    bool ended = false;
    // 600 × 50 ms allows 30 seconds. With WNOHANG waitpid returns 0 while the unit still runs, so
    // a hang fails the test instead of blocking it.
    for (int i = 0; i < 600 && !ended; ++i) {  // far more than the unit needs
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Kills and reaps a unit that hangs before the assertion leaves the test, so that no process
    // stays behind.
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "unitsim did not end on SIGTERM";
    // A normal exit with 0 shows that the unit handled SIGTERM itself; death by the signal would
    // not satisfy WIFEXITED.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string summary;
    for (std::uint8_t c : readBytes(out[0], 4096, std::chrono::seconds(1)))
        summary += static_cast<char>(c);
    // The five are the first query, two in the loop, one before the header and one after it.
    EXPECT_NE(summary.find("command byte 0x03: 5\n"), std::string::npos) << summary;
    // Stays open until the unit has ended, since closing it earlier would hang up the line and the
    // unit would no longer face a master that is merely not reading.
    close(line);
    close(out[0]);
}

}  // namespace
