#include "protocol/Commands.h"

namespace sork {

namespace {

constexpr std::uint8_t kZemtab = 1;
constexpr std::uint8_t kKordo = 2;
constexpr std::uint8_t kBoth = kZemtab | kKordo;

// Where a row stands: in the main table (by high nibble) or in the sub-table of a class-16 entry
// (by the full code).
constexpr bool kMain = false;
constexpr bool kSub = true;

struct CommandRow {
    bool sub;
    std::uint8_t code;
    std::uint8_t cls;
    std::uint8_t direction;
    std::uint8_t length;
    std::uint8_t programs;
};

// Every command either program knows, once. Codes not listed have class 0. Class-16 rows of the
// main table carry no descriptor of their own.
constexpr CommandRow kRows[] = {
    {kMain, 0x00, kClassFull, 0, 0, kBoth},
    {kMain, 0x10, kClassFull, 0, 0, kBoth},
    {kMain, 0x20, kClassData, 1, 3, kBoth},  // level
    {kMain, 0x30, kClassData, 1, 4, kBoth},  // temperatures
    {kMain, 0x40, kClassData, 1, 1, kBoth},  // water
    {kMain, 0x50, kClassData, 1, 3, kBoth},  // density
    {kMain, 0x60, kClassData, 1, 1, kBoth},  // head temperature
    {kMain, 0x70, kClassData, 1, 4, kBoth},  // codes
    {kMain, 0x80, kClassData, 1, 3, kBoth},  // volume
    {kMain, 0x90, kClassService, 1, 0, kBoth},
    {kMain, 0xA0, 64, 1, 0, kZemtab},
    {kMain, 0xA0, kClassService, 3, 0, kKordo},
    {kMain, 0xB0, kClassData, 1, 3, kBoth},  // mass
    {kMain, 0xC0, 64, 1, 0, kZemtab},
    {kMain, 0xD0, kClassFull, 0, 0, kZemtab},
    {kMain, 0xE0, 4, 1, 0, kBoth},
    {kMain, 0xF0, 4, 1, 0, kBoth},

    {kSub, 0x01, kClassService, 3, 0, kBoth},    // configuration block
    {kSub, 0x02, kClassService, 3, 0, kBoth},    // memory size
    {kSub, 0x03, kClassService, 3, 0, kBoth},    // table data
    {kSub, 0x04, kClassService, 3, 0, kZemtab},  // table directory
    {kSub, 0x05, kClassService, 3, 0, kBoth},
    {kSub, 0x07, kClassData, 1, 3, kBoth},       // version digits
    {kSub, 0x08, kClassService, 0, 0, kZemtab},  // coding count
    {kSub, 0x09, kClassService, 0, 0, kBoth},
    {kSub, 0x0A, kClassService, 1, 0, kBoth},
    {kSub, 0x0B, kClassService, 1, 0, kBoth},
    {kSub, 0x0C, kClassData, 0, 0, kKordo},
    {kSub, 0x0D, kClassService, 0, 0, kBoth},
    {kSub, 0x0E, kClassService, 0, 0, kBoth},   // activation
    {kSub, 0x0F, kClassService, 0, 0, kKordo},  // abort, version probe

    {kSub, 0x10, kClassData, 1, 1, kBoth},   // link check
    {kSub, 0x11, kClassData, 1, 16, kBoth},  // configuration
    {kSub, 0x14, kClassData, 1, 1, kBoth},   // state
    {kSub, 0x15, kClassData, 1, 5, kKordo},
    {kSub, 0x16, kClassData, 1, 2, kBoth},

    {kSub, 0xD2, 64, 1, 0, kZemtab},
    {kSub, 0xD3, 64, 1, 0, kZemtab},
    {kSub, 0xD4, 64, 1, 0, kZemtab},
    {kSub, 0xD5, 64, 1, 0, kZemtab},
    {kSub, 0xD6, 64, 1, 0, kZemtab},
    {kSub, 0xDA, 64, 1, 0, kZemtab},
    {kSub, 0xDE, 64, 1, 0, kZemtab},
    {kSub, 0xDF, 64, 1, 0, kZemtab},
};

CMD_ENTRY FromRow(const CommandRow& row) {
    return CMD_ENTRY{row.cls, row.code, row.direction, row.length, nullptr};
}

struct CommandName {
    std::uint8_t code;
    std::string_view name;
};

// Data requests by their high nibble; the class-16 codes in full.
constexpr CommandName kNames[] = {
    {0x10, "Проверка связи"}, {0x11, "Конфигурация"}, {0x14, "Состояние"}, {0x20, "Запрос-У"},
    {0x30, "Запрос-Т"},       {0x40, "Запрос-В"},     {0x50, "Запрос-П"},  {0x60, "Запрос-Тк"},
    {0x70, "Запрос-К"},       {0x80, "Запрос-О"},     {0xB0, "Запрос-М"},
};

}  // namespace

CMD_TABLE::CMD_TABLE(std::uint8_t program) {
    std::array<std::array<CMD_ENTRY, 16>*, 16> subOf{};  // the sub-table of each class-16 entry
    std::size_t nextSub = 0;
    for (unsigned i = 0; i < 16; ++i) main_[i].code = static_cast<std::uint8_t>(i << 4);
    for (const CommandRow& row : kRows) {
        if (row.sub || (row.programs & program) == 0) continue;
        CMD_ENTRY& entry = main_[row.code >> 4];
        entry = FromRow(row);
        if (row.cls != kClassFull) continue;
        std::array<CMD_ENTRY, 16>& sub = subs_[nextSub++];
        for (unsigned j = 0; j < 16; ++j) sub[j].code = static_cast<std::uint8_t>(row.code | j);
        entry.sub = sub.data();
        subOf[row.code >> 4] = &sub;
    }
    for (const CommandRow& row : kRows) {
        if (!row.sub || (row.programs & program) == 0) continue;
        if (std::array<CMD_ENTRY, 16>* sub = subOf[row.code >> 4])
            (*sub)[row.code & 0x0F] = FromRow(row);
    }
}

std::uint8_t CMD_TABLE::Compose(std::uint8_t code, std::uint8_t address) const {
    if (Entry(code >> 4).cls == kClassFull) return code;
    return static_cast<std::uint8_t>((code & 0xF0) | (address & 0x0F));
}

DecodedCommand CMD_TABLE::Decode(std::uint8_t byte) const {
    const CMD_ENTRY& entry = Entry(byte >> 4);
    if (entry.cls == kClassFull) return DecodedCommand{byte, 0, &entry.sub[byte & 0x0F]};
    return DecodedCommand{static_cast<std::uint8_t>(byte & 0xF0),
                          static_cast<std::uint8_t>(byte & 0x0F), &entry};
}

const CMD_TABLE& ZemtabCommands() {
    static const CMD_TABLE table(kZemtab);
    return table;
}

const CMD_TABLE& KordoCommands() {
    static const CMD_TABLE table(kKordo);
    return table;
}

std::string_view KordoCommandName(std::uint8_t code) {
    for (const CommandName& n : kNames) {
        if (n.code == code) return n.name;
    }
    return "unknown";
}

}  // namespace sork
