// The command tables of both programs, entry by entry, and the command byte rules.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "protocol/Commands.h"
#include "protocol/Status.h"

namespace {

// Holds the three fields of a table entry that the expected tables state, so one comparison covers
// them all. The entry's own code and its sub-table pointer are checked separately in the table
// test.
struct Descriptor {
    // The order is what the brace lists below rely on: {2, 1, 3} reads as class 2, direction 1,
    // length 3.
    int cls, direction, length;
    bool operator==(const Descriptor&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Descriptor; without it a failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& os, const Descriptor& d) {
    return os << "{class " << d.cls << ", direction " << d.direction << ", length " << d.length
              << "}";
}

// Expected descriptors by code; a code not listed has class 0 (direction and length 0). Class-16
// entries of the main table are keyed by their index times 16 and listed with direction and
// length 0.
using Expected = std::map<int, Descriptor>;

// All sixteen high nibbles are listed, so no main entry of this program may have class 0. The
// class-16 rows 0x00, 0x10 and 0xD0 are the ones that lead to kZemtabSub.
const Expected kZemtabMain = {
    {0x00, {16, 0, 0}}, {0x10, {16, 0, 0}}, {0x20, {2, 1, 3}},  {0x30, {2, 1, 4}},
    {0x40, {2, 1, 1}},  {0x50, {2, 1, 3}},  {0x60, {2, 1, 1}},  {0x70, {2, 1, 4}},
    {0x80, {2, 1, 3}},  {0x90, {1, 1, 0}},  {0xA0, {64, 1, 0}}, {0xB0, {2, 1, 3}},
    {0xC0, {64, 1, 0}}, {0xD0, {16, 0, 0}}, {0xE0, {4, 1, 0}},  {0xF0, {4, 1, 0}},
};

// 0xC0 and 0xD0 are left out on purpose: Lookup turns their absence into a check that both entries
// have class 0.
const Expected kKordoMain = {
    {0x00, {16, 0, 0}}, {0x10, {16, 0, 0}}, {0x20, {2, 1, 3}}, {0x30, {2, 1, 4}}, {0x40, {2, 1, 1}},
    {0x50, {2, 1, 3}},  {0x60, {2, 1, 1}},  {0x70, {2, 1, 4}}, {0x80, {2, 1, 3}}, {0x90, {1, 1, 0}},
    {0xA0, {1, 3, 0}},  {0xB0, {2, 1, 3}},  {0xE0, {4, 1, 0}}, {0xF0, {4, 1, 0}},
};

// Keyed by the whole command byte, not the low nibble, so one map serves all three sub-tables:
// 0x07 is entry 7 of the first, 0xD5 entry 5 of the one under 0xD0.
const Expected kZemtabSub = {
    {0x01, {1, 3, 0}},  {0x02, {1, 3, 0}},  {0x03, {1, 3, 0}},  {0x04, {1, 3, 0}},
    {0x05, {1, 3, 0}},  {0x07, {2, 1, 3}},  {0x08, {1, 0, 0}},  {0x09, {1, 0, 0}},
    {0x0A, {1, 1, 0}},  {0x0B, {1, 1, 0}},  {0x0D, {1, 0, 0}},  {0x0E, {1, 0, 0}},
    {0x10, {2, 1, 1}},  {0x11, {2, 1, 16}}, {0x14, {2, 1, 1}},  {0x16, {2, 1, 2}},
    {0xD2, {64, 1, 0}}, {0xD3, {64, 1, 0}}, {0xD4, {64, 1, 0}}, {0xD5, {64, 1, 0}},
    {0xD6, {64, 1, 0}}, {0xDA, {64, 1, 0}}, {0xDE, {64, 1, 0}}, {0xDF, {64, 1, 0}},
};

// Against zemtab, 0x04, 0x08 and the 0xD0 group are gone, while 0x0C, 0x0F and 0x15 are added.
const Expected kKordoSub = {
    {0x01, {1, 3, 0}}, {0x02, {1, 3, 0}}, {0x03, {1, 3, 0}}, {0x05, {1, 3, 0}},  {0x07, {2, 1, 3}},
    {0x09, {1, 0, 0}}, {0x0A, {1, 1, 0}}, {0x0B, {1, 1, 0}}, {0x0C, {2, 0, 0}},  {0x0D, {1, 0, 0}},
    {0x0E, {1, 0, 0}}, {0x0F, {1, 0, 0}}, {0x10, {2, 1, 1}}, {0x11, {2, 1, 16}}, {0x14, {2, 1, 1}},
    {0x15, {2, 1, 5}}, {0x16, {2, 1, 2}},
};

Descriptor Of(const sork::CMD_ENTRY& e) {
    return {e.cls, e.direction, e.length};
}

// A missing code yields zeros instead of an error, so the tests also fail when a program gains a
// command that is not listed here.
Descriptor Lookup(const Expected& table, int code) {
    auto it = table.find(code);
    return it == table.end() ? Descriptor{0, 0, 0} : it->second;
}

struct TableCase {
    const char* program;
    const sork::CMD_TABLE& table;
    const Expected& main;
    const Expected& sub;
};

class CommandTable : public ::testing::TestWithParam<int> {
protected:
    // 0 selects zemtab and any other value kordo; the name generator of the instantiation below
    // must keep the same mapping.
    static TableCase Case(int which) {
        if (which == 0) return {"zemtab", sork::ZemtabCommands(), kZemtabMain, kZemtabSub};
        return {"kordo", sork::KordoCommands(), kKordoMain, kKordoSub};
    }
};

TEST_P(CommandTable, EveryEntryOfMainAndSubTables) {
    const TableCase c = Case(GetParam());
    for (int index = 0; index < 16; ++index) {
        const sork::CMD_ENTRY& entry = c.table.Entry(index);
        const int code = index << 4;
        SCOPED_TRACE(std::string(c.program) + " main entry " + std::to_string(index));
        EXPECT_EQ(Of(entry), Lookup(c.main, code));
        // A sub-table exists exactly when the class is 16. The branch below depends on this, as it
        // indexes the sub-table by class alone.
        EXPECT_EQ(entry.sub != nullptr, entry.cls == sork::kClassFull);
        if (entry.cls != sork::kClassFull) {
            EXPECT_EQ(entry.code, code);
            continue;
        }
        for (int j = 0; j < 16; ++j) {
            SCOPED_TRACE("sub-table code " + std::to_string(code | j));
            // The low nibble of code is zero here, so the OR acts as an addition: 0xD0 | 5 is
            // 0xD5.
            EXPECT_EQ(Of(entry.sub[j]), Lookup(c.sub, code | j));
            EXPECT_EQ(entry.sub[j].code, code | j);
            // Nesting stops at one level: a sub-table entry never leads to a further table.
            EXPECT_EQ(entry.sub[j].sub, nullptr);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, CommandTable, ::testing::Values(0, 1),
                         [](const auto& test) { return test.param == 0 ? "zemtab" : "kordo"; });

TEST(CommandTable, KordoMainClassesReadDownTheTable) {
    // Position is the high nibble of the command byte, so the two zeros at 12 and 13 are 0xC0 and
    // 0xD0.
    const int expected[16] = {16, 16, 2, 2, 2, 2, 2, 2, 2, 1, 1, 2, 0, 0, 4, 4};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(sork::KordoCommands().Entry(i).cls, expected[i]) << i;
}

struct ByteCase {
    int code, address, zemtabByte, kordoByte;
};

// The class of the main entry decides: under class 16 the code is sent as it stands, otherwise its
// high nibble is joined with the low nibble of the address. An entry of class 0 counts as
// "otherwise", which is why kordo still turns 0xC0 with address 1 into 0xC1.
TEST(CommandByte, ComposeByTheClassSixteenTest) {
    const ByteCase cases[] = {
        {0x20, 3, 0x23, 0x23},  // level of channel 3
        {0x14, 5, 0x14, 0x14},  // full-byte code: the address is dropped
        {0x0F, 0, 0x0F, 0x0F},
        {0x2F, 3, 0x23, 0x23},  // the code's own low nibble gives way to the address
        {0xB0, 15, 0xBF, 0xBF},
        {0x80, 0x1F, 0x8F, 0x8F},  // the address keeps its low nibble only
        {0xD2, 7, 0xD2, 0xD7},     // class 16 for zemtab, no command for kordo
        {0xC0, 1, 0xC1, 0xC1},
    };
    for (const ByteCase& c : cases) {
        const auto code = static_cast<std::uint8_t>(c.code);
        const auto address = static_cast<std::uint8_t>(c.address);
        // The code is streamed as an int, so a failure shows it in decimal: 0xD2 appears as 210.
        EXPECT_EQ(sork::ZemtabCommands().Compose(code, address), c.zemtabByte) << c.code;
        EXPECT_EQ(sork::KordoCommands().Compose(code, address), c.kordoByte) << c.code;
    }
}

TEST(CommandByte, DecodeGivesCodeAddressAndDescriptor) {
    const sork::CMD_TABLE& kordo = sork::KordoCommands();
    // Main entry 2 is not class 16, so the byte splits into code 0x20 and address 3, the reverse
    // of Compose.
    sork::DecodedCommand level = kordo.Decode(0x23);
    EXPECT_EQ(level.code, 0x20);
    EXPECT_EQ(level.address, 3);
    EXPECT_EQ(Of(*level.descriptor), (Descriptor{2, 1, 3}));

    // Main entry 1 is class 16, so the whole byte is the code, the address is 0 and the descriptor
    // comes from the sub-table.
    sork::DecodedCommand state = kordo.Decode(0x14);
    EXPECT_EQ(state.code, 0x14);
    EXPECT_EQ(state.address, 0);
    EXPECT_EQ(Of(*state.descriptor), (Descriptor{2, 1, 1}));

    // 0x1x codes other than 0x10, 0x11, 0x14, 0x15 and 0x16 are no command.
    for (int b = 0x10; b <= 0x1F; ++b) {
        const bool known = b == 0x10 || b == 0x11 || b == 0x14 || b == 0x15 || b == 0x16;
        EXPECT_EQ(kordo.Decode(static_cast<std::uint8_t>(b)).descriptor->cls == sork::kClassData,
                  known)
            << b;
    }

    // 0xD5 is a full-byte code for zemtab, channel 5 of a missing command for kordo.
    EXPECT_EQ(sork::ZemtabCommands().Decode(0xD5).code, 0xD5);
    EXPECT_EQ(sork::ZemtabCommands().Decode(0xD5).descriptor->cls, 64);
    EXPECT_EQ(kordo.Decode(0xD5).code, 0xD0);
    EXPECT_EQ(kordo.Decode(0xD5).address, 5);
    // An absent command still has a descriptor to read, with class 0, so callers tell it by the
    // class and not by a null pointer.
    EXPECT_EQ(kordo.Decode(0xD5).descriptor->cls, sork::kClassNone);
}

// Names go by the bare code, so 0x23 is unknown although 0x20 has a name; a received byte has to
// be decoded first. Having a table entry does not imply a name either, as 0x90, 0x07 and 0x15
// show.
TEST(CommandNames, KordoNamesAndUnknown) {
    const std::pair<int, const char*> names[] = {
        {0x10, "Проверка связи"}, {0x11, "Конфигурация"}, {0x14, "Состояние"}, {0x20, "Запрос-У"},
        {0x30, "Запрос-Т"},       {0x40, "Запрос-В"},     {0x50, "Запрос-П"},  {0x60, "Запрос-Тк"},
        {0x70, "Запрос-К"},       {0x80, "Запрос-О"},     {0xB0, "Запрос-М"},  {0x90, "unknown"},
        {0x07, "unknown"},        {0x15, "unknown"},      {0x23, "unknown"},
    };
    for (const auto& [code, name] : names)
        EXPECT_EQ(sork::KordoCommandName(static_cast<std::uint8_t>(code)), name) << code;
}

// The status is passed as an int, and the last two rows guard against cutting it to a byte: 256
// would become 0 and read as ready, -1 would become 255.
TEST(StatusTexts, BothProgramsTexts) {
    struct Case {
        int status;
        const char* kordo;
        const char* zemtab;
    };
    const Case cases[] = {
        {0, "Данные готовы", "Готов"},
        {4, "Данные неготовы(авария)", "Ошибка связи"},
        {6, "Сбой при обмене", "Ошибка связи"},
        {12, "Неопознанная команда", "Ошибка связи"},
        {254, "Данные неготовы(инициализация сист.)", "Инициализация системы"},
        {255, "Отсутствие данных(конфигурация)", "Ошибка связи"},
        {1, "unknown", "Ошибка связи"},
        {-1, "unknown", "Ошибка связи"},
        {256, "unknown", "Ошибка связи"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sork::KordoStatusText(c.status), c.kordo) << c.status;
        EXPECT_EQ(sork::ZemtabStatusText(c.status), c.zemtab) << c.status;
    }
}

}  // namespace
