// The journal of unit operations as zemtab-cli writes it against the unitsim program, and the
// journal command that prints it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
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

const std::string kCli = kit::test::BinaryPath("loader/cli/zemtab-cli").string();
const std::string kSample = kit::test::SourcePath("examples/tank.fs").string();

using Env = std::map<std::string, std::string>;

// The environment comes with every call because the tests steer the program through it:
// ZEMTAB_JOURNAL and its fallbacks decide which file a run appends to or prints.
ProcessResult cli(const std::vector<std::string>& args, const Env& env) {
    return kit::test::RunProgram(kCli, args, env);
}

// Cuts text at each separator and keeps empty parts, so n separators give n + 1 parts: "a\t\tb"
// cut at the tab is "a", "" and "b". Field positions in a journal line therefore hold even when a
// field is empty.
std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = text.find(at, from);
        // On the last part end is npos, and end - from is then far longer than the text; substr
        // stops at the end of the text, so the last part needs no branch of its own.
        parts.push_back(text.substr(from, end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    return parts;
}

// The journal as lines of fields. A text that does not end in a line end gives no lines at all, so
// a half-written last line shows up in the callers' checks of the line count.
std::vector<std::vector<std::string>> journalLines(const std::filesystem::path& path) {
    std::string text = kit::test::ReadFile(path);
    std::vector<std::vector<std::string>> lines;
    if (text.empty() || text.back() != '\n') return lines;
    // Without this, split would return one more, empty, line behind the last line end.
    text.pop_back();
    for (const std::string& line : split(text, '\n')) lines.push_back(split(line, '\t'));
    return lines;
}

// 2026-12-20T14:03:11+03:00: digits where the pattern has 9, the other characters as they stand.
bool isoTime(const std::string& text) {
    // Checks the shape, not the calendar: month 99 would pass. The place of the + takes either
    // sign, so the test holds in time zones on both sides of UTC.
    const std::string pattern = "9999-99-99T99:99:99+99:99";
    if (text.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == '9'
                ? !digit
                : (pattern[i] == '+' ? text[i] != '+' && text[i] != '-' : text[i] != pattern[i]))
            return false;
    }
    return true;
}

// CRC-32 bit by bit, apart from the loader's table-driven one.
std::uint32_t crc32(const std::string& bytes) {
    // The register starts as all ones and is inverted at the end, as CRC-32 asks; 0xEDB88320 is
    // its polynomial with the bits reversed, which goes with shifting to the right.
    std::uint32_t c = 0xFFFFFFFFU;
    for (const char ch : bytes) {
        // The cast keeps a byte such as 0xD0 from being sign-extended where char is signed, which
        // would flip the upper 24 bits of the register too.
        c ^= static_cast<std::uint8_t>(ch);
        // 0U - (c & 1U) is all ones when the lowest bit is set and 0 otherwise, so the polynomial
        // is mixed in just when a 1 is shifted out.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320U & (0U - (c & 1U)));
    }
    return ~c;
}

// The table data area of a unitsim image: the third area after the 12-byte start, each area a
// 32-bit length and its bytes.
std::string imageTables(const std::filesystem::path& image) {
    const std::string b = kit::test::ReadFile(image);
    std::size_t at = 12;
    // The first two rounds only step over their areas. The bound makes sure that the four length
    // bytes are there; a file that ends sooner leaves the loop and gives an empty string.
    for (int i = 0; i < 3 && at + 4 <= b.size(); ++i) {
        std::size_t n = 0;
        // The length has its lowest byte first: 0C 00 00 00 is 12.
        for (int k = 0; k < 4; ++k)
            n |= static_cast<std::size_t>(static_cast<std::uint8_t>(b[at + k])) << (8 * k);
        at += 4;
        if (i == 2) return b.substr(at, n);
        at += n;
    }
    return {};
}

const std::string kHeader =
    "time\tprogram\tport\tdevice\tversion\toperation\tcode\tresult\ttables\tpoints\tcrc\tstage\tid"
    "\tfile\tbackup\tproject_crc\toutcome\n";

TEST(Journal, EveryUnitOperationHasItsLines) {
    TempDir dir;
    // The folder is made as needed.
    const auto journal = dir / "made" / "as" / "needed.tsv";
    const Env env = {{"ZEMTAB_JOURNAL", journal.string()}};
    const auto image = dir / "unit.img";
    const std::string read = (dir / "unit.fs").string();
    std::string crcHeld;
    {
        UnitProcess unit({"--row", "30", "--image", image.string()});
        const std::string port = unit.Path();
        ASSERT_EQ(cli({"identify", "--port", port}, env).exitCode, 0);  // not journalled
        ASSERT_EQ(cli({"write", kSample, "--port", port}, env).exitCode, 0);
        ASSERT_EQ(cli({"read", read, "--port", port}, env).exitCode, 0);
        ASSERT_EQ(cli({"compare", kSample, "--port", port}, env).exitCode, 0);
        unit.Stop();
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", crc32(imageTables(image)));
        crcHeld = hex;
        UnitProcess again({"--row", "30", "--image", image.string()});
        ASSERT_EQ(cli({"clear", "--port", again.Path()}, env).exitCode, 0);
    }
    // A new journal begins with the header that names the fields.
    EXPECT_EQ(kit::test::ReadFile(journal).substr(0, kHeader.size()), kHeader);
    auto lines = journalLines(journal);
    ASSERT_FALSE(lines.empty());
    lines.erase(lines.begin());
    struct Expected {
        const char* operation;
        const char* stage;
        std::string code, tables, points, crc, file, outcome;
    } const expected[] = {
        // The unit held nothing to keep before the write.
        {"backup", "end", "0", "0", "-", "-", "-", "the unit held no tables"},
        {"write", "start", "-", "4", "597,277,221,593", "-", kSample, "-"},
        {"write", "end", "0", "4", "597,277,221,593", crcHeld, kSample, "-"},
        {"read", "end", "0", "4", "597,277,221,593", crcHeld, read, "-"},
        {"compare", "end", "0", "4", "597,277,221,593", crcHeld, kSample, "same"},
        {"clear", "start", "-", "0", "-", "-", "-", "-"},
        {"clear", "end", "0", "0", "-", "-", "-", "-"},
    };
    ASSERT_EQ(lines.size(), std::size(expected)) << kit::test::ReadFile(journal);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& f = lines[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(std::string(e.operation) + " " + e.stage);
        ASSERT_EQ(f.size(), 17u);
        EXPECT_TRUE(isoTime(f[0])) << f[0];
        EXPECT_EQ(f[1], "zemtab-cli");
        EXPECT_EQ(f[2], f[3]);  // a path given as the port is the device
        EXPECT_EQ(f[4], i == 1 || i == 5 ? (i == 1 ? "570 " : "-") : "570 ");
        EXPECT_EQ(f[5], e.operation);
        EXPECT_EQ(f[6], e.code);
        EXPECT_EQ(f[7], e.code == "-" ? "-" : "Готов");
        EXPECT_EQ(f[8], e.tables);
        EXPECT_EQ(f[9], e.points);
        // What was sent, what came back and what the unit holds: one CRC.
        EXPECT_EQ(f[10], e.crc);
        EXPECT_EQ(f[11], e.stage);
        EXPECT_EQ(f[13], e.file);
        EXPECT_EQ(f[14], "-");
        EXPECT_EQ(f[15], e.operation == std::string("compare") ? crcHeld : "-");
        EXPECT_EQ(f[16], e.outcome);
    }
    // A start line and its end share their mark, which no other operation has.
    EXPECT_EQ(lines[1][12], lines[2][12]);
    EXPECT_EQ(lines[5][12], lines[6][12]);
    EXPECT_NE(lines[1][12], lines[5][12]);

    // journal prints the file, --last its end.
    const std::string text = kit::test::ReadFile(journal);
    ProcessResult r = cli({"journal"}, env);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, text);
    r = cli({"journal", "--last", "2"}, env);
    EXPECT_EQ(r.exitCode, 0);
    const std::size_t lastTwo = text.rfind('\n', text.rfind('\n', text.size() - 2) - 1) + 1;
    EXPECT_EQ(r.out, text.substr(lastTwo));
}

TEST(Journal, FailedOperationsAreJournalledWithTheirResult) {
    TempDir dir;
    const auto journal = dir / "journal.tsv";
    const Env env = {{"ZEMTAB_JOURNAL", journal.string()}};
    UnitProcess unit({"--row", "28", "--memory", "2600"});
    EXPECT_EQ(cli({"write", kSample, "--port", unit.Path()}, env).exitCode, 1);
    const auto lines = journalLines(journal);
    ASSERT_EQ(lines.size(), 4u);  // the header, the backup, the write's start and end
    EXPECT_EQ(lines[3][5], "write");
    EXPECT_EQ(lines[3][6], "83");
    EXPECT_EQ(lines[3][7], "Недостаточно памяти БВ!");
    EXPECT_EQ(lines[3][10], "-");  // nothing was sent
    EXPECT_EQ(lines[3][16], "-");  // nor written: the unit's tables are as they were
}

TEST(Journal, AJournalThatCannotBeWrittenOnlyWarns) {
    TempDir dir;
    // A folder that is a regular file stops even root.
    kit::test::WriteFile(dir / "blocker", "");
    const Env env = {{"ZEMTAB_JOURNAL", (dir / "blocker" / "journal.tsv").string()}};
    UnitProcess unit({"--row", "30"});
    ProcessResult r = cli({"write", kSample, "--port", unit.Path()}, env);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "570 \tГотов\n");
    EXPECT_NE(r.err.find("zemtab-cli: журнал " + (dir / "blocker" / "journal.tsv").string() +
                         " не записан: "),
              std::string::npos)
        << r.err;
    r = cli({"compare", kSample, "--port", unit.Path()}, env);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "570 \tГотов\nOKEY\n");
    EXPECT_NE(r.err.find("не записан"), std::string::npos) << r.err;
}

// A journal at a symbolic link is not written through it (as root, it could be /etc/passwd) nor
// read through it; the operation goes on.
TEST(Journal, ASymbolicLinkIsNoJournal) {
    TempDir dir;
    kit::test::WriteFile(dir / "target", "root:x:0:0\n");
    std::filesystem::create_symlink(dir / "target", dir / "journal.tsv");
    const Env env = {{"ZEMTAB_JOURNAL", (dir / "journal.tsv").string()}};
    UnitProcess unit({"--row", "30"});
    ProcessResult r = cli({"write", kSample, "--port", unit.Path()}, env);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "570 \tГотов\n");
    EXPECT_NE(r.err.find("символическая ссылка — не журнал"), std::string::npos) << r.err;
    EXPECT_EQ(kit::test::ReadFile(dir / "target"), "root:x:0:0\n");
    r = cli({"journal"}, env);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
}

TEST(Journal, DefaultPlaceFollowsXdgDataHome) {
    TempDir dir;
    UnitProcess unit({"--row", "30"});
    struct Case {
        Env env;
        std::filesystem::path journal;
    } const cases[] = {
        {{{"ZEMTAB_JOURNAL", ""}, {"XDG_DATA_HOME", (dir / "data").string()}},
         dir / "data" / "zemtab" / "journal.tsv"},
        {{{"ZEMTAB_JOURNAL", ""}, {"XDG_DATA_HOME", ""}, {"HOME", (dir / "home").string()}},
         dir / "home" / ".local" / "share" / "zemtab" / "journal.tsv"},
        {{{"ZEMTAB_JOURNAL", ""}, {"XDG_DATA_HOME", "relative"}, {"HOME", (dir / "h2").string()}},
         dir / "h2" / ".local" / "share" / "zemtab" / "journal.tsv"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cli({"clear", "--port", unit.Path()}, c.env).exitCode, 0);
        EXPECT_EQ(journalLines(c.journal).size(), 3u) << c.journal;  // header, start, end
        // journal reads where the operations write.
        EXPECT_EQ(cli({"journal"}, c.env).out, kit::test::ReadFile(c.journal));
    }
}

TEST(Journal, Command) {
    TempDir dir;
    const auto journal = dir / "journal.tsv";
    const Env env = {{"ZEMTAB_JOURNAL", journal.string()}};
    // None yet: nothing to show.
    ProcessResult r = cli({"journal"}, env);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    // A hand-edited journal reaches the terminal without its control characters; a last line
    // without its line end is shown whole.
    kit::test::WriteFile(journal, "a\tb\x1b[31m\n\nc\td");
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string out;
    } const cases[] = {
        {{"journal"}, 0, "a\tb?[31m\n\nc\td\n"},
        {{"journal", "--last", "1"}, 0, "c\td\n"},
        {{"journal", "--last", "2"}, 0, "\nc\td\n"},
        {{"journal", "--last", "9"}, 0, "a\tb?[31m\n\nc\td\n"},
        {{"journal", "--last", "0"}, 0, ""},
        {{"journal", "--last"}, 2, ""},
        {{"journal", "--last", "-1"}, 2, ""},
        {{"journal", "--last", "x"}, 2, ""},
        {{"journal", "extra"}, 2, ""},
        {{"journal", "--first"}, 2, ""},
        {{"journal", "--", "--last", "1"}, 2, ""},
    };
    for (const Case& c : cases) {
        r = cli(c.args, env);
        EXPECT_EQ(r.exitCode, c.exit) << c.args.back();
        EXPECT_EQ(r.out, c.out) << c.args.back();
    }
    // A folder is no journal.
    r = cli({"journal"}, {{"ZEMTAB_JOURNAL", dir.Path().string()}});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("не прочитан"), std::string::npos) << r.err;
}

// journal shows a start line without its end as interrupted, whether it reads the whole journal or
// its end; journals of the old 11 fields read as they stand.
TEST(Journal, AnOperationThatNeverEndedShowsAsInterrupted) {
    TempDir dir;
    const auto journal = dir / "journal.tsv";
    const Env env = {{"ZEMTAB_JOURNAL", journal.string()}};
    const std::string old =
        "2026-12-20T14:03:11+03:00\tzemtab\tCOM1\t/dev/ttyS0\t570 \twrite\t0\t"
        "Готов\t1\t5\t0b7927cd\n";
    const std::string rest = "\t-\t-\t1\t5\t-\t";
    auto line = [&](const std::string& stage, const std::string& id) {
        return "2027-01-03T03:00:00+00:00\tzemtab-cli\tCOM1\t/dev/ttyS0\t570 \twrite" + rest +
               stage + '\t' + id + "\t/t/tank.fs\t/b/1.fs\t-\t-\n";
    };
    kit::test::WriteFile(
        journal, old + line("start", "1.1.1") + line("end", "1.1.1") + line("start", "2.2.2"));
    const std::string interrupted =
        "2027-01-03T03:00:00+00:00\tzemtab-cli\tCOM1\t/dev/ttyS0\t570 \twrite" + rest +
        "interrupted\t2.2.2\t/t/tank.fs\t/b/1.fs\t-\tnever ended: the unit's tables may be "
        "damaged\n";
    ProcessResult r = cli({"journal"}, env);
    EXPECT_EQ(r.out, old + line("start", "1.1.1") + line("end", "1.1.1") + interrupted);
    r = cli({"journal", "--last", "1"}, env);
    EXPECT_EQ(r.out, interrupted);
    r = cli({"journal", "--last", "3"}, env);
    EXPECT_EQ(r.out, line("start", "1.1.1") + line("end", "1.1.1") + interrupted);
    // A start line's own outcome stays, after the interruption.
    std::string edited = line("start", "3.3.3");
    edited.replace(edited.size() - 2, 1, "the tables were edited and not saved to the file");
    kit::test::WriteFile(journal, edited);
    r = cli({"journal", "--last", "1"}, env);
    EXPECT_NE(r.out.find("\tinterrupted\t3.3.3\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\tnever ended: the unit's tables may be damaged; the tables were edited "
                         "and not saved to the file\n"),
              std::string::npos)
        << r.out;

    // Lines shown cut (a file path of 3000 bytes): an end line still ends its operation, and a
    // start line without one is still interrupted.
    const std::string longPath = "/t/" + std::string(3000, 'x') + ".fs";
    auto longLine = [&](const std::string& stage, const std::string& id) {
        return "2027-01-03T03:00:00+00:00\tzemtab-cli\tCOM1\t/dev/ttyS0\t570 \twrite" + rest +
               stage + '\t' + id + '\t' + longPath + "\t-\t-\t-\n";
    };
    kit::test::WriteFile(journal, longLine("start", "4.4.4") + longLine("end", "4.4.4") +
                                      longLine("start", "5.5.5"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"journal"}, {"journal", "--last", "3"}}) {
        r = cli(args, env);
        EXPECT_NE(r.out.find("\tstart\t4.4.4\t"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\tend\t4.4.4\t"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\tinterrupted\t5.5.5\t"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("interrupted\t4.4.4"), std::string::npos) << r.out;
    }
}

// A line longer than a screenful is shown cut, with its length; --last reads back from the end and
// finds its lines whatever lies before them.
TEST(Journal, LongLinesAreShownCut) {
    TempDir dir;
    const auto journal = dir / "journal.tsv";
    const Env env = {{"ZEMTAB_JOURNAL", journal.string()}};
    // "я" is two bytes: the cut never splits one.
    std::string ya;
    for (int i = 0; i < 2000; ++i) ya += "я";
    const std::string longLine = "a\tx" + ya + std::string(3000, '\0');
    kit::test::WriteFile(journal, "first\n" + longLine + "\nlast\n");
    const std::string cut = "a\tx" + ya.substr(0, 2 * 998) + "… (строка в " +
                            std::to_string(longLine.size()) + " байт обрезана)\n";
    ProcessResult r = cli({"journal"}, env);
    EXPECT_EQ(r.out, "first\n" + cut + "last\n");
    r = cli({"journal", "--last", "2"}, env);
    EXPECT_EQ(r.out, cut + "last\n");
    // A line whose start lies more than 16 MiB back is told by the least it is.
    const std::string huge(20 * 1024 * 1024, '\0');
    kit::test::WriteFile(journal, "first\n" + huge + "\nlast");
    r = cli({"journal", "--last", "3"}, env);
    EXPECT_EQ(r.exitCode, 0);
    const std::string prefix = "… (строка длиннее ";
    ASSERT_EQ(r.out.rfind(prefix, 0), 0u) << r.out.substr(0, 100);
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), "last\n");
}

}  // namespace
