// The unit version table: version numbers, normalisation and the row lookup.
#include <gtest/gtest.h>

#include <string>

#include "loader/device/DriverTable.h"
#include "loader/device/UnitTable.h"
#include "unitsim/Models.h"
#include "unitsim/Options.h"

namespace zemtab {
namespace {

struct VersionCase {
    int a, b, c;
    std::int32_t number;
    int row;  // -1: no row
};

TEST(UnitTable, VersionBytesSelectRows) {
    // Several cases sit on the edges of a row's range: 5645 still finds row 29 while 5646 finds
    // none, and 5725 ends row 32 where 5726 starts row 33. 5717 falls in a gap after row 31.
    const VersionCase cases[] = {
        {5, 1, 6, 5160, 26},  {5, 7, 16, 5716, 31}, {5, 7, 9, 5709, 30},  {6, 0, 0, 6000, 33},
        {3, 2, 7, 3270, 6},   {5, 7, 17, 5717, -1}, {3, 0, 5, 3050, 4},   {3, 2, 21, 3221, 9},
        {5, 1, 8, 5180, 29},  {5, 6, 45, 5645, 29}, {5, 6, 46, 5646, -1}, {5, 7, 25, 5725, 32},
        {5, 7, 26, 5726, 33}, {5, 7, 27, 5727, 33}, {2, 0, 3, 2030, 1},   {1, 0, 0, 1000, -1},
    };
    for (const VersionCase& c : cases) {
        const auto a = static_cast<std::uint8_t>(c.a), b = static_cast<std::uint8_t>(c.b),
                   cc = static_cast<std::uint8_t>(c.c);
        EXPECT_EQ(VersionNumber(a, b, cc), c.number) << c.a << "." << c.b << "." << c.c;
        const auto row = FindUnitRow(VersionNumber(a, b, cc));
        // An empty lookup becomes -1, so versions with and without a row share one comparison.
        EXPECT_EQ(row.value_or(-1), c.row) << c.number;

        // A simulated unit started with these digits reports them, with the memory of the row
        // the loader finds for them.
        unitsim::Options options;
        options.version = std::array<std::uint8_t, 3>{a, b, cc};
        EXPECT_EQ(unitsim::VersionOf(options), options.version) << c.number;
        const int model = unitsim::ModelRow(options);
        // With no row to compare, the simulator may choose its own model; the check below still
        // requires that model to report a version.
        if (c.row >= 0) {
            EXPECT_EQ(model, c.row) << c.number;
        }
        EXPECT_TRUE(unitsim::ModelOfRow(model).hasVersion) << c.number;
    }
}

// Sorts the rows by which block layout their driver has. As no row may have both, the three totals
// add up to the row count, 4 + 5 + 25 = 34, so a row added to the table must be counted here too.
TEST(UnitTable, EveryRowHasItsDriverFamily) {
    int cfg = 0, dir = 0, none = 0;
    for (int row = 0; row < kUnitRows; ++row) {
        const UnitRow& r = UnitRowAt(row);
        const bool isCfg = CfgBlockLayoutOf(r.driver).has_value();
        const bool isDir = DirBlockLayoutOf(r.driver).has_value();
        EXPECT_FALSE(isCfg && isDir) << row;
        cfg += isCfg;
        dir += isDir;
        none += !isCfg && !isDir;
        // Rows 0 to 4 must therefore have neither follow-up after a write.
        EXPECT_EQ(r.after == AfterWrite::PowerWarning, row >= 5 && row <= 9) << row;
        EXPECT_EQ(r.after == AfterWrite::Activation, row >= 10) << row;
        // back() needs a label that is not empty.
        EXPECT_EQ(std::string(r.label).back(), ' ') << row;
    }
    EXPECT_EQ(none, 4);
    EXPECT_EQ(dir, 5);
    EXPECT_EQ(cfg, 25);
    EXPECT_EQ(DirBlockLayoutOf(UnitRowAt(31).driver)->limit, 0);
    EXPECT_EQ(DirBlockLayoutOf(UnitRowAt(32).driver)->limit, 53632);
    EXPECT_EQ(CfgBlockLayoutOf(UnitRowAt(28).driver)->blockSize, 976u);
}

// The simulated unit describes each row from the unit's side; both descriptions must agree.
TEST(UnitTable, SimulatedUnitsMatchTheTable) {
    for (int row = 0; row < kUnitRows; ++row) {
        SCOPED_TRACE(row);
        const UnitRow& r = UnitRowAt(row);
        const unitsim::UnitModel& m = unitsim::ModelOfRow(row);
        EXPECT_STREQ(m.label, r.label);
        EXPECT_EQ(m.version, r.version);
        // The probed row's model must have activation whatever its table entry says.
        EXPECT_EQ(m.hasActivation, r.after == AfterWrite::Activation || row == kProbedRow);
        const auto cfg = CfgBlockLayoutOf(r.driver);
        EXPECT_EQ(m.family == unitsim::Family::CfgBlock, cfg.has_value());
        EXPECT_EQ(m.family == unitsim::Family::DirBlock, DirBlockLayoutOf(r.driver).has_value());
        // Block offsets exist only for this family; reading cfg when it is empty would be
        // undefined.
        if (cfg) {
            EXPECT_EQ(m.cfg.blockSize, cfg->blockSize);
            EXPECT_EQ(m.cfg.directoryAt, cfg->directoryAt);
            EXPECT_EQ(m.cfg.channelWordAt, cfg->channelWordAt);
        }
        // Skipped only here, so this row still gets the label, family and layout checks above.
        if (row == kNoVersionRow) continue;
        // The digits the unit reports lead back to its row (row 5 shares row 4's number).
        const auto d = unitsim::VersionDigits(m.version);
        EXPECT_EQ(FindUnitRow(VersionNumber(d[0], d[1], d[2])).value_or(-1), row == 5 ? 4 : row);
    }
}

}  // namespace
}  // namespace zemtab
