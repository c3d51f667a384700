// Conversion of forms into numeric tables, the kind-4 resampling, the table group and the check.
#include <gtest/gtest.h>

#include "loader/data/Convert.h"
#include "loader/data/Line.h"
#include "tests/loader/data/FormRows.h"

namespace zemtab {
namespace {

using test::Form;
using test::Volumes;

std::vector<std::int32_t> values(const PARTAB& t) {
    std::vector<std::int32_t> v;
    v.reserve(static_cast<std::size_t>(t.Points()));
    for (int i = 0; i < t.Points(); ++i) v.push_back(t.Value(i));
    return v;
}

// Converts and returns the values; nothing when the conversion fails.
std::optional<std::vector<std::int32_t>> convert(const FORMA& f) {
    PARTAB t;
    if (!ConvertForm(f, t)) return std::nullopt;
    return values(t);
}

std::vector<std::int32_t> steps(std::int32_t from, std::int32_t step, int n) {
    std::vector<std::int32_t> v;
    v.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v.push_back(from + step * i);
    return v;
}

std::vector<std::int32_t> join(std::vector<std::int32_t> a, const std::vector<std::int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Convert, VolumeCellsByKind) {
    using V = std::vector<std::int32_t>;
    struct Case {
        int kind;
        std::vector<std::string> cells;
        std::optional<V> table;
    } const cases[] = {
        {1, {"0", "100", "-5", "+7"}, V{0, 100, -5, 7}},
        {3, {"2147483647", "-2147483648"}, V{INT32_MAX, INT32_MIN}},
        {1, {"2147483648"}, std::nullopt},
        {1, {"12.5"}, std::nullopt},
        {1, {""}, std::nullopt},
        {3, {"+-5"}, std::nullopt},
        {3, {"5x"}, std::nullopt},
        {2, {"1.2345", "2,5", "0.001", "-0.5", "7"}, V{1234, 2500, 1, -500, 7000}},
        // litres narrowed to a 32-bit float before truncation: 16777217 has no float
        {2, {"16777.217"}, V{16777216}},
        {2, {"1.2.3"}, std::nullopt},
        {2, {"."}, std::nullopt},
        {2, {"?"}, std::nullopt},
        {2, {"3000000"}, std::nullopt},  // beyond the 32-bit litres
        {0, {"1", "2"}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convert(Volumes(c.kind, c.cells)), c.table)
            << "kind " << c.kind << " first cell «" << c.cells[0] << "»";
    }
}

TEST(Convert, FailedTableIsZeroFromFirstBadCell) {
    PARTAB t;
    EXPECT_FALSE(ConvertForm(Volumes(1, {"5", "6", "x", "8"}), t));
    EXPECT_EQ(values(t), (std::vector<std::int32_t>{5, 6, 0, 0}));
}

TEST(Convert, KindFourResampling) {
    using Rows = std::vector<std::pair<std::string, std::string>>;
    const auto threeRows = join(join(steps(0, 10, 11), steps(120, 20, 10)), {320});
    struct Case {
        const char* what;
        Rows rows;
        std::vector<std::int32_t> table;
    } const cases[] = {
        {"ascending", {{"0", "0"}, {"1000", "100"}, {"2000", "300"}}, threeRows},
        {"descending", {{"2000", "300"}, {"1000", "100"}, {"0", "0"}}, threeRows},
        {"unordered", {{"1000", "100"}, {"2000", "300"}, {"0", "0"}}, threeRows},
        {"1005 counts as 100 mm", {{"0", "0"}, {"1005", "100"}, {"2000", "300"}}, threeRows},
        {"first level above 0", {{"500", "250"}, {"1000", "500"}}, steps(0, 50, 12)},
        {"equal last levels keep the last volume",
         {{"0", "0"}, {"1000", "100"}, {"1005", "150"}},
         join(steps(0, 10, 11), {150})},
        {"equal levels: the first row's volume",
         {{"0", "0"}, {"1000", "100"}, {"1000", "120"}, {"2000", "220"}},
         join(join(steps(0, 10, 11), steps(130, 10, 10)), {230})},
        {"last level between steps", {{"0", "0"}, {"255", "51"}}, {0, 20, 40, 61}},
        {"levels below 0", {{"-200", "0"}, {"-50", "15"}}, {20, 30}},
        // Slope 0.1 narrowed to a float is a little above 0.1 and the intercept a little below 0:
        // at 10 mm the exact line gives 1, the unit's arithmetic 0.99999997, truncated to 0. The
        // second segment's slope is the float of 4/30 and its intercept -1.000000477.
        {"float narrowing", {{"600", "7"}, {"0", "0"}, {"300", "3"}}, {0, 0, 1, 3, 4, 5, 7, 8}},
        // Truncation toward zero: -0.99999997 gives 0 and -4.0000000149 gives -4.
        {"falling volumes", {{"0", "0"}, {"300", "-3"}}, {0, 0, -1, -3, -4}},
    };
    for (const Case& c : cases) {
        FORMA f = Form(4, c.rows);
        EXPECT_EQ(convert(f), c.table) << c.what;
    }
}

TEST(Convert, KindFourRefusals) {
    using Rows = std::vector<std::pair<std::string, std::string>>;
    const Rows cases[] = {
        {{"-20", "?"}, {"100", "5"}},  // a value still missing
        {{"0", ""}, {"100", "5"}},     // a line with one token
        {{"-", "0"}, {"100", "5"}},
        {{"100", "5"}},                   // one pair has no line
        {},                               // nor none
        {{"-1000", "0"}, {"-100", "5"}},  // no point at or above level 0
        {{"0", "0"}, {"99999999999", "5"}},
        {{"0", "0"}, {"6553500", "5"}},  // 65537 points: more than the unit can count
    };
    for (const Rows& rows : cases) {
        FORMA f = Form(4, rows);
        PARTAB t;
        EXPECT_FALSE(ConvertForm(f, t)) << rows.size() << " rows";
        EXPECT_EQ(t.Points(), f.Rows());
    }
}

TEST(Convert, KindFourLongestTable) {
    FORMA f = Form(4, {{"0", "0"}, {"6553300", "655330"}});  // 655330 mm: 65535 points
    const auto t = convert(f);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->size(), 65535u);
    EXPECT_EQ(t->at(65533), 655330);
    EXPECT_EQ(t->at(65534), 655340);
}

TEST(Convert, SteepExtensionHoldsTo32Bits) {
    // The line beyond the last level climbs past the 32-bit range; it stops at its edge.
    FORMA f =
        Form(4, {{"0", "0"}, {"10", "2147483647"}, {"20", "2147483647"}, {"100", "-2147483648"}});
    const auto t = convert(f);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->size(), 3u);
    EXPECT_EQ(t->at(2), INT32_MIN);
}

TEST(Line, PointsAreThirtyTwoBitFloats) {
    Line line;
    EXPECT_TRUE(line.Set(16777217, 0, 16777217, 1));
    EXPECT_EQ(line.ValueAt(0), 16777216);  // 2^24 + 1 has no float
    EXPECT_FALSE(line.Invalid());
    EXPECT_FALSE(line.Set(0, 5, 10, 5));
    EXPECT_TRUE(line.Invalid());
    EXPECT_TRUE(line.Set(0, 0, 10, 3));
    EXPECT_EQ(line.Slope(), static_cast<float>(10.0L / 3));
    EXPECT_EQ(line.ValueAt(-1), -3);  // truncated toward zero
    EXPECT_EQ(line.ValueAt(1), 3);
}

TEST(Check, ByteCodingMarks) {
    struct Case {
        std::vector<std::string> cells;
        const char* mark;
    } const cases[] = {
        {{"0", "100", "300", "400"}, "OK "},
        {{"0", "100", "329"}, "OK*"},
        {{"0", "0", "127"}, "OK "},
        {{"0", "0", "-128"}, "OK "},
        {{"0", "0", "-129"}, "OK*"},
        {{"0", "x"}, "-"},
        {{"0"}, "OK "},
        // What the unit cannot hold as it stands: a first value or first difference beyond 16
        // bits, or (in the two-byte coding) any difference beyond 16 bits.
        {{"32767", "32777", "32787"}, "OK "},
        {{"32768", "32778", "32788"}, "-"},
        {{"40000", "40010", "40020"}, "-"},
        {{"-32768", "-32758"}, "OK "},
        {{"-32769", "-32759"}, "-"},
        {{"0", "32767", "32767"}, "OK*"},
        {{"0", "32768", "32768"}, "-"},
        {{"0", "100", "30000"}, "OK*"},
        {{"0", "100", "40000"}, "-"},
        {{"0", "-32768", "-32768"}, "OK*"},
        {{"2147483647", "-2147483648", "2147483647"}, "-"},
    };
    for (const Case& c : cases) {
        FDATA set;
        set.AppendForm();
        set.SetForm(0, Volumes(1, c.cells));
        set.Check();
        EXPECT_STREQ(CheckMark(set.Form(0)), c.mark) << c.cells.back();
        EXPECT_EQ(set.Form(0).Converted(), c.mark[0] == 'O');
    }
}

// The unit's directory counts a table's points in 16 bits.
TEST(Check, TablesOfMoreThan65535PointsDoNotConvert) {
    for (const int rows : {65535, 65536}) {
        FDATA set;
        FORMA& f = *set.OpenForm(1);
        for (int i = 0; i < rows; ++i) f.AppendRow({}, "0");
        set.Check();
        EXPECT_STREQ(CheckMark(set.Form(0)), rows <= 65535 ? "OK " : "-") << rows;
    }
}

TEST(Check, FlagsOfAFormThatStopsConverting) {
    FDATA set;
    set.AppendForm();
    set.Check();
    EXPECT_STREQ(CheckMark(set.Form(0)), "OK ");
    set.Form(0).SetVolume(1, "?");
    set.Check();
    EXPECT_FALSE(set.Form(0).Converted());
    EXPECT_FALSE(set.Form(0).FitsByte());
}

TEST(BuildGroup, ChannelMapAndFlags) {
    FDATA set;
    for (int i = 0; i < 3; ++i) set.AppendForm();
    set.Form(1).SetVolume(0, "bad");
    GROUPTAB group;
    group.SetChannel(10, 5);
    EXPECT_TRUE(set.ToGroup(group));
    ASSERT_EQ(group.Count(), 3);
    for (int j = 0; j < kMaxForms; ++j) EXPECT_EQ(group.Channel(j), j < 3 ? j + 1 : 0) << j;
    EXPECT_TRUE(set.Form(0).Converted());
    EXPECT_FALSE(set.Form(1).Converted());
    EXPECT_EQ(values(group.Table(0)), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(group.Table(1).Points(), 3);  // kept in its slot although it failed

    FDATA empty;
    EXPECT_FALSE(empty.ToGroup(group));
    EXPECT_EQ(group.Count(), 0);
}

}  // namespace
}  // namespace zemtab
