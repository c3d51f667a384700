// Form files: kinds by extension, the data line grammar, reading and writing real files.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "loader/data/FormFile.h"
#include "loader/data/Prompt.h"
#include "protocol/FileStore.h"
#include "tests/support/Process.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

namespace zemtab {
namespace {

using kit::test::ReadFile;
using kit::test::TempDir;
using kit::test::WriteFile;

TEST(FormFile, DetectKindByExactExtension) {
    struct Case {
        const char* path;
        int kind;
    } const cases[] = {
        {"a.fs", 1},        {"a.fs1", 2},    {"a.fs2", 3}, {"a.f1", 4},  {"a.FS", 0},
        {"TANK.Fs1", 0},    {"a", 0},        {"a.txt", 0}, {"a.fs3", 0}, {"dir.fs/a", 0},
        {"/x/y.b/a.f1", 4}, {"a.fs.bak", 0}, {".fs", 1},   {"a.", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectKind(c.path), c.kind) << c.path;
}

TEST(FormFile, SetExtension) {
    struct Case {
        const char* path;
        int kind;
        const char* result;
    } const cases[] = {
        {"x.fs", 4, "x.f1"},           {"a.txt", 1, "a.fs"},  {"a", 2, "a.fs1"},
        {"dir.d/a", 3, "dir.d/a.fs2"}, {"a.fs1", 0, "a.fs1"}, {"a.fs1", 5, "a.fs1"},
    };
    for (const Case& c : cases) {
        std::string p = c.path;
        SetExtension(p, c.kind);
        EXPECT_EQ(p, c.result) << c.path << " kind " << c.kind;
    }
}

TEST(FormFile, DataLineGrammar) {
    struct Case {
        int kind;
        const char* line;
        TFormList levels;
        TFormList volumes;
    } const cases[] = {
        {1, "| 0 10 20 * 30", {"0", "10", "20"}, {"0", "10", "20"}},
        {1, "|-5,7", {"0", "10"}, {"5", "7"}},
        {1, " | 1 2", {}, {}},  // the bar must be in column one
        {1, "1 2 3", {}, {}},
        {2, "0,5 1.25", {"0", "10"}, {"0.5", "1.25"}},
        {2, "v=1,2,3;.7", {"0", "10"}, {"1.2.3", "7"}},
        {3, "12 x 34*56", {"0", "10"}, {"12", "34"}},
        {4, "| -20 ? 7", {"-20"}, {"?"}},
        {4, "|", {}, {}},
        {4, "| 1000", {"1000"}, {""}},
        {4, "|?5 -", {"?"}, {"5"}},
        {4, "| 10 20 30", {"10"}, {"20"}},
        {4, "| - 20", {"-"}, {"20"}},
        {4, "| 10 * 20", {"10"}, {""}},
        {4, "10 20", {}, {}},
    };
    for (const Case& c : cases) {
        FORMA f;
        f.SetKind(c.kind);
        f.ParseLine(c.line);
        EXPECT_EQ(f.LevelColumn(), c.levels) << c.kind << " «" << c.line << "»";
        EXPECT_EQ(f.VolumeColumn(), c.volumes) << c.kind << " «" << c.line << "»";
    }
}

class FormFileIo : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir / name).string(); }

    TempDir dir;
    ScriptedPrompt prompt;
    PromptGuard guard{prompt};
};

TEST_F(FormFileIo, WrittenLayoutOfEachKind) {
    struct Case {
        int kind;
        const char* name;
        const char* written;
        std::string bytes;
    } const cases[] = {
        {1, "a.txt", "a.fs", "\r\n\r\n# R1\r\n\r\n|       0   1234"},
        {2, "a.fs", "a.fs1", "\r\n\r\n# R1\r\n\r\n     0\r\n  1234"},
        {3, "a", "a.fs2", "\r\n\r\n# R1\r\n\r\n     0\r\n  1234"},
        {4, "x.fs", "x.f1", "\r\n\r\n# R1\r\n\r\n|      0      0\r\n|   1000   1234"},
    };
    for (const Case& c : cases) {
        FDATA set;
        FORMA& f = *set.OpenForm(c.kind);
        f.SetTitle("R1");
        f.AppendRow("0", "0");
        f.AppendRow("1000", "1234");
        std::string p = path(c.name);
        ASSERT_TRUE(set.Write(p));
        EXPECT_EQ(p, path(c.written));
        EXPECT_EQ(ReadFile(p), c.bytes) << c.kind;
    }
}

TEST_F(FormFileIo, KindOneWritesTenVolumesALine) {
    FDATA set;
    FORMA& f = *set.OpenForm(1);
    for (int j = 0; j < 25; ++j) f.AppendRow({}, std::to_string(j));
    std::string p = path("x.fs");
    ASSERT_TRUE(set.Write(p));
    const std::string text = ReadFile(p);
    std::vector<std::size_t> perLine;
    std::size_t at = 0;
    while ((at = text.find("\r\n|", at)) != std::string::npos) {
        at += 3;
        const std::size_t end = std::min(text.find("\r\n", at), text.size());
        perLine.push_back((end - at) / 7);
    }
    EXPECT_EQ(perLine, (std::vector<std::size_t>{10, 10, 5}));
    EXPECT_NE(text.back(), '\n');
}

TEST_F(FormFileIo, RoundTripPerKindKeepsTitleBytes) {
    // A 1251 title with a leading blank and a byte from the upper half of the table.
    const std::string title =
        " \xD0\xE5\xE7\xE5\xF0\xE2\xF3\xE0\xF0 \xB9"
        "1 \xA8";
    const TFormList volumes[] = {{"0", "1500", "3", "12345678"},
                                 {"0.5", "1.25", "10", "0.001"},
                                 {"0", "15", "30", "45"},
                                 {"?", "7", "", "9"}};
    for (int kind = 1; kind <= 4; ++kind) {
        FDATA set;
        for (int n = 0; n < 2; ++n) {
            FORMA& f = *set.OpenForm(kind);
            f.SetTitle(title + std::to_string(n));
            for (std::size_t r = 0; r < volumes[kind - 1].size(); ++r) {
                f.AppendRow(std::to_string(-20 + 1000 * static_cast<int>(r)), volumes[kind - 1][r]);
            }
        }
        std::string p = path("round");
        ASSERT_TRUE(set.Write(p));
        FDATA back;
        ASSERT_TRUE(back.Read(p)) << kind;
        EXPECT_TRUE(back.Equals(set)) << "kind " << kind;
        EXPECT_EQ(back.Form(1).Title(), title + "1");
    }
}

TEST_F(FormFileIo, ReadsLfAndCrLfAlike) {
    const std::string lf = "# tank\n| 1 2 3\n|4\n#  two\n| 5 6\n";
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& text : {lf, crlf, crlf.substr(0, crlf.size() - 2)}) {
        WriteFile(dir / "a.fs", text);
        FDATA set;
        ASSERT_TRUE(set.Read(path("a.fs")));
        ASSERT_EQ(set.Count(), 2);
        EXPECT_EQ(set.Form(0).Title(), "tank");
        EXPECT_EQ(set.Form(0).VolumeColumn(), (TFormList{"1", "2", "3", "4"}));
        EXPECT_EQ(set.Form(1).Title(), " two");  // only one blank after "#" is dropped
        EXPECT_EQ(set.Form(1).VolumeColumn(), (TFormList{"5", "6"}));
        EXPECT_EQ(set.Form(1).Kind(), 1);
    }
}

TEST_F(FormFileIo, LongLineIsReadWhole) {
    // Several hundred characters on one line: every value is kept and nothing in the line's tail
    // (a "#" included) is taken for a header.
    std::string line = "|";
    for (int i = 0; i < 120; ++i) line += " " + std::to_string(1000 + i);
    line += " #9 77";
    WriteFile(dir / "a.fs", "# T\r\n" + line + "\r\n");
    FDATA set;
    ASSERT_TRUE(set.Read(path("a.fs")));
    ASSERT_EQ(set.Count(), 1);
    ASSERT_EQ(set.Form(0).Rows(), 122);
    EXPECT_EQ(set.Form(0).Volume(119), "1119");
    EXPECT_EQ(set.Form(0).Volume(120), "9");
    EXPECT_EQ(set.Form(0).Level(121), "1210");
}

TEST_F(FormFileIo, SeventeenHeadersGiveSixteenForms) {
    std::string text = "| 99\r\n";  // data before the first header is ignored
    for (int i = 1; i <= 17; ++i)
        text += "# f" + std::to_string(i) + "\r\n| " + std::to_string(i) + " 0\r\n";
    WriteFile(dir / "a.fs", text);
    FDATA set;
    ASSERT_TRUE(set.Read(path("a.fs")));
    ASSERT_EQ(set.Count(), 16);
    EXPECT_EQ(set.Form(0).VolumeColumn(), (TFormList{"1", "0"}));
    EXPECT_EQ(set.Form(15).Title(), "f16");
    EXPECT_EQ(set.Form(15).VolumeColumn(), (TFormList{"16", "0"}));
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(FormFileIo, FileWithoutHeaderIsAnEmptySet) {
    WriteFile(dir / "a.fs1", std::string("1.5\r\n\0\xff binary", 14));
    FDATA set;
    EXPECT_TRUE(set.Read(path("a.fs1")));
    EXPECT_EQ(set.Count(), 0);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(FormFileIo, ReadFailures) {
    WriteFile(dir / "a.FS", "# T\r\n| 1 2\r\n");
    std::filesystem::create_directory(dir / "folder.fs");
    // Neither a FIFO nor a device is read (one waits for ever, the other never ends), nor a file
    // beyond the size cap (made sparse, so that it takes no room).
    ASSERT_EQ(mkfifo(path("fifo.fs").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero.fs1");
    WriteFile(dir / "huge.f1", "# T\r\n| 0 0\r\n| 10 10\r\n");
    std::filesystem::resize_file(dir / "huge.f1", sork::kMaxInputFile + 1);
    struct Case {
        const char* name;
        std::string message;
        int countAfter;  // -1: the set is untouched
    } const cases[] = {
        {"a.FS", "Неизвестная форма!", -1},
        {"noext", "Неизвестная форма!", -1},
        {"missing.fs", "Файл испорчен!", 0},
        {"folder.fs", "Файл испорчен!", 0},
        {"fifo.fs", "Файл испорчен!", 0},
        {"zero.fs1", "Файл испорчен!", 0},
        {"huge.f1", path("huge.f1") + ": файл больше 64 МБ", 0},
    };
    for (const Case& c : cases) {
        prompt.shown.clear();
        FDATA set;
        set.AppendForm();
        EXPECT_FALSE(set.Read(path(c.name))) << c.name;
        EXPECT_EQ(prompt.shown, (std::vector<std::string>{c.message})) << c.name;
        EXPECT_EQ(set.Count(), c.countAfter < 0 ? 1 : c.countAfter) << c.name;
    }
}

TEST_F(FormFileIo, WriteFailure) {
    FDATA set;
    set.AppendForm();
    std::filesystem::create_directory(dir / "taken.fs");
    for (const std::string& name : {std::string("taken.txt"), std::string("no/such/dir/a.fs")}) {
        prompt.shown.clear();
        std::string p = path(name);
        EXPECT_FALSE(set.Write(p)) << name;
        EXPECT_EQ(prompt.shown, (std::vector<std::string>{"Невозможно записать файл!"}));
    }
}

// A form file its user may not write (read-only for its owner) is refused with the message and
// stays as it was, although its folder would take a new file. Run as a user without root's rights.
TEST_F(FormFileIo, ReadOnlyFileIsRefused) {
    const std::string p = path("tank.fs");
    WriteFile(p, "old");
    ASSERT_EQ(chmod(p.c_str(), 0444), 0);
    kit::test::GiveToUnprivileged(dir.Path());
    kit::test::GiveToUnprivileged(p);
    const std::string failed = kit::test::FailedStepAsUnprivileged([&]() -> std::string {
        ScriptedPrompt quiet;
        PromptGuard inChild(quiet);
        FDATA set;
        set.AppendForm();
        std::string again = path("tank.txt");
        if (set.Write(again)) return "reported as written";
        if (quiet.shown != std::vector<std::string>{"Невозможно записать файл!"})
            return "no message";
        return "";
    });
    EXPECT_EQ(failed, "");
    EXPECT_EQ(ReadFile(p), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

// A write that fails half-way (a size limit here, as a full disk would) keeps the old file whole:
// a truncated file would load as a valid, shorter table.
TEST_F(FormFileIo, FailedWriteKeepsTheOldFile) {
    const std::string p = path("tank.fs");
    FDATA old;
    FORMA& f = *old.OpenForm(1);
    for (int i = 0; i < 300; ++i) f.AppendRow({}, std::to_string(100 * i));
    std::string written = p;
    ASSERT_TRUE(old.Write(written));
    const std::string before = ReadFile(p);
    ASSERT_GT(before.size(), 2000u);

    const std::string failed = kit::test::FailedStepInChild([&]() -> std::string {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        ScriptedPrompt quiet;
        PromptGuard inChild(quiet);
        FDATA bigger;
        bigger.Assign(old);
        bigger.Form(0).AppendRow({}, "99999");
        std::string again = p;
        if (bigger.Write(again)) return "reported as written";
        if (quiet.shown != std::vector<std::string>{"Невозможно записать файл!"})
            return "no message";
        return "";
    });
    EXPECT_EQ(failed, "");
    EXPECT_EQ(ReadFile(p), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's shadow memory does not fit such a limit
// A file within the size cap whose cells need more memory than there is: refused as broken, not
// a crash. Run in a child with a small address space. (Kind 4: its rows are not limited by the
// unit's table, only its levels.)
TEST_F(FormFileIo, FileTooBigForMemoryIsBroken) {
    {
        std::string text = "# t\n";
        for (int i = 0; i < 16 << 20; ++i) text += "|1\n";
        WriteFile(dir / "dense.f1", text);
    }
    // The reader must end normally: a child that did not is named so.
    const std::string failed = kit::test::FailedStepInChild([&]() -> std::string {
        const rlimit limit{128 << 20, 128 << 20};
        setrlimit(RLIMIT_AS, &limit);
        ScriptedPrompt quiet;
        PromptGuard inChild(quiet);
        FDATA set;
        if (set.Read(path("dense.f1"))) return "read whole";
        if (quiet.shown != std::vector<std::string>{"Файл испорчен!"}) return "no message";
        if (set.Count() != 0) return "a set left";
        return "";
    });
    EXPECT_EQ(failed, "");
}
#endif

// Saving over a linked file replaces the file the link names, with its permissions.
TEST_F(FormFileIo, WriteKeepsLinkAndPermissions) {
    std::filesystem::create_directory(dir / "store");
    WriteFile(dir / "store" / "tank.fs", "old");
    ASSERT_EQ(chmod(path("store/tank.fs").c_str(), 0600), 0);
    std::filesystem::create_symlink("store/tank.fs", dir / "tank.fs");
    FDATA set;
    set.AppendForm();
    std::string p = path("tank.fs");
    ASSERT_TRUE(set.Write(p));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "tank.fs"));
    EXPECT_EQ(ReadFile(dir / "store" / "tank.fs"), FormFileText(set));
    struct stat st {};
    ASSERT_EQ(stat(path("store/tank.fs").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(FormFileIo, LineEndsInTitlesStayInTheirLine) {
    // A title edited to hold a line end must not turn into a header or data of its own; a CR ends
    // no line and stays where it is (found by the fuzz target). A cell with a line end is refused
    // by the writer (WriterRefusesCellsThatWouldNotReadBack).
    FDATA set;
    FORMA& f = *set.OpenForm(1);
    f.SetTitle("a\n# b");
    f.AppendRow({}, "1");
    f.AppendRow({}, "2");
    set.OpenForm(1)->SetTitle("\xD0\r\xFF\r");
    std::string p = path("a.fs");
    ASSERT_TRUE(set.Write(p));
    FDATA back;
    ASSERT_TRUE(back.Read(p));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Form(0).Title(), "a # b");
    EXPECT_EQ(back.Form(0).VolumeColumn(), (TFormList{"1", "2"}));
    EXPECT_EQ(back.Form(1).Title(), "\xD0\r\xFF\r");
}

// Kinds of the same units (a form of another kind of units is refused: FormCellFiles).
TEST_F(FormFileIo, MixedKindsAreWrittenInFirstFormsLayout) {
    FDATA set;
    set.OpenForm(3)->AppendRow({}, "1");
    set.OpenForm(1)->AppendRow({}, "5");
    set.Form(1).AppendRow({}, "6");
    std::string p = path("m.fs");
    ASSERT_TRUE(set.Write(p));
    EXPECT_EQ(p, path("m.fs2"));
    EXPECT_EQ(ReadFile(p), "\r\n\r\n# \r\n\r\n     1\r\n\r\n# \r\n\r\n     5\r\n     6");
}

}  // namespace
}  // namespace zemtab
