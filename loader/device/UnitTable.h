// The unit version table: which driver serves a unit of a given version, and what the unit needs
// after a write or a clear.
#pragma once

#include <cstdint>
#include <optional>

namespace zemtab {

// Driver numbers of the table. 1 to 9 are the configuration-block units, 10 to 13 the
// directory-block units.
enum class Driver : std::uint8_t {
    None = 0,
    Drv305 = 1,
    Drv318,
    Drv322,
    Drv3223,
    Drv3253,
    Drv330,
    Drv512,
    Drv516,
    Drv517,
    Drv570Limit21760 = 10,
    Drv570Limit54320,
    Drv570Limit53632,
    Drv570AskLimit,
};

enum class AfterWrite : std::uint8_t { Nothing, PowerWarning, Activation };

struct UnitRow {
    const char* label;  // the unit version text shown to the operator
    std::int32_t version;
    Driver driver;
    AfterWrite after;
};

constexpr int kUnitRows = 34;
constexpr int kProbedRow = 4;     // the unit that answers the version probe
constexpr int kNoVersionRow = 0;  // the unit that does not know the version read
constexpr const char* kUnknownLabel = "?";

const UnitRow& UnitRowAt(int row);

// A*1000 + B*100 + (10*C when C < 9, else C).
std::int32_t VersionNumber(std::uint8_t a, std::uint8_t b, std::uint8_t c);
// The version number the table is searched with.
std::int32_t NormaliseVersion(std::int32_t version);
// The first row of the normalised version; above the last version the last row; none otherwise.
std::optional<int> FindUnitRow(std::int32_t version);

}  // namespace zemtab
