// Forms, sets of forms, numeric tables and table groups.
#include <gtest/gtest.h>

#include "loader/data/Fdata.h"

namespace zemtab {
namespace {

// A kind-1 form with the given volumes, titled title.
FORMA litres(const std::vector<std::string>& volumes, const std::string& title = "T") {
    // The level of each row is passed empty because a kind-1 form numbers its own levels as 0, 10,
    // 20 and so on, so only the volumes matter here.
    FORMA f;
    f.SetKind(1);
    f.SetTitle(title);
    for (const std::string& v : volumes) f.AppendRow({}, v);
    return f;
}

// The table gets its point count first and is then filled by index, since SetValue writes into
// points that already exist.
PARTAB table(const std::vector<std::int32_t>& values) {
    PARTAB t(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) t.SetValue(static_cast<int>(i), values[i]);
    return t;
}

TEST(Forma, KindsSetCaptionsAndGeneratedLevels) {
    struct Case {
        int kind;
        const char* level;
        const char* volume;
        bool generated;
    } const cases[] = {
        {1, "L <мм>", "V <литр>", true},
        {2, "L <мм>", "V <м.куб>", true},
        {3, "L <мм>", "V <литр>", true},
        {4, "L <мм*10>", "V <литр>", false},
    };
    // Captions and the generated flag must follow from SetKind alone. Among these kinds only 4
    // expects levels given by the caller.
    for (const Case& c : cases) {
        FORMA f;
        f.SetKind(c.kind);
        EXPECT_EQ(f.Kind(), c.kind);
        EXPECT_EQ(f.LevelCaption(), c.level) << c.kind;
        EXPECT_EQ(f.VolumeCaption(), c.volume) << c.kind;
        EXPECT_EQ(f.Generated(), c.generated) << c.kind;
    }
}

// The second Init runs on a form that already has rows, so it must replace them: three rows
// remain, not six.
TEST(Forma, InitGivesThreeRows) {
    FORMA f;
    f.Init(1);
    EXPECT_EQ(f.LevelColumn(), (TFormList{"0", "10", "20"}));
    EXPECT_EQ(f.VolumeColumn(), (TFormList{"0", "1", "2"}));
    f.Init(4);  // explicit levels stay as given
    EXPECT_EQ(f.LevelColumn(), (TFormList{"0", "1", "2"}));
}

// The caption belongs to the kind, so a cleared form can be refilled without calling SetKind
// again.
TEST(Forma, ClearKeepsKindAndCaptions) {
    FORMA f;
    f.Init(2);
    f.SetTitle("x");
    f.SetConverted(true);
    f.SetFitsByte(true);
    f.Clear();
    EXPECT_EQ(f.Rows(), 0);
    EXPECT_EQ(f.Title(), "");
    EXPECT_FALSE(f.Converted());
    EXPECT_FALSE(f.FitsByte());
    EXPECT_EQ(f.Kind(), 2);
    EXPECT_EQ(f.VolumeCaption(), "V <м.куб>");
}

TEST(Forma, RowEditingKeepsGeneratedLevels) {
    FORMA f = litres({"5", "6", "7"});
    // The given level 999 is dropped. Levels depend on the row index alone, so after an insert or
    // a delete they still run in steps of 10 while the volumes shift.
    f.InsertRow(0, "999", "4");
    EXPECT_EQ(f.LevelColumn(), (TFormList{"0", "10", "20", "30"}));
    EXPECT_EQ(f.VolumeColumn(), (TFormList{"4", "5", "6", "7"}));
    EXPECT_TRUE(f.DeleteRow(1));
    EXPECT_EQ(f.LevelColumn(), (TFormList{"0", "10", "20"}));
    EXPECT_EQ(f.VolumeColumn(), (TFormList{"4", "6", "7"}));
    // The new row has index 3, so its level becomes 30 and the given 123 is lost.
    f.AppendRow("123", "8");
    EXPECT_EQ(f.Level(3), "30");

    // With kind 4 nothing is renumbered: 50 and 100 stay with the rows they were given to.
    FORMA explicitLevels;
    explicitLevels.SetKind(4);
    explicitLevels.AppendRow("100", "1");
    explicitLevels.InsertRow(0, "50", "0");
    EXPECT_EQ(explicitLevels.LevelColumn(), (TFormList{"50", "100"}));
}

TEST(Forma, DeleteRowStopsAtTwoRows) {
    FORMA f = litres({"1", "2"});
    EXPECT_FALSE(f.DeleteRow(0));
    EXPECT_EQ(f.VolumeColumn(), (TFormList{"1", "2"}));
    // With three rows a deletion would be allowed, so these refusals can only come from the index
    // being outside 0 to 2.
    FORMA g = litres({"1", "2", "3"});
    EXPECT_FALSE(g.DeleteRow(3));
    EXPECT_FALSE(g.DeleteRow(-1));
    EXPECT_EQ(g.Rows(), 3);
}

TEST(Forma, EqualityIgnoresFlags) {
    FORMA a = litres({"1", "2"});
    FORMA b = a;
    b.SetConverted(true);
    b.SetFitsByte(true);
    EXPECT_TRUE(a.Equals(b));
    b.SetVolume(1, "3");
    EXPECT_FALSE(a.Equals(b));
    // A fresh copy of a for each property keeps the comparisons down to one difference at a time.
    FORMA c = a;
    c.SetTitle("other");
    EXPECT_FALSE(a.Equals(c));
    // Kinds 1 and 3 share both captions and both generate levels, so only the kind number can tell
    // these two forms apart.
    FORMA d = a;
    d.SetKind(3);  // same columns, another kind
    EXPECT_FALSE(a.Equals(d));
}

TEST(Fdata, AppendInsertDeleteBounds) {
    FDATA set;
    for (int i = 0; i < kMaxForms; ++i) ASSERT_TRUE(set.AppendForm());
    // The copy is taken before the refused calls, to show that a refusal leaves the forms as they
    // were and not just the count.
    const FDATA full = set;
    EXPECT_FALSE(set.AppendForm());
    EXPECT_FALSE(set.InsertForm(0));
    EXPECT_TRUE(set.Equals(full));

    // A set keeps its last form. Index 1 equals the count here, and adding at the end is the work
    // of AppendForm.
    FDATA one;
    one.AppendForm();
    EXPECT_FALSE(one.DeleteForm(0));
    EXPECT_EQ(one.Count(), 1);
    EXPECT_FALSE(one.InsertForm(1));  // only before a form in use
}

TEST(Fdata, InsertAndDeleteMoveForms) {
    FDATA set;
    for (const char* t : {"a", "b", "c"}) {
        set.AppendForm();
        set.Form(set.Count() - 1).SetTitle(t);
    }
    // The inserted form arrives with three starting rows and no title, while b and c move up by
    // one slot.
    ASSERT_TRUE(set.InsertForm(1));
    ASSERT_EQ(set.Count(), 4);
    EXPECT_EQ(set.Form(0).Title(), "a");
    EXPECT_EQ(set.Form(1).Title(), "");
    EXPECT_EQ(set.Form(1).Rows(), 3);
    EXPECT_EQ(set.Form(2).Title(), "b");
    EXPECT_EQ(set.Form(3).Title(), "c");
    ASSERT_TRUE(set.DeleteForm(0));
    ASSERT_EQ(set.Count(), 3);
    EXPECT_EQ(set.Form(1).Title(), "b");
    EXPECT_EQ(set.Form(2).Title(), "c");
    EXPECT_EQ(set.Form(3).Rows(), 0);  // the freed slot is cleared
}

TEST(Fdata, SetFormOnlyBelowCount) {
    FDATA set;
    set.AppendForm();
    // Index 1 equals the count, so the call neither stores the form nor raises the count.
    set.SetForm(1, litres({"9", "9"}, "late"));
    EXPECT_EQ(set.Count(), 1);
    EXPECT_EQ(set.Form(1).Title(), "");
    set.SetForm(0, litres({"9", "9"}, "new"));
    EXPECT_EQ(set.Form(0).Title(), "new");
}

TEST(Fdata, EqualityComparesFormsInUse) {
    FDATA a, b;
    a.AppendForm();
    b.AppendForm();
    // Form gives access to slots past the count, so leftovers there must not make two sets differ.
    b.Form(5).SetTitle("beyond the count");
    EXPECT_TRUE(a.Equals(b));
    b.AppendForm();
    EXPECT_FALSE(a.Equals(b));
}

TEST(Fdata, RebuildFromGroup) {
    GROUPTAB group;
    group.Append(table({0, 100, -5}));
    group.Append(table({7, 8}));
    // Channel 0 names table 2, yet form 0 must still come from the first table: forms follow table
    // order and take their titles from the table number.
    group.SetChannel(0, 2);  // the map is not consulted
    FDATA set;
    set.Rebuild(group);
    ASSERT_EQ(set.Count(), 2);
    EXPECT_EQ(set.Form(0).Kind(), 1);
    EXPECT_EQ(set.Form(0).Title(), "t1");
    EXPECT_EQ(set.Form(1).Title(), "t2");
    EXPECT_EQ(set.Form(0).LevelColumn(), (TFormList{"0", "10", "20"}));
    EXPECT_EQ(set.Form(0).VolumeColumn(), (TFormList{"0", "100", "-5"}));
    EXPECT_EQ(set.Form(1).VolumeColumn(), (TFormList{"7", "8"}));

    // Rebuilding from an empty group also drops the two forms made before.
    set.Rebuild(GROUPTAB());
    EXPECT_EQ(set.Count(), 0);
}

TEST(Partab, ValuesAreLittleEndianSigned32) {
    // Each value takes four bytes, low byte first. Point 2 therefore fills bytes 8 to 11, from
    // 0x78 to 0x12, and -2, which is 0xFFFFFFFE, starts at byte 4 with 0xFE.
    PARTAB t = table({1, -2, 0x12345678, INT32_MIN});
    EXPECT_EQ(t.Points(), 4);
    EXPECT_EQ(t.Size(), 16u);
    EXPECT_EQ(t.Value(1), -2);
    EXPECT_EQ(t.Value(3), INT32_MIN);
    const std::uint8_t* b = t.Bytes();
    EXPECT_EQ(b[8], 0x78);
    EXPECT_EQ(b[11], 0x12);
    EXPECT_EQ(b[4], 0xFE);
    PARTAB copy;
    copy.Assign(t);
    EXPECT_TRUE(copy.Equals(t));
    // Changing the copy must not reach t. If they shared storage, the two would still compare
    // equal.
    copy.SetValue(0, 2);
    EXPECT_FALSE(copy.Equals(t));
    copy.Clear();
    EXPECT_EQ(copy.Points(), 0);
    EXPECT_EQ(copy.Bytes(), nullptr);
}

TEST(Grouptab, AppendIgnoresSeventeenth) {
    GROUPTAB g;
    for (int i = 0; i < kMaxForms; ++i) g.Append(table({i}));
    // The extra table is dropped without a report, and the last table keeps its 15 instead of
    // being overwritten.
    g.Append(table({99}));
    EXPECT_EQ(g.Count(), kMaxForms);
    EXPECT_EQ(g.Table(15).Value(0), 15);
}

TEST(Grouptab, EqualityIgnoresChannelMap) {
    GROUPTAB a, b;
    a.Append(table({1, 2}));
    b.Append(table({1, 2}));
    a.SetChannel(0, 1);
    b.SetChannel(3, 1);
    EXPECT_TRUE(a.Equals(b));
    b.Append(table({3}));
    EXPECT_FALSE(a.Equals(b));
    // Now both groups have two tables, so the difference has to be found in the values, 3 against
    // 4.
    a.Append(table({4}));
    EXPECT_FALSE(a.Equals(b));
    a.Clear();
    EXPECT_EQ(a.Count(), 0);
    // Clear resets the channel map too: channel 0 held 1 until now, and 0 means that no table is
    // assigned.
    EXPECT_EQ(a.Channel(0), 0);
}

}  // namespace
}  // namespace zemtab
