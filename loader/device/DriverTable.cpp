/*
 * Holds the per-unit constants and looks them up by driver. A driver belongs to at most one of the
 * two tables, and the lookup of the other family gives nullopt, which lets a caller tell the
 * families apart.
 */
#include "loader/device/DriverTable.h"

namespace zemtab {

namespace {

struct CfgRow {
    Driver driver;
    CfgBlockLayout layout;
};

// The 96 entry bytes at directoryAt must lie inside the block: for Drv305, 178 + 96 = 274, exactly
// the block's end.
constexpr CfgRow kCfgBlock[] = {
    {Driver::Drv305, {"Drv305", 274, 178, 18, 710}},
    {Driver::Drv318, {"Drv318", 774, 322, 2, 224}},
    {Driver::Drv322, {"Drv322", 808, 356, 4, 512}},
    {Driver::Drv3223, {"Drv3223", 822, 358, 6, 512}},
    {Driver::Drv3253, {"Drv3253", 862, 486, 6, 1376}},
    {Driver::Drv330, {"Drv330", 1310, 934, 6, 1376}},
    {Driver::Drv512, {"Drv512", 2070, 1622, 6, 1440}},
    {Driver::Drv516, {"Drv516", 750, 422, 6, 1440}},
    {Driver::Drv517, {"Drv517", 976, 646, 6, 1600}},
};

struct DirRow {
    Driver driver;
    DirBlockLayout layout;
};

constexpr DirRow kDirBlock[] = {
    {Driver::Drv570Limit21760, {"Drv570", 21760}},
    {Driver::Drv570Limit54320, {"Drv570", 54320}},
    {Driver::Drv570Limit53632, {"Drv570", 53632}},
    {Driver::Drv570AskLimit, {"Drv570", 0}},
};

}  // namespace

std::optional<CfgBlockLayout> CfgBlockLayoutOf(Driver d) {
    for (const CfgRow& r : kCfgBlock)
        if (r.driver == d) return r.layout;
    return std::nullopt;
}

std::optional<DirBlockLayout> DirBlockLayoutOf(Driver d) {
    for (const DirRow& r : kDirBlock)
        if (r.driver == d) return r.layout;
    return std::nullopt;
}

}  // namespace zemtab
