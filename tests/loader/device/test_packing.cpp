// Packing: the codings' byte layouts, the overflow rules, the directory, and unpack of pack.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "loader/device/ArjTab.h"
#include "loader/device/Coding.h"
#include "loader/device/Directory.h"

namespace zemtab {
namespace {

using Bytes = std::vector<std::uint8_t>;

PARTAB tableOf(const std::vector<std::int32_t>& v) {
    PARTAB t(static_cast<int>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) t.SetValue(static_cast<int>(i), v[i]);
    return t;
}

// Table i goes to channel i. Channels hold table numbers counted from 1, with 0 for none, hence i
// + 1. Callers stay within 16 tables, one for each channel.
GROUPTAB groupOf(const std::vector<std::vector<std::int32_t>>& tables) {
    GROUPTAB g;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        g.Append(tableOf(tables[i]));
        g.SetChannel(static_cast<int>(i), static_cast<std::int32_t>(i + 1));
    }
    return g;
}

// Copies the bytes out, so an area can still be compared after the same object has packed another
// group.
Bytes areaOf(const TArjTab& t) {
    return Bytes(t.Bytes(), t.Bytes() + t.Size());
}

std::vector<std::int32_t> ramp(int n, std::int32_t step, std::int32_t start = 0) {
    std::vector<std::int32_t> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = start + step * i;
    return v;
}

// One table packed alone: overflow is what Pack must return, the number of tables with something
// that does not fit. Empty values still make a group of one table without points, not an empty
// group.
struct LayoutCase {
    const char* what;
    int coding;
    std::vector<std::int32_t> values;
    Bytes packed;
    int overflow;
};

TEST(Packing, CodingLayouts) {
    // Words are 16 bits, low byte first. Coding 0 stores the first value, the first difference,
    // then second differences as signed bytes: 0, 10, 25, 45 has differences 10, 15, 20, so its
    // tail is 5, 5. Coding 1 stores the first value, then each difference as a word. What does not
    // fit keeps its low bits: 128 becomes 0x80, the same byte as -128. For n points coding 0 takes
    // n + 2 bytes, even when n is 0 or 1, and coding 1 takes 2n.
    const LayoutCase cases[] = {
        {"coding 0", 0, {0, 10, 25, 45}, {0x00, 0x00, 0x0A, 0x00, 0x05, 0x05}, 0},
        {"coding 1", 1, {0, 10, 25, 45}, {0x00, 0x00, 0x0A, 0x00, 0x0F, 0x00, 0x14, 0x00}, 0},
        {"coding 2 short is coding 1",
         2,
         {0, 10, 25, 45},
         {0x00, 0x00, 0x0A, 0x00, 0x0F, 0x00, 0x14, 0x00},
         0},
        {"2 points coding 0", 0, {100, -100}, {0x64, 0x00, 0x38, 0xFF}, 0},
        {"2 points coding 1", 1, {100, -100}, {0x64, 0x00, 0x38, 0xFF}, 0},
        {"second difference 127", 0, {0, 0, 127}, {0, 0, 0, 0, 0x7F}, 0},
        {"second difference -128", 0, {0, 0, -128}, {0, 0, 0, 0, 0x80}, 0},
        {"second difference 128 is cut", 0, {0, 0, 128}, {0, 0, 0, 0, 0x80}, 1},
        {"second difference -129 is cut", 0, {0, 0, -129}, {0, 0, 0, 0, 0x7F}, 1},
        {"difference 32767", 1, {0, 32767}, {0, 0, 0xFF, 0x7F}, 0},
        {"difference 32768 is cut", 1, {0, 32768}, {0, 0, 0x00, 0x80}, 1},
        {"difference -32769 is cut", 1, {0, -32769}, {0, 0, 0xFF, 0x7F}, 1},
        {"first value beyond 16 bits does not fit", 0, {40000, 40001}, {0x40, 0x9C, 1, 0}, 1},
        {"first difference beyond 16 bits does not fit", 0, {0, 40000}, {0, 0, 0x40, 0x9C}, 1},
        {"single value in coding 0", 0, {7}, {7, 0, 0}, 0},
        {"empty table in coding 0", 0, {}, {0, 0}, 0},
        {"empty table in coding 1", 1, {}, {}, 0},
    };
    for (const LayoutCase& c : cases) {
        TArjTab t(c.coding);
        EXPECT_EQ(t.Pack(groupOf({c.values})), c.overflow) << c.what;
        EXPECT_EQ(areaOf(t), c.packed) << c.what;
        EXPECT_EQ(t.PackedSize(), c.packed.size()) << c.what;
    }
}

TEST(Packing, OverflowCountsTablesNotValues) {
    TArjTab t(0);
    // The first table has second differences 500 and -1000, two that do not fit, yet counts once;
    // the ramp fits; the 200 in the third makes it 2.
    EXPECT_EQ(t.Pack(groupOf({{0, 0, 500, 0}, ramp(10, 3), {0, 0, 200}})), 2);
    EXPECT_EQ(t.Overflow(), 2);
}

TEST(Packing, MixedCodingSizes) {
    TArjTab two(2), one(1);
    // Coding 2 packs the first 20 points as coding 1, so a table of exactly 20 has no coding 0
    // part.
    const auto v20 = ramp(20, 1000);
    two.Pack(groupOf({v20}));
    one.Pack(groupOf({v20}));
    EXPECT_EQ(areaOf(two), areaOf(one));

    const auto v25 = ramp(25, 1000);
    EXPECT_EQ(two.Pack(groupOf({v25})), 0);
    // 20 points at 2 bytes, then the other 5 in coding 0 at 5 + 2. The bytes of the Pack before
    // are replaced, not added to.
    EXPECT_EQ(two.PackedSize(), 40u + 7u);
    // The coding 0 part starts afresh at point 20.
    const Bytes area = areaOf(two);
    // Point 20 is stored as its value, 20000 (0x20 0x4E), not as a difference from point 19; the
    // word after it is the difference to point 21.
    EXPECT_EQ(area[40], (20000 & 0xFF));
    EXPECT_EQ(area[41], (20000 >> 8));
    EXPECT_EQ(area[42], (1000 & 0xFF));
    EXPECT_EQ(area[43], (1000 >> 8));

    // 21 points leave a one-value coding 0 part: V[20] and one zero byte.
    EXPECT_EQ(two.Pack(groupOf({ramp(21, 5)})), 0);
    EXPECT_EQ(two.PackedSize(), 40u + 3u);
    // The zero byte must not come back as a 22nd point.
    GROUPTAB back;
    two.Unpack(back);
    EXPECT_TRUE(back.Equals(groupOf({ramp(21, 5)})));
}

TEST(Packing, SecondPartOfMixedCodingIsRangeTested) {
    auto v = ramp(25, 1000);
    // The differences from point 20 on become 1000, 1000, 1300, 700, so the second differences are
    // 0, 300, -600: two misfits in one table, hence 1.
    v[23] += 300;  // a second difference of 300 in the coding 0 part
    TArjTab t(2);
    EXPECT_EQ(t.Pack(groupOf({v})), 1);
    auto w = ramp(25, 1000);
    // The differences around point 5 become 1300 and 700, both within a word. The 0 also shows
    // that Pack counts overflow afresh on a reused object.
    w[5] += 300;  // within the coding 1 part this fits
    EXPECT_EQ(t.Pack(groupOf({w})), 0);
}

TEST(Packing, EmptyGroup) {
    TArjTab t(1);
    EXPECT_EQ(t.Pack(GROUPTAB{}), 0);
    EXPECT_EQ(t.GetHeader().count, 0);
    EXPECT_EQ(t.Size(), 0u);
    const Directory d = BuildDirectory(t.GetHeader(), 1);
    // Byte 0 holds the coding; with no tables the rest stays zero.
    EXPECT_EQ(d[0], 1);
    for (std::size_t i = 1; i < d.size(); ++i) EXPECT_EQ(d[i], 0) << i;
}

TEST(Packing, HeaderFollowsGroup) {
    GROUPTAB g = groupOf({ramp(5, 1), ramp(7, 2)});
    // The channels now run against the table order, so a point count taken by channel number
    // instead of through the map would show.
    g.SetChannel(0, 2);
    g.SetChannel(1, 0);
    g.SetChannel(5, 1);
    TArjTab t(0);
    t.Pack(g);
    const Header& h = t.GetHeader();
    EXPECT_EQ(h.count, 2);
    EXPECT_EQ(h.points[0], 5);
    EXPECT_EQ(h.points[1], 7);
    EXPECT_EQ(h.points[2], 0);
    EXPECT_EQ(h.map[0], 2);
    EXPECT_EQ(h.map[1], 0);
    EXPECT_EQ(h.map[5], 1);

    // The entry of channel c starts at byte 2 + 6c with the table number, and its point count is 4
    // bytes further: 32 and 36 for channel 5.
    const Directory d = BuildDirectory(h, 0);
    EXPECT_EQ(d[2], 2);   // channel 0: table 2
    EXPECT_EQ(d[6], 7);   // with its 7 points
    EXPECT_EQ(d[8], 0);   // channel 1: none
    EXPECT_EQ(d[32], 1);  // channel 5: table 1
    EXPECT_EQ(d[36], 5);
    // The header comes back equal because both tables are on a channel; a table no channel names
    // would come back with 0 points.
    const Header back = ParseDirectory(d.data());
    EXPECT_EQ(back, h);
}

TEST(Directory, ParseWithSkippedTableNumbers) {
    Directory d{};
    d[2 + 6 * 3] = 2;   // channel 3 uses table 2
    d[6 + 6 * 3] = 50;  // of 50 points
    const Header h = ParseDirectory(d.data());
    // The count is the highest table number named, not how many tables are in use: table 1 exists
    // here with no points.
    EXPECT_EQ(h.count, 2);
    EXPECT_EQ(h.points[0], 0);
    EXPECT_EQ(h.points[1], 50);
    EXPECT_EQ(h.map[3], 2);
    EXPECT_EQ(h.map[0], 0);
}

TEST(Directory, FirstChannelGivesThePointsAndOddEntriesAreSafe) {
    Directory d{};
    d[2] = 1;
    d[6] = 10;
    d[2 + 6] = 1;
    d[6 + 6] = 99;     // a later channel of the same table does not count
    d[2 + 12] = 0xFF;  // table -1
    d[3 + 12] = 0xFF;
    d[6 + 12] = 0xFF;  // point counts are unsigned
    d[7 + 12] = 0xFF;
    d[2 + 18] = 40;  // a table number beyond 16
    const Header h = ParseDirectory(d.data());
    // Table numbers -1 and 40 are kept in the map as read, but do not raise the count.
    EXPECT_EQ(h.count, 1);
    EXPECT_EQ(h.points[0], 10);
    EXPECT_EQ(h.map[2], -1);
    EXPECT_EQ(h.map[3], 40);
    // Writing such a map back never names a table the header does not have.
    const Directory again = BuildDirectory(h, 0);
    EXPECT_EQ(again[2 + 12], 0);
    EXPECT_EQ(again[2 + 18], 0);
    EXPECT_EQ(again[6], 10);
}

TEST(Packing, SetHeaderSizesTheDataArea) {
    Header h;
    h.count = 2;
    h.points[0] = 10;
    h.points[1] = 30;
    TArjTab two(2);
    two.SetHeader(h);
    // 10 points lie wholly in the 2-byte head; 30 points take 40 bytes for the head and 10 + 2 for
    // the rest.
    EXPECT_EQ(two.Size(), 20u + 40u + 12u);
    for (std::uint32_t i = 0; i < two.Size(); ++i) ASSERT_EQ(two[i], 0);

    Header wild;
    wild.count = 1000;  // more tables than there are is read as 16
    TArjTab zero(0);
    zero.SetHeader(wild);
    EXPECT_EQ(zero.Size(), 16u * 2u);
}

TEST(Packing, UnpackOfPackIsIdentityForEveryCoding) {
    // The fixed seed repeats the same tables on each run with the same standard library.
    std::mt19937 rng(20261220);
    // Random walks kept inside each coding's ranges.
    for (int coding = 0; coding < kCodings; ++coding) {
        for (int round = 0; round < 40; ++round) {
            std::vector<std::vector<std::int32_t>> tables;
            const int count = std::uniform_int_distribution<int>(0, 16)(rng);
            for (int i = 0; i < count; ++i) {
                const int n = std::uniform_int_distribution<int>(2, 400)(rng);
                std::vector<std::int32_t> v;
                // Only stored numbers must fit 16 bits. Later values may run far beyond, to about
                // 13 million after 400 word differences, still well inside 32 bits.
                std::int32_t value = std::uniform_int_distribution<int>(-32768, 32767)(rng);
                std::int32_t diff = std::uniform_int_distribution<int>(-32768, 32767)(rng);
                v.push_back(value);
                for (int k = 1; k < n; ++k) {
                    const bool byteDiff =
                        (coding == 0 && k >= 2) || (coding == 2 && k >= kMixedHead + 2);
                    // The coding 0 part restarts with a value of its own, which must fit a word,
                    // so the walk jumps to a new one here. The step from the point before is not
                    // stored and may be of any size.
                    if (coding == 2 && k == kMixedHead) {
                        value = std::uniform_int_distribution<int>(-32768, 32767)(rng);
                    } else {
                        // Here only the change of diff is stored, as a signed byte, so diff itself
                        // may drift past 16 bits; elsewhere diff is stored whole and is drawn
                        // anew.
                        if (byteDiff)
                            diff += std::uniform_int_distribution<int>(-128, 127)(rng);
                        else
                            diff = std::uniform_int_distribution<int>(-32768, 32767)(rng);
                        value += diff;
                    }
                    v.push_back(value);
                }
                tables.push_back(v);
            }
            const GROUPTAB g = groupOf(tables);
            TArjTab t(coding);
            ASSERT_EQ(t.Pack(g), 0) << "coding " << coding << " round " << round;
            GROUPTAB back;
            t.Unpack(back);
            ASSERT_TRUE(back.Equals(g)) << "coding " << coding << " round " << round;
            for (int j = 0; j < 16; ++j) ASSERT_EQ(back.Channel(j), g.Channel(j));
        }
    }
}

TEST(Packing, EqualsComparesHeaderAndArea) {
    TArjTab a(0), b(0);
    a.Pack(groupOf({ramp(5, 1)}));
    b.Pack(groupOf({ramp(5, 1)}));
    EXPECT_TRUE(a.Equals(b));
    // The point count and channel are unchanged, so the headers match and only the area differs:
    // its first difference is 2 instead of 1.
    b.Pack(groupOf({ramp(5, 2)}));
    EXPECT_FALSE(a.Equals(b));
}

}  // namespace
}  // namespace zemtab
