// zemtab-cli's unit commands against the unitsim program on a pseudo-terminal.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/loader/cli/CliOnPort.h"
#include "tests/support/Process.h"
#include "tests/support/Pty.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnitProcess.h"

namespace {

using kit::test::ProcessResult;
using kit::test::UnitProcess;

using clitest::CliOnPort;
using clitest::kJournalEnv;

// Compare lists tables 1 to 4 of this file as absent from an emptied unit, so the expected texts
// below depend on the sample holding four tables.
const std::string kSample = kit::test::SourcePath("examples/tank.fs").string();

// The steps share one unit and build on each other: write fills it, read and the first compare
// need those tables, and clear empties it for the second compare and the last read. A step moved
// elsewhere meets a unit in another state, and its expected text no longer holds.
TEST(UnitCommands, WriteReadCompareClearAgainstUnitsim) {
    kit::test::TempDir dir;
    UnitProcess unit({"--row", "30"});
    ASSERT_FALSE(unit.Path().empty());

    ProcessResult r = CliOnPort({"identify"}, unit.Path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "570 \tГотов\n");

    r = CliOnPort({"write", kSample}, unit.Path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "570 \tГотов\n");
    EXPECT_EQ(r.err, "");

    const std::string out = (dir / "unit.fs").string();
    r = CliOnPort({"read", out}, unit.Path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "570 \tГотов\n");
    // What was read converts to the same tables as the sample.
    const std::string cli = kit::test::BinaryPath("loader/cli/zemtab-cli").string();
    // Both files go through the same convert command, so the check is on the values they hold and
    // not on how the two files are laid out.
    const auto mine = kit::test::RunProgram(cli, {"convert", kSample});
    const auto theirs = kit::test::RunProgram(cli, {"convert", out});
    ASSERT_EQ(theirs.exitCode, 0);
    auto values = [](const std::string& text) {  // the level/volume lines, without titles
        std::string v;
        std::size_t at = 0;
        // Cuts the text at line ends and drops the lines that start with "# ". When the last line
        // has no line end, find gives npos, substr takes the rest, and at is set to the size,
        // which ends the loop. Each kept line gets a line end of its own, so a last line with or
        // without one compares equal.
        while (at < text.size()) {
            const std::size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end - at);
            if (line.rfind("# ", 0) != 0) v += line + "\n";
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return v;
    };
    EXPECT_EQ(values(theirs.out), values(mine.out));

    r = CliOnPort({"compare", kSample}, unit.Path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "570 \tГотов\nOKEY\n");

    r = CliOnPort({"clear"}, unit.Path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "570 \tГотов\n");

    // The unit answers normally here, so the first line still says it is ready; exit code 1 stands
    // for the difference from the project, with one line for each project table the unit lacks.
    r = CliOnPort({"compare", kSample}, unit.Path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out,
              "570 \tГотов\nГрадуировки Ортаны отличны от проекта !\n1\tв БВ нет таблицы\n"
              "2\tв БВ нет таблицы\n3\tв БВ нет таблицы\n4\tв БВ нет таблицы\n");

    const std::string none = (dir / "none.fs").string();
    // An empty unit is not an error for read: it exits with 0 and says that there are no tables,
    // but it must leave no file behind that could pass for a saved project.
    r = CliOnPort({"read", none}, unit.Path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "570 \tГотов\nГрадуировки объёма отсутствуют\n");
    EXPECT_FALSE(std::filesystem::exists(none));

    // Stop hands back the simulator's closing summary, and the exit code is asked for after it. Of
    // the commands run above, only write and clear change the unit, which agrees with the count of
    // 2.
    const std::string summary = unit.Stop();
    EXPECT_EQ(unit.Exit(), 0);
    EXPECT_NE(summary.find("activations 2\n"), std::string::npos) << summary;
}

TEST(UnitCommands, TraceShowsTheTraffic) {
    UnitProcess unit({"--row", "22"});
    // The trace goes to standard error, so standard output still holds the plain result line and
    // nothing else.
    const ProcessResult r = CliOnPort({"identify"}, unit.Path(), {"--trace"});
    EXPECT_EQ(r.out, "512 \tГотов\n");
    // The probe answered 12, then the version read with its three digits and checksum.
    EXPECT_NE(r.err.find(" > f  < c \n"), std::string::npos) << r.err;
    // Bytes are printed in hex without a leading zero: the c above is 12, and 5, 1, 2 here are the
    // digits of the 512 on standard output.
    EXPECT_NE(r.err.find(" > 7  < 0  5  1  2  6 \n"), std::string::npos) << r.err;
}

TEST(UnitCommands, ResultTextsAndMessages) {
    struct Case {
        // Arguments of the simulator for this case. At least two are needed, since unit[1] labels
        // a failed check.
        std::vector<std::string> unit;
        std::vector<std::string> command;
        // Both texts are compared whole, not searched for. The bare link failure in err is
        // completed in the loop with the unit's path, which is known only once the simulator has
        // started.
        std::string out, err;
        int exit;
    };
    // This goes to standard error although the command succeeds with exit code 0, so text there
    // does not by itself mean failure. The cases expect it for units shown as 318 and 320, and not
    // for 570.
    const std::string warning =
        "Внимание ! Чтобы записанный проект стал активным, необходимо переключить питание "
        "'Ортаны'.\n";
    // The label on standard output need not repeat the unit's own digits: version 3.2.7 is shown
    // as 318 and 5.7.9 as 570, while 5.7.17 and 2.0.5 are unsupported and give a question mark.
    // Where the version was read and a later step fails, the label stays and the failure text
    // follows it, as with 517 and too little memory.
    const Case cases[] = {
        // The backup read before the write fails: the write does not start.
        {{"--row", "1"},
         {"write", kSample},
         "203 \tВерсия не поддерживается\n",
         "Версия не поддерживается\nzemtab-cli: Резервная копия таблиц Ортаны не снята, запись "
         "не начата. Версия не поддерживается. Чтобы записать без неё: --no-backup\n",
         1},
        {{"--row", "1"},
         {"write", kSample, "--no-backup"},
         "203 \tВерсия не поддерживается\n",
         "Версия не поддерживается\n",
         1},
        {{"--row", "0"},
         {"identify"},
         "2X0 \tВерсия не поддерживается\n",
         "Версия не поддерживается\n",
         1},
        {{"--version", "5.7.17"},
         {"identify"},
         "?\tВерсия не поддерживается\n",
         "Версия не поддерживается\n",
         1},
        {{"--version", "3.2.7"}, {"write", kSample}, "318 \tГотов\n", warning, 0},
        {{"--version", "5.7.9"}, {"write", kSample}, "570 \tГотов\n", "", 0},
        {{"--version", "2.0.5"},
         {"identify"},
         "?\tВерсия не поддерживается\n",
         "Версия не поддерживается\n",
         1},
        {{"--row", "7"}, {"write", kSample}, "320 \tГотов\n", warning, 0},
        {{"--row", "7"}, {"clear"}, "320 \tГотов\n", warning, 0},
        {{"--row", "30", "--status", "0x14:254"},
         {"clear"},
         "570 \tИнициализация системы\n",
         "Инициализация системы\n",
         1},
        {{"--row", "28", "--memory", "2600"},
         {"write", kSample},
         "517 \tНедостаточно памяти БВ!\n",
         "Недостаточно памяти БВ!\n",
         1},
        {{"--row", "26", "--bad-handshake"},
         {"read", "/nonexistent/x.fs"},
         "516 \tОшибка связи\n",
         "Ошибка связи\n",
         1},
    };
    for (const Case& c : cases) {
        // Each case starts its own simulator, because the version, status and memory are set by
        // start arguments and a write or clear would otherwise carry over into the next case.
        UnitProcess unit(c.unit);
        const ProcessResult r = CliOnPort(c.command, unit.Path(), {"--timeout", "500"});
        EXPECT_EQ(r.out, c.out) << c.unit[1];
        // A failure on the line names the line below it.
        const std::string err =
            c.err == "Ошибка связи\n" ? "Ошибка связи " + unit.Path() + "\n" : c.err;
        EXPECT_EQ(r.err, err) << c.unit[1];
        EXPECT_EQ(r.exitCode, c.exit) << c.unit[1];
    }
}

TEST(UnitCommands, NoUnitOnTheLine) {
    kit::test::TempDir dir;
    // A name inside a fresh temporary directory, so no such device can exist. The version is then
    // unknown, and the result line starts with a question mark in place of a label.
    const std::string missing = (dir / "no-such-tty").string();
    const ProcessResult r = CliOnPort({"identify"}, missing, {"--timeout", "200"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "?\tОшибка связи\n");
    // The result text, and below it (on the same line here) the device and the reason.
    EXPECT_NE(r.err.find("Ошибка связи " + missing + ": нет такого устройства\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("не открыт: нет такого устройства (результат 1)"), std::string::npos)
        << r.err;

    // A port path with control characters reaches the terminal without them.
    const ProcessResult odd = CliOnPort({"identify"}, missing + "\x1b[31m", {"--timeout", "200"});
    EXPECT_EQ(odd.exitCode, 1);
    EXPECT_NE(odd.err.find("не открыт"), std::string::npos) << odd.err;
    EXPECT_EQ(odd.err.find('\x1b'), std::string::npos) << odd.err;
}

TEST(UnitCommands, APortThatIsTheProgramsOwnOutputIsRefused) {
    // `zemtab-cli identify --port A > A`: the port is where the program's output goes. It is
    // refused untouched, and nothing but the result line reaches the far end.
    kit::test::PtyPair line;
    kit::test::TempDir dir;
    const std::string errPath = (dir / "err").string();
    const int in = ::open("/dev/null", O_RDONLY);
    // The same terminal is opened here to become the program's standard output and is named to it
    // again as --port. O_NOCTTY keeps it from becoming the controlling terminal of the test.
    const int out = ::open(line.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    ASSERT_GE(err, 0);
    // The program is started on given descriptors because its output must be this very terminal.
    // The test closes its own copies right after, as the child holds its own.
    const int pid = kit::test::SpawnProgram(
        kit::test::BinaryPath("loader/cli/zemtab-cli").string(),
        {"identify", "--port", line.SlavePath(), "--timeout", "200"}, in, out, err);
    ::close(in);
    ::close(out);
    ::close(err);
    ASSERT_GT(pid, 0);
    // The value -1 does not read as a normal exit, and waitpid with WNOHANG leaves it alone while
    // the child still runs. So if the loop runs out, after 2000 waits of 10 ms or about 20
    // seconds, the check below sees no exit and kills the child; the status is then that of a
    // signal, and the assertion fails instead of the test hanging.
    int status = -1;
    for (int waited = 0; waited < 2000 && waitpid(pid, &status, WNOHANG) != pid; ++waited)
        usleep(10000);
    if (!WIFEXITED(status)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::vector<std::uint8_t> seen = line.Drain(100);
    // The match is exact: one stray byte sent to the line as a request would show up here. The
    // bare line end also means that the pair must pass a line feed through without adding a
    // carriage return.
    EXPECT_EQ(std::string(seen.begin(), seen.end()), "?\tОшибка связи\n");
    const std::string said = kit::test::ReadFile(errPath);
    EXPECT_NE(
        said.find("не открыт: терминал самой программы, а не последовательная линия (результат 1)"),
        std::string::npos)
        << said;
}

TEST(UnitCommands, WrongCommandLines) {
    const std::string cliPath = kit::test::BinaryPath("loader/cli/zemtab-cli").string();
    // These run without a port, and the arguments alone decide the outcome: an absent operand, one
    // too many, an option without its value, a value outside the known words. Exit code 2 marks
    // such a usage error, as opposed to 1 for a command that failed in its work.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"write"},
                                                 {"read"},
                                                 {"compare"},
                                                 {"identify", "extra"},
                                                 {"clear", "--baud"},
                                                 {"write", kSample, "--parity", "sideways"}}) {
        const ProcessResult r = kit::test::RunProgram(cliPath, args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_EQ(r.out, "");
    }
}

TEST(UnitCommands, UnitsimFilledFromAFormFile) {
    kit::test::TempDir dir;
    // Three simulator runs share this image one after another: the first is filled by --load, the
    // second must find the tables without it, and the third must find them gone after the clear.
    // The first run's block ends it before the second opens the file.
    const std::string image = (dir / "unit.img").string();
    {
        UnitProcess unit({"--row", "15", "--load", kSample, "--image", image});
        const ProcessResult r = CliOnPort({"compare", kSample}, unit.Path());
        EXPECT_EQ(r.out, "3253 \tГотов\nOKEY\n");
    }
    // The image keeps the tables for the next run.
    UnitProcess again({"--row", "15", "--image", image});
    EXPECT_EQ(CliOnPort({"compare", kSample}, again.Path()).out, "3253 \tГотов\nOKEY\n");
    ASSERT_EQ(CliOnPort({"clear"}, again.Path()).exitCode, 0);
    // The object lives on to the end of the test, so the simulator is stopped explicitly before
    // the next one opens the same image.
    again.Stop();
    UnitProcess cleared({"--row", "15", "--image", image});
    EXPECT_EQ(CliOnPort({"compare", kSample}, cleared.Path()).out,
              "3253 \tГотов\nГрадуировки Ортаны отличны от проекта !\n1\tв БВ нет таблицы\n"
              "2\tв БВ нет таблицы\n3\tв БВ нет таблицы\n4\tв БВ нет таблицы\n");
}

// The areas unitsim keeps in its image: after an 8-byte mark and the row, the configuration
// block, the directory and the table data, each as a 32-bit length and its bytes.
std::vector<std::vector<std::uint8_t>> imageAreas(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(f)),
                                      std::istreambuf_iterator<char>());
    std::vector<std::vector<std::uint8_t>> areas;
    // The 8 bytes of the mark and 4 of the row come first, so the first length starts at byte 12.
    std::size_t at = 12;
    // A file that is too short yields fewer than three areas instead of a read past its end, so
    // callers must check the count before they index the result.
    for (int i = 0; i < 3 && at + 4 <= b.size(); ++i) {
        // The length has its low byte first: 0C 00 00 00 is 12. The top byte is widened before its
        // shift, since a value of 0x80 or more shifted by 24 would not fit in an int.
        const std::size_t n = b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                              (static_cast<std::size_t>(b[at + 3]) << 24);
        at += 4;
        if (at + n > b.size()) break;
        areas.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(at),
                           b.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    }
    return areas;
}

// Two small tables written by zemtab-cli land in the unit as the bytes worked out by hand:
// 0, 10, 25, 45, 70 in coding 0 is 00 00, 0A 00, then the second differences 5, 5, 5; and 5, 300,
// 700 is 05 00, 27 01 (295), then 69 (105).
TEST(UnitCommands, UnitHoldsTheTablesPackedByteForByte) {
    kit::test::TempDir dir;
    const std::string forms = (dir / "small.fs").string();
    {
        std::ofstream f(forms, std::ios::binary);
        f << "# one\r\n|  0 10 25 45 70\r\n# two\r\n| 5 300 700\r\n";
    }
    using Bytes = std::vector<std::uint8_t>;
    // A table of n points takes 4 + (n - 2) bytes here: 7 for the five points and 5 for the three.
    // The second follows at once at offset 7, with no padding to an even address. Its last byte is
    // (700 - 300) - (300 - 5) = 400 - 295 = 105.
    const Bytes tables = {0x00, 0x00, 0x0A, 0x00, 0x05, 0x05, 0x05, 0x05, 0x00, 0x27, 0x01, 0x69};
    // Channel 1: table 1 of 5 points; channel 2: table 2 of 3 points; the rest none.
    Bytes entries(96, 0);
    // Each of the 16 channels has an entry of 6 bytes, 96 in all, with the table number at offset
    // 0 and the point count at offset 4. Channel 2 therefore starts at byte 6 and has its count at
    // byte 10.
    entries[0] = 1;
    entries[4] = 5;
    entries[6] = 2;
    entries[10] = 3;

    struct Case {
        const char* row;
        std::size_t entriesAt;  // in the directory (after its coding word) or the block
        // Offset of the first channel's word in the configuration block; 0 means that this unit
        // keeps its entries in the directory instead.
        std::size_t channelWordAt;
    };
    // The two rows keep the same entries in different places: row 30 in the directory at byte 2,
    // row 12 in the configuration block at byte 358. The packed table data must be the same for
    // both.
    for (const Case& c : {Case{"30", 2, 0}, Case{"12", 358, 6}}) {
        SCOPED_TRACE(c.row);
        const std::string image = (dir / (std::string("unit") + c.row + ".img")).string();
        {
            // The block ends the simulator before its image is read below.
            UnitProcess unit({"--row", c.row, "--image", image});
            ASSERT_EQ(CliOnPort({"write", forms}, unit.Path()).exitCode, 0);
        }
        const auto areas = imageAreas(image);
        ASSERT_EQ(areas.size(), 3u);
        EXPECT_EQ(areas[2], tables);
        const bool cfgBlock = c.channelWordAt != 0;
        const Bytes& where = cfgBlock ? areas[0] : areas[1];
        // Guards the iterators below: for row 12 the block must hold at least 358 + 96 = 454
        // bytes.
        ASSERT_GE(where.size(), c.entriesAt + 96);
        EXPECT_EQ(Bytes(where.begin() + static_cast<std::ptrdiff_t>(c.entriesAt),
                        where.begin() + static_cast<std::ptrdiff_t>(c.entriesAt + 96)),
                  entries);
        if (cfgBlock) {
            // The channel words are two bytes apart from byte 6, so channel 1 of this count from 0
            // is at byte 8. The bit of value 4 must be set for the two channels that were given a
            // table and clear for the other 14.
            for (int j = 0; j < 16; ++j)
                EXPECT_EQ((where[c.channelWordAt + 2 * j] & 4) != 0, j < 2) << "channel " << j;
        } else {
            EXPECT_EQ(where[0] | (where[1] << 8), 0);  // coding 0
        }
    }
}

}  // namespace

// A unit table that falls below 0 litres cannot be saved as a ".fs" file, where a minus sign only
// separates values: it would read back without its sign. read refuses and writes nothing.
TEST(UnitCommands, ReadRefusesVolumesBelowZero) {
    kit::test::TempDir dir;
    const std::string forms = (dir / "falling.f1").string();
    // The simulator loads this form itself, so the value below 0 gets into the unit without
    // passing through the write command.
    kit::test::WriteFile(forms, "# falling\r\n| 0 0\r\n| 300 -3");
    UnitProcess unit({"--row", "30", "--load", forms});
    const std::string out = (dir / "unit.fs").string();
    const ProcessResult r = CliOnPort({"read", out}, unit.Path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("таблица 1: объёмы ниже 0"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
}

namespace {

// The unit's memory set by hand through exchange: a directory (channel 0 uses table `table` of
// `points` points, in coding 0) and the table data area.
void storeTables(const std::string& port, int table, int points, const std::string& data,
                 int dataLength) {
    std::string directory;
    // 98 bytes are the 2-byte coding word and 16 entries of 6 bytes. Past the coding word, the
    // first entry has its table number at 0 + 2 = 2 and its point count at 4 + 2 = 6; the rest
    // stay 0, which leaves the other channels without a table.
    for (int i = 0; i < 98; ++i) {
        int byte = 0;
        if (i == 2) byte = table;
        if (i == 6) byte = points;
        char hex[4];
        // Two digits a byte, so table and points must stay within 0 to 255: a larger number would
        // print a third digit and shift the bytes after it.
        std::snprintf(hex, sizeof hex, "%02X", byte);
        directory += hex;
    }
    const std::string cliPath = kit::test::BinaryPath("loader/cli/zemtab-cli").string();
    // A failed ASSERT returns from the lambda only, which is why it has to return void. The length
    // must agree with the number of bytes given; the hex digits may stand with blanks between the
    // bytes, as in the table data, or without, as in the directory.
    const auto write = [&](const char* code, int length, const std::string& bytes) {
        const ProcessResult r = kit::test::RunProgram(
            cliPath, {"exchange", "--port", port, "--code", code, "--block", "--direction", "2",
                      "--length", std::to_string(length), "--data", bytes});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    };
    // Code 3 takes the table data and code 4 the directory that says how to divide it.
    write("3", dataLength, data);
    write("4", 98, directory);
}

// read saves only what a project loads back: a table of 0 or 1 points (a directory that skips
// table 1 gives it 0) would make a file that check refuses.
TEST(UnitCommands, ReadRefusesTablesAProjectCannotLoad) {
    struct Case {
        const char* what;
        // The channel's entry as storeTables puts it in the directory. With table 2 named and no
        // entry for table 1, read finds table 1 with 0 points, and the message names table 1 and
        // not the one in use.
        int table, points;
        std::string data;
        int dataLength;
        const char* message;
    } const cases[] = {
        {"table 1 skipped", 2, 3, "00 00 05 00 01 00 00", 7, "таблица 1: точек 0,"},
        {"one point", 1, 1, "05 00 00", 3, "таблица 1: точек 1,"},
        {"no point", 1, 0, "00 00", 2, "таблица 1: точек 0,"},
    };
    for (const Case& c : cases) {
        kit::test::TempDir dir;
        UnitProcess unit({"--row", "30"});
        storeTables(unit.Path(), c.table, c.points, c.data, c.dataLength);
        const std::string out = (dir / "unit.fs").string();
        const ProcessResult r = CliOnPort({"read", out}, unit.Path());
        EXPECT_EQ(r.exitCode, 1) << c.what;
        // The result line still says ready, because the exchange with the unit went well; exit
        // code 1 comes from refusing to save what was read.
        EXPECT_EQ(r.out, "570 \tГотов\n") << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
    }
}

// read judges OUT before it asks the unit: the new extension must not turn it into the name of
// another file.
TEST(UnitCommands, ReadNeverReplacesAFileItWasNotGiven) {
    kit::test::TempDir dir;
    UnitProcess unit({"--row", "30", "--load", kSample});
    kit::test::WriteFile(dir / "unit.fs", "kept");
    // The name unit.f1 would be saved as unit.fs, which exists and was not the name given. The
    // empty standard output shows that the refusal came before any result line from the unit.
    ProcessResult r = CliOnPort({"read", (dir / "unit.f1").string()}, unit.Path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("а такой файл уже есть"), std::string::npos) << r.err;
    EXPECT_EQ(kit::test::ReadFile(dir / "unit.fs"), "kept");
    // An empty name is a usage error with code 2, unlike the name clash above, which gives 1.
    r = CliOnPort({"read", ""}, unit.Path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    // Given by its own name, the existing file may be replaced. The compare that follows proves
    // that it now holds the unit's tables and no longer the text "kept".
    r = CliOnPort({"read", (dir / "unit.fs").string()}, unit.Path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(CliOnPort({"compare", (dir / "unit.fs").string()}, unit.Path()).out,
              "570 \tГотов\nOKEY\n");
}

// Standard output on a full device: no unit command may report its work as done.
TEST(UnitCommands, LostOutputFails) {
    kit::test::TempDir dir;
    UnitProcess unit({"--row", "30"});
    // The unit stays empty throughout, so compare would exit with 1 for a difference if its output
    // could be written; the 2 expected below can only come from the lost output.
    const std::vector<std::vector<std::string>> cases = {
        {"identify"},
        {"compare", kSample},
        {"read", (dir / "none.fs").string()},  // the unit holds no tables yet
        {"exchange", "--code", "0x07", "--length", "3"},
        {"--help"},
        {"write", "--help"},
    };
    // A copy of each case, since the port is inserted into it. It goes right after the command's
    // name, as in identify --port PATH; the help cases need no unit and are left as they are.
    for (std::vector<std::string> args : cases) {
        if (args[0] != "--help" && args.back() != "--help") {
            args.insert(args.begin() + 1, {"--port", unit.Path()});
        }
        // Writes to /dev/full fail with "no space left", though opening it succeeds, so the loss
        // shows only when the program writes or flushes its output.
        const int full = open("/dev/full", O_WRONLY);
        ASSERT_GE(full, 0);
        const std::string errPath = (dir / "err").string();
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(err, 0);
        const int pid =
            kit::test::SpawnProgram(kit::test::BinaryPath("loader/cli/zemtab-cli").string(), args,
                                    -1, full, err, kJournalEnv);
        close(full);
        close(err);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << args[0];
        // compare, as cmp: a verdict that never reached its reader is trouble, not a difference.
        EXPECT_EQ(WEXITSTATUS(status), args[0] == "compare" ? 2 : 1) << args[0];
        EXPECT_NE(kit::test::ReadFile(errPath).find("стандартный вывод не записан"),
                  std::string::npos)
            << args[0];
    }
}

TEST(UnitCommands, OptionValuesAndUnknownOptions) {
    const std::string cliPath = kit::test::BinaryPath("loader/cli/zemtab-cli").string();
    // Numbers must be plain decimal digits: a sign, a leading blank, a unit suffix, a hex prefix
    // or an empty text is refused, and so are a time-out of 0 and one too large, 99999999999.
    // Unknown options are refused wherever they stand, and so is a value joined to its option with
    // an equals sign. Each case needs two arguments at least, as args[1] labels a failure.
    const std::vector<std::vector<std::string>> cases = {
        {"identify", "--timeout", "0"},    {"identify", "--timeout", "-5"},
        {"identify", "--timeout", "+5"},   {"identify", "--timeout", " 5"},
        {"identify", "--timeout", "5ms"},  {"identify", "--timeout", "0x10"},
        {"identify", "--timeout", ""},     {"identify", "--timeout", "99999999999"},
        {"identify", "--baud", " 9600"},   {"identify", "--data-bits", "+8"},
        {"identify", "--wobble"},          {"clear", "-x"},
        {"write", kSample, "--verbose"},   {"compare", "--quiet", kSample},
        {"read", "out.fs", "--port=COM2"}, {"exchange", "--code", "7", "--length", "0", "--x"},
    };
    for (const auto& args : cases) {
        const ProcessResult r = kit::test::RunProgram(cliPath, args);
        EXPECT_EQ(r.exitCode, 2) << args[0] << " " << args[1];
        EXPECT_EQ(r.out, "");
        // The usage text must be that of the command given, not a general one.
        EXPECT_NE(r.err.find("usage: zemtab-cli " + args[0]), std::string::npos) << r.err;
    }
}

}  // namespace
