// zemtab-cli check, convert and import, run as a program on real files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

using kit::test::BinaryPath;
using kit::test::ProcessResult;
using kit::test::ReadFile;
using kit::test::SourcePath;
using kit::test::TempDir;
using kit::test::WriteFile;
using Args = std::vector<std::string>;

// Runs check, convert, import and lint as child processes on small files written for each test and
// pins exit status, standard output and standard error, mostly byte for byte. check prints a
// summary line per table, convert the numbers at 10 mm steps, import a new form file, and lint its
// findings. Several tests feed one command's output to another, so a change in a written format
// also shows where it is read back. Titles lie in the form files in code page 1251 and are printed
// in UTF-8.
ProcessResult cli(const std::vector<std::string>& args) {
    return kit::test::RunProgram(BinaryPath("loader/cli/zemtab-cli").string(), args);
}

// "РГС-50 №2" in code page 1251, and as UTF-8.
const std::string kTitle1251 =
    "\xD0\xC3\xD1-50 \xB9"
    "2";
// Must spell the same title as the bytes above. Their literal is split before the "2" because a
// hex escape takes in as many hex digits as follow, and \xB92 would be one escape.
const std::string kTitleUtf8 = "РГС-50 №2";

// gtest makes a new fixture, and with it a new folder, for each test, so tests can reuse file
// names without meeting each other's files.
class FormCommands : public ::testing::Test {
protected:
    // Returns the full path, ready to be passed as an argument. Writing the same name again
    // replaces the file, which the test with 16, 17 and 20 tables relies on.
    std::string file(const std::string& name, const std::string& text) {
        WriteFile(dir / name, text);
        return (dir / name).string();
    }

    TempDir dir;
};

TEST_F(FormCommands, CheckSampleProject) {
    const ProcessResult r = cli({"check", SourcePath("examples/tank.fs").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("1\tOK \t5960\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Резервуар РВС-100 №1"), std::string::npos) << r.out;
    // One line per table and nothing else: the sample holds four tables.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4);
}

TEST_F(FormCommands, CheckSamplesOfEveryKind) {
    for (const char* name : {"examples/tank.fs1", "examples/tank.fs2", "examples/tank.f1"}) {
        const ProcessResult r = cli({"check", SourcePath(name).string()});
        EXPECT_EQ(r.exitCode, 0) << name << r.err;
        // rfind with position 0 asks whether the text starts with the pattern; the tests here use
        // it throughout for that.
        EXPECT_EQ(r.out.rfind("1\tOK \t", 0), 0u) << name << r.out;
    }
}

TEST_F(FormCommands, CheckLinesAndMarks) {
    const std::string path = file("c.fs", "# " + kTitle1251 +
                                              "\r\n| 0 100 300 400\r\n# wide\r\n| 0 100 329\r\n"
                                              "#\x1b[31mred\r\n| 0 1\r\n");
    const ProcessResult r = cli({"check", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The columns are the table's number, its mark, the top level, the last volume and the title.
    // Four points at 10 mm steps end at 30 mm. In the second table the steps are 100 and 229; they
    // differ by 129, past the 127 that lint names as the limit, hence the star. The escape byte in
    // the third title is printed as "?".
    EXPECT_EQ(r.out, "1\tOK \t30\t400\t" + kTitleUtf8 +
                         "\n"
                         "2\tOK*\t20\t329\twide\n"
                         "3\tOK \t10\t1\t?[31mred\n");
}

TEST_F(FormCommands, CheckShowsFormsThatDoNotConvert) {
    const std::string path = file("q.f1", "# a\r\n| 0 0\r\n| -20 ?\r\n");
    const ProcessResult r = cli({"check", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Shows the last row's cells as they stand in the file, since "?" gives no number to print.
    // The mark "-" tells that the table does not convert, and check still exits with 0: it
    // reports, it does not judge.
    EXPECT_EQ(r.out, "1\t-\t-20\t?\ta\n");
}

TEST_F(FormCommands, ConvertPrintsTheNumericTables) {
    const std::string path = file("k.f1", "# " + kTitle1251 +
                                              "\r\n| 0 0\r\n| 1000 100\r\n| 2000 300\r\n"
                                              "# two\r\n| 500 250\r\n| 1000 500\r\n");
    const ProcessResult r = cli({"convert", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string expected = "# " + kTitleUtf8 + "\n";
    // Levels in this form are tenths of a millimetre, so the points are 100 at 100 mm and 300 at
    // 200 mm. Volumes rise by 10 a row up to 100 and by 20 after it. The last row, 320 at 210 mm,
    // lies one step past the last level and continues the final slope.
    const int first[] = {0,   10,  20,  30,  40,  50,  60,  70,  80,  90,  100,
                         120, 140, 160, 180, 200, 220, 240, 260, 280, 300, 320};
    for (int i = 0; i < 22; ++i)
        expected += std::to_string(10 * i) + "\t" + std::to_string(first[i]) + "\n";
    expected += "# two\n";
    // This table starts at 50 mm, yet the rows begin at 0: the line through 250 at 50 mm and 500
    // at 100 mm is carried down to 0, and one step up to 550 at 110 mm.
    for (int i = 0; i < 12; ++i)
        expected += std::to_string(10 * i) + "\t" + std::to_string(50 * i) + "\n";
    EXPECT_EQ(r.out, expected);
}

TEST_F(FormCommands, ConvertCubicMetres) {
    const std::string path = file("m.fs1", "# m3\n0\n1.2345\n2,5\n0.001\n");
    const ProcessResult r = cli({"convert", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Cubic metres become litres by a factor of 1000, with either a point or a comma as decimal
    // sign. 1.2345 gives 1234.5 and is written as 1234. One value per row, so the level is the
    // row's index times 10.
    EXPECT_EQ(r.out, "# m3\n0\t0\n10\t1234\n20\t2500\n30\t1\n");
}

TEST_F(FormCommands, ConvertReportsTablesThatFail) {
    const std::string path =
        file("f.f1", "# good\r\n| 0 0\r\n| 100 10\r\n# bad\r\n| 0 0\r\n| 100 ?\r\n");
    const ProcessResult r = cli({"convert", path});
    EXPECT_EQ(r.exitCode, 1);
    // The failing table still gets its title line, without rows, and the good one is printed in
    // full; just the exit status and the message tell that something is missing.
    EXPECT_EQ(r.out, "# good\n0\t0\n10\t10\n20\t20\n# bad\n");
    EXPECT_EQ(r.err, "zemtab-cli: таблица 2 не преобразуется\n");
}

TEST_F(FormCommands, ImportKeepsTitleBytesAndWritesKindOne) {
    const std::string path = file("k.f1", "# " + kTitle1251 + "\r\n| 0 0\r\n| 200 7\r\n");
    const std::string out = (dir / "main.txt").string();
    const ProcessResult r = cli({"import", path, out});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, (dir / "main.fs").string() + "\n");
    // 7 litres at 20 mm give 3.5 at 10 mm and 10.5 at 30 mm, one step past the end; both lose
    // their fraction, hence 0 3 7 10. The title's bytes are copied unchanged, and the file ends
    // without a newline.
    EXPECT_EQ(ReadFile(dir / "main.fs"),
              "\r\n\r\n# " + kTitle1251 + "\r\n\r\n|       0      3      7     10");
    // The .txt in OUT is replaced by .fs, so no file of the given name may appear; the printed
    // path is the real one.
    EXPECT_FALSE(std::filesystem::exists(out));

    // The written file has to read back: four points end at 30 mm with 10 litres.
    const ProcessResult again = cli({"check", (dir / "main.fs").string()});
    EXPECT_EQ(again.out, "1\tOK \t30\t10\t" + kTitleUtf8 + "\n");
}

TEST_F(FormCommands, ImportRefusesTablesThatDoNotConvert) {
    // The second volume is a well-formed number but far too large, and gets the same message as a
    // cell that is no number. One such table stops the whole import, the good first one included.
    const std::string path = file("k.fs", "# a\r\n| 0 1\r\n# b\r\n| 0 99999999999\r\n");
    const ProcessResult r = cli({"import", path, (dir / "out.fs").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "zemtab-cli: таблица 2 не преобразуется\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.fs"));
}

TEST_F(FormCommands, ImportRefusesVolumesBelowZero) {
    // The second table falls below 0 litres; written to a ".fs" file, "-1" would read back as 1.
    const std::string path =
        file("n.f1", "# up\r\n| 0 0\r\n| 300 3\r\n# down\r\n| 0 0\r\n| 300 -3\r\n");
    const ProcessResult r = cli({"import", path, (dir / "out.fs").string()});
    EXPECT_EQ(r.exitCode, 1);
    // The path is printed on success alone, so an empty output goes together with the missing file
    // checked below.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "zemtab-cli: таблица 2: объёмы ниже 0, их не вмещает файл формы\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.fs"));
}

TEST_F(FormCommands, ImportCannotWrite) {
    const std::string path = file("k.fs", "# a\r\n| 0 1\r\n");
    // The folder "none" is never created, so the failure comes from opening the output, after the
    // input was read without complaint.
    const ProcessResult r = cli({"import", path, (dir / "none" / "out.fs").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Невозможно записать файл!\n");
}

// Below "Неизвестная форма!" and "Файл испорчен!": the path and why it was not read.
std::string unknownForm(const std::string& path) {
    return "Неизвестная форма!\n" + path + ": имя без расширения формы (.fs, .fs1, .fs2, .f1)\n";
}

std::string unread(const std::string& path, const std::string& reason) {
    return "Файл испорчен!\n" + path + ": " + reason + "\n";
}

TEST_F(FormCommands, BadInputGetsItsMessage) {
    std::filesystem::create_directory(dir / "folder.fs");
    const std::string fifo = (dir / "fifo.fs").string();
    // Nobody writes to this fifo, so a plain blocking open for reading would hang the command and
    // the test with it. The message shows that the kind of file is looked at first.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string binary;
    // 37 is odd, so 256 steps in a row give each byte value once. "#" is replaced by 0, which
    // leaves the file without a title line and makes "no tables" the expected answer.
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 37 + 11) % 256 == '#' ? 0 : (i * 37 + 11) % 256);
    binary[0] = 'x';
    // The messages come in three kinds: a name whose extension is not a form, ".FS" in capitals
    // included; a path that cannot be read, with the reason; and a file that was read but holds
    // nothing usable.
    struct Case {
        std::string path;
        std::string err;
    } const cases[] = {
        {file("a.FS", "# a\r\n| 1 2\r\n"), unknownForm((dir / "a.FS").string())},
        {(dir / "no-extension").string(), unknownForm((dir / "no-extension").string())},
        {(dir / "missing.fs").string(),
         unread((dir / "missing.fs").string(), "нет такого файла или каталога")},
        {(dir / "missing.csv").string(),
         unread((dir / "missing.csv").string(), "нет такого файла или каталога")},
        {(dir / "folder.fs").string(), unread((dir / "folder.fs").string(), "это каталог")},
        {fifo, unread(fifo, "не обычный файл")},
        {file("h.fs", "# header without data\r\n"), " Ошибка формы! \n"},
        {file("b.fs2", binary),
         "zemtab-cli: " + (dir / "b.fs2").string() + ": в файле нет таблиц\n"},
        {file("e.fs", ""), "zemtab-cli: " + (dir / "e.fs").string() + ": в файле нет таблиц\n"},
    };
    // The three commands must answer the same input with the same text, so a message changed for
    // one of them fails here.
    for (const Case& c : cases) {
        for (const char* command : {"check", "convert"}) {
            const ProcessResult r = cli({command, c.path});
            EXPECT_EQ(r.exitCode, 1) << command << " " << c.path;
            EXPECT_EQ(r.err, c.err) << command << " " << c.path;
            EXPECT_EQ(r.out, "") << command << " " << c.path;
        }
        const ProcessResult r = cli({"import", c.path, (dir / "out.fs").string()});
        EXPECT_EQ(r.exitCode, 1) << c.path;
        EXPECT_EQ(r.err, c.err) << c.path;
    }
}

TEST_F(FormCommands, HugeLineAndBinaryAfterHeader) {
    // One data line with as many points as the unit's directory can count, then binary bytes.
    const auto text = [](int points) {
        std::string t = "# big\n|";
        for (int i = 0; i < points; ++i) t += " 1";
        t += "\n# bin\n| 5 6 ";
        // Newlines are replaced by 0 so that the binary bytes stay on the data line. Just the 5
        // and the 6 before them count as points, which gives top level 10 and volume 6 below.
        for (int i = 0; i < 2000; ++i) t += static_cast<char>(i % 256 == '\n' ? 0 : i % 256);
        return t;
    };
    const ProcessResult r = cli({"check", file("big.fs", text(65535))});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // 65535 points end at (65535 - 1) * 10 = 655340 mm.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "1\tOK \t655340\t1\tbig");
    // One point more, and no unit can hold the table: the file still opens, that table marked
    // "-" with its rows past the limit not stored, the table beside it as it is; lint names the
    // row.
    const ProcessResult over = cli({"check", file("over.fs", text(65536))});
    EXPECT_EQ(over.exitCode, 0) << over.err;
    // The top level is the same as with one point less, because the row past the limit is not
    // stored. lint names that row by the level it would have had: (65536 - 1) * 10 = 655350.
    EXPECT_EQ(over.out, "1\t-\t655340\t1\tbig\n2\tOK \t10\t6\tbin\n");
    EXPECT_EQ(over.err, "");
    const ProcessResult lint = cli({"lint", (dir / "over.fs").string()});
    EXPECT_EQ(lint.exitCode, 1);
    EXPECT_NE(lint.out.find("1\t655350\tв файле больше 65535 записей, с записи 65536 не прочитаны"),
              std::string::npos)
        << lint.out;
}

TEST_F(FormCommands, OutputThatCannotBeWrittenFails) {
    // Standard output on a full device: no command may report its work as done.
    const std::string good = file("g.fs", "# a\r\n| 0 1 2\r\n");
    const std::vector<std::vector<std::string>> cases = {
        {"check", good}, {"convert", good}, {"import", good, (dir / "out").string()}};
    for (const auto& args : cases) {
        // Linux opens /dev/full without complaint and fails each write to it with "no space left",
        // so the error can surface as late as the final flush of buffered output.
        const int full = open("/dev/full", O_WRONLY);
        ASSERT_GE(full, 0);
        const std::string errPath = (dir / "err").string();
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(err, 0);
        // Spawned by hand instead of through cli(), which captures standard output and could not
        // put the full device in its place.
        const int pid = kit::test::SpawnProgram(BinaryPath("loader/cli/zemtab-cli").string(), args,
                                                -1, full, err);
        close(full);
        close(err);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // WEXITSTATUS has a meaning only after a normal exit, so a crash has to stop the test
        // here.
        ASSERT_TRUE(WIFEXITED(status)) << args[0];
        EXPECT_EQ(WEXITSTATUS(status), 1) << args[0];
        EXPECT_EQ(ReadFile(errPath),
                  "zemtab-cli: стандартный вывод не записан: нет места на устройстве\n")
            << args[0];
    }
}

// The files named here do not exist. Exit status 2 instead of 1 shows that the number of operands
// is checked before a file is touched.
TEST_F(FormCommands, WrongCommandLine) {
    const std::vector<std::vector<std::string>> cases = {{"check"},
                                                         {"check", "a.fs", "b.fs"},
                                                         {"convert"},
                                                         {"import", "a.fs"},
                                                         {"import", "a", "b", "c"}};
    for (const auto& args : cases) {
        const ProcessResult r = cli(args);
        EXPECT_EQ(r.exitCode, 2) << args.size();
        EXPECT_EQ(r.err.rfind("usage: zemtab-cli " + args[0], 0), 0u) << r.err;
    }
}

}  // namespace

namespace {

TEST_F(FormCommands, HelpGoesToStandardOutput) {
    // --help wins over whatever else is wrong or missing: import lacks its OUT here and read has a
    // port but no file. It is the requested output, so it goes to standard output with status 0,
    // unlike the usage text after an error.
    struct Case {
        std::vector<std::string> args;
        const char* first;  // the first line of the usage
    } const cases[] = {
        {{"--help"}, "usage: zemtab-cli COMMAND ..."},
        {{"check", "--help"}, "usage: zemtab-cli check FILE"},
        {{"import", "a.fs", "--help"}, "usage: zemtab-cli import FILE OUT"},
        {{"read", "--port", "COM2", "--help"}, "usage: zemtab-cli read OUT [LINK]"},
        {{"exchange", "--help"}, "usage: zemtab-cli exchange [LINK] --code C"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = cli(c.args);
        EXPECT_EQ(r.exitCode, 0) << c.first;
        EXPECT_EQ(r.out.rfind(c.first, 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
    // Whatever follows "--" is an operand, also "--help": here a form file of that name.
    const ProcessResult r = cli({"check", "--", "--help"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, unknownForm("--help"));
}

TEST_F(FormCommands, UnknownOptionsAreUsageErrors) {
    const std::string good = file("g.fs", "# a\r\n| 0 1 2\r\n");
    // Unknown options stand before, between and after the operands. One carries an escape
    // sequence, which the message must not pass on, and the last case has an unknown command.
    const std::vector<std::vector<std::string>> cases = {
        {"check", "--wobble", good},
        {"check", good, "-v"},
        {"convert", "--verbose", good},
        {"import", good, "--force", (dir / "out.fs").string()},
        {"import", "--\x1b[2J", good, (dir / "out.fs").string()},
        {"frobnicate", good},
    };
    for (const auto& args : cases) {
        const ProcessResult r = cli(args);
        EXPECT_EQ(r.exitCode, 2) << args[1];
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: zemtab-cli"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    }
    // Two of the cases name this file as OUT; a refused command line must not get as far as
    // writing it.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.fs"));
    // After "--" a name that begins with "-" is a file.
    const std::string dashed = file("-dashed.fs", "# a\r\n| 0 1 2\r\n");
    // Status 1, not 2: the name is taken as a file, which is then not found because the command
    // does not run in the test's folder.
    EXPECT_EQ(cli({"check", "--", "-dashed.fs"}).exitCode, 1);  // not in the test's folder
    const ProcessResult r = cli({"check", "--", dashed});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1\tOK \t20\t2\ta\n");
}

// import writes OUT with the extension of the project's files; where that turns OUT into the name
// of another file, that file is not replaced.
TEST_F(FormCommands, ImportNeverReplacesAFileItWasNotGiven) {
    const std::string source = file("tank.f1", "# a\r\n| 0 0\r\n| 200 7\r\n");
    const std::string tankFs = (dir / "tank.fs").string();
    WriteFile(tankFs, "# kept\r\n| 1 2 3\r\n");

    // The source is given as OUT too. Its name would become tank.fs, a file the user never
    // mentioned, so the import stops and the message says how to ask for the replacement.
    ProcessResult r = cli({"import", source, source});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "zemtab-cli: " + source + " записался бы как " + tankFs +
                         ", а такой файл уже есть; чтобы заменить его, укажите OUT " + tankFs +
                         "\n");
    EXPECT_EQ(ReadFile(tankFs), "# kept\r\n| 1 2 3\r\n");

    // Named as OUT, it is replaced.
    r = cli({"import", source, tankFs});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, tankFs + "\n");
    EXPECT_EQ(ReadFile(tankFs), "\r\n\r\n# a\r\n\r\n|       0      3      7     10");

    // A link of the new name counts as a file, even when it leads nowhere.
    std::filesystem::create_symlink(dir / "nowhere.fs", dir / "linked.fs");
    r = cli({"import", source, (dir / "linked.txt").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere.fs"));

    // Without a file of the new name the import goes ahead.
    r = cli({"import", source, (dir / "fresh.txt").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "fresh.fs"));

    // An empty OUT is a usage error. Adding the extension to it would give a hidden file called
    // ".fs".
    r = cli({"import", source, ""});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.rfind("zemtab-cli: OUT пуст\nusage: zemtab-cli import FILE OUT\n", 0), 0u)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / ".fs"));
}

// A table the unit cannot hold as it stands is marked "-", so that no write is offered for it; its
// numbers still convert.
TEST_F(FormCommands, TableTheUnitCannotHold) {
    const std::string path = file("big.fs", "# ok\r\n| 0 10 20\r\n# t\r\n| 40000 40010 40020\r\n");
    ProcessResult r = cli({"check", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // 40000 does not fit a signed 16-bit number, whose top is 32767. The steps of 10 are harmless;
    // the first value alone earns the mark.
    EXPECT_EQ(r.out, "1\tOK \t20\t20\tok\n2\t-\t20\t40020\tt\n");
    r = cli({"convert", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "# ok\n0\t0\n10\t10\n20\t20\n# t\n0\t40000\n10\t40010\n20\t40020\n");
    r = cli({"import", path, (dir / "out.fs").string()});
    // Unlike check and convert, import refuses, and it drops the good first table as well: the
    // output is written whole or not at all.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              "zemtab-cli: таблица 2 не помещается в БВ: первое значение или разность шире 16 бит, "
              "или больше 65535 точек\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.fs"));
}

TEST_F(FormCommands, TablesPastTheSixteenthAreNamed) {
    struct Case {
        int tables;
        std::string err;
    } const cases[] = {
        {16, ""},
        {17, ": таблица 17 не прочитана: файл держит не больше 16\n"},
        {20, ": таблицы с 17 по 20 не прочитаны: файл держит не больше 16\n"},
    };
    for (const Case& c : cases) {
        std::string text;
        for (int t = 0; t < c.tables; ++t) text += "# t" + std::to_string(t + 1) + "\r\n| 0 1\r\n";
        const std::string path = file("many.fs", text);
        for (const char* command : {"check", "convert"}) {
            const ProcessResult r = cli({command, path});
            // Surplus tables are a warning on standard error and not a failure: the first 16 are
            // still processed. The wording changes between one table left out and a range of them.
            EXPECT_EQ(r.exitCode, 0) << command << " " << c.tables;
            EXPECT_EQ(r.err, c.err.empty() ? "" : "zemtab-cli: " + path + c.err) << c.tables;
        }
        const ProcessResult r = cli({"check", path});
        // Sixteen lines even when the file has 20 tables.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 16);
    }
}

}  // namespace

namespace {

// lint exits as linters do: 0 and nothing printed for clean tables, 1 with one line per finding,
// 2 when the file cannot be read or the command line is wrong.
TEST_F(FormCommands, LintFindingsAndExitCodes) {
    ProcessResult r = cli({"lint", SourcePath("examples/tank.f1").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");

    // Two tables share the title "clean", so findings have to name tables by number. In the
    // second, the steps 100, -10, 90 and -10 fall twice, but their differences -110, 100 and -100
    // stay within the range, so just the falls are listed.
    const std::string path = file("l.fs",
                                  "# clean\r\n| 0 10 20\r\n# falls\r\n| 0 100 90 180 170\r\n"
                                  "# jump\r\n| 0 10 20 300 310\r\n# clean\r\n| 0 1\r\n"
                                  "# big\r\n| 40000 40001\r\n");
    r = cli({"lint", path});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err, "");
    // In the third table the steps are 10, 10, 280 and 10. 280 - 10 = 270 is reported at 20 mm,
    // the point between the two steps, and 10 - 280 = -270 at 30 mm.
    EXPECT_EQ(r.out,
              "2\t20\tобъём убывает\n"
              "2\t40\tобъём убывает\n"
              "3\t20\tвторая разность 270 вне -128 .. 127\n"
              "3\t30\tвторая разность -270 вне -128 .. 127\n"
              "5\t0\tпервое значение 40000 вне -32768 .. 32767\n");

    const std::string cell = file("q.f1", "# q\r\n| 0 0\r\n| 1000 ?\r\n");
    r = cli({"lint", cell});
    EXPECT_EQ(r.exitCode, 1);
    // The level is given in millimetres: 1000 in this form is tenths, so the bad cell stands at
    // 100.
    EXPECT_EQ(r.out, "1\t100\t\"?\" не число\n");

    // Covers both meanings of 2: three wrong command lines and two files without a readable table.
    // Status 1 stays reserved for findings, so a script can tell a bad table from a run that
    // checked nothing.
    for (const Args& args : std::vector<Args>{{"lint"},
                                              {"lint", path, path},
                                              {"lint", "--strict", path},
                                              {"lint", (dir / "missing.fs").string()},
                                              {"lint", file("e.fs", "")}}) {
        r = cli(args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        EXPECT_EQ(r.out, "") << args.back();
        EXPECT_NE(r.err, "") << args.back();
    }
}

}  // namespace

namespace {

// A CSV table goes through import, check and convert as a form file does; convert --csv writes
// the numeric table for spreadsheets.
TEST_F(FormCommands, CsvTables) {
    // The input combines a byte order mark, a title line, CRLF, decimal commas and rows out of
    // order. The levels have to be sorted before the table makes sense.
    const std::string csv = file("bak.csv", "\xEF\xBB\xBF# " + kTitleUtf8 +
                                                "\r\nУровень, мм;Объём, м3\r\n20;0,7\r\n0;0\r\n"
                                                "10;0,3\r\n");
    ProcessResult r = cli({"check", csv});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The top level is shown in tenths of a millimetre, as for the .f1 form: 200 is 20 mm. The
    // volume is already in litres, 0.7 cubic metres being 700.
    EXPECT_EQ(r.out, "1\tOK \t200\t700\t" + kTitleUtf8 + "\n");

    r = cli({"import", csv, (dir / "main").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, (dir / "main.fs").string() + "\n");
    // 1100 at 30 mm is the step past the last level: the final rise of 400 added to 700. The UTF-8
    // title is written in code page 1251, and an OUT without extension gets .fs.
    EXPECT_EQ(ReadFile(dir / "main.fs"),
              "\r\n\r\n# " + kTitle1251 + "\r\n\r\n|       0    300    700   1100");

    // Every command that reads a CSV says how it read it.
    EXPECT_EQ(r.err, "zemtab-cli: " + csv +
                         ": уровни мм, объёмы м3 → л ×1000; 3 строки, уровни 0 … 20 мм; без "
                         "округления\n");

    r = cli({"convert", csv, "--csv"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string exported = "# " + kTitleUtf8 +
                                 "\nУровень, мм;Объём, л;точки таблицы БВ\n0;0\n10;300\n20;700\n"
                                 "30;1100;шаг за последним уровнем\n";
    EXPECT_EQ(r.out, exported);
    // What it writes reads back as the same table, however often it goes round, and through
    // import as well; read back it is the unit's table as it is, with no step of its own.
    const std::string same = "# " + kTitleUtf8 +
                             "\nУровень, мм;Объём, л;точки таблицы БВ\n0;0\n10;300\n20;700\n"
                             "30;1100\n";
    // Now the table must still end at 30 mm. Were a step added on each reading, this round would
    // end at 40 mm and the next at 50.
    r = cli({"convert", "--csv", file("back.csv", r.out)});
    EXPECT_EQ(r.out, same);
    r = cli({"convert", "--csv", file("again.csv", r.out)});
    EXPECT_EQ(r.out, same);
    r = cli({"import", (dir / "again.csv").string(), (dir / "again.fs").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The same table by way of a form file: import must not add a step either when the CSV came
    // from this export.
    r = cli({"convert", "--csv", (dir / "again.fs").string()});
    EXPECT_EQ(r.out, same);

    // Several tables: one after the other, each under its title.
    const std::string two = file("two.fs", "# a\r\n| 0 1\r\n# b\r\n| 0 2\r\n");
    r = cli({"convert", "--csv", two});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // A blank line separates the tables, and each repeats the header, so that a table can be read
    // back by itself.
    EXPECT_EQ(r.out,
              "# a\nУровень, мм;Объём, л;точки таблицы БВ\n0;0\n10;1\n\n# b\nУровень, мм;Объём, "
              "л;точки таблицы БВ\n0;0\n10;2\n");
    // --channel N: one table of several; a channel the file has not is refused.
    r = cli({"convert", "--csv", "--channel", "2", two});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "# b\nУровень, мм;Объём, л;точки таблицы БВ\n0;0\n10;2\n");
    // Whether channel 3 exists depends on the file, so this is a failure with 1. Channel 0 can
    // never exist and is a wrong command line with 2.
    r = cli({"convert", "--csv", "--channel", "3", two});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "zemtab-cli: " + two + ": канала 3 нет, таблиц в файле 2\n");
    r = cli({"convert", "--csv", "--channel", "0", two});
    EXPECT_EQ(r.exitCode, 2);
    // A table that does not convert is exported as its header with no rows: read back, the file
    // is refused there, never read with channel 3's table as channel 2's.
    const std::string bad = file("bad.f1",
                                 "# a\r\n| 0 0\r\n| 100 5\r\n# b\r\n| 0 0\r\n| 100 ?\r\n"
                                 "# c\r\n| 0 0\r\n| 100 7\r\n");
    r = cli({"convert", "--csv", bad});
    EXPECT_EQ(r.exitCode, 1);
    const std::string badCsv = file("bad.csv", r.out);
    r = cli({"import", badCsv, (dir / "bad.fs").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, badCsv +
                         ":8: под заголовком \"Уровень, мм;Объём, л;точки таблицы БВ\" нет "
                         "строк данных\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.fs"));

    // Without a header the levels are taken as millimetres. The finding names level 2 from the
    // file, not a 10 mm step of the converted table.
    r = cli({"lint", file("falls.csv", "0;0\n1;50\n2;40\n")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "1\t2\tобъём убывает\n");
}

TEST_F(FormCommands, CsvRefusalsWriteNothing) {
    struct Case {
        std::string path;
        std::string err;
    } const cases[] = {
        {file("bak.csv", "H;V\n0;0\n100;12,3,4\n"), ":3: \"12,3,4\" не число\n"},
        {file("one.csv", "0;0\n"), ": меньше двух строк данных\n"},
        {file("twice.csv", "0;0\n5;1\n5;2\n"),
         ":3: уровень \"5\" уже в строке 2 с другим объёмом\n"},
        {file("units.csv", "Уровень;Объём\nсм;м3\n0;0\n10;1,5\n"),
         ":1: заголовок \"Уровень;Объём\" не прямо над данными, а единицы берутся только из "
         "строки над первой строкой данных\n"},
        {file("grouped.csv", "H (mm),V (l)\n0,0\n1000,\"1,234\"\n"),
         ":3: \"1,234\": не ясно, «,» отделяет тысячи или дробную часть; запишите числа без "
         "разделителя тысяч\n"},
    };
    for (const Case& c : cases) {
        for (const char* command : {"check", "convert", "import"}) {
            Args args = {command, c.path};
            // import is the one command of the three that takes a second operand; without it the
            // run would end as a usage error before reading the file.
            if (std::string(command) == "import") args.push_back((dir / "out").string());
            const ProcessResult r = cli(args);
            EXPECT_EQ(r.exitCode, 1) << command << " " << c.path;
            EXPECT_EQ(r.out, "") << command;
            EXPECT_EQ(r.err, c.path + c.err) << command;
        }
        // The same file that gives 1 elsewhere gives 2 here, where 1 means findings.
        EXPECT_EQ(cli({"lint", c.path}).exitCode, 2);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out.fs"));
    EXPECT_EQ(cli({"convert", "--csv"}).exitCode, 2);
    // After "--" the option's name is taken as a file name, and one without a form extension.
    EXPECT_EQ(cli({"convert", "--", "--csv"}).err, unknownForm("--csv"));
}

}  // namespace
