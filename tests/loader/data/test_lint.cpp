// The lint findings of one form, as a table of cases: falling volumes, second differences beyond
// the one-byte coding, what the unit cannot hold and cells that do not convert; and that they
// explain the check's mark.
#include <gtest/gtest.h>

#include "loader/data/Convert.h"
#include "loader/data/Lint.h"
#include "tests/loader/data/FormRows.h"

namespace zemtab {
namespace {

using test::Form;
using test::Volumes;

// "LEVEL TEXT @ROW" per finding, the way a case reads.
std::vector<std::string> lint(const FORMA& f) {
    std::vector<std::string> out;
    // The number 3 is just passed through and must come back in every finding. The first two
    // characters of the line are cut off so that a case begins at the level.
    for (const LintFinding& x : LintForm(f, 3)) {
        EXPECT_EQ(x.channel, 3);
        out.push_back(LintLine(x).substr(2) + " @" + std::to_string(x.row));
    }
    return out;
}

// Findings are compared as a whole list, so their order counts as well as their text. The mark is
// checked apart, as a falling volume is reported but leaves it at OK.
struct Case {
    const char* name;
    FORMA form;
    const char* mark;  // what the check shows
    std::vector<std::string> findings;
};

TEST(Lint, Findings) {
    const Case cases[] = {
        {"smooth", Volumes(1, {"0", "100", "300", "400"}), "OK ", {}},
        {"falls",
         Volumes(1, {"0", "100", "90", "180", "170"}),
         "OK ",
         {"20\tобъём убывает @2", "40\tобъём убывает @4"}},
        {"second differences",
         Volumes(1, {"0", "10", "20", "300", "310"}),
         "OK*",
         {"20\tвторая разность 270 вне -128 .. 127 @2",
          "30\tвторая разность -270 вне -128 .. 127 @3"}},
        {"edges of the byte range",
         Volumes(1, {"0", "0", "127", "126", "-2"}),
         "OK ",
         {"30\tобъём убывает @3", "40\tобъём убывает @4"}},
        {"first value",
         Volumes(1, {"40000", "40001", "40002"}),
         "-",
         {"0\tпервое значение 40000 вне -32768 .. 32767 @0"}},
        {"first difference",
         Volumes(1, {"0", "32768", "65536"}),
         "-",
         {"10\tпервая разность 32768 вне -32768 .. 32767 @1"}},
        {"later difference without the byte coding",
         Volumes(1, {"0", "1", "40000", "40001"}),
         "-",
         {"10\tвторая разность 39998 вне -128 .. 127 @1",
          "20\tвторая разность -39998 вне -128 .. 127 @2",
          "20\tразность 39999 вне -32768 .. 32767 @2"}},
        {"cells",
         Volumes(1, {"0", "?", "12.5", "99999999999", ""}),
         "-",
         {"10\t\"?\" не число @1", "20\t\"12.5\" не целое число @2",
          "30\t\"99999999999\" вне диапазона @3", "40\t\"\" не число @4"}},
        {"cubic metres",
         Volumes(2, {"0", "1,5", "1.4", "x"}),
         "-",
         {"20\tобъём убывает @2", "30\t\"x\" не число @3"}},
        {"explicit levels, any order",
         Form(4, {{"2000", "300"}, {"0", "0"}, {"1000", "100"}}),
         "OK ",
         {}},
        {"explicit levels fall",
         Form(4, {{"0", "0"}, {"2000", "100"}, {"1000", "200"}}),
         "OK ",
         {"200\tобъём убывает @1"}},
        {"kink between two points of the table",
         Form(4, {{"0", "0"}, {"1050", "105"}, {"2050", "3105"}}),
         "OK*",
         {"100\tвторая разность 145 вне -128 .. 127 @-1",
          "110\tвторая разность 145 вне -128 .. 127 @-1"}},
        {"explicit level not a number",
         Form(4, {{"0", "0"}, {"-20", "?"}, {"x", "5"}}),
         "-",
         {"-\t\"x\" не число @2", "-2\t\"?\" не число @1"}},
        {"one record", Form(4, {{"100", "1"}}), "-", {"-\tменьше двух записей @-1"}},
        {"levels below 0",
         Form(4, {{"-300", "1"}, {"-200", "2"}}),
         "-",
         {"-20\tвсе уровни ниже 0 @1"}},
        {"too long for the unit",
         Form(4, {{"0", "0"}, {"7000000", "1000"}}),
         "-",
         {"700000\t70002 точек, больше 65535 @1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lint(c.form), c.findings);
        FDATA set;
        set.OpenForm(c.form.Kind())->Assign(c.form);
        set.Check();
        EXPECT_STREQ(CheckMark(set.Form(0)), c.mark);
    }
}

TEST(Lint, FindingsExplainTheMark) {
    // "-" exactly when a finding says what does not convert or fit the unit, "OK*" exactly when
    // the rest name second differences.
    FDATA set;
    const std::vector<std::vector<std::string>> tables = {
        {"0", "5", "5", "4"}, {"0", "200", "0"}, {"0", "70000"}, {"0", "a"}, {"1", "2", "3"}};
    for (const auto& t : tables) set.OpenForm(1)->Assign(Volumes(1, t));
    set.Check();
    const std::vector<LintFinding> all = LintForms(set);
    for (int i = 0; i < set.Count(); ++i) {
        bool refuses = false, wide = false;
        for (const LintFinding& f : all) {
            if (f.channel != i + 1) continue;
            refuses = refuses || f.kind == LintKind::UnitRange || f.kind == LintKind::BadCell;
            wide = wide || f.kind == LintKind::SecondDifference;
        }
        const std::string mark = refuses ? "-" : wide ? "OK*" : "OK ";
        EXPECT_EQ(CheckMark(set.Form(i)), mark) << "table " << i + 1;
    }
}

TEST(Lint, LongTableUnitRange) {
    // 65536 rows: one point more than the unit counts.
    FORMA f;
    // Dividing by 100 raises the volume by one every hundred rows, up to 655. Nothing falls and no
    // difference leaves its range, so the length is the only thing left to report. The last row,
    // 65535, has the generated level 655350.
    for (int i = 0; i < 65536; ++i) f.AppendRow("", std::to_string(i / 100));
    EXPECT_EQ(lint(f), std::vector<std::string>{"655350\t65536 точек, больше 65535 @65535"});
}

}  // namespace
}  // namespace zemtab
