// zemtab-cli report: the record of a form file written without a display, its CRC against the
// journal of a write of the same file, the record of what a unit (unitsim) holds, and what it
// refuses.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnitProcess.h"

namespace {

using kit::test::ProcessResult;
using kit::test::TempDir;
using Env = std::map<std::string, std::string>;

const std::string kCli = kit::test::BinaryPath("loader/cli/zemtab-cli").string();
const std::string kSample = kit::test::SourcePath("examples/tank.fs").string();

// Text with its blanks and line ends taken out, so that a wrapped text is found whole.
std::string packed(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c != ' ' && c != '\n' && c != '\t' && c != '\f') out += c;
    return out;
}

// The record's text, in layout (pdftotext then joins no line that ends in a hyphen).
std::string recordText(const std::string& pdf) {
    const ProcessResult text = kit::test::RunProgram("/usr/bin/pdftotext", {"-layout", pdf, "-"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    return text.out;
}

std::string firstPage(const std::string& text) {
    return text.substr(0, text.find('\f'));
}

// The 8-hex-digit fields of the journal's write lines.
std::vector<std::string> writtenCrcs(const std::filesystem::path& journal) {
    std::vector<std::string> crcs;
    std::stringstream lines(kit::test::ReadFile(journal));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("\twrite\t") == std::string::npos) continue;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t'))
            if (field.size() == 8 &&
                field.find_first_not_of("0123456789abcdef") == std::string::npos)
                crcs.push_back(field);
    }
    return crcs;
}

// The CRC the first page gives: the 8 hex digits after its label.
std::string recordCrc(const std::string& page) {
    const std::string label = "CRC-32 данных таблиц";
    const std::size_t at = page.find(label);
    if (at == std::string::npos) return {};
    std::stringstream rest(page.substr(at + label.size()));
    std::string word;
    rest >> word;
    return word;
}

// The source at a path of more than 150 characters, as a checkout or a site's folders may be.
TEST(ReportCommand, WritesTheRecordWithoutADisplay) {
    TempDir dir;
    std::filesystem::path folder = dir.Path();
    while (folder.string().size() < 150) folder /= "папка-градуировочных-таблиц";
    std::filesystem::create_directories(folder);
    const std::string source = (folder / "tank.fs").string();
    std::filesystem::copy_file(kSample, source);
    ASSERT_GT(source.size(), 150u);
    const std::string out = (dir / "tank.pdf").string();
    // A display the program must not try to reach.
    const ProcessResult r = kit::test::RunProgram(
        kCli, {"report", source, out},
        {{"DISPLAY", ":99"}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, out + "\n");
    EXPECT_EQ(r.err, "");  // Qt's notes on its set-up stay out of the way
    EXPECT_EQ(kit::test::ReadFile(out).rfind("%PDF-", 0), 0u);
    const std::string text = recordText(out);
    EXPECT_NE(text.find("Резервуар РВС-100 №1"), std::string::npos);
    EXPECT_NE(packed(firstPage(text)).find(packed(source)), std::string::npos) << text;
    EXPECT_NE(text.find("zemtab-cli 1.03"), std::string::npos);

    // A relative FILE is named by its whole path.
    const ProcessResult relative = kit::test::RunProgram(
        "/bin/sh", {"-c", "cd \"$1\" && exec \"$2\" report tank.fs \"$3\"", "sh", folder.string(),
                    kCli, (dir / "relative.pdf").string()});
    ASSERT_EQ(relative.exitCode, 0) << relative.err;
    EXPECT_NE(packed(firstPage(recordText((dir / "relative.pdf").string()))).find(packed(source)),
              std::string::npos);
}

// The first page's CRC is the one the journal records for a write of the file, to a unit of
// either family; and report --port records what the unit then holds, with the CRC of what it
// read, its version and its row.
TEST(ReportCommand, TheRecordsCrcIsTheJournalsAndTheUnitsRecordItsOwn) {
    TempDir dir;
    const auto journal = dir / "journal.tsv";
    const Env env = {{"ZEMTAB_JOURNAL", journal.string()}};
    const std::string pdf = (dir / "file.pdf").string();
    ASSERT_EQ(kit::test::RunProgram(kCli, {"report", kSample, pdf}, env).exitCode, 0);
    const std::string crc = recordCrc(firstPage(recordText(pdf)));
    ASSERT_EQ(crc.size(), 8u) << firstPage(recordText(pdf));

    struct Case {
        std::string row, label;
    } const cases[] = {{"30", "570"}, {"22", "512"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        std::filesystem::remove(journal);
        kit::test::UnitProcess unit({"--row", c.row});
        ASSERT_FALSE(unit.Path().empty());
        ProcessResult r =
            kit::test::RunProgram(kCli, {"write", kSample, "--port", unit.Path()}, env);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(writtenCrcs(journal), std::vector<std::string>{crc});

        const std::string read = (dir / ("unit" + c.row + ".pdf")).string();
        r = kit::test::RunProgram(kCli, {"report", "--port", unit.Path(), read}, env);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.label + " \tГотов\n" + read + "\n");
        const std::string page = firstPage(recordText(read));
        EXPECT_EQ(recordCrc(page), crc) << page;
        EXPECT_NE(page.find("прочитано из блока"), std::string::npos) << page;
        const std::string unitLine = packed("версия " + c.label + ", строка " + c.row +
                                            " таблицы версий блоков, порт " + unit.Path());
        EXPECT_NE(packed(page).find(unitLine), std::string::npos) << page;
        // The read is journalled.
        EXPECT_NE(kit::test::ReadFile(journal).find("\tread\t"), std::string::npos);
    }

    // A unit that holds no table: a record that says so, with no CRC.
    {
        kit::test::UnitProcess unit({"--row", "30"});
        const std::string empty = (dir / "empty.pdf").string();
        const ProcessResult r =
            kit::test::RunProgram(kCli, {"report", "--port", unit.Path(), empty}, env);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string page = firstPage(recordText(empty));
        EXPECT_NE(page.find("Градуировки объёма отсутствуют"), std::string::npos) << page;
        EXPECT_NE(page.find("— (блок не передал данных таблиц)"), std::string::npos) << page;
    }

    // No unit on the line: nothing written, the link's failure told.
    const std::string none = (dir / "none.pdf").string();
    const ProcessResult r = kit::test::RunProgram(
        kCli, {"report", "--port", (dir / "no-such-port").string(), "--timeout", "100", none}, env);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(none));
}

TEST(ReportCommand, Refusals) {
    TempDir dir;
    kit::test::WriteFile(dir / "blocker", "");
    const std::string project = (dir / "project.fs").string();
    std::filesystem::copy_file(kSample, project);
    std::filesystem::create_hard_link(project, dir / "hard.pdf");
    std::filesystem::create_symlink(project, dir / "soft.pdf");
    std::filesystem::copy_file(kSample, dir / "named.pdf");
    const std::string sample = kit::test::ReadFile(project);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exit;
        std::string err;  // found in standard error
    } const cases[] = {
        {"no OUT", {"report", kSample}, 2, "usage: zemtab-cli report FILE OUT.pdf"},
        {"too many", {"report", kSample, "a.pdf", "b.pdf"}, 2, "лишний операнд b.pdf"},
        {"empty OUT", {"report", kSample, ""}, 2, "usage: zemtab-cli report"},
        {"an option", {"report", "--color", kSample, "a.pdf"}, 2, "неизвестный ключ --color"},
        {"no such FILE", {"report", (dir / "none.fs").string(), (dir / "a.pdf").string()}, 1, ""},
        {"OUT cannot be written",
         {"report", kSample, (dir / "blocker" / "a.pdf").string()},
         1,
         "Невозможно записать файл!\n" + (dir / "blocker" / "a.pdf").string() + ": "},
        // OUT is FILE: by its name, another spelling, a hard or a symbolic link.
        {"OUT is FILE", {"report", project, project}, 2, "имя отчёта должно оканчиваться на .pdf"},
        {"OUT is FILE named .pdf",
         {"report", (dir / "named.pdf").string(), (dir / "." / "named.pdf").string()},
         2,
         "отчёт не пишется поверх своего файла"},
        {"a hard link", {"report", project, (dir / "hard.pdf").string()}, 2, "поверх своего файла"},
        {"a symbolic link", {"report", project, (dir / "soft.pdf").string()}, 2, "поверх своего"},
        {"not .pdf", {"report", kSample, (dir / "out.fs").string()}, 2, "оканчиваться на .pdf"},
        {"just .pdf", {"report", kSample, (dir / ".pdf").string()}, 2, "оканчиваться на .pdf"},
        {"a unit and a FILE",
         {"report", "--port", (dir / "none").string(), kSample, (dir / "a.pdf").string()},
         2,
         "лишний операнд"},
        {"a unit, OUT not .pdf",
         {"report", "--port", (dir / "none").string(), (dir / "out.fs").string()},
         2,
         "оканчиваться на .pdf"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = kit::test::RunProgram(kCli, c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << ": " << r.err;
    }
    // Nothing written anywhere, the project as it was under each of its names.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"blocker", "hard.pdf", "named.pdf", "project.fs",
                                               "soft.pdf"}));
    EXPECT_EQ(kit::test::ReadFile(project), sample);
    EXPECT_EQ(kit::test::ReadFile(dir / "named.pdf"), sample);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "soft.pdf"));
    EXPECT_EQ(std::filesystem::hard_link_count(project), 2u);
}

}  // namespace
