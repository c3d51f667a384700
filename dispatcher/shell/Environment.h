// kordo's settings and the environment file "kordo.env" in the current folder that keeps them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kordo {

// Entries 1 to 63 of the toolkit's application palette and 64 to 71 for help windows.
constexpr int kAppPaletteSize = 71;
using TAppPalette = std::array<std::uint8_t, kAppPaletteSize>;

// Application palette numbers of the toolkit, the index into appPalettes.
enum : int { apColorIndex = 0, apBlackWhiteIndex = 1, apMonochromeIndex = 2 };

// Display modes: the text-mode numbers the toolkit switches to; 0 keeps the screen's mode.
enum : std::uint16_t { dmAuto = 0, dmBlackWhite = 2, dmColor = 3, dmLapTop = 7 };

extern std::uint16_t displayMode;
extern std::array<TAppPalette, 3> appPalettes;
extern std::uint16_t channelIndex;  // 0..3 for COM1..COM4
// The "Отчет Сорк" switch of the Environment dialog: every exchange window built afterwards
// writes the report file when it is on. Kept for the run only.
extern bool reportEnabled;

// The factory palettes: colour, black-and-white, monochrome.
const std::array<TAppPalette, 3>& DefaultPalettes();

// The settings as the file holds them.
struct EnvironmentRecord {
    static constexpr std::size_t kFileSize = 221;
    std::uint16_t displayMode = dmAuto;
    std::array<TAppPalette, 3> palettes = DefaultPalettes();
    std::int16_t shadowWidth = 2;
    std::int16_t shadowHeight = 1;
    std::uint16_t channelIndex = 0;

    // The 221 bytes in file order, 16-bit words little-endian.
    std::string ToBytes() const;
    // The record from a file's contents. Fewer than 221 bytes gives nothing (the defaults
    // stand); a channel outside 0..3 and a display mode other than 0, 2, 3 and 7 read as 0.
    static std::optional<EnvironmentRecord> FromBytes(const std::string& bytes);
};

// The file name, in the current folder.
extern const char* const environmentFileName;

// Reads "kordo.env" into the settings once at start-up, before the screen is set up; an override
// of 0..3 then replaces the stored channel. Returns the shadow size the file held, which replaces
// the toolkit's own once the screen is up; nothing when no file was read.
struct ShadowSize {
    std::int16_t width;
    std::int16_t height;
};
std::optional<ShadowSize> loadEnvironment(int channelOverride);

// Writes the settings with the given shadow size; a file that cannot be written is passed over
// in silence.
void saveEnvironment(ShadowSize shadow);

}  // namespace kordo
