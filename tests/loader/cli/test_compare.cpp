// zemtab-cli compare against the unitsim program: the lines that name each difference and the exit
// codes of cmp and diff; write --verify.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnitProcess.h"

namespace {

using kit::test::ProcessResult;
using kit::test::TempDir;
using kit::test::UnitProcess;

// Runs the command-line program as a child process against a simulated unit in another process and
// pins its exit status and standard output. The comparison test loads one unit once and rewrites
// the project file for each case, so the project side is what varies. The verify test starts a
// fresh unit per row but keeps one journal, then parses that journal to see which operations ran,
// in what order and with which CRC. The units must outlive the runs that use their paths.
const std::string kCli = kit::test::BinaryPath("loader/cli/zemtab-cli").string();
const std::string kDiffer = "Градуировки Ортаны отличны от проекта !\n";

// The journal path travels in the environment, so successive runs of one test add their entries to
// the same file; the verify test depends on that when it reads the operations of several runs
// together.
ProcessResult cli(const std::vector<std::string>& args, const std::string& journal) {
    return kit::test::RunProgram(kCli, args, {{"ZEMTAB_JOURNAL", journal}});
}

// Two tables: 0, 10, 25, 45, 70 and 5, 300, 700.
const char* const kUnitTables = "# one\r\n| 0 10 25 45 70\r\n# two\r\n| 5 300 700\r\n";

TEST(Compare, NamesEachDifferenceAndExitsAsCmp) {
    TempDir dir;
    const std::string journal = (dir / "journal.tsv").string();
    kit::test::WriteFile(dir / "unit.fs", kUnitTables);
    // The unit is loaded once, before the loop, and stays as it is: compare reads its tables and
    // must leave them alone, or later cases would be judged against something other than
    // kUnitTables.
    UnitProcess unit({"--row", "30", "--load", (dir / "unit.fs").string()});
    struct Case {
        const char* what;
        std::string project;
        int exit;
        // What must follow the status line. Levels come from the point's index at 10 mm a point:
        // 26 in place of 25 is index 2, hence 20 mm, and with 301 and 702 both wrong just index 1,
        // 10 mm, is named.
        std::string verdict;
    } const cases[] = {
        {"same", kUnitTables, 0, "OKEY\n"},
        {"a value", "# one\r\n| 0 10 26 45 70\r\n# two\r\n| 5 300 700\r\n", 1,
         kDiffer + "1\tпервое расхождение на 20 мм: в БВ 25, в проекте 26\n"},
        {"the first of several values", "# one\r\n| 0 10 25 45 70\r\n# two\r\n| 5 301 702\r\n", 1,
         kDiffer + "2\tпервое расхождение на 10 мм: в БВ 300, в проекте 301\n"},
        {"point counts", "# one\r\n| 0 10 25 45 70 95\r\n# two\r\n| 5 300 700\r\n", 1,
         kDiffer + "1\tв БВ точек 5, в проекте 6\n"},
        {"a table the unit lacks", std::string(kUnitTables) + "# three\r\n| 1 2\r\n", 1,
         kDiffer + "3\tв БВ нет таблицы\n"},
        {"a table the project lacks", "# one\r\n| 0 10 25 45 70\r\n", 1,
         kDiffer + "2\tв проекте нет таблицы\n"},
        {"both tables", "# one\r\n| 1 10 25 45 70\r\n# two\r\n| 5 300\r\n", 1,
         kDiffer + "1\tпервое расхождение на 0 мм: в БВ 0, в проекте 1\n2\tв БВ точек 3, в проекте "
                   "2\n"},
    };
    for (const Case& c : cases) {
        kit::test::WriteFile(dir / "project.fs", c.project);
        const ProcessResult r =
            cli({"compare", (dir / "project.fs").string(), "--port", unit.Path()}, journal);
        EXPECT_EQ(r.exitCode, c.exit) << c.what;
        // The whole output is compared, so a second difference reported within one table would
        // fail the case. The ready line comes first even when tables differ: the link worked, and
        // the difference shows in the verdict and in exit status 1.
        EXPECT_EQ(r.out, "570 \tГотов\n" + c.verdict) << c.what;
    }
}

TEST(Compare, TwoWhenNothingCouldBeCompared) {
    TempDir dir;
    const std::string journal = (dir / "journal.tsv").string();
    const std::string sample = kit::test::SourcePath("examples/tank.fs").string();
    kit::test::WriteFile(dir / "broken.fs", "# no rows\r\n");
    UnitProcess unit({"--row", "30"});
    // Both simulators run side by side on their own ports. This one is started with a status
    // option, so the same sample project that could be read meets a unit failure and the run has
    // to end with 2, not with the 1 that means "different".
    UnitProcess failing({"--row", "30", "--status", "0x04:12"});
    struct Case {
        const char* what;
        std::vector<std::string> args;
    } const cases[] = {
        {"no unit", {"compare", sample, "--port", (dir / "no-tty").string(), "--timeout", "200"}},
        {"a unit failure", {"compare", sample, "--port", failing.Path()}},
        {"a project that does not load",
         {"compare", (dir / "broken.fs").string(), "--port", unit.Path()}},
        {"a missing project", {"compare", (dir / "none.fs").string(), "--port", unit.Path()}},
        {"usage", {"compare"}},
        {"an unknown option", {"compare", sample, "--verify", "--port", unit.Path()}},
    };
    for (const Case& c : cases) {
        const ProcessResult r = cli(c.args, journal);
        EXPECT_EQ(r.exitCode, 2) << c.what << ": " << r.err;
        // The cases stop at different stages and print different things, so the output is not
        // pinned; what matters is that none of them claims equality.
        EXPECT_EQ(r.out.find("OKEY"), std::string::npos) << c.what;
    }
}

TEST(Compare, WriteVerifyReadsTheTablesBack) {
    TempDir dir;
    const std::string journal = (dir / "journal.tsv").string();
    const std::string sample = kit::test::SourcePath("examples/tank.fs").string();
    for (const char* row : {"30", "12"}) {
        SCOPED_TRACE(row);
        UnitProcess unit({"--row", row});
        const ProcessResult r = cli({"write", "--verify", sample, "--port", unit.Path()}, journal);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // Takes the first output line with its newline and expects it twice, once for the write
        // and once for the compare, before the verdict. The wording of that line may thus differ
        // between the two rows without changing the test.
        const std::string line = r.out.substr(0, r.out.find('\n') + 1);
        EXPECT_EQ(r.out, line + line + "OKEY\n");
    }
    // Each unit saw a backup read, a write (its start and end) and a compare, all journalled;
    // the compare with its outcome and the project's CRC, the one the write sent.
    const std::string text = kit::test::ReadFile(journal);
    std::vector<std::string> operations;
    std::string sent;
    // Starts behind the journal's first line, which holds no operation. An empty journal skips the
    // loop and then fails on the list of operations below.
    for (std::size_t at = text.find('\n') + 1; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        std::vector<std::string> f;
        for (std::size_t from = at;;) {
            const std::size_t tab = text.find('\t', from);
            // A tab beyond the end of the line belongs to the next entry, so the rest of this line
            // is its last field. Empty fields are kept, which keeps the column numbers used below
            // fixed.
            if (tab == std::string::npos || tab > end) {
                f.push_back(text.substr(from, end - from));
                break;
            }
            f.push_back(text.substr(from, tab - from));
            from = tab + 1;
        }
        // Fatal on purpose: the checks below index up to f[16].
        ASSERT_EQ(f.size(), 17u);
        operations.push_back(f[5] + ' ' + f[11]);
        // Overwritten by each finished write, so a compare entry is checked against the write that
        // came just before it on the same unit.
        if (f[5] == "write" && f[11] == "end") sent = f[10];
        if (f[5] == "compare") {
            EXPECT_EQ(f[16], "same");
            EXPECT_EQ(f[10], sent);
            EXPECT_EQ(f[15], sent);
            EXPECT_EQ(f[13], sample);
        }
        at = end + 1;
    }
    EXPECT_EQ(operations,
              (std::vector<std::string>{"backup end", "write start", "write end", "compare end",
                                        "backup end", "write start", "write end", "compare end"}));

    // A write that fails is not verified.
    UnitProcess small({"--row", "28", "--memory", "2600"});
    // Runs after the journal was read, so its entries do not disturb the list above. The output
    // must end with the failure line: no second status line and no OKEY.
    const ProcessResult r = cli({"write", sample, "--verify", "--port", small.Path()}, journal);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "517 \tНедостаточно памяти БВ!\n");
}

}  // namespace
