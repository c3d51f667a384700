// The units the simulator can be: one model per row of the loader's unit version table, described
// from the unit's side (what it answers and how its memory is laid out).
//
// These rows live here (Models.cpp), apart from the loader's unit version table and driver
// constants (loader/device/UnitTable, DriverTable), on purpose: they are written down a second
// time from what the units do, not taken from the loader, so that a wrong block size, offset or
// version number in the loader's table shows as a failed test against the simulator instead of
// agreeing with itself. Keep them independent; a change to one table is checked by the other.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace unitsim {

enum class Family : std::uint8_t {
    NoTables,  // the oldest units: no table memory the loader can reach
    CfgBlock,  // tables described inside the configuration block, 16-bit free memory
    DirBlock,  // a separate 98-byte directory, 32-bit memory size, several codings
};

struct CfgLayout {
    std::uint32_t blockSize;
    std::uint32_t directoryAt;    // the 16 six-byte channel entries
    std::uint32_t channelWordAt;  // 16 words; the bit of value 4 marks a channel with a table
};

struct UnitModel {
    int row;
    const char* label;
    std::int32_t version;  // the number the three version digits make
    bool answersProbe;     // command 0x0F answers 0
    bool hasVersion;       // command 0x07 is known
    bool hasActivation;    // command 0x0E is known
    Family family;
    CfgLayout cfg;  // CfgBlock only
};

constexpr int kModels = 34;

const UnitModel& ModelOfRow(int row);
// The version numbers a unit of a row may report besides its own: 3270 is a 318 unit, 5180 to
// 5645 a 518 unit, 5700 to 5715 a 570 unit, 5720 to 5725 a 572 unit.
std::int32_t NormalisedVersion(std::int32_t version);
// The version number of the digits A.B.C a unit reports: A*1000 + B*100 + (C < 9 ? 10*C : C), so
// that 5.1.8 is 5180 and 5.7.26 is 5726.
std::int32_t VersionNumber(int a, int b, int c);
// The model whose (normalised) version number is A.B.C's, the first row when several share it.
std::optional<int> RowOfVersion(int a, int b, int c);
// The three digits the unit reports: those whose VersionNumber is version.
std::array<std::uint8_t, 3> VersionDigits(std::int32_t version);

constexpr std::uint8_t kStateReady = 0xE0;  // unit ready, level gauge ready, initialised
constexpr std::uint16_t kChannelHasTable = 0x0004;
constexpr std::uint32_t kDirectoryBytes = 98;

}  // namespace unitsim
