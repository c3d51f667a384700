// Spreadsheet tables: a table of CSV cases (separators, decimal marks, encodings, headers, order,
// each refusal), the file reader's limits and the CSV written for spreadsheets.
#include <gtest/gtest.h>

#include <filesystem>

#include "loader/data/Convert.h"
#include "loader/data/CsvTable.h"
#include "loader/data/Eprj.h"
#include "loader/data/Prompt.h"
#include "loader/data/Text1251.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"

namespace zemtab {
namespace {

using Rows = std::vector<std::pair<int, int>>;  // tenths of a millimetre, litres

struct Case {
    const char* name;
    std::string bytes;
    std::string title;  // UTF-8; empty for a refusal
    Rows rows;
    std::string error;  // for a refusal, after "bak.csv:"
};

Rows rowsOf(const FORMA& f) {
    Rows rows;
    for (int i = 0; i < f.Rows(); ++i)
        rows.emplace_back(std::stoi(f.Level(i)), std::stoi(f.Volume(i)));
    return rows;
}

TEST(CsvTable, Cases) {
    const Rows simple = {{0, 0}, {1000, 500}, {2000, 1200}};
    const Case cases[] = {
        // Separators and decimal marks.
        {"semicolons", "0;0\n100;500\n200;1200\n", "bak", simple, ""},
        {"tabs", "0\t0\n100\t500\n200\t1200\n", "bak", simple, ""},
        {"commas without decimals", "0,0\n100,500\n200,1200\n", "bak", simple, ""},
        {"commas with decimal points",
         "0.0,0\n100.0,499.5\n200.04,1200.4\n",
         "bak",
         {{0, 0}, {1000, 500}, {2000, 1200}},
         ""},
        {"decimal commas with semicolons",
         "0;0\n100,05;499,49\n200,5;1200\n",
         "bak",
         {{0, 0}, {1001, 499}, {2005, 1200}},
         ""},
        {"decimal commas with tabs", "0\t0,5\n100,25\t500\n", "bak", {{0, 1}, {1003, 500}}, ""},
        {"half away from zero",
         "0;-0,5\n0,05;-1,5\n0,15;2,5\n",
         "bak",
         {{0, -1}, {1, -2}, {2, 3}},
         ""},
        {"blanks and digit groups",
         "  0 ;  0 \n1 000 ; 12 345\n2\xC2\xA0"
         "000;1\xC2\xA0"
         "234\xC2\xA0"
         "567\n",
         "bak",
         {{0, 0}, {10000, 12345}, {20000, 1234567}},
         ""},
        {"empty cells after the row", "0;0;;\n100;500;\n", "bak", {{0, 0}, {1000, 500}}, ""},
        // Line ends, blank lines, encodings.
        {"CR LF and blank lines", "\r\n0;0\r\n\r\n100;500\r\n;;\r\n200;1200", "bak", simple, ""},
        {"CR alone", "0;0\r100;500\r200;1200\r", "bak", simple, ""},
        {"UTF-8 with a BOM", "\xEF\xBB\xBF# Резервуар №5\n0;0\n100;500\n200;1200\n", "Резервуар №5",
         simple, ""},
        {"code page 1251",
         "# \xD0\xE5\xE7\xE5\xF0\xE2\xF3\xE0\xF0 \xB9"
         "5\n0;0\n100;500\n200;1200\n",
         "Резервуар №5", simple, ""},
        // Headers and units.
        {"header line", "Уровень, мм;Объём, л\n0;0\n100;500\n200;1200\n", "bak", simple, ""},
        {"the first title counts", "# one\n# two\nL;V\n0;0\n100;500\n200;1200\n", "one", simple,
         ""},
        {"cubic metres", "Уровень, мм;Объём, м3\n0;0\n100;0,5\n200;1,2\n", "bak", simple, ""},
        {"cubic metres spelt otherwise",
         "L (mm)\tV (M³)\n0\t0\n100\t0.5\n",
         "bak",
         {{0, 0}, {1000, 500}},
         ""},
        {"м.куб", "Объём, м.куб.;\n0;0\n100;0,0005\n", "bak", {{0, 0}, {1000, 1}}, ""},
        {"centimetres",
         "Уровень (СМ);Объём\n0;0\n10;500\n20,05;1200\n",
         "bak",
         {{0, 0}, {1000, 500}, {2005, 1200}},
         ""},
        {"a unit inside a word names nothing",
         "Смесь, мм3;Объём\n0;0\n100;500\n",
         "bak",
         {{0, 0}, {1000, 500}},
         ""},
        // Order.
        {"from the top of the tank down", "200;1200\n100;500\n0;0\n", "bak", simple, ""},
        {"one level twice with the same volume", "0;0\n100;500\n100,0;500\n200;1200\n", "bak",
         simple, ""},
        // Refusals.
        {"a cell that is not a number", "0;0\n100;12,3,4\n", "", {}, "2: \"12,3,4\" не число"},
        {"a letter", "L;V\n0;0\n100;5o0\n", "", {}, "3: \"5o0\" не число"},
        {"a bad digit group", "0;0\n100;12 34\n", "", {}, "2: \"12 34\" не число"},
        {"numbers apart by blanks",
         "0 0\n100 500\n",
         "",
         {},
         "2: \"100 500\" — одно число, нужны уровень и объём"},
        {"one cell", "0;0\n100\n", "", {}, "2: \"100\" — одно число, нужны уровень и объём"},
        {"three numbers", "0;0\n100;500;7\n", "", {}, "2: \"100;500;7\" — больше двух чисел"},
        {"a second table", "0;0\n100;500\n# two\n0;0\n", "", {}, "3: \"# two\" не число"},
        {"one data row", "# t\nL;V\n0;0\n", "", {}, " меньше двух строк данных"},
        {"no data", "", "", {}, " меньше двух строк данных"},
        {"the same row twice only", "5;5\n5;5\n", "", {}, " меньше двух строк данных"},
        {"a negative level", "0;0\n-0,1;5\n100;500\n", "", {}, "2: уровень \"-0,1\" ниже нуля"},
        {"a level twice with two volumes",
         "0;0\n100;500\n50;200\n100;501\n",
         "",
         {},
         "4: уровень \"100\" уже в строке 2 с другим объёмом"},
        {"too many points",
         "0;0\n655350;1\n",
         "",
         {},
         "2: уровень \"655350\" даёт 65537 точек, больше 65535"},
        {"beyond 32 bits", "0;0\n100;3000000000\n", "", {}, "2: \"3000000000\" вне диапазона"},
        {"control characters are not shown", "0;0\n1\x1b[2J;0\n", "", {}, "2: \"1?[2J\" не число"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FORMA form;
        std::string error;
        const bool ok = ParseCsvTable(c.bytes, "/data/bak.csv", form, error);
        if (c.error.empty()) {
            ASSERT_TRUE(ok) << error;
            EXPECT_EQ(form.Kind(), 4);
            EXPECT_EQ(DisplayText(form.Title()), c.title);
            EXPECT_EQ(rowsOf(form), c.rows);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, "/data/bak.csv:" + c.error);
        }
    }
    // The last point a unit can count: level 655340 mm gives 65536 points, one too many.
    FORMA form;
    std::string error;
    EXPECT_TRUE(ParseCsvTable("0;0\n655330;1\n", "t.csv", form, error)) << error;
    EXPECT_FALSE(ParseCsvTable("0;0\n655340;1\n", "t.csv", form, error));
}

// A row repeated over a file near the size cap is kept once as the file is read; what is said
// of a level twice with two volumes stays the same: the first line of the level and the first
// other volume, at the lowest such level, however many rows came between.
TEST(CsvTable, RepeatedRowsAreKeptOnce) {
    std::string text = "0;0\n";
    int line = 1;
    for (; line < 1'200'000; line += 3) text += "100;5\n200;9\n300;10\n";
    const std::string many = text + "200;9\n400;12\n";
    FORMA form;
    std::string error;
    ASSERT_TRUE(ParseCsvTable(many, "t.csv", form, error)) << error;
    EXPECT_EQ(rowsOf(form), (Rows{{0, 0}, {1000, 5}, {2000, 9}, {3000, 10}, {4000, 12}}));
    // Other volumes for 300 and then 200, far apart: the lower level is named, with its first
    // line and the first line giving it another volume.
    const std::string twice = text + "300;11\n200;8\n200;7\n";
    EXPECT_FALSE(ParseCsvTable(twice, "t.csv", form, error));
    EXPECT_EQ(error, "t.csv:" + std::to_string(line + 2) +
                         ": уровень \"200\" уже в строке 3 с другим объёмом");
}

TEST(CsvTable, FilesGoWhereFormFilesGo) {
    kit::test::TempDir dir;
    ScriptedPrompt prompt;
    const PromptGuard guard(prompt);
    EXPECT_TRUE(IsCsvPath("a/b.csv"));
    EXPECT_TRUE(IsCsvPath("B.CSV"));
    EXPECT_FALSE(IsCsvPath("b.Csv"));
    EXPECT_FALSE(IsCsvPath("x.csv/b"));

    // A project loads it as a form file, and converts it as a kind-4 form.
    kit::test::WriteFile(dir / "bak.CSV", "Уровень, см;Объём, м3\n20;1,2\n0;0\n10;0,5\n");
    EPROJECT project;
    ASSERT_TRUE(project.Load((dir / "bak.CSV").string()));
    ASSERT_EQ(project.Count(), 1);
    EXPECT_EQ(project.Title(0), "bak");
    project.Check();
    EXPECT_STREQ(CheckMark(project.Forms().Form(0)), "OK ");
    // Saved, it becomes a ".f1" form file.
    std::string path = (dir / "bak.CSV").string();
    ASSERT_TRUE(project.Save(path));
    EXPECT_EQ(path, (dir / "bak.f1").string());
    EPROJECT back;
    ASSERT_TRUE(back.Load(path));
    EXPECT_TRUE(back.Forms().Equals(project.Forms()));

    // The reader's limits: regular files only; a refusal names the file and the line.
    std::filesystem::create_directory(dir / "folder.csv");
    kit::test::WriteFile(dir / "bad.csv", "0;0\n1;x\n");
    EXPECT_FALSE(project.Load((dir / "folder.csv").string()));
    EXPECT_FALSE(project.Load((dir / "missing.csv").string()));
    EXPECT_FALSE(project.Load((dir / "bad.csv").string()));
    EXPECT_EQ(project.Count(), 0);
    EXPECT_EQ(prompt.shown,
              (std::vector<std::string>{"Файл испорчен!", "Файл испорчен!",
                                        (dir / "bad.csv").string() + ":2: \"x\" не число"}));
}

TEST(CsvTable, TextForSpreadsheetsReadsBack) {
    PARTAB table(3);
    table.SetValue(0, 0);
    table.SetValue(1, 15);
    table.SetValue(2, 30);
    const std::string text = CsvTableText(table);
    EXPECT_EQ(text, "Уровень, мм;Объём, л\n0;0\n10;15\n20;30\n");
    FORMA form;
    std::string error;
    ASSERT_TRUE(ParseCsvTable(text, "t.csv", form, error)) << error;
    // Its points come back, and the conversion adds one beyond the last level, as it does for
    // every kind-4 form.
    PARTAB again;
    ASSERT_TRUE(ConvertForm(form, again));
    ASSERT_EQ(again.Points(), 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(again.Value(i), table.Value(i)) << i;
    EXPECT_EQ(again.Value(3), 45);
}

}  // namespace
}  // namespace zemtab
