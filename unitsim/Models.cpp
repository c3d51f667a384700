/*
 * Describes each unit row as constant data and converts between rows, version numbers and the
 * three digits a unit reports. RowOfVersion turns digits into a number, folds numbers that mean
 * the same unit into one, then searches the table; VersionDigits goes the other way.
 */
#include "unitsim/Models.h"

namespace unitsim {

// The unit's own description of every row, independent of the loader's tables (see Models.h).

namespace {

// Block size, entry offset and channel word offset, in that order. The 96 entry bytes and 32 word
// bytes must fit in the block: for k305 the entries end at 178 + 96 = 274, exactly its size.
constexpr CfgLayout k305{274, 178, 18}, k318{774, 322, 2}, k322{808, 356, 4}, k3223{822, 358, 6},
    k3253{862, 486, 6}, k330{1310, 934, 6}, k512{2070, 1622, 6}, k516{750, 422, 6},
    k517{976, 646, 6}, kNone{0, 0, 0};

constexpr UnitModel cfgRow(int row, const char* label, std::int32_t v, bool act, CfgLayout l) {
    return {row, label, v, false, true, act, Family::CfgBlock, l};
}
constexpr UnitModel dirRow(int row, const char* label, std::int32_t v) {
    return {row, label, v, false, true, true, Family::DirBlock, kNone};
}
constexpr UnitModel oldRow(int row, const char* label, std::int32_t v, bool hasVersion) {
    return {row, label, v, false, hasVersion, false, Family::NoTables, kNone};
}

// Each row must stand at the index equal to its number, because ModelOfRow indexes by it. Row 4 is
// written out since it alone answers the probe, and it precedes row 5 with the same version 3050,
// so a search by version finds row 4.
constexpr std::array<UnitModel, kModels> kRows = {{
    oldRow(0, "2X0 ", 0, false),
    oldRow(1, "203 ", 2030, true),
    oldRow(2, "207 ", 2070, true),
    oldRow(3, "214 ", 2140, true),
    {4, "305a ", 3050, true, true, true, Family::CfgBlock, k305},
    cfgRow(5, "305 ", 3050, false, k305),
    cfgRow(6, "318 ", 3180, false, k318),
    cfgRow(7, "320 ", 3200, false, k322),
    cfgRow(8, "322 ", 3220, false, k322),
    cfgRow(9, "3221 ", 3221, false, k322),
    cfgRow(10, "3222 ", 3222, true, k3223),
    cfgRow(11, "3223 ", 3223, true, k3223),
    cfgRow(12, "324 ", 3240, true, k3223),
    cfgRow(13, "325 ", 3250, true, k3223),
    cfgRow(14, "3252 ", 3252, true, k3223),
    cfgRow(15, "3253 ", 3253, true, k3253),
    cfgRow(16, "3254 ", 3254, true, k3253),
    cfgRow(17, "331 ", 3310, true, k330),
    cfgRow(18, "426 ", 4260, true, k3223),
    cfgRow(19, "4274 ", 4274, true, k3253),
    cfgRow(20, "430 ", 4300, true, k330),
    cfgRow(21, "422 ", 4220, true, k3223),
    cfgRow(22, "512 ", 5120, true, k512),
    cfgRow(23, "4317 ", 4317, true, k330),
    cfgRow(24, "5121 ", 5121, true, k512),
    cfgRow(25, "5122 ", 5122, true, k512),
    cfgRow(26, "516 ", 5160, true, k516),
    cfgRow(27, "5123 ", 5123, true, k512),
    cfgRow(28, "517 ", 5170, true, k517),
    dirRow(29, "518 ", 5180),
    dirRow(30, "570 ", 5700),
    dirRow(31, "57X ", 5716),
    dirRow(32, "572 ", 5720),
    dirRow(33, "57X ", 5726),
}};

struct VersionRange {
    std::int32_t from, to, becomes;
};

// Both ends are inclusive. 5716 and 5726 lie outside the ranges on purpose of the lookup: they
// have rows of their own.
constexpr VersionRange kSameUnit[] = {
    {3270, 3270, 3180},
    {5180, 5645, 5180},
    {5700, 5715, 5700},
    {5720, 5725, 5720},
};

}  // namespace

std::int32_t NormalisedVersion(std::int32_t version) {
    for (const VersionRange& r : kSameUnit)
        if (version >= r.from && version <= r.to) return r.becomes;
    return version;
}

// A row outside the table, negative ones included, makes at() throw std::out_of_range.
const UnitModel& ModelOfRow(int row) {
    return kRows.at(static_cast<std::size_t>(row));
}

std::int32_t VersionNumber(int a, int b, int c) {
    return a * 1000 + b * 100 + (c < 9 ? 10 * c : c);
}

// Rows without a version command are skipped, so 0.0.0 does not match row 0.
std::optional<int> RowOfVersion(int a, int b, int c) {
    const std::int32_t v = NormalisedVersion(VersionNumber(a, b, c));
    for (const UnitModel& m : kRows)
        if (m.hasVersion && m.version == v) return m.row;
    return std::nullopt;
}

std::array<std::uint8_t, 3> VersionDigits(std::int32_t version) {
    const int rest = version % 100;
    // Undoes the factor of ten: 3250 gives 3.2.5, while 3253 keeps its last part whole as 3.2.53.
    const int c = (rest % 10 == 0 && rest / 10 < 9) ? rest / 10 : rest;
    return {static_cast<std::uint8_t>(version / 1000),
            static_cast<std::uint8_t>(version / 100 % 10), static_cast<std::uint8_t>(c)};
}

}  // namespace unitsim
