// The calibration record: its figures per table, its text read back from the PDF with pdftotext
// (Cyrillic, the header and page lines, the first page's list, CRC and block to sign, each
// table's findings, long titles and paths whole, every level/volume pair of the values pages), a
// table's page rendered with pdftoppm and looked at, and a file that cannot be written.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "loader/data/Convert.h"
#include "loader/data/Lint.h"
#include "loader/data/Prompt.h"
#include "loader/data/Text1251.h"
#include "loader/device/TableCrc.h"
#include "loader/report/Record.h"
#include "tests/support/Process.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"

namespace zemtab {
namespace {

using kit::test::TempDir;

// Qt paints only with an application object; the tests need no display. It goes before the
// process ends, so that the font library's memory goes with it.
class QtApplication : public testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[32] = "test_loader_report";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

[[maybe_unused]] testing::Environment* const kQt =
    testing::AddGlobalTestEnvironment(new QtApplication);

FORMA kind1(const std::string& title, const std::vector<long long>& volumes) {
    FORMA f;
    f.SetKind(1);
    f.SetTitle(title);
    for (long long v : volumes) f.AppendRow("", std::to_string(v));
    return f;
}

// Three tables: a long smooth one (two values pages), a kind-4 one whose volume falls once (a
// lint finding) and one with a cell that is no number ("-").
FDATA sampleForms() {
    FDATA forms;
    std::vector<long long> rising;
    rising.reserve(700);
    for (int i = 0; i < 700; ++i) rising.push_back(35LL * i + i * i / 40);
    *forms.OpenForm(1) = kind1(Cp1251FromUtf8("Резервуар №1"), rising);
    FORMA* k4 = forms.OpenForm(4);
    k4->SetTitle(Cp1251FromUtf8("Ёмкость 2"));
    for (const auto& [level, volume] : std::vector<std::pair<const char*, const char*>>{
             {"0", "0"}, {"1000", "500"}, {"2000", "450"}, {"3000", "1500"}})
        k4->AppendRow(level, volume);
    *forms.OpenForm(1) = kind1("bad", {0, 10, 20});
    forms.Form(2).SetVolume(1, "x");
    return forms;
}

std::time_t fixedTime() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 20;
    t.tm_hour = 14;
    t.tm_min = 3;
    t.tm_sec = 11;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

std::string writeSample(const TempDir& dir) {
    std::string path = (dir / "record.pdf").string();
    ScriptedPrompt prompt;
    PromptGuard guard(prompt);
    EXPECT_TRUE(WriteRecord(sampleForms(), {"проект.fs", fixedTime(), "zemtab-cli"}, path));
    EXPECT_TRUE(prompt.shown.empty());
    return path;
}

kit::test::ProcessResult poppler(const char* tool, const std::vector<std::string>& args) {
    return kit::test::RunProgram(std::string("/usr/bin/") + tool, args);
}

std::vector<std::string> pagesOf(const std::string& text) {
    std::vector<std::string> pages;
    std::stringstream in(text);
    std::string page;
    while (std::getline(in, page, '\f')) pages.push_back(page);
    return pages;
}

TEST(Record, FiguresPerTable) {
    const FDATA forms = sampleForms();
    const std::vector<RecordTable> tables = RecordTables(forms);
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[0].channel, 1);
    EXPECT_EQ(tables[0].title, "Резервуар №1");
    EXPECT_EQ(tables[0].mark, "OK ");
    EXPECT_EQ(tables[0].points, 700);
    EXPECT_EQ(tables[0].lastLevelMm, 6990);
    EXPECT_EQ(tables[0].largestVolume, 35LL * 699 + 699 * 699 / 40);
    EXPECT_EQ(tables[0].findings.size(), 0u);
    // Kind 4: 300 mm is the last level, so 32 points reaching 310 mm.
    EXPECT_EQ(tables[1].points, 32);
    EXPECT_EQ(tables[1].lastLevelMm, 310);
    EXPECT_EQ(tables[1].largestVolume, 1605);  // the last segment extended to 310 mm
    EXPECT_EQ(tables[1].findings.size(), LintForm(forms.Form(1), 2).size());
    EXPECT_GT(tables[1].findings.size(), 0u);
    EXPECT_EQ(tables[2].mark, "-");
    EXPECT_FALSE(tables[2].converts);
    EXPECT_EQ(tables[2].findings.size(), LintForm(forms.Form(2), 3).size());
    EXPECT_GT(tables[2].findings.size(), 0u);

    // A table that converts but that the unit cannot hold (a first value beyond 16 bits) is "-"
    // as the check shows it.
    FDATA wide;
    *wide.OpenForm(1) = kind1("wide", {70000, 70010, 70020});
    const std::vector<RecordTable> one = RecordTables(wide);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].mark, "-");
    EXPECT_FALSE(one[0].converts);
    EXPECT_EQ(one[0].points, 3);
}

// Text with its blanks and line ends taken out, so that a wrapped text is found whole.
std::string packed(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c != ' ' && c != '\n' && c != '\t') out += c;
    return out;
}

TEST(Record, TextReadsBack) {
    TempDir dir;
    const std::string pdf = writeSample(dir);
    const auto text = poppler("pdftotext", {"-layout", pdf, "-"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const std::vector<std::string> pages = pagesOf(text.out);
    // The first page; table 1: its page and 700 points in columns; table 2: its page and one
    // values page; table 3 ("-"): its page alone.
    const std::size_t total = pages.size();
    ASSERT_GE(total, 6u);
    for (std::size_t n = 0; n < total; ++n) {
        SCOPED_TRACE(n + 1);
        const std::string& page = pages[n];
        EXPECT_NE(page.find("проект.fs"), std::string::npos);
        EXPECT_NE(page.find("Отчёт от 20.12.2026 14:03:11"), std::string::npos);
        EXPECT_NE(page.find("zemtab-cli 1.03"), std::string::npos);
        EXPECT_NE(page.find("стр. " + std::to_string(n + 1) + " из " + std::to_string(total)),
                  std::string::npos);
    }
    // The first page: the tables in a list, no CRC for a set a write refuses, the block to sign.
    const std::string& first = pages[0];
    EXPECT_NE(first.find("Градуировочные таблицы"), std::string::npos);
    EXPECT_NE(first.find("CRC-32 данных таблиц"), std::string::npos);
    EXPECT_NE(first.find("файл не может быть записан в блок как есть"), std::string::npos);
    for (const char* title : {"Резервуар №1", "Ёмкость 2", "bad"})
        EXPECT_NE(first.find(title), std::string::npos) << title;
    for (const char* sign :
         {"Выполнил", "Проверил", "(подпись)", "(фамилия, инициалы)", "Дата", "Блок"})
        EXPECT_NE(first.find(sign), std::string::npos) << sign;
    EXPECT_NE(packed(first).find("Дата20.12.2026"), std::string::npos);

    EXPECT_NE(pages[1].find("Канал 1"), std::string::npos);
    EXPECT_NE(pages[1].find("Резервуар №1"), std::string::npos);
    EXPECT_NE(pages[1].find("Наибольший объём"), std::string::npos);
    EXPECT_NE(pages[1].find("0 … 6990 мм"), std::string::npos);
    EXPECT_NE(pages[1].find("V(L)"), std::string::npos);  // the graph's own labels
    EXPECT_NE(pages[1].find("ddV(L)"), std::string::npos);
    EXPECT_NE(pages[1].find("L, мм"), std::string::npos);
    EXPECT_NE(pages[total - 1].find("Канал 3"), std::string::npos);
    EXPECT_NE(pages[total - 1].find("Контроль"), std::string::npos);

    // Each finding of tables 2 and 3 on its table's page, with its level.
    FDATA forms = sampleForms();
    for (int t : {1, 2}) {
        const auto page = std::find_if(pages.begin(), pages.end(), [&](const std::string& p) {
            return p.find("Канал " + std::to_string(t + 1) + "   ") != std::string::npos;
        });
        ASSERT_NE(page, pages.end());
        const std::vector<LintFinding> findings = LintForm(forms.Form(t), t + 1);
        ASSERT_FALSE(findings.empty());
        for (const LintFinding& f : findings) {
            const std::string where = f.levelMm == kNoLevel
                                          ? std::string("без уровня")
                                          : "уровень " + std::to_string(f.levelMm) + " мм";
            EXPECT_NE(packed(*page).find(packed(where + ": " + f.text)), std::string::npos)
                << f.text << "\n"
                << *page;
        }
    }
    // The kind-4 table ends at 300 mm: the point at 310 mm is the step beyond, said so in its
    // levels and at its values.
    const auto table2 = std::find_if(pages.begin(), pages.end(), [](const std::string& p) {
        return p.find("Канал 2   ") != std::string::npos;
    });
    ASSERT_NE(table2, pages.end());
    EXPECT_NE(packed(*table2).find(packed("0 … 300 мм; 310 мм — шаг за последним измеренным")),
              std::string::npos)
        << *table2;
    EXPECT_NE(table2[1].find("* 310 мм — шаг за последним измеренным уровнем 300 мм"),
              std::string::npos)
        << table2[1];

    // Every level/volume pair of the resampled tables is on the values pages, and nothing else.
    GROUPTAB group;
    BuildGroup(forms, group);
    std::map<int, std::map<long long, long long>> seen;  // table -> level -> volume
    int table = -1;
    for (const std::string& page : pages) {
        if (page.find("— точки") == std::string::npos) continue;
        table = page.find("Канал 1") != std::string::npos ? 0 : 1;
        std::stringstream lines(page);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.find("стр.") != std::string::npos || line.find("мм") != std::string::npos ||
                line.find("Канал") != std::string::npos || line.find("Отчёт") != std::string::npos)
                continue;
            std::stringstream numbers(line);
            long long level = 0;
            long long volume = 0;
            while (numbers >> level >> volume) seen[table][level] = volume;
        }
    }
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        const PARTAB& values = group.Table(t);
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(values.Points()));
        for (int k = 0; k < values.Points(); ++k) EXPECT_EQ(seen[t][10LL * k], values.Value(k));
    }
}

// A title and a source path far longer than a line come back whole (wrapped, never cut with
// "…"): the title in the list, in the table's heading and as its "Заголовок"; the path on the
// first page. A set that a write takes carries the CRC of its table data.
TEST(Record, LongTitlesAndPathsComeWhole) {
    std::string title;
    for (int i = 1; title.size() < 300; ++i)
        title += "Резервуар" + std::to_string(i) + " горизонтальный подземный ";
    title += "конец";
    std::string path = "/площадка/";
    while (path.size() < 250) path += "очень-длинная-папка-без-пробелов/";
    path += "проект с пробелами в имени.fs";
    FDATA forms;
    *forms.OpenForm(1) = kind1(Cp1251FromUtf8(title), {0, 10, 25, 45, 70});
    TempDir dir;
    const std::string pdf = (dir / "long.pdf").string();
    {
        ScriptedPrompt prompt;
        PromptGuard guard(prompt);
        ASSERT_TRUE(WriteRecord(forms, {path, fixedTime(), "zemtab"}, pdf));
    }
    // In layout, so that pdftotext joins no line ending in a hyphen.
    const auto text = poppler("pdftotext", {"-layout", pdf, "-"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const std::vector<std::string> pages = pagesOf(text.out);
    ASSERT_GE(pages.size(), 3u);
    EXPECT_NE(packed(pages[0]).find(packed(path)), std::string::npos) << pages[0];
    EXPECT_NE(packed(pages[0]).find(packed(title)), std::string::npos) << pages[0];
    const std::string table = packed(pages[1]);
    const std::size_t heading = table.find(packed("Канал 1 " + title));
    ASSERT_NE(heading, std::string::npos) << pages[1];
    EXPECT_NE(table.find(packed("Заголовок" + title)), std::string::npos) << pages[1];
    for (const std::string& page : pages) {
        // The only ellipses are those of the level ranges and the values pages' point ranges.
        std::size_t at = 0;
        while ((at = page.find("…", at)) != std::string::npos) {
            EXPECT_TRUE(page.compare(at - 2, 2, "0 ") == 0 ||
                        page.find("точки") != std::string::npos)
                << page;
            at += 1;
        }
    }
    const TableDataCrc crc = RecordCrc(forms);
    ASSERT_TRUE(crc.crc);
    EXPECT_NE(pages[0].find(CrcText(*crc.crc) + " — как журнал записывает запись этого файла"),
              std::string::npos)
        << pages[0];
}

// A record of tables edited in the window and not saved says so: it is of them, not of the file
// it names, and its CRC is theirs.
TEST(Record, EditedTablesAreNotTheFiles) {
    TempDir dir;
    FDATA forms;
    *forms.OpenForm(1) = kind1(Cp1251FromUtf8("Резервуар"), {0, 10, 25, 45, 70});
    for (const bool unsaved : {false, true}) {
        SCOPED_TRACE(unsaved);
        const std::string pdf = (dir / (unsaved ? "edited.pdf" : "saved.pdf")).string();
        RecordHeading heading("/площадка/проект.fs", fixedTime(), "zemtab");
        heading.unsaved = unsaved;
        {
            ScriptedPrompt prompt;
            PromptGuard guard(prompt);
            ASSERT_TRUE(WriteRecord(forms, heading, pdf));
        }
        const auto text = poppler("pdftotext", {"-layout", pdf, "-"});
        ASSERT_EQ(text.exitCode, 0) << text.err;
        const std::string first = packed(pagesOf(text.out).at(0));
        EXPECT_EQ(
            first.find(packed("таблицы изменены после чтения файла и не сохранены в нём: "
                              "отчёт — об изменённых таблицах, не о файле")) != std::string::npos,
            unsaved)
            << first;
        EXPECT_EQ(
            first.find(packed("как журнал записывает запись этого файла")) != std::string::npos,
            !unsaved)
            << first;
        EXPECT_EQ(
            first.find(packed("как журнал записывает запись этих таблиц")) != std::string::npos,
            unsaved)
            << first;
    }
}

// The table's page at 50 dots per inch: the header's rule, the black V(L) plot and under it the
// red ddV plot with its dashed limit lines, each in a frame across the page, and white margins.
TEST(Record, TablePageShowsItsGraph) {
    TempDir dir;
    const std::string pdf = writeSample(dir);
    const std::string png = (dir / "page").string();
    const auto r = poppler("pdftoppm", {"-r", "50", "-png", pdf, png});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The first page, table 1 with three values pages, table 2 with one, table 3 alone.
    QImage page;
    ASSERT_TRUE(page.load(QString::fromStdString(png + "-2.png")));
    QImage bad;
    ASSERT_TRUE(bad.load(QString::fromStdString(png + "-8.png")));
    EXPECT_FALSE(std::filesystem::exists(png + "-9.png"));
    // A4 portrait.
    EXPECT_NEAR(static_cast<double>(page.height()) / page.width(), 297.0 / 210.0, 0.01);

    auto kindOf = [](QRgb c) {
        const int red = qRed(c), green = qGreen(c), blue = qBlue(c);
        if (red > 200 && green > 200 && blue > 200) return 'w';
        if (red > 150 && green < 120 && blue < 120) return 'r';
        if (red < 140 && green < 140 && blue < 140) return 'k';
        return '?';
    };
    // Rows dark for most of the width: the frames' top and bottom lines.
    std::vector<int> frameRows;
    std::vector<int> redRows;  // rows that red crosses for a third of the width: the limit lines
    int blackInV = 0;
    for (int y = 0; y < page.height(); ++y) {
        int run = 0;
        int best = 0;
        int red = 0;
        for (int x = 0; x < page.width(); ++x) {
            const char k = kindOf(page.pixel(x, y));
            run = k == 'k' ? run + 1 : 0;
            best = std::max(best, run);
            red += k == 'r' ? 1 : 0;
            if (k == 'k' && y > page.height() / 4 && y < page.height() / 2) ++blackInV;
        }
        if (best > page.width() * 7 / 10 && (frameRows.empty() || y > frameRows.back() + 1))
            frameRows.push_back(y);
        if (red > page.width() / 3 && (redRows.empty() || y > redRows.back() + 1))
            redRows.push_back(y);
    }
    // The top and bottom of each plot (the header's thin rule is grey at this size).
    ASSERT_EQ(frameRows.size(), 4u);
    EXPECT_LT(frameRows[0], page.height() / 3);
    EXPECT_GT(frameRows[3], page.height() * 8 / 10);
    // The limit lines inside the ddV plot, far apart (the flat curve between them may count too).
    ASSERT_GE(redRows.size(), 2u);
    EXPECT_GT(redRows.front(), frameRows[2]);
    EXPECT_LT(redRows.back(), frameRows[3]);
    EXPECT_GT(redRows.back() - redRows.front(), (frameRows[3] - frameRows[2]) / 2);
    EXPECT_GT(blackInV, page.height() / 4);  // the V(L) curve
    // Nothing in the outer margin.
    const int edge = page.width() / 40;
    for (int y = 0; y < page.height(); ++y) {
        for (int x : {0, edge, page.width() - 1 - edge, page.width() - 1})
            ASSERT_EQ(kindOf(page.pixel(x, y)), 'w') << x << "," << y;
    }

    // The page of the table that does not convert has no graph: no red at all.
    for (int y = 0; y < bad.height(); ++y)
        for (int x = 0; x < bad.width(); ++x) ASSERT_NE(kindOf(bad.pixel(x, y)), 'r');
}

TEST(Record, AFileThatCannotBeWrittenLeavesNothing) {
    TempDir dir;
    kit::test::WriteFile(dir / "blocker", "kept");
    kit::test::WriteFile(dir / "old.pdf", "old record");
    std::filesystem::create_directory(dir / "folder.pdf");
    struct Case {
        std::filesystem::path path;
    } const cases[] = {
        {dir / "blocker" / "record.pdf"}, {dir / "folder.pdf"}, {dir / "no" / "x.pdf"}};
    for (const Case& c : cases) {
        ScriptedPrompt prompt;
        PromptGuard guard(prompt);
        EXPECT_FALSE(WriteRecord(sampleForms(), {"p", fixedTime(), "zemtab"}, c.path.string()));
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_EQ(prompt.shown[0], "Невозможно записать файл!");
        EXPECT_EQ(prompt.details[0].rfind(c.path.string() + ": ", 0), 0u) << prompt.details[0];
    }
    // Nothing new in the folder, the files there as they were.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"blocker", "folder.pdf", "old.pdf"}));
    EXPECT_EQ(kit::test::ReadFile(dir / "blocker"), "kept");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder.pdf"));

    // A record written over an old one replaces it whole.
    ScriptedPrompt prompt;
    PromptGuard guard(prompt);
    ASSERT_TRUE(
        WriteRecord(sampleForms(), {"p", fixedTime(), "zemtab"}, (dir / "old.pdf").string()));
    EXPECT_EQ(kit::test::ReadFile(dir / "old.pdf").rfind("%PDF-", 0), 0u);
}

}  // namespace
}  // namespace zemtab
