// The command tables of both programs and the command byte rules.
//
// The high nibble of a command byte selects one of 16 entries. When that entry has class 16 the
// whole byte is the command code, the address is 0 and the low nibble selects the descriptor in the
// entry's sub-table; otherwise the high nibble alone is the command and the low nibble the address
// (channel 0 to 15), and the entry itself is the descriptor.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace sork {

// Command classes.
constexpr std::uint8_t kClassNone = 0;     // no command with this code
constexpr std::uint8_t kClassService = 1;  // block transfers, abort and further commands
constexpr std::uint8_t kClassData = 2;     // data request of the level-gauge system
constexpr std::uint8_t kClassFull = 16;    // the byte is a full-byte code; see the sub-table

struct CMD_ENTRY {
    std::uint8_t cls = kClassNone;
    std::uint8_t code = 0;
    std::uint8_t direction = 0;
    std::uint8_t length = 0;
    const CMD_ENTRY* sub = nullptr;  // 16 descriptors, class 16 only
};

struct DecodedCommand {
    std::uint8_t code = 0;
    std::uint8_t address = 0;
    const CMD_ENTRY* descriptor = nullptr;  // never null
};

class CMD_TABLE {
public:
    CMD_TABLE(const CMD_TABLE&) = delete;
    CMD_TABLE& operator=(const CMD_TABLE&) = delete;

    // Entry by high nibble (index 0 to 15).
    const CMD_ENTRY& Entry(unsigned index) const { return main_[index & 0x0F]; }

    // The code unchanged when its entry has class 16, else the code's high nibble with the
    // address in the low nibble.
    std::uint8_t Compose(std::uint8_t code, std::uint8_t address) const;
    DecodedCommand Decode(std::uint8_t byte) const;

private:
    friend const CMD_TABLE& ZemtabCommands();
    friend const CMD_TABLE& KordoCommands();
    explicit CMD_TABLE(std::uint8_t program);

    std::array<CMD_ENTRY, 16> main_{};
    std::array<std::array<CMD_ENTRY, 16>, 3> subs_{};
};

const CMD_TABLE& ZemtabCommands();
const CMD_TABLE& KordoCommands();

// kordo's name of a command code (0x10, 0x11, 0x14 and the data requests by their high nibble);
// "unknown" for any other.
std::string_view KordoCommandName(std::uint8_t code);

}  // namespace sork
