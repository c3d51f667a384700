/*
 * Turns the version a unit reports into the table row that names its driver and its step after a
 * write. Three version bytes become one number, some ranges of numbers fold onto a single version,
 * and the rows are searched from the top for that version.
 */
#include "loader/device/UnitTable.h"

#include <array>

namespace zemtab {

namespace {

using enum Driver;
using enum AfterWrite;

// Order matters: kProbedRow and kNoVersionRow are positions here, and the last row must keep the
// highest version, which FindUnitRow compares against. Version 3050 stands twice; a search stops
// at the first, row 4.
constexpr std::array<UnitRow, kUnitRows> kRows = {{
    {"2X0 ", 0, None, Nothing},
    {"203 ", 2030, None, Nothing},
    {"207 ", 2070, None, Nothing},
    {"214 ", 2140, None, Nothing},
    {"305a ", 3050, Drv305, Nothing},
    {"305 ", 3050, Drv305, PowerWarning},
    {"318 ", 3180, Drv318, PowerWarning},
    {"320 ", 3200, Drv322, PowerWarning},
    {"322 ", 3220, Drv322, PowerWarning},
    {"3221 ", 3221, Drv322, PowerWarning},
    {"3222 ", 3222, Drv3223, Activation},
    {"3223 ", 3223, Drv3223, Activation},
    {"324 ", 3240, Drv3223, Activation},
    {"325 ", 3250, Drv3223, Activation},
    {"3252 ", 3252, Drv3223, Activation},
    {"3253 ", 3253, Drv3253, Activation},
    {"3254 ", 3254, Drv3253, Activation},
    {"331 ", 3310, Drv330, Activation},
    {"426 ", 4260, Drv3223, Activation},
    {"4274 ", 4274, Drv3253, Activation},
    {"430 ", 4300, Drv330, Activation},
    {"422 ", 4220, Drv3223, Activation},
    {"512 ", 5120, Drv512, Activation},
    {"4317 ", 4317, Drv330, Activation},
    {"5121 ", 5121, Drv512, Activation},
    {"5122 ", 5122, Drv512, Activation},
    {"516 ", 5160, Drv516, Activation},
    {"5123 ", 5123, Drv512, Activation},
    {"517 ", 5170, Drv517, Activation},
    {"518 ", 5180, Drv570Limit21760, Activation},
    {"570 ", 5700, Drv570Limit54320, Activation},
    {"57X ", 5716, Drv570AskLimit, Activation},
    {"572 ", 5720, Drv570Limit53632, Activation},
    {"57X ", 5726, Drv570AskLimit, Activation},
}};

struct Range {
    std::int32_t from, to, becomes;
};

// Both ends are included. 5716 lies in no range, so it keeps its own row.
constexpr Range kNormalised[] = {
    {3270, 3270, 3180},
    {5180, 5645, 5180},
    {5700, 5715, 5700},
    {5720, 5725, 5720},
};

}  // namespace

// A row outside 0 to 33, negative ones included, throws std::out_of_range.
const UnitRow& UnitRowAt(int row) {
    return kRows.at(static_cast<std::size_t>(row));
}

// 5, 7, 2 gives 5720; 5, 7, 16 gives 5716.
std::int32_t VersionNumber(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    return a * 1000 + b * 100 + (c < 9 ? 10 * c : c);
}

std::int32_t NormaliseVersion(std::int32_t version) {
    for (const Range& r : kNormalised)
        if (version >= r.from && version <= r.to) return r.becomes;
    return version;
}

std::optional<int> FindUnitRow(std::int32_t version) {
    const std::int32_t v = NormaliseVersion(version);
    for (int row = 0; row < kUnitRows; ++row)
        if (kRows[row].version == v) return row;
    // 5730 takes row 33, while 5717, a gap inside the table, gets none.
    if (v > kRows.back().version) return kUnitRows - 1;
    return std::nullopt;
}

}  // namespace zemtab
