// The table readers: one table of cases (separators, decimal marks, encodings, quotes, headers and
// their units, order, each refusal, how the file was read, the exported table read back, a form
// file with one absurd form), the file reader's limits and the CSV written for spreadsheets.
#include <gtest/gtest.h>

#include <filesystem>

#include "loader/data/Convert.h"
#include "loader/data/CsvTable.h"
#include "loader/data/Eprj.h"
#include "loader/data/FormFile.h"
#include "loader/data/Lint.h"
#include "loader/data/Prompt.h"
#include "loader/data/Text1251.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"

namespace zemtab {
namespace {

using Rows = std::vector<std::pair<int, int>>;  // tenths of a millimetre, litres

// Cases are filled by position, so a new member belongs at the end with a default, or the entries
// that name all the earlier ones shift. A non-empty error makes the case a refusal: only the error
// text and an empty set are then checked, and title, rows, note, marks and lint are ignored.
struct Case {
    const char* name;
    // A std::string rather than a char pointer because the UTF-16 case holds zero bytes: it is
    // built with an explicit length of 10, where a plain literal would end at the first zero.
    std::string bytes;
    std::string title;       // form 0's, UTF-8; empty for a refusal
    // The source line "100;500" in millimetres and litres is expected here as {1000, 500}.
    Rows rows;               // form 0's; not compared when empty
    std::string error;       // for a refusal, after "/data/bak.csv:"
    // Searched for anywhere in the line, so an empty note matches whatever was said.
    std::string note = {};   // a part of the line that says how the file was read
    std::string marks = {};  // the check marks of the forms, "|" between them
    std::string lint = {};   // a part of one of the set's lint findings
    // The extension chooses the reader in readCase. Refusal cases keep the default, since their
    // expected error is built with the fixed prefix "/data/bak.csv:".
    std::string file = "bak.csv";
    int forms = 1;
    bool roundTrip = false;  // the tables exported and read back, twice, come back the same
};

// The cells are text and go through std::stoi, which throws on an empty cell or a "?" and stops
// quietly at the first character that is not a digit. Call it only for forms whose cells are all
// expected to be whole numbers within int.
Rows rowsOf(const FORMA& f) {
    Rows rows;
    for (int i = 0; i < f.Rows(); ++i)
        rows.emplace_back(std::stoi(f.Level(i)), std::stoi(f.Volume(i)));
    return rows;
}

// Reads a case's bytes as the file it names is read.
bool readCase(const std::string& bytes, const std::string& file, FDATA& forms, std::string& note,
              std::string& error) {
    // Nothing is opened under this path. It stands in the error messages, and its file name
    // without the extension is the title expected of a table that has none of its own ("bak").
    const std::string name = "/data/" + file;
    // Names that are not CSV go to the form file reader, with the layout taken from the extension.
    // note and error stay untouched on this path, so such a case must leave its note empty.
    if (!IsCsvPath(name)) return ParseFormFileText(forms, bytes, DetectKind(name));
    std::vector<CsvReading> readings;
    if (!ParseCsvTables(bytes, name, forms, readings, error)) return false;
    // The bare file name is passed here, not the full path, so a note starts with "bak.csv:" while
    // a refusal starts with "/data/bak.csv:".
    note = CsvReadingText(file, readings);
    return true;
}

// The marks differ in width ("OK " with its blank, "-" alone), so "|" goes between forms to keep
// the places readable: a bad form followed by a good one gives "-|OK ". Call it after Check().
std::string marksOf(const FDATA& forms) {
    std::string marks;
    for (int i = 0; i < forms.Count(); ++i)
        marks += (i > 0 ? "|" : "") + std::string(CheckMark(forms.Form(i)));
    return marks;
}

// The set's tables exported as CSV and read back give the same tables with the same titles.
void expectRoundTrip(FDATA& forms) {
    // The ASSERT lines here leave only this helper, not the test that called it, so after a failed
    // round trip the table of cases carries on with the next one.
    GROUPTAB group;
    ASSERT_TRUE(forms.ToGroup(group));
    std::string text = CsvFormsText(forms, group);
    // The first round reads the export of the original set, the second the export of what the
    // first round read. A detail that survives one reading but is lost when written again shows up
    // only in the second.
    for (int round = 0; round < 2; ++round) {
        // The trace copies the text when it is made, so a failure prints the CSV of its own round
        // even though text is replaced at the end of the loop body.
        SCOPED_TRACE(text);
        FDATA back;
        std::vector<CsvReading> readings;
        std::string error;
        ASSERT_TRUE(ParseCsvTables(text, "t.csv", back, readings, error)) << error;
        // The counts must agree before the loop below, which indexes both sets by the same i; the
        // number of points is asserted before the values for the same reason.
        ASSERT_EQ(back.Count(), forms.Count());
        GROUPTAB again;
        ASSERT_TRUE(back.ToGroup(again));
        // Comparing the values point by point covers the levels too, because a table stores
        // volumes only and point j stands at 10·j mm. Form rows are not compared: a form with
        // levels 0, 2405 and 2410 mm comes back with one row for each point of its table.
        for (int i = 0; i < forms.Count(); ++i) {
            EXPECT_EQ(back.Form(i).Title(), forms.Form(i).Title());
            ASSERT_EQ(again.Table(i).Points(), group.Table(i).Points()) << i;
            for (int j = 0; j < group.Table(i).Points(); ++j)
                EXPECT_EQ(again.Table(i).Value(j), group.Table(i).Value(j)) << i << ' ' << j;
        }
        // Written from the set just read, not from the original, which is what makes the next
        // round a test of the reader's own result.
        text = CsvFormsText(back, again);
    }
}

TEST(TableReader, Cases) {
    // Levels 0, 100 and 200 mm with 0, 500 and 1200 litres. Files in other units share it:
    // "200;1,2" under a header in cubic metres must also end as {2000, 1200}.
    const Rows simple = {{0, 0}, {1000, 500}, {2000, 1200}};
    // Levels are rounded to tenths of a millimetre and volumes to litres, halves away from zero:
    // "100,05" is 1000.5 tenths and becomes 1001, "499,49" becomes 499 and "500,5" becomes 501. An
    // expected error begins with the line number, or with a blank when the refusal names no line,
    // because the loop below puts it straight after "/data/bak.csv:".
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
         "0;-0\n0,05;1,5\n0,15;2,5\n",
         "bak",
         {{0, 0}, {1, 2}, {2, 3}},
         "",
         "округлено: 2 объёма до целых литров, 2 уровня до целых мм"},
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
        {"the first title counts", "# one\n# two\nH;V\n0;0\n100;500\n200;1200\n", "one", simple,
         ""},
        {"cubic metres", "Уровень, мм;Объём, м3\n0;0\n100;0,5\n200;1,2\n", "bak", simple, ""},
        {"cubic metres spelt otherwise",
         "H (mm)\tV (M³)\n0\t0\n100\t0.5\n",
         "bak",
         {{0, 0}, {1000, 500}},
         ""},
        {"м.куб", "Уровень;Объём, м.куб.;\n0;0\n100;0,0005\n", "bak", {{0, 0}, {1000, 1}}, ""},
        {"centimetres",
         "Уровень (СМ);Объём\n0;0\n10;500\n20,05;1200\n",
         "bak",
         {{0, 0}, {1000, 500}, {2005, 1200}},
         ""},
        {"a header names both columns",
         "Смесь, мм3;Объём\n0;0\n100;500\n",
         "",
         {},
         "1: заголовок \"Смесь, мм3;Объём\" должен назвать два столбца: уровень и объём"},
        // Order.
        {"from the top of the tank down", "200;1200\n100;500\n0;0\n", "bak", simple, ""},
        {"one level twice with the same volume", "0;0\n100;500\n100,0;500\n200;1200\n", "bak",
         simple, ""},
        // Refusals.
        {"a cell that is not a number", "0;0\n100;12,3,4\n", "", {}, "2: \"12,3,4\" не число"},
        {"a letter", "H;V\n0;0\n100;5o0\n", "", {}, "3: \"5o0\" не число"},
        {"a bad digit group", "0;0\n100;12 34\n", "", {}, "2: \"12 34\" не число"},
        {"a digit group after 0", "0;0\n100;0 500\n", "", {}, "2: \"0 500\" не число"},
        {"numbers apart by blanks",
         "0 0\n100 500\n",
         "",
         {},
         "2: \"100 500\" — одно число, нужны уровень и объём"},
        {"one cell", "0;0\n100\n", "", {}, "2: \"100\" — одно число, нужны уровень и объём"},
        {"an empty cell before a note",
         "0;0;;\n100;500;;\n;;Примечание;;\n",
         "",
         {},
         "3: пустая ячейка в \";;Примечание;;\""},
        {"three numbers", "0;0\n100;500;7\n", "", {}, "2: \"100;500;7\" — больше двух чисел"},
        {"a second table of one row",
         "0;0\n100;500\n# two\n0;0\n",
         "",
         {},
         "3: меньше двух строк данных"},
        {"one data row", "# t\nH;V\n0;0\n", "", {}, "1: меньше двух строк данных"},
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
        {"a formula's error in a level cell",
         "Уровень, мм;Объём, л\n0;0\n10;5\n#ЗНАЧ!;7\n30;9\n40;12\n",
         "",
         {},
         "4: \"#ЗНАЧ!\" не число и не заголовок таблицы (\"# ТЕКСТ\")"},
        {"a formula's error in the first row",
         "H;V\n#N/A,0\n10,5\n20,9\n",
         "",
         {},
         "2: \"#N/A\" не число и не заголовок таблицы (\"# ТЕКСТ\")"},
        {"control characters are not shown", "0;0\n1\x1b[2J;0\n", "", {}, "2: \"1?[2J\" не число"},
        // 1. Units come from the column header alone, each cell naming its column.
        {"a title's unit sets nothing",
         "Градуировочная таблица, шаг 1 см\nУровень, мм;Объём, л\n0;0\n1010;500\n",
         "bak",
         {{0, 0}, {10100, 500}},
         "",
         "bak.csv: уровни мм, объёмы л; 2 строки, уровни 0 … 1010 мм; без округления"},
        {"cubic metres in a title",
         "Резервуар РГС-50 (50 м3)\nУровень, мм;Объём, л\n0;0\n100;500\n",
         "bak",
         {{0, 0}, {1000, 500}},
         ""},
        {"a quoted title",
         "\"# Таблица, шаг 1 см\";\n0;0\n100;500\n",
         "Таблица, шаг 1 см",
         {{0, 0}, {1000, 500}},
         "",
         "уровни мм, объёмы л (заголовка нет)"},
        {"columns swapped by the header",
         "Объём, м3;Уровень, см\n0;0\n0,5;10\n",
         "bak",
         {{0, 0}, {1000, 500}},
         "",
         "уровни см → мм ×10, объёмы м3 → л ×1000; 2 строки, уровни 0 … 100 мм"},
        {"metres and куб.м",
         "Уровень, м;Объём, куб.м\n0;0\n1,01;12,456\n",
         "bak",
         {{0, 0}, {10100, 12456}},
         "",
         "уровни м → мм ×1000, объёмы куб.м → л ×1000"},
        {"куб. м and тыс. л", "H, mm;V, куб. м\n0;0\n100;0,5\n", "bak", {{0, 0}, {1000, 500}}, ""},
        {"тыс. л", "Высота (см);Объем (тыс. л)\n0;0\n10;0,5\n", "bak", {{0, 0}, {1000, 500}}, ""},
        {"m^3 and м^3", "Level [m];Volume, m^3\n0;0\n0,1;0,5\n", "bak", {{0, 0}, {1000, 500}}, ""},
        {"дм3 are litres", "Level <cm>;V / дм3\n0;0\n10;500\n", "bak", {{0, 0}, {1000, 500}}, ""},
        {"words that describe a column",
         "Уровень налива, см;Объём жидкости (м3)\n0;0\n10;0,5\n",
         "bak",
         {{0, 0}, {1000, 500}},
         "",
         "уровни см → мм ×10, объёмы м3 → л ×1000"},
        {"an unknown unit after words",
         "Уровень налива мм;Объём\n0;0\n10;0,5\n",
         "",
         {},
         "1: единица \"налива мм\" в заголовке \"Уровень налива мм\" не известна"},
        {"an unknown unit",
         "Уровень, дюйм;Объём, л\n0;0\n100;500\n",
         "",
         {},
         "1: единица \"дюйм\" в заголовке \"Уровень, дюйм\" не известна"},
        {"an unknown volume unit",
         "Уровень;Объём, галлон\n0;0\n100;500\n",
         "",
         {},
         "1: единица \"галлон\" в заголовке \"Объём, галлон\" не известна"},
        {"units on a row of their own",
         "Уровень;Объём\nсм;м3\n0;0\n10;1,5\n",
         "",
         {},
         "1: заголовок \"Уровень;Объём\" не прямо над данными, а единицы берутся только из строки "
         "над первой строкой данных"},
        {"a line between the header and the data",
         "Уровень, см;Объём, м3\n(замер 2024 г.)\n0;0\n10;1,5\n",
         "",
         {},
         "1: заголовок \"Уровень, см;Объём, м3\" не прямо над данными, а единицы берутся только "
         "из строки над первой строкой данных"},
        {"units without column words",
         "(см);(м³)\n0;0\n10;1,5\n",
         "",
         {},
         "1: единицы \"(см);(м³)\" без названий столбцов: заголовок пишется одной строкой, как "
         "\"Уровень, мм;Объём, л\""},
        {"one column named twice",
         "Уровень, мм;Уровень, см\n0;0\n100;500\n",
         "",
         {},
         "1: заголовок \"Уровень, мм;Уровень, см\" должен назвать два столбца: уровень и объём"},
        // 2. How the file was read.
        {"rounded values counted",
         "Уровень, см;Объём, л\n0;0\n10,05;500,4\n20;600,6\n30;700\n",
         "bak",
         {{0, 0}, {1005, 500}, {2000, 601}, {3000, 700}},
         "",
         "bak.csv: уровни см → мм ×10, объёмы л; 4 строки, уровни 0 … 300 мм; округлено: 2 "
         "объёма до целых литров, 1 уровень до целых мм"},
        // 3. Encodings, quotes, signs, sizes.
        {"UTF-8 beside code page 1251",
         "# \xD0\xE5\xE7\nУровень, мм;Объём, м3\n0;0\n100;0,5\n",
         "",
         {},
         "1: байты не UTF-8 в файле UTF-8: кодировки смешаны"},
        {"the mixed byte on its line",
         "Уровень, мм;Объём, м3\r\n0;0\r\n100;0,5\r\n# \xCF\r\n",
         "",
         {},
         "4: байты не UTF-8 в файле UTF-8: кодировки смешаны"},
        {"a header in code page 1251",
         "\xD3\xF0\xEE\xE2\xE5\xED\xFC, \xF1\xEC;\xCE\xE1\xFA\xB8\xEC, \xEB\n0;0\n10;500\n",
         "bak",
         {{0, 0}, {1000, 500}},
         "",
         "уровни см → мм ×10"},
        {"quoted cells with a decimal comma",
         "0,\"0,000\"\n100,\"500,5\"\n",
         "bak",
         {{0, 0}, {1000, 501}},
         ""},
        {"every cell quoted",
         "\"Уровень, мм\";\"Объём, л\"\n\"0\";\"0\"\n\"100\";\"500\"\n",
         "bak",
         {{0, 0}, {1000, 500}},
         ""},
        {"a quote inside quotes",
         "\"# Бак \"\"Север\"\"\"\n0;0\n100;500\n",
         "Бак \"Север\"",
         {{0, 0}, {1000, 500}},
         ""},
        {"a decimal comma before three digits",
         "Уровень, мм;Объём, куб.м\n0;0\n100;12,456\n",
         "bak",
         {{0, 0}, {1000, 12456}},
         ""},
        {"thousands apart by commas",
         "\"Level, mm\",\"Volume, l\"\n0,0\n1000,\"1,234\"\n2000,\"12,345\"\n",
         "",
         {},
         "3: \"1,234\": не ясно, «,» отделяет тысячи или дробную часть; запишите числа без "
         "разделителя тысяч"},
        {"thousands apart by points",
         "H (mm);V (l)\n0;0\n500;800\n1.000;1.650\n",
         "",
         {},
         "4: \"1.000\": не ясно, «.» отделяет тысячи или дробную часть; запишите числа без "
         "разделителя тысяч"},
        {"a comma shown decimal by another cell",
         "H (mm),V (m3)\n0,\"0,000\"\n1000,\"1,234\"\n",
         "bak",
         {{0, 0}, {10000, 1234}},
         ""},
        {"a file in UTF-16",
         std::string("\xFF\xFE"
                     "0\0;\0"
                     "0\0\n\0",
                     10),
         "",
         {},
         "1: файл в UTF-16: сохраните таблицу как CSV в UTF-8 или в 1251"},
        {"a quote left open", "0;0\n100;\"500\n", "", {}, "2: \"\"500\" не число"},
        {"a negative volume", "0;0\n100;-5\n200;10\n", "", {}, "2: объём \"-5\" ниже нуля"},
        {"a long cell is cut",
         "0;0\n100;" + std::string(100000, 'x') + "\n",
         "",
         {},
         "2: \"" + std::string(40, 'x') + "…\" не число"},
        // 4. The exported table comes back as it is, with its title.
        {"an exported table",
         "# Бак\nУровень, мм;Объём, л;точки таблицы БВ\n0;0\n10;15\n20;31;шаг за последним "
         "уровнем\n",
         "Бак",
         {{0, 0}, {10, 15}, {20, 31}},
         "",
         "точки таблицы БВ, без шага за последним уровнем",
         "OK ",
         "",
         "bak.csv",
         1,
         true},
        {"a table of explicit levels goes round",
         "# Бак 5\nУровень, мм;Объём, л\n0;0\n2405;31600\n2410;31687\n",
         "Бак 5",
         {{0, 0}, {24050, 31600}, {24100, 31687}},
         "",
         "",
         "OK ",
         "",
         "bak.csv",
         1,
         true},
        {"several tables",
         "# a\n0;0\n100;500\n\n# b\nУровень, см;Объём, л\n0;0\n10;400\n",
         "a",
         {{0, 0}, {1000, 500}},
         "",
         "bak.csv: таблица 2 «b»: уровни см → мм ×10",
         "OK |OK ",
         "",
         "bak.csv",
         2,
         true},
        {"a spreadsheet's empty cells after titles and rows",
         "# a;;\n;;\nУровень, мм;Объём, л;;\n0;0;;\n100;500;;\n;;\n# b;;\n;;\nH;V;;\n0;0;;\n"
         "100;500;;\n",
         "a",
         {{0, 0}, {1000, 500}},
         "",
         "bak.csv: таблица 2 «b»",
         "OK |OK ",
         "",
         "bak.csv",
         2,
         true},
        {"a row of empty cells under the header",
         "Уровень, см;Объём, м3;;\n;;\n0;0;;\n10;0,5;;\n",
         "bak",
         {{0, 0}, {1000, 500}},
         "",
         "уровни см → мм ×10, объёмы м3 → л ×1000"},
        {"a table exported without its rows",
         "# a\nУровень, мм;Объём, л;точки таблицы БВ\n0;0\n10;5\n\n# b\nУровень, мм;Объём, "
         "л;точки таблицы БВ\n\n# c\nУровень, мм;Объём, л;точки таблицы БВ\n0;0\n10;7\n",
         "",
         {},
         "7: под заголовком \"Уровень, мм;Объём, л;точки таблицы БВ\" нет строк данных"},
        {"the step beyond is the last row",
         "Уровень, мм;Объём, л;точки таблицы БВ\n0;0\n10;15;шаг за последним уровнем\n20;31\n",
         "",
         {},
         "4: строка после строки 3 «шаг за последним уровнем», а та последняя в таблице"},
        {"the unit's table runs in 10 mm steps",
         "Уровень, мм;Объём, л;точки таблицы БВ\n0;0\n10;15\n25;31\n",
         "",
         {},
         "4: уровень \"25\" не на шаге 10 мм от 0, а в таблице с «точки таблицы БВ» точки идут "
         "через 10 мм"},
        // 5. A form file with one absurd value still opens, that form marked.
        {"a kind-4 level beyond every table",
         "# a\r\n|      0      0\r\n| 7000000     5\r\n# b\r\n|      0      0\r\n|    100      "
         "5\r\n",
         "a",
         {{0, 0}, {7000000, 5}},
         "",
         "",
         "-|OK ",
         "70002 точек, больше 65535",
         "bak.f1",
         2},
        {"a form of 65536 rows",
         "# a\r\n|" +
             [] {
                 // Makes 65536 records on one line, one more than a form may keep. Form "a" must
                 // then be cut and marked "-", while form "b" after it is still read and marked
                 // "OK ".
                 std::string s;
                 for (int i = 0; i < 65536; ++i) s += " 1";
                 return s;
             }() +
             "\r\n# b\r\n|  0 1 2\r\n",
         "a",
         {},
         "",
         "",
         "-|OK ",
         "в файле больше 65535 записей, с записи 65536 не прочитаны",
         "bak.fs",
         2},
    };
    for (const Case& c : cases) {
        // Without the case name in the trace a failure would show only the line of the shared
        // check, not which entry of the table broke it.
        SCOPED_TRACE(c.name);
        // A new set for each case, so the count of 0 expected after a refusal and the number of
        // forms after a reading owe nothing to the case before.
        FDATA forms;
        std::string note, error;
        const bool ok = readCase(c.bytes, c.file, forms, note, error);
        // Refusals finish here with continue, since the checks further down need at least one form
        // to look at.
        if (!c.error.empty()) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, "/data/bak.csv:" + c.error);
            // A refusal leaves no part of the file behind. In "a second table of one row" the
            // first table is complete with two rows, and still the set must end up empty.
            EXPECT_EQ(forms.Count(), 0);
            continue;
        }
        // Fatal on purpose: Form(0) is used below and needs a set that was read. The price is that
        // one failure here ends the test and the later cases do not run.
        ASSERT_TRUE(ok) << error;
        ASSERT_EQ(forms.Count(), c.forms);
        const FORMA& form = forms.Form(0);
        // The expected titles are UTF-8, so the stored title goes through DisplayText first. That
        // lets the UTF-8 file and the code page 1251 file share the expected title "Резервуар №5".
        EXPECT_EQ(DisplayText(form.Title()), c.title);
        // The form of 65536 rows leaves its rows empty to mean "not compared"; a case can
        // therefore not use this member to demand a form without rows.
        if (!c.rows.empty()) {
            EXPECT_EQ(rowsOf(form), c.rows);
        }
        EXPECT_NE(note.find(c.note), std::string::npos) << note;
        // The title and rows above are compared as the reader left them; the marks below are taken
        // only after this check has run.
        forms.Check();
        if (!c.marks.empty()) {
            EXPECT_EQ(marksOf(forms), c.marks);
        }
        // All findings are joined into one text and the expected part is searched in it, so
        // neither their order nor other findings matter. For level 7000000 tenths, that is 700000
        // mm, the part is "70002 точек": 70000 steps of 10 mm, plus the point at 0 and the step
        // beyond the last level.
        if (!c.lint.empty()) {
            std::string findings;
            for (const LintFinding& f : LintForms(forms)) findings += LintLine(f) + '\n';
            EXPECT_NE(findings.find(c.lint), std::string::npos) << findings;
        }
        // Set only for cases whose forms all convert, since the round trip starts by building a
        // table from each form; the two cases with a form marked "-" leave it off.
        if (c.roundTrip) expectRoundTrip(forms);
    }
    // The last point a unit can count: level 655340 mm gives 65536 points, one too many.
    FDATA forms;
    std::vector<CsvReading> readings;
    std::string error;
    // 655330 mm is 65533 steps of 10 mm; the point at 0 and the step beyond the last level make it
    // 65535, exactly the limit.
    EXPECT_TRUE(ParseCsvTables("0;0\n655330;1\n", "t.csv", forms, readings, error)) << error;
    EXPECT_FALSE(ParseCsvTables("0;0\n655340;1\n", "t.csv", forms, readings, error));
}

// A row repeated over a file near the size cap is kept once as the file is read; what is said
// of a level twice with two volumes stays the same: the first line of the level and the first
// other volume, at the lowest such level, however many rows came between.
TEST(CsvTable, RepeatedRowsAreKeptOnce) {
    std::string text = "0;0\n";
    int line = 1;
    // Three rows are added each time round, so line moves by 3 to stay in step with the text. It
    // runs 400000 times and stops with line at 1200001, the exact number of lines, on which the
    // expected message below depends.
    for (; line < 1'200'000; line += 3) text += "100;5\n200;9\n300;10\n";
    // Ends with one more repeat and one new level, so the reader must still recognise an old row
    // and accept a new one after more than a million lines.
    const std::string many = text + "200;9\n400;12\n";
    FDATA forms;
    std::vector<CsvReading> readings;
    std::string error;
    ASSERT_TRUE(ParseCsvTables(many, "t.csv", forms, readings, error)) << error;
    // Of the 1200003 lines only five different rows are left, in order of level.
    EXPECT_EQ(rowsOf(forms.Form(0)), (Rows{{0, 0}, {1000, 5}, {2000, 9}, {3000, 10}, {4000, 12}}));
    // Other volumes for 300 and then 200, far apart: the lower level is named, with its first
    // line and the first line giving it another volume.
    const std::string twice = text + "300;11\n200;8\n200;7\n";
    EXPECT_FALSE(ParseCsvTables(twice, "t.csv", forms, readings, error));
    EXPECT_EQ(error, "t.csv:" + std::to_string(line + 2) +
                         ": уровень \"200\" уже в строке 3 с другим объёмом");
}

TEST(CsvTable, FilesGoWhereFormFilesGo) {
    kit::test::TempDir dir;
    ScriptedPrompt prompt;
    // Routes the messages to prompt, whose shown list is compared at the end. The guard is
    // declared after the prompt it refers to, so it is destroyed before it.
    const PromptGuard guard(prompt);
    // The extension counts in all lower or all upper case but not mixed, and only at the very end
    // of the path: a folder called "x.csv" does not make a CSV file of what lies in it.
    EXPECT_TRUE(IsCsvPath("a/b.csv"));
    EXPECT_TRUE(IsCsvPath("B.CSV"));
    EXPECT_FALSE(IsCsvPath("b.Csv"));
    EXPECT_FALSE(IsCsvPath("x.csv/b"));

    // A project loads it as a form file, and converts it as a kind-4 form.
    kit::test::WriteFile(dir / "bak.CSV", "Уровень, см;Объём, м3\n20;1,2\n0;0\n10;0,5\n");
    // The rows were written out of order (20, 0 and 10 cm) and in other units, so loading has to
    // sort and convert them before the form can pass the check as "OK ".
    EPROJECT project;
    ASSERT_TRUE(project.Load((dir / "bak.CSV").string()));
    ASSERT_EQ(project.Count(), 1);
    // The file has no title line, so its name without the extension serves as the title.
    EXPECT_EQ(project.Title(0), "bak");
    project.Check();
    EXPECT_STREQ(CheckMark(project.Forms().Form(0)), "OK ");
    // A project's note starts with the full path it was given, unlike the notes of the case table,
    // which are made from a bare file name.
    EXPECT_EQ(project.Forms().ReadingNote(),
              (dir / "bak.CSV").string() +
                  ": уровни см → мм ×10, объёмы м3 → л ×1000; 3 строки, уровни 0 … 200 мм; без "
                  "округления");
    // Saved, it becomes a ".f1" form file.
    std::string path = (dir / "bak.CSV").string();
    // Save changes its argument to the name really written, so path must be a variable. Loading it
    // again below then opens the ".f1" file and not the CSV it came from.
    ASSERT_TRUE(project.Save(path));
    EXPECT_EQ(path, (dir / "bak.f1").string());
    EPROJECT back;
    ASSERT_TRUE(back.Load(path));
    EXPECT_TRUE(back.Forms().Equals(project.Forms()));

    // The reader's limits: regular files only; a refusal names the file and the line.
    std::filesystem::create_directory(dir / "folder.csv");
    kit::test::WriteFile(dir / "bad.csv", "0;0\n1;x\n");
    // Over the input cap, without writing its bytes: a file of holes.
    kit::test::WriteFile(dir / "big.csv", "0;0\n");
    // 64 MB is 67108864 bytes, and the file is made one byte longer, the smallest size that must
    // be refused.
    std::filesystem::resize_file(dir / "big.csv", (std::uintmax_t{64} << 20) + 1);
    // The order of these four loads is the order of the messages expected below; a load added or
    // moved here needs the same change in that list.
    EXPECT_FALSE(project.Load((dir / "folder.csv").string()));
    EXPECT_FALSE(project.Load((dir / "missing.csv").string()));
    EXPECT_FALSE(project.Load((dir / "bad.csv").string()));
    EXPECT_FALSE(project.Load((dir / "big.csv").string()));
    // The project held a form from the first load, so this shows that failed loads leave it empty,
    // with no forms and no reading note from the earlier file.
    EXPECT_EQ(project.Count(), 0);
    EXPECT_TRUE(project.Forms().ReadingNote().empty());
    // The folder and the missing file get the same general message, while the bad row and the
    // oversized file are named with their path. The comparison is of the whole list, so it also
    // proves that the successful loads and the save before them showed nothing.
    EXPECT_EQ(prompt.shown,
              (std::vector<std::string>{"Файл испорчен!", "Файл испорчен!",
                                        (dir / "bad.csv").string() + ":2: \"x\" не число",
                                        (dir / "big.csv").string() + ": файл больше 64 МБ"}));
}

TEST(CsvTable, TextForSpreadsheetsReadsBack) {
    // Three points at 0, 10 and 20 mm; the values set below are their litres.
    PARTAB table(3);
    table.SetValue(0, 0);
    table.SetValue(1, 15);
    table.SetValue(2, 30);
    // The last argument says whether the final point is the step beyond the last level. With true
    // the row for 20 mm carries that remark in a third cell; with false, as in the next check, the
    // row is plain.
    EXPECT_EQ(CsvTableText(table, "Бак", true),
              "# Бак\nУровень, мм;Объём, л;точки таблицы БВ\n0;0\n10;15\n20;30;шаг за последним "
              "уровнем\n");
    EXPECT_EQ(CsvTableText(table, "t1", false),
              "# t1\nУровень, мм;Объём, л;точки таблицы БВ\n0;0\n10;15\n20;30\n");
    // A title ending in a separator, which the reader drops after a title line as a spreadsheet's
    // empty cells, goes quoted and reads back whole; so does the title of a table with no rows.
    FDATA forms;
    std::vector<CsvReading> readings;
    std::string error;
    // The titles end in a semicolon, end in a comma after quotes of their own, and hold a
    // separator in the middle, which must survive as well.
    for (const std::string title : {"РГС-50;", "\"Север\",", "a;b"}) {
        const std::string text = CsvTableText(table, title, false);
        // The same set is filled each time round and Form(0) must carry the new title, so a
        // reading has to replace the earlier tables and not add to them.
        ASSERT_TRUE(ParseCsvTables(text, "t.csv", forms, readings, error)) << error << text;
        EXPECT_EQ(DisplayText(forms.Form(0).Title()), title) << text;
    }
    // rfind from position 0 can match only at the very start, so this is a test of the prefix: the
    // quotes enclose the whole title line, the "# " included, and the column header follows
    // directly.
    EXPECT_EQ(CsvTableText(table, "РГС-50;", false).rfind("\"# РГС-50;\"\nУровень, мм;", 0), 0U);
}

}  // namespace
}  // namespace zemtab
