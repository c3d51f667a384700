// What a form file carries: the rule of which cells read back as they stand, checked against the
// real writer and reader; the writer's refusal of anything else; the reader's refusal of a form no
// unit can hold; the column that keeps the cells.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "loader/data/Convert.h"
#include "loader/data/FormCell.h"
#include "loader/data/FormFile.h"
#include "loader/data/Prompt.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"

namespace zemtab {
namespace {

using kit::test::ReadFile;
using kit::test::TempDir;
using kit::test::WriteFile;

// A set of one form of the kind whose row 1 holds text in the column, the other cells plain.
FDATA withCell(int kind, FormColumn column, const std::string& text) {
    FDATA set;
    FORMA& f = *set.OpenForm(kind);
    f.SetTitle("t");
    for (const char* v : {"10", "20", "30"}) f.AppendRow(v, v);
    if (column == FormColumn::Level) {
        f.SetLevel(1, text);
    } else {
        f.SetVolume(1, text);
    }
    return set;
}

// Whether a file written from the set and read again gives exactly the same cells.
bool comesBack(const FDATA& set, int kind) {
    FDATA back;
    if (!ParseFormFileText(back, FormFileText(set), kind)) return false;
    return back.Count() == 1 && back.Form(0).LevelColumn() == set.Form(0).LevelColumn() &&
           back.Form(0).VolumeColumn() == set.Form(0).VolumeColumn();
}

TEST(FormCells, ReadsBackAsTheReaderGivesIt) {
    using enum FormColumn;
    struct Case {
        int kind;
        FormColumn column;
        const char* text;
        bool readsBack;
    } const cases[] = {
        // Kinds 1 and 3: digits only.
        {1, Volume, "12345", true},
        {1, Volume, "007", true},
        {1, Volume, "-5", false},      // the minus only separates: 5
        {1, Volume, "12 345", false},  // two records, 12 and 345
        {1, Volume, "5*", false},      // "*" ends the data line: the records after it are lost
        {1, Volume, "+5", false},
        {1, Volume, "1.5", false},
        {1, Volume, "", false},  // no record at all
        {1, Volume, "?", false},
        {1, Volume, "1\n# c", false},
        {3, Volume, "42", true},
        {3, Volume, "-42", false},
        {3, Volume, "4 2", false},
        // Kind 2: cubic metres with a decimal point.
        {2, Volume, "1.25", true},
        {2, Volume, "5", true},
        {2, Volume, "5.", true},
        {2, Volume, "0.001", true},
        {2, Volume, "2,5", false},  // reads back as 2.5
        {2, Volume, ".5", false},
        {2, Volume, "-0.5", false},
        {2, Volume, "1e3", false},
        {2, Volume, "1 000.5", false},
        {2, Volume, "", false},
        // Kind 4: one token each, "?" for a value still missing; the volume may be empty.
        {4, Level, "-20", true},
        {4, Level, "1000", true},
        {4, Level, "?", true},
        {4, Level, "-", true},
        {4, Level, "", false},  // the volume would become the level
        {4, Level, "abc", false},
        {4, Level, "10 20", false},
        {4, Level, "5-", false},
        {4, Level, "?5", false},
        {4, Level, "+5", false},
        {4, Level, "6553399", true},   // the last level a table of the unit reaches
        {4, Level, "6553400", false},  // no table of a unit reaches it: the writer refuses it
        {4, Level, "-99999999999", true},
        {4, Volume, "1234", true},
        {4, Volume, "-7", true},
        {4, Volume, "?", true},
        {4, Volume, "", true},
        {4, Volume, "5?", false},
        {4, Volume, "1 2", false},
        {4, Volume, "1.5", false},
        // Generated levels are not in the file: only 10·row comes back.
        {1, Level, "10", true},
        {1, Level, "11", false},
        {2, Level, "20", false},
    };
    for (const Case& c : cases) {
        const std::string what = "kind " + std::to_string(c.kind) +
                                 (c.column == Level ? " level «" : " volume «") + c.text + "»";
        EXPECT_EQ(CellReadsBack(c.kind, c.column, 1, c.text), c.readsBack) << what;
        // The rule agrees with the writer and the reader themselves; a level beyond every table
        // the reader takes (the form opens marked), the writer does not.
        if (c.kind == 4 && c.column == Level && !KindFourLevelWithinTable(c.text)) continue;
        EXPECT_EQ(comesBack(withCell(c.kind, c.column, c.text), c.kind), c.readsBack) << what;
    }
    // A kind without a layout of its own is written as kind 1.
    EXPECT_TRUE(CellReadsBack(7, FormColumn::Volume, 0, "5"));
    EXPECT_FALSE(CellReadsBack(7, FormColumn::Volume, 0, "-5"));
}

TEST(FormCells, TypedTextWithOneMeaningIsTaken) {
    using enum FormColumn;
    struct Case {
        int kind;
        FormColumn column;
        const char* typed;
        const char* taken;  // nullptr: refused
    } const cases[] = {
        {1, Volume, "12 345", "12345"},
        {1, Volume, " 12 345 678 ", "12345678"},
        {1, Volume,
         "12\xA0"
         "345",
         "12345"},  // the no-break space of code page 1251
        {1, Volume, "\t7", "7"},
        {1, Volume, "12 34", nullptr},
        {1, Volume, "1234 567", nullptr},
        {1, Volume, "12 345 6", nullptr},
        {1, Volume, "12  345", nullptr},
        {1, Volume, "-5", nullptr},
        {1, Volume, "5*", nullptr},
        {1, Volume, "2,5", nullptr},
        {2, Volume, "2,5", "2.5"},
        {2, Volume, "1 234,5", "1234.5"},
        {2, Volume, "1,234.5", nullptr},
        {4, Level, "-1 000", "-1000"},
        {4, Level, " ? ", "?"},
        {4, Volume, " ", ""},
        // What a unit holds: a first value and steps of 16 bits over 65535 points.
        {1, Volume, "2147385345", "2147385345"},
        {1, Volume, "2147385346", nullptr},
        {1, Volume, "99999999999", nullptr},
        {4, Volume, "-2147450880", "-2147450880"},
        {4, Volume, "-2147450881", nullptr},
        {2, Volume, "2147385,3", "2147385.3"},
        {2, Volume, "2147386", nullptr},
    };
    for (const Case& c : cases) {
        const auto taken = TypedCell(c.kind, c.column, 1, c.typed);
        if (c.taken == nullptr) {
            EXPECT_FALSE(taken) << c.kind << " «" << c.typed << "» gave «" << taken.value_or("")
                                << "»";
        } else {
            EXPECT_EQ(taken.value_or("(refused)"), c.taken) << c.kind << " «" << c.typed << "»";
        }
    }
}

class FormCellFiles : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir / name).string(); }

    TempDir dir;
    ScriptedPrompt prompt;
    PromptGuard guard{prompt};
};

TEST_F(FormCellFiles, WriterRefusesCellsThatWouldNotReadBack) {
    struct Case {
        int kind;
        FormColumn column;
        const char* text;
    } const cases[] = {
        {1, FormColumn::Volume, "-5"}, {1, FormColumn::Volume, "12 345"},
        {1, FormColumn::Volume, "5*"}, {1, FormColumn::Volume, "1\n# c"},
        {3, FormColumn::Volume, ""},   {2, FormColumn::Volume, "2,5"},
        {4, FormColumn::Level, "abc"}, {4, FormColumn::Volume, "1 2"},
        {1, FormColumn::Level, "15"},
    };
    const std::string old = "\r\n\r\n# old\r\n\r\n|      1      2";
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.kind) + " «" + c.text + "»";
        prompt.shown.clear();
        prompt.details.clear();
        const FDATA set = withCell(c.kind, c.column, c.text);
        // Both a new file and one that exists: neither is written.
        std::string fresh = path("new.txt");
        EXPECT_FALSE(set.Write(fresh)) << what;
        EXPECT_EQ(fresh, path("new.txt")) << what;
        std::string existing = path("old");
        SetExtension(existing, c.kind);
        WriteFile(existing, old);
        const std::string asked = existing;
        EXPECT_FALSE(set.Write(existing)) << what;
        EXPECT_EQ(ReadFile(existing), old) << what;
        EXPECT_EQ(existing, asked);
        EXPECT_EQ(prompt.shown, (std::vector<std::string>(2, "Невозможно записать файл!"))) << what;
        std::filesystem::remove(asked);
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << what;
    }

    // The cell is named below the message: channel, title, record and what the cell takes.
    prompt.details.clear();
    FDATA set = withCell(1, FormColumn::Volume, "-5");
    set.Form(0).SetTitle("\xD0\xE5\xE7\xE5\xF0\xE2\xF3\xE0\xF0 1");
    set.OpenForm(1)->AppendRow({}, "7");
    set.Form(1).AppendRow({}, "12 345");
    std::string p = path("two.fs");
    EXPECT_FALSE(set.Write(p));
    EXPECT_EQ(prompt.details,
              (std::vector<std::string>{
                  "Канал 1 «Резервуар 1», запись 2: «-5» не прочитается из файла таким же. Объём: "
                  "целое число литров, только цифры."}));
    set.Form(0).SetVolume(1, "5");
    prompt.details.clear();
    EXPECT_FALSE(set.Write(p));
    EXPECT_EQ(prompt.details,
              (std::vector<std::string>{
                  "Канал 2 «», запись 2: «12 345» не прочитается из файла таким же. Объём: "
                  "целое число литров, только цифры."}));
    // Corrected, the set is written and reads back as it stands.
    set.Form(1).SetVolume(1, "12345");
    ASSERT_TRUE(set.Write(p));
    FDATA back;
    ASSERT_TRUE(back.Read(p));
    EXPECT_TRUE(back.Equals(set));
}

// A kind-4 form in a set written in kind 1's layout loses its levels: refused as well.
TEST_F(FormCellFiles, LevelsTheLayoutCannotCarryAreRefused) {
    FDATA set;
    set.OpenForm(1)->AppendRow({}, "5");
    FORMA& explicitLevels = *set.OpenForm(4);
    explicitLevels.AppendRow("0", "0");
    explicitLevels.AppendRow("25", "7");
    std::string p = path("m.fs");
    EXPECT_FALSE(set.Write(p));
    ASSERT_EQ(prompt.details.size(), 1u);
    EXPECT_EQ(prompt.details[0].rfind("Канал 2 «», запись 2: «25»", 0), 0u) << prompt.details[0];
}

// A form of another kind whose cells all fit the layout would come back in the layout's units (a
// table appended to a kind-4 project has levels of 10 mm, read back as tenths): refused. Kinds of
// the same units are written together.
TEST_F(FormCellFiles, FormsOfOtherUnitsAreRefused) {
    struct Case {
        int first;
        int second;
        const char* detail;  // nullptr: written and read back
    } const cases[] = {
        {4, 1,
         "Канал 2 «»: таблица вида 1 (L <мм>, V <литр>) в файле вида 4 прочитается как "
         "L <мм*10>, V <литр>."},
        {1, 2,
         "Канал 2 «»: таблица вида 2 (L <мм>, V <м.куб>) в файле вида 1 прочитается как "
         "L <мм>, V <литр>."},
        {2, 1,
         "Канал 2 «»: таблица вида 1 (L <мм>, V <литр>) в файле вида 2 прочитается как "
         "L <мм>, V <м.куб>."},
        {1, 3, nullptr},
        {3, 1, nullptr},
    };
    for (const Case& c : cases) {
        prompt.shown.clear();
        prompt.details.clear();
        FDATA set;
        set.OpenForm(c.first)->Init(c.first);
        set.OpenForm(c.second)->Init(c.second);
        std::string p = path("m.txt");
        const std::string old = "old";
        SetExtension(p, c.first);
        WriteFile(p, old);
        const bool written = set.Write(p);
        const std::string what = std::to_string(c.first) + "+" + std::to_string(c.second);
        if (c.detail == nullptr) {
            EXPECT_TRUE(written) << what;
            FDATA back;
            EXPECT_TRUE(back.Read(p)) << what;
            EXPECT_EQ(back.Form(1).VolumeColumn(), set.Form(1).VolumeColumn()) << what;
        } else {
            EXPECT_FALSE(written) << what;
            EXPECT_EQ(ReadFile(p), old) << what;
            EXPECT_EQ(prompt.details, (std::vector<std::string>{c.detail})) << what;
        }
        std::filesystem::remove(p);
    }
}

// A generated-level form grown in the editor past 65535 records would make the reader refuse
// the whole file: it is not written.
TEST_F(FormCellFiles, WriterRefusesFormsTheReaderWouldRefuse) {
    FDATA set;
    FORMA& f = *set.OpenForm(1);
    f.SetTitle("a");
    for (int i = 0; i < 65535; ++i) f.AppendRow({}, "1");
    std::string p = path("long.fs");
    ASSERT_TRUE(set.Write(p));
    const std::string written = ReadFile(p);
    f.AppendRow({}, "1");
    EXPECT_FALSE(set.Write(p));
    EXPECT_EQ(ReadFile(p), written);
    EXPECT_EQ(prompt.shown, (std::vector<std::string>{"Невозможно записать файл!"}));
    EXPECT_EQ(prompt.details,
              (std::vector<std::string>{
                  "Канал 1 «a»: больше 65535 записей, столько не вмещает ни одна таблица БВ"}));
}

// 65535 rows, the most the unit's directory counts, for the generated kinds; for kind 4 a level
// up to which the table would have more points. The file opens: a generated-level form keeps its
// first 65535 rows and is marked as cut, a kind-4 form keeps its levels; either does not convert
// ("-"), and the forms beside it are read as they are.
TEST_F(FormCellFiles, FormsNoUnitCanHoldOpenMarked) {
    const auto rows = [](int n, const char* lead, const char* cell, int perLine) {
        std::string t;
        for (int i = 0; i < n; ++i) t += (i % perLine == 0 ? std::string("\n") + lead : " ") + cell;
        return t;
    };
    struct Case {
        const char* name;
        std::string text;
        std::string marks;  // of the forms after the check
    } const cases[] = {
        {"k1.fs", "# a" + rows(65535, "|", "1", 10), "OK "},
        {"k1.fs", "# a" + rows(65536, "|", "1", 10), "-"},
        {"k1.fs", "# a" + rows(65536, "|", "1", 70000), "-"},  // one line
        {"k1.fs", "# a" + rows(3, "|", "1", 10) + "\n# b" + rows(65536, "|", "1", 10), "OK -"},
        {"k1.fs", "# a" + rows(65536, "|", "1", 10) + "\n# b" + rows(3, "|", "1", 10), "-OK "},
        {"k2.fs1", "# a" + rows(65535, "", "0.5", 1), "OK "},
        {"k2.fs1", "# a" + rows(65536, "", "0.5", 1), "-"},
        {"k3.fs2", "# a" + rows(65536, "", "1", 100), "-"},
        {"k4.f1", "# a\n| 0 0\n| 6553399 5", "OK "},
        {"k4.f1", "# a\n| 0 0\n| 6553400 5", "-"},
        {"k4.f1", "# a\n| 0 0\n| 99999999999999999999 5", "-"},
        {"k4.f1", "# a\n| -99999999999 0\n| 10 5", "-"},        // below 0: no points, and no number
        {"k4.f1", "# a" + rows(70000, "| ", "5 1", 1), "OK "},  // many rows at one level
    };
    for (const Case& c : cases) {
        prompt.shown.clear();
        WriteFile(dir / c.name, c.text);
        FDATA set;
        EXPECT_TRUE(set.Read(path(c.name))) << c.name << " " << c.text.size();
        EXPECT_TRUE(prompt.shown.empty()) << c.name;
        set.Check();
        std::string marks;
        for (int i = 0; i < set.Count(); ++i) {
            marks += CheckMark(set.Form(i));
            if (set.Form(i).Generated()) {
                EXPECT_LE(set.Form(i).Rows(), kMaxTablePoints) << c.name;
            }
        }
        EXPECT_EQ(marks, c.marks) << c.name << " " << c.text.size();
        // A cut form is not written back: its rows past the limit would be lost.
        if (set.Count() > 0 && set.Form(0).Cut()) {
            std::string out = path("out.fs");
            EXPECT_FALSE(set.Write(out)) << c.name;
        }
    }
}

// The column against a plain list of strings, over edits that grow, shrink and move cells.
TEST(FormList, EditsKeepEveryCell) {
    std::mt19937 random(13);
    TFormList list;
    std::vector<std::string> model;
    const auto text = [&] {
        std::string t(random() % 12, 'x');
        for (char& c : t) c = static_cast<char>('0' + random() % 10);
        return t;
    };
    for (int step = 0; step < 4000; ++step) {
        const std::size_t at = model.empty() ? 0 : random() % (model.size() + 1);
        switch (random() % 4) {
            case 0: list.Append(model.emplace_back(text())); break;
            case 1: {
                const std::string t = text();
                list.Insert(at, t);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), t);
                break;
            }
            case 2:
                if (at < model.size()) {
                    list.Erase(at);
                    model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
                }
                break;
            default:
                if (at < model.size()) {
                    model[at] = text();
                    list.Set(at, model[at]);
                }
                break;
        }
        ASSERT_EQ(list.size(), model.size()) << step;
    }
    ASSERT_FALSE(model.empty());
    EXPECT_TRUE(std::equal(list.begin(), list.end(), model.begin(), model.end()));
    EXPECT_EQ(list.front(), model.front());
    EXPECT_EQ(list.back(), model.back());
    EXPECT_THROW((void)list.at(list.size()), std::out_of_range);
    TFormList copy = list;
    copy.Shrink();
    EXPECT_EQ(copy, list);
    copy.Set(0, copy.Cell(0).empty() ? "1" : "");
    EXPECT_NE(copy, list);
    list.Clear();
    EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace zemtab
