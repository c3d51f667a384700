/*
 * Keeps the run's settings in globals and converts them to and from the fixed byte layout of the
 * environment file. Loading goes from file bytes through an EnvironmentRecord into the globals,
 * and saving takes the same path backwards. The shadow size has no global: loadEnvironment hands
 * it to the caller, who must pass a size back to saveEnvironment. Both directions use the same
 * offset constants, so a change of layout has to be made there and reaches reader and writer
 * together.
 */
#include "dispatcher/shell/Environment.h"

#include "protocol/FileStore.h"
#include "protocol/LittleEndian.h"

namespace kordo {

namespace {

// clang-format off
const std::array<TAppPalette, 3> factoryPalettes = {{
    // colour
    {{
          0x71, 0x70, 0x78, 0x74, 0x20, 0x28, 0x24, 0x17, 0x1F, 0x1A, 0x31, 0x31,
          0x1E, 0x71, 0x00, 0x37, 0x3F, 0x3A, 0x13, 0x13, 0x3E, 0x21, 0x00, 0x70,
          0x7F, 0x7A, 0x13, 0x13, 0x70, 0x7F, 0x00, 0x70, 0x7F, 0x7A, 0x13, 0x13,
          0x70, 0x70, 0x7F, 0x7E, 0x20, 0x2B, 0x2F, 0x78, 0x2E, 0x70, 0x30, 0x3F,
          0x3E, 0x1F, 0x2F, 0x1A, 0x20, 0x72, 0x31, 0x31, 0x30, 0x2F, 0x3E, 0x31,
          0x13, 0x00, 0x00, 0x37, 0x3F, 0x3A, 0x13, 0x13, 0x30, 0x3E, 0x1E,
    }},
    // black-and-white
    {{
          0x70, 0x70, 0x78, 0x7F, 0x07, 0x07, 0x0F, 0x07, 0x0F, 0x07, 0x70, 0x70,
          0x07, 0x70, 0x00, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x70, 0x00, 0x70,
          0x7F, 0x7F, 0x70, 0x07, 0x70, 0x07, 0x00, 0x70, 0x7F, 0x7F, 0x70, 0x07,
          0x70, 0x70, 0x7F, 0x7F, 0x07, 0x0F, 0x0F, 0x78, 0x0F, 0x78, 0x07, 0x0F,
          0x0F, 0x0F, 0x70, 0x0F, 0x07, 0x70, 0x70, 0x70, 0x07, 0x70, 0x0F, 0x07,
          0x07, 0x00, 0x00, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x0F, 0x70,
    }},
    // monochrome
    {{
          0x70, 0x07, 0x07, 0x0F, 0x70, 0x70, 0x70, 0x07, 0x0F, 0x07, 0x70, 0x70,
          0x07, 0x70, 0x00, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x70, 0x00, 0x70,
          0x70, 0x70, 0x07, 0x07, 0x70, 0x07, 0x00, 0x70, 0x70, 0x70, 0x07, 0x07,
          0x70, 0x70, 0x70, 0x0F, 0x07, 0x07, 0x0F, 0x70, 0x0F, 0x70, 0x07, 0x0F,
          0x0F, 0x07, 0x70, 0x07, 0x07, 0x70, 0x07, 0x07, 0x07, 0x70, 0x0F, 0x07,
          0x07, 0x00, 0x00, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x0F, 0x70,
    }},
}};
// clang-format on

// Byte offsets in the file.
constexpr std::size_t kOffMode = 0;
constexpr std::size_t kOffPalettes = 2;
// Each offset builds on the one before: the palettes take 3 * 71 = 213 bytes from offset 2, so the
// width stands at 215, the height at 217 and the channel at 219. The last word ends at 221, which
// the assertion below ties to kFileSize.
constexpr std::size_t kOffShadowWidth = kOffPalettes + 3 * kAppPaletteSize;
constexpr std::size_t kOffShadowHeight = kOffShadowWidth + 2;
constexpr std::size_t kOffChannel = kOffShadowHeight + 2;
static_assert(kOffChannel + 2 == EnvironmentRecord::kFileSize);

// Neither word helper checks its offset: the string must already hold at + 2 bytes. ToBytes meets
// this by sizing its string first, FromBytes by testing the size first.
void putWord(std::string& out, std::size_t at, std::uint16_t w) {
    sork::PutLe16(reinterpret_cast<std::uint8_t*>(out.data() + at), w);
}

std::uint16_t getWord(const std::string& in, std::size_t at) {
    return sork::GetLe16(reinterpret_cast<const std::uint8_t*>(in.data() + at));
}

bool knownDisplayMode(std::uint16_t mode) {
    return mode == dmAuto || mode == dmBlackWhite || mode == dmColor || mode == dmLapTop;
}

}  // namespace

std::uint16_t displayMode = dmAuto;
// A copy, so changes to the palettes in use leave the factory set intact for DefaultPalettes.
std::array<TAppPalette, 3> appPalettes = factoryPalettes;
std::uint16_t channelIndex = 0;
bool reportEnabled = false;

const char* const environmentFileName = "kordo.env";

const std::array<TAppPalette, 3>& DefaultPalettes() {
    return factoryPalettes;
}

std::string EnvironmentRecord::ToBytes() const {
    std::string out(kFileSize, '\0');
    putWord(out, kOffMode, displayMode);
    for (std::size_t p = 0; p < palettes.size(); ++p) {
        for (std::size_t i = 0; i < kAppPaletteSize; ++i) {
            // The palettes lie back to back without separators: entry 0 of palette 1 lands at 2 +
            // 71 = 73.
            out[kOffPalettes + p * kAppPaletteSize + i] = static_cast<char>(palettes[p][i]);
        }
    }
    // The cast keeps the bit pattern of a negative size: -1 is stored as 0xFFFF, and the cast to
    // int16_t in FromBytes turns it back into -1.
    putWord(out, kOffShadowWidth, static_cast<std::uint16_t>(shadowWidth));
    putWord(out, kOffShadowHeight, static_cast<std::uint16_t>(shadowHeight));
    putWord(out, kOffChannel, channelIndex);
    return out;
}

std::optional<EnvironmentRecord> EnvironmentRecord::FromBytes(const std::string& bytes) {
    // This test has to come before the first read, because it keeps every offset used below inside
    // the string.
    if (bytes.size() < kFileSize) return std::nullopt;
    EnvironmentRecord r;
    r.displayMode = getWord(bytes, kOffMode);
    if (!knownDisplayMode(r.displayMode)) r.displayMode = dmAuto;
    for (std::size_t p = 0; p < r.palettes.size(); ++p) {
        for (std::size_t i = 0; i < kAppPaletteSize; ++i) {
            r.palettes[p][i] =
                static_cast<std::uint8_t>(bytes[kOffPalettes + p * kAppPaletteSize + i]);
        }
    }
    r.shadowWidth = static_cast<std::int16_t>(getWord(bytes, kOffShadowWidth));
    r.shadowHeight = static_cast<std::int16_t>(getWord(bytes, kOffShadowHeight));
    r.channelIndex = getWord(bytes, kOffChannel);
    if (r.channelIndex > 3) r.channelIndex = 0;
    return r;
}

namespace {

// More than any kordo.env: a file this large is not one, and is not read into memory.
constexpr std::size_t kEnvironmentReadCap = 1 << 20;

}  // namespace

std::optional<ShadowSize> loadEnvironment(int channelOverride) {
    std::optional<ShadowSize> shadow;
    // A regular file only: a FIFO or a device named kordo.env would hold the start-up for ever.
    // Only the record's bytes matter; what follows them is not looked at.
    if (const auto bytes = sork::ReadRegularFile(environmentFileName, kEnvironmentReadCap)) {
        // The globals are touched only once a whole record has been parsed, so a short file leaves
        // them all as they were, never half replaced.
        if (const auto r = EnvironmentRecord::FromBytes(*bytes)) {
            displayMode = r->displayMode;
            appPalettes = r->palettes;
            channelIndex = r->channelIndex;
            shadow = ShadowSize{r->shadowWidth, r->shadowHeight};
        }
    }
    // Comes after the file so that the override wins, and works without a file too. A value
    // outside the range, such as -1, keeps the channel already set.
    if (channelOverride >= 0 && channelOverride <= 3) {
        channelIndex = static_cast<std::uint16_t>(channelOverride);
    }
    return shadow;
}

// Collects the record from the globals as they stand now, so a channel that came from an override
// is written to the file as well.
void saveEnvironment(ShadowSize shadow) {
    EnvironmentRecord r;
    r.displayMode = displayMode;
    r.palettes = appPalettes;
    r.shadowWidth = shadow.width;
    r.shadowHeight = shadow.height;
    r.channelIndex = channelIndex;
    const std::string bytes = r.ToBytes();
    // A failed write leaves the old file whole; the settings of this run are kept in memory.
    sork::ReplaceFile(environmentFileName, bytes);
}

}  // namespace kordo
