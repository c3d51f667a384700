// Device operations against the simulated unit over a pseudo-terminal: write, read, compare and
// clear on every driver, the order of device commands, memory limits, codings, identification,
// and the faults of the line and the unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "loader/data/Prompt.h"
#include "loader/device/ArjTab.h"
#include "loader/device/Directory.h"
#include "loader/device/PortLink.h"
#include "loader/device/Slink.h"
#include "protocol/LittleEndian.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnitOnPty.h"

namespace zemtab {
namespace {

using kit::test::UnitOnPty;

// Every transaction the device operations start, as "P0F" (plain) or "R01"/"W03" (block read or
// write) with the command in hex.
class RecordingLink final : public Link {
public:
    // The path and the time-out are captured by value, so the setup function stays valid when the
    // port runs it after the constructor's arguments are gone.
    explicit RecordingLink(const std::string& path, int timeoutMs = 1000)
        : port_([path, timeoutMs](sork::PCI& pci, sork::KMASTER& master) {
              pci.SetDevicePath(path);
              pci.Configure(sork::LineChoice{});
              master.Setup(&pci, timeoutMs, false);
          }) {}

    void OpenLink() override {
        // Counted before the call is passed on, so an attempt on a port that cannot be opened
        // still counts as one; runOp expects exactly one even then.
        ++opened;
        port_.OpenLink();
    }
    void CloseLink() override {
        ++closed;
        port_.CloseLink();
    }
    bool Transaction(LinkMode mode, std::uint8_t code, std::uint8_t address,
                     const std::uint8_t* data, std::uint32_t length,
                     std::uint8_t direction) override {
        char text[8];
        // Three characters and the terminator fit easily in the buffer. A plain command ignores
        // the direction: code 0x0F gives "P0F", while a block command 0x08 gives "R08" with
        // direction 1 and "W08" with any other.
        std::snprintf(text, sizeof text, "%c%02X",
                      mode == LinkMode::Plain ? 'P' : (direction == 1 ? 'R' : 'W'), code);
        // Recorded before the transaction runs, so one that fails or is stopped still stands in
        // the list, as its last entry if the operation gives up there.
        commands.emplace_back(text);
        return port_.Transaction(mode, code, address, data, length, direction);
    }
    int LinkStatus() const override { return port_.LinkStatus(); }
    const sork::Bytes& AnswerData() const override { return port_.AnswerData(); }
    void Stop() override { port_.Stop(); }
    bool Stopped() const override { return port_.Stopped(); }
    std::string PortFailure() const override { return port_.PortFailure(); }

    std::vector<std::string> commands;
    int opened = 0, closed = 0;

private:
    PortLink port_;
};

// What one operation left behind, copied out so that tests can check it after the prompt, the link
// and the operation object are gone. A code of -1 means no result was stored.
struct Outcome {
    int code = -1;
    std::string text, version;
    std::vector<std::string> shown;     // messages the operator saw
    std::vector<std::string> details;   // below each of them
    std::vector<std::string> commands;  // device commands in order
};

// during: runs on another thread while the operation runs (the operator's stop).
Outcome runOp(const std::string& path, std::uint8_t op, GROUPTAB* group, int timeoutMs = 1000,
              const std::function<void(Link&)>& during = {}) {
    // The prompt is declared before its guard, so the guard is destroyed first and never outlives
    // the prompt it was given.
    ScriptedPrompt prompt;
    PromptGuard guard(prompt);
    RecordingLink link(path, timeoutMs);
    Outcome o;
    {
        // The inner scope makes the operation object end before the close count is checked. The
        // link must be opened by construction and closed once by the end of the scope, whether or
        // not the operation succeeded.
        SLINK s(link);
        EXPECT_EQ(link.opened, 1);
        s.SetOperation(op, group);
        std::thread side;
        // An empty function starts no thread. Otherwise the thread uses the link by reference
        // while Run is working, so it is joined before the results are read and before the link
        // goes away.
        if (during) side = std::thread([&] { during(link); });
        s.Run();
        if (side.joinable()) side.join();
        o.code = s.ResultCode();
        o.text = s.ResultText();
        o.version = s.VersionText();
    }
    EXPECT_EQ(link.closed, 1);
    o.shown = prompt.shown;
    o.details = prompt.details;
    o.commands = link.commands;
    return o;
}

// Builds a curve by running sums: each point adds the current slope, and the slope itself changes
// by bend after points 0, 7, 14 and so on. With start 0, slope 12 and bend 1 the values begin 0,
// 12, 25, 38. Second differences are therefore 0 or bend, and a bend of 0 gives a straight line.
PARTAB smoothTable(int n, std::int32_t start, std::int32_t slope, std::int32_t bend) {
    PARTAB t(n);
    std::int32_t v = start, d = slope;
    for (int i = 0; i < n; ++i) {
        t.SetValue(i, v);
        v += d;
        d += (i % 7 == 0) ? bend : 0;
    }
    return t;
}

// Puts table i on channel i. The channel stores a one-based table number, so channel 0 holds 1 and
// channel 2 holds 3; channels beyond the list are not set here.
GROUPTAB groupOf(std::vector<PARTAB> tables) {
    GROUPTAB g;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        g.Append(tables[i]);
        g.SetChannel(static_cast<int>(i), static_cast<std::int32_t>(i + 1));
    }
    return g;
}

// The configuration-block test spells out this group's shape: 300 points in the first table, 120
// in the second, and three occupied channels. Change those and its expectations must change too.
GROUPTAB sampleGroup() {
    return groupOf(
        {smoothTable(300, 0, 12, 1), smoothTable(120, 5, 40, -1), smoothTable(2, 7, 3, 0)});
}

// A table whose second differences leave the byte range: coding 1 only.
GROUPTAB steepGroup() {
    // The values run 0, 920, 40, 960, so the first differences alternate between 920 and -880 and
    // the second differences between -1800 and 1800, far beyond what a signed byte holds.
    PARTAB t(50);
    for (int i = 0; i < 50; ++i) t.SetValue(i, (i % 2) * 900 + i * 20);
    return groupOf({t, smoothTable(30, 0, 10, 0)});
}

// Compares the channel assignments alone, over channels 0 to 15. Tests call it next to Equals so
// that a wrong channel map is reported separately from wrong table contents.
bool sameMapForChannels(const GROUPTAB& a, const GROUPTAB& b) {
    for (int j = 0; j < 16; ++j)
        if (a.Channel(j) != b.Channel(j)) return false;
    return true;
}

// The result texts the operator sees, in order: ready, link error, version not supported, not
// enough memory, table compression error, system initialisation. They are compared letter for
// letter, so rewording one in the loader fails these tests.
constexpr const char* kReady = "Готов";
constexpr const char* kLinkFailure = "Ошибка связи";
constexpr const char* kUnsupported = "Версия не поддерживается";
constexpr const char* kNoMemory = "Недостаточно памяти БВ!";
constexpr const char* kPacking = "Ошибка сжатия таблиц";
constexpr const char* kInitialising = "Инициализация системы";

struct RowCase {
    int row;
    // Compared exactly, including the trailing space.
    const char* label;
    bool warns;       // power warning after write and clear
    int activations;  // activations the unit counts over write, read, clear, read
};

TEST(Slink, WriteReadCompareClearOnEveryDriver) {
    // The activation count covers all four operations on one unit. Row 4 is activated during
    // identification, which makes one per operation and 4 in all. Rows 6 and 7 show the power
    // warning instead and count 0. On the others write and clear activate once each and a read
    // does not, giving 2.
    const RowCase rows[] = {
        {4, "305a ", false, 4},  {6, "318 ", true, 0},    {7, "320 ", true, 0},
        {10, "3222 ", false, 2}, {15, "3253 ", false, 2}, {17, "331 ", false, 2},
        {22, "512 ", false, 2},  {26, "516 ", false, 2},  {28, "517 ", false, 2},
        {29, "518 ", false, 2},  {30, "570 ", false, 2},  {31, "57X ", false, 2},
        {32, "572 ", false, 2},  {33, "57X ", false, 2},
    };
    for (const RowCase& c : rows) {
        SCOPED_TRACE(c.row);
        UnitOnPty unit(c.row);
        unit.Start();
        GROUPTAB written = sampleGroup();
        const Outcome w = runOp(unit.SlavePath(), kOpWrite, &written);
        EXPECT_EQ(w.text, kReady);
        EXPECT_EQ(w.version, c.label);
        const std::vector<std::string> warning = {kPowerWarning};
        EXPECT_EQ(w.shown, c.warns ? warning : std::vector<std::string>{});

        GROUPTAB back;
        const Outcome r = runOp(unit.SlavePath(), kOpRead, &back);
        EXPECT_EQ(r.text, kReady);
        EXPECT_TRUE(r.shown.empty());
        EXPECT_TRUE(back.Equals(written));
        EXPECT_TRUE(sameMapForChannels(back, written));

        const Outcome cl = runOp(unit.SlavePath(), kOpClear, nullptr);
        EXPECT_EQ(cl.text, kReady);
        EXPECT_EQ(cl.shown, c.warns ? warning : std::vector<std::string>{});

        // Starts filled, so a count of 0 after the read proves that the cleared unit's empty state
        // replaced the old contents. An empty group here would pass even if the read did nothing.
        GROUPTAB none = sampleGroup();
        const Outcome r2 = runOp(unit.SlavePath(), kOpRead, &none);
        EXPECT_EQ(r2.text, kReady);
        EXPECT_EQ(none.Count(), 0);
        // The unit is stopped before its memory is inspected, so the count is final.
        unit.Stop();
        EXPECT_EQ(unit.Memory().Activations(), static_cast<std::uint32_t>(c.activations));
    }
}

TEST(Slink, TypicalCommandOrders) {
    {
        UnitOnPty unit(30);
        unit.Start();
        GROUPTAB g = sampleGroup();
        const Outcome o = runOp(unit.SlavePath(), kOpWrite, &g);
        EXPECT_EQ(o.text, kReady);
        // The tables (03) go out before the directory (04) that describes them, and activation
        // (0E) comes last. The coding count (08) has to be known first, because it decides how the
        // tables may be packed.
        EXPECT_EQ(o.commands,
                  (std::vector<std::string>{"P0F", "P07", "R08", "P14", "W03", "W04", "W0E"}));
        GROUPTAB back;
        const Outcome r = runOp(unit.SlavePath(), kOpRead, &back);
        EXPECT_EQ(r.commands, (std::vector<std::string>{"P0F", "P07", "R04", "R03"}));
    }
    {
        UnitOnPty unit(12);
        unit.Start();
        GROUPTAB g = sampleGroup();
        const Outcome o = runOp(unit.SlavePath(), kOpWrite, &g);
        EXPECT_EQ(o.text, kReady);
        // This row keeps its directory inside the configuration block (01), so the block is read
        // first and written back after the tables. Its free memory (02) is asked in place of a
        // coding count.
        EXPECT_EQ(o.commands, (std::vector<std::string>{"P0F", "P07", "R02", "P14", "R01", "W03",
                                                        "W01", "W0E"}));
    }
}

TEST(Slink, ConfigurationBlockKeepsTheUnitsBytes) {
    UnitOnPty unit(22);
    // Taken before the unit starts, as the reference for every byte the write has to carry over
    // from the block it read.
    const unitsim::Bytes before = unit.Memory().Config();
    unit.Start();
    GROUPTAB g = sampleGroup();
    EXPECT_EQ(runOp(unit.SlavePath(), kOpWrite, &g).text, kReady);
    unit.Stop();
    const unitsim::Bytes after = unit.Memory().Config();
    const unitsim::CfgLayout& l = unitsim::ModelOfRow(22).cfg;
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        // The directory is 96 bytes, sixteen entries of 6. The write replaces it as a whole, so it
        // is left out of the byte comparison and sampled at the end.
        const bool inDirectory = i >= l.directoryAt && i < l.directoryAt + 96;
        // Sixteen little-endian words, one per channel, so the low bytes sit at even offsets from
        // the start of the words.
        const bool wordLow =
            i >= l.channelWordAt && i < l.channelWordAt + 32 && (i - l.channelWordAt) % 2 == 0;
        if (inDirectory) continue;
        // 0xFB masks out bit value 4, the single bit of a channel word that a write may change.
        // The other seven bits of the low byte, and the whole high byte, must survive.
        const std::uint8_t mask = wordLow ? 0xFB : 0xFF;
        EXPECT_EQ(before[i] & mask, after[i] & mask) << "byte " << i;
        if (wordLow) {
            // Offset 4 from the first word, for example, is channel 2, the last one the sample
            // group occupies; its bit must be set, and that of channel 3 at offset 6 must be
            // clear.
            const int channel = static_cast<int>(i - l.channelWordAt) / 2;
            EXPECT_EQ((after[i] & 4) != 0, channel < 3) << "channel " << channel;
        }
    }
    // The directory entries of the block: table j+1 for channel j, a zero word, its points.
    EXPECT_EQ(after[l.directoryAt], 1);
    // 300 is stored low byte first as 44 and 1, since 44 + 256 = 300. The next entry begins 6
    // bytes on, so its point count is at 6 + 4 = 10, and 120 fits in the low byte.
    EXPECT_EQ(after[l.directoryAt + 4] | (after[l.directoryAt + 5] << 8), 300);
    EXPECT_EQ(after[l.directoryAt + 6], 2);
    EXPECT_EQ(after[l.directoryAt + 10], 120);
}

TEST(Slink, EmptyGroupOnConfigurationBlockUnit) {
    UnitOnPty unit(28);
    unit.Start();
    GROUPTAB g = sampleGroup();
    // Tables are written first, so that the empty write has directory entries and channel bits to
    // remove.
    EXPECT_EQ(runOp(unit.SlavePath(), kOpWrite, &g).text, kReady);
    GROUPTAB empty;
    const Outcome o = runOp(unit.SlavePath(), kOpWrite, &empty);
    EXPECT_EQ(o.text, kReady);
    // With no tables there is no table block to send, but the configuration block must still be
    // rewritten, as the zeroed directory and cleared channel bits below show.
    EXPECT_EQ(std::count(o.commands.begin(), o.commands.end(), "W03"), 0);
    unit.Stop();
    const unitsim::Bytes cfg = unit.Memory().Config();
    const unitsim::CfgLayout& l = unitsim::ModelOfRow(28).cfg;
    for (std::uint32_t i = 0; i < 96; ++i) EXPECT_EQ(cfg[l.directoryAt + i], 0) << i;
    for (int j = 0; j < 16; ++j) EXPECT_EQ(cfg[l.channelWordAt + 2 * j] & 4, 0) << j;
}

TEST(Slink, MemoryLimitOfEveryDriverExactlyFittingAndOneByteOver) {
    // A configuration-block unit takes what its free memory leaves besides its configuration
    // block and its reserved memory; a directory-block unit takes up to its row's limit (or the
    // memory size it reports), never more than 32760 bytes. One linear table of n points packs
    // into n + 2 bytes in coding 0.
    struct Case {
        int row;
        const char* driver;
        std::uint32_t unitMemory;  // free memory, or the memory size a unit is asked for
        std::int64_t room;         // the most packed bytes it takes
        // Compared as the complete list, so a refusal also proves that no table block, directory
        // or activation went out after the size was found too large.
        std::vector<std::string> refusedAfter;  // the commands before a refusal
    };
    const std::vector<std::string> cfg = {"P0F", "P07", "R02"};
    // Row 4 answers the probe: it is activated in place of the version query.
    const std::vector<std::string> cfgProbed = {"P0F", "W0E", "R02"};
    const std::vector<std::string> dir = {"P0F", "P07", "R08", "P14"};
    const std::vector<std::string> dirAsked = {"P0F", "P07", "R08", "P14", "R02"};
    // Row 22, for instance, has 5000 free bytes, less 2070 for the configuration block and 1440
    // reserved, which leaves 1490. Row 30 would allow 54320 by its own limit and is cut to 32760,
    // as is row 33, which reports 40000. A unitMemory of 0 leaves the simulated unit's memory size
    // alone.
    const Case cases[] = {
        {4, "Drv305", 5000, 5000 - 274 - 710, cfgProbed},
        {6, "Drv318", 5000, 5000 - 774 - 224, cfg},
        {7, "Drv322", 5000, 5000 - 808 - 512, cfg},
        {10, "Drv3223", 5000, 5000 - 822 - 512, cfg},
        {15, "Drv3253", 5000, 5000 - 862 - 1376, cfg},
        {17, "Drv330", 5000, 5000 - 1310 - 1376, cfg},
        {22, "Drv512", 5000, 5000 - 2070 - 1440, cfg},
        {26, "Drv516", 5000, 5000 - 750 - 1440, cfg},
        {28, "Drv517", 5000, 5000 - 976 - 1600, cfg},
        {29, "Drv570 limit 21760", 0, 21760, dir},
        {30, "Drv570 limit 54320", 0, 32760, dir},
        {32, "Drv570 limit 53632", 0, 32760, dir},
        {31, "Drv570 asking", 1000, 1000, dirAsked},
        {33, "Drv570 asking", 40000, 32760, dirAsked},
    };
    for (const Case& c : cases) {
        for (const std::int64_t over : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.driver << " row " << c.row << " packed room "
                                            << c.room << (over ? " + 1" : ""));
            // The point count is the wanted size less the 2 bytes of overhead. For a room of 1490
            // that is 1488 points, which just fit, and then 1489 points, which pack into 1491
            // bytes and must be refused.
            GROUPTAB g = groupOf({smoothTable(static_cast<int>(c.room + over - 2), 0, 1, 0)});
            TArjTab packed(0);
            ASSERT_EQ(packed.Pack(g), 0);
            // Holds the case to its boundary: if the packer's output size ever changed, the test
            // would stop here instead of checking some other size.
            ASSERT_EQ(packed.PackedSize(), c.room + over);
            UnitOnPty unit(c.row);
            if (c.unitMemory != 0) unit.Memory().SetFreeMemory(c.unitMemory);
            unit.Start();
            const Outcome o = runOp(unit.SlavePath(), kOpWrite, &g, 2000);
            if (over == 0) {
                EXPECT_EQ(o.code, 0);
                EXPECT_EQ(o.text, kReady);
                EXPECT_EQ(std::count(o.commands.begin(), o.commands.end(), "W03"), 1);
            } else {
                EXPECT_EQ(o.code, kResultMemory);
                EXPECT_EQ(o.text, kNoMemory);
                EXPECT_EQ(o.shown, std::vector<std::string>{kNoMemory});
                EXPECT_EQ(o.commands, c.refusedAfter);
            }
        }
    }
}

TEST(Slink, SecondCodingWhenTheFirstCannotHoldTheTables) {
    UnitOnPty unit(30);
    unit.Start();
    GROUPTAB g = steepGroup();
    EXPECT_EQ(runOp(unit.SlavePath(), kOpWrite, &g).text, kReady);
    GROUPTAB back;
    EXPECT_EQ(runOp(unit.SlavePath(), kOpRead, &back).text, kReady);
    EXPECT_TRUE(back.Equals(g));
    unit.Stop();
    EXPECT_EQ(unit.Memory().Directory()[0], 1);  // written in coding 1
}

TEST(Slink, FailingStepsAndTheirResults) {
    using Arm = std::function<void(UnitOnPty&)>;
    const Arm none = [](UnitOnPty&) {};
    // The captures are by value because the returned function runs later, when the helper's
    // arguments no longer exist.
    const auto status = [](std::uint8_t command, std::uint8_t answer) {
        return Arm([=](UnitOnPty& u) { u.Faults().status[command] = answer; });
    };
    const auto digits = [](std::uint8_t a, std::uint8_t b, std::uint8_t c) {
        return Arm([=](UnitOnPty& u) { u.Unit().Settings().versionDigits = {a, b, c}; });
    };
    const std::vector<std::string> identified = {"P0F", "P07"};
    struct Case {
        const char* what;
        int row;
        Arm arm;
        std::uint8_t op;
        bool steep;  // the steep group (coding 1 only) instead of the sample group
        // A status from the unit can come through unchanged, as 4 and 12 do for the activation
        // command, while a broken exchange (handshake, checksum, silence) gives 6. The coding
        // count differs: status 12 there becomes kResultVersion, because the unit does not know
        // the command.
        int code;
        const char* text;
        const char* version;                // null: not checked
        std::vector<std::string> commands;  // empty: not checked
    };
    // The version text is "?" when identification did not finish or matched no row. Once the row
    // is known its label stays, even if a later step fails or the row has no driver.
    const Case cases[] = {
        {"no driver for the oldest units", 0, digits(0, 0, 0), kOpWrite, false, kResultVersion,
         kUnsupported, "2X0 ", identified},
        {"no driver for row 1", 1, digits(2, 0, 3), kOpWrite, false, kResultVersion, kUnsupported,
         "203 ", identified},
        {"a version in no row", 33, digits(5, 7, 17), kOpWrite, false, kResultVersion, kUnsupported,
         "?", identified},
        {"coding count unknown",
         32,
         status(0x08, 12),
         kOpWrite,
         false,
         kResultVersion,
         kUnsupported,
         "572 ",
         {"P0F", "P07", "R08"}},
        {"the probed unit's activation unknown",
         4,
         status(0x0E, 12),
         kOpWrite,
         false,
         12,
         kLinkFailure,
         "?",
         {"P0F", "W0E"}},
        {"activation not ready after the data",
         30,
         status(0x0E, 4),
         kOpWrite,
         false,
         4,
         kLinkFailure,
         "570 ",
         {}},
        {"one coding only, tables need the second",
         30,
         [](UnitOnPty& u) { u.Memory().SetCodings(1); },
         kOpWrite,
         true,
         kResultPacking,
         kPacking,
         "570 ",
         {"P0F", "P07", "R08"}},
        {"configuration-block unit, tables need the second coding", 28, none, kOpWrite, true,
         kResultPacking, kPacking, "517 ", identified},
        {"invalid operation code", 30, none, 7, false, kResultOperation, kLinkFailure, nullptr, {}},
        {"handshake word neither",
         30,
         [](UnitOnPty& u) { u.Faults().badHandshake = true; },
         kOpWrite,
         false,
         6,
         kLinkFailure,
         "570 ",
         {}},
        {"bad checksum of the version", 30,
         [](UnitOnPty& u) { u.Faults().badChecksum.insert(0x07); }, kOpWrite, false, 6,
         kLinkFailure, "?", identified},
        {"bad checksum of the directory",
         30,
         [](UnitOnPty& u) { u.Faults().badChecksum.insert(0x04); },
         kOpRead,
         false,
         6,
         kLinkFailure,
         "570 ",
         {}},
        {"unit falls silent",
         30,
         [](UnitOnPty& u) { u.Faults().silentAfter = 30; },
         kOpWrite,
         false,
         6,
         kLinkFailure,
         nullptr,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitOnPty unit(c.row);
        // Faults are armed before the unit starts, so they already apply to the first exchange.
        c.arm(unit);
        unit.Start();
        GROUPTAB g = c.steep ? steepGroup() : sampleGroup();
        const Outcome o = runOp(unit.SlavePath(), c.op, &g, 500);
        EXPECT_EQ(o.code, c.code);
        EXPECT_EQ(o.text, c.text);
        // Every failure is shown to the operator once, with the same text as the stored result.
        EXPECT_EQ(o.shown, std::vector<std::string>{c.text});
        if (c.version != nullptr) {
            EXPECT_EQ(o.version, c.version);
        }
        if (!c.commands.empty()) {
            EXPECT_EQ(o.commands, c.commands);
        }
    }
}

TEST(Slink, DirectoryCodingWordOutsideTheCodingsIsRefused) {
    // Tables in a coding the loader does not know would be read back as other numbers.
    for (const std::uint16_t word :
         {std::uint16_t{3}, std::uint16_t{0xFFFF}, std::uint16_t{0x0100}}) {
        // 3 is the first value above the known codings 0 to 2. 0x0100 has a zero low byte, so a
        // check that looked at one byte alone would take it for coding 0.
        SCOPED_TRACE(word);
        UnitOnPty unit(30);
        unit.Start();
        GROUPTAB g = sampleGroup();
        ASSERT_EQ(runOp(unit.SlavePath(), kOpWrite, &g).text, kReady);
        unit.Stop();
        // Only the first word of a directory the loader wrote itself is altered, so the refusal
        // can come from nothing but the coding.
        unitsim::Bytes directory = unit.Memory().Directory();
        sork::PutLe16(directory.data(), word);
        unit.Memory().StoreDirectory(directory.data());
        unit.Start();
        // Holds a table unlike those in the unit, so that a partial or mistaken read would show as
        // a difference from the copy.
        GROUPTAB back = groupOf({smoothTable(5, 1, 1, 0)});
        const GROUPTAB before = back;
        const Outcome o = runOp(unit.SlavePath(), kOpRead, &back);
        EXPECT_EQ(o.code, kResultPacking);
        EXPECT_EQ(o.text, kPacking);
        EXPECT_EQ(o.shown, std::vector<std::string>{kPacking});
        // The directory is judged before the tables are requested, so the table block is never
        // read.
        EXPECT_EQ(std::count(o.commands.begin(), o.commands.end(), "R03"), 0);
        EXPECT_TRUE(back.Equals(before));
    }
}

TEST(Slink, ReadOfCodingTwoTables) {
    // The loader writes codings 0 and 1 only; a unit may hold tables in coding 2 all the same.
    for (const int row : {29, 30, 32}) {
        SCOPED_TRACE(row);
        GROUPTAB g = sampleGroup();
        TArjTab packed(2);
        ASSERT_EQ(packed.Pack(g), 0);
        TArjTab zero(0);
        ASSERT_EQ(zero.Pack(g), 0);
        // If both codings gave the same bytes, a reader that ignored the coding word would still
        // pass.
        ASSERT_NE(unitsim::Bytes(packed.Bytes(), packed.Bytes() + packed.Size()),
                  unitsim::Bytes(zero.Bytes(), zero.Bytes() + zero.Size()))
            << "the group must show which coding it is read in";
        UnitOnPty unit(row);
        // The tables and a matching directory are placed straight into the unit's memory, since a
        // write through the loader would not produce coding 2.
        unit.Memory().Write(unitsim::kAreaTables,
                            unitsim::Bytes(packed.Bytes(), packed.Bytes() + packed.Size()));
        unit.Memory().StoreDirectory(BuildDirectory(packed.GetHeader(), 2).data());
        unit.Start();
        GROUPTAB back;
        const Outcome o = runOp(unit.SlavePath(), kOpRead, &back);
        EXPECT_EQ(o.text, kReady);
        EXPECT_TRUE(back.Equals(g));
        EXPECT_TRUE(sameMapForChannels(back, g));
    }
}

TEST(Slink, NormalisedVersionSelectsItsDriver) {
    UnitOnPty unit(6);  // a 318 unit reporting 3.2.7
    // Only the reported digits change; the simulated unit still behaves as row 6. The version text
    // must show the row that was chosen, not the digits received.
    unit.Unit().Settings().versionDigits = {3, 2, 7};
    unit.Start();
    GROUPTAB g = sampleGroup();
    const Outcome o = runOp(unit.SlavePath(), kOpWrite, &g);
    EXPECT_EQ(o.version, "318 ");
    EXPECT_EQ(o.text, kReady);
}

TEST(Slink, NoUnitOnTheLine) {
    kit::test::PtyPair quiet;
    GROUPTAB g = sampleGroup();
    const Outcome o = runOp(quiet.SlavePath(), kOpWrite, &g, 200);
    EXPECT_EQ(o.text, kLinkFailure);
    EXPECT_EQ(o.version, "?");
    EXPECT_EQ(o.code, 6);
    EXPECT_EQ(o.shown, std::vector<std::string>{kLinkFailure});
    // Without an answer to the probe the operation ends at once, before the version is asked.
    EXPECT_EQ(o.commands, std::vector<std::string>{"P0F"});
}

// A port that cannot be opened keeps the result text and says below it which device and why, so a
// wrong port is told from a dead unit.
TEST(Slink, PortThatCannotBeOpenedNamesTheDeviceAndTheReason) {
    kit::test::TempDir dir;
    const std::string missing = (dir / "ttyNone").string();
    kit::test::PtyPair held;
    sork::PCI holder;
    holder.SetDevicePath(held.SlavePath());
    // The holder keeps the port open to the end of the test, which is what makes the second case
    // fail as busy.
    ASSERT_EQ(holder.Open(), sork::kOpenOk);
    struct Case {
        std::string path;
        std::string reason;
    } const cases[] = {
        {missing, "нет такого устройства"},
        {held.SlavePath(), "занят другой программой"},
    };
    for (const Case& c : cases) {
        GROUPTAB g = sampleGroup();
        const Outcome o = runOp(c.path, kOpWrite, &g, 200);
        EXPECT_EQ(o.text, kLinkFailure);
        EXPECT_EQ(o.shown, std::vector<std::string>{kLinkFailure});
        // The expected reasons read "no such device" and "in use by another program". Details run
        // parallel to the shown messages, so a single message has a single detail, empty when
        // there is nothing to add.
        EXPECT_EQ(o.details, std::vector<std::string>{c.path + ": " + c.reason});
    }
    // A port that opens but where no unit answers: no detail, a dead unit.
    kit::test::PtyPair quiet;
    GROUPTAB g = sampleGroup();
    EXPECT_EQ(runOp(quiet.SlavePath(), kOpWrite, &g, 200).details, std::vector<std::string>{""});
}

// A unit that falls silent at a status byte, with the longest time-out the settings take: the
// operator's stop ends the operation after the byte in flight, the block transfer sends its abort
// (0x0F) as on any failure, and the result is a failure like any other.
TEST(Slink, StopEndsAnOperationAtOnceWithTheAbort) {
    UnitOnPty unit(30);
    // The probe's status (1 byte) and the version (status, 3 digits, checksum): then silence,
    // where the coding count's block transfer waits for its first status.
    unit.Faults().silentAfter = 6;
    unit.Start();
    GROUPTAB g = sampleGroup();
    const auto start = std::chrono::steady_clock::now();
    // The time-out is 600000 ms, ten minutes, and the stop comes after 300 ms, which gives the
    // operation time to reach the silent status wait.
    const Outcome o = runOp(unit.SlavePath(), kOpWrite, &g, 600000, [](Link& link) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        link.Stop();
    });
    const auto took = std::chrono::steady_clock::now() - start;
    unit.Stop();
    // Thirty seconds is generous for a slow machine yet far below the ten-minute time-out, so
    // passing means that the stop ended the wait.
    EXPECT_LT(took, std::chrono::seconds(30)) << "the stop did not end the status wait";
    EXPECT_EQ(o.code, 6);
    EXPECT_EQ(o.text, kLinkFailure);
    EXPECT_EQ(o.version, "570 ");
    EXPECT_EQ(o.shown, std::vector<std::string>{kLinkFailure});
    EXPECT_EQ(o.details, std::vector<std::string>{"Остановлено оператором"});
    // The abort does not appear here because the list holds the transactions the loader starts;
    // the abort is sent inside the failed one, and the unit's own count shows it.
    EXPECT_EQ(o.commands, (std::vector<std::string>{"P0F", "P07", "R08"}));
    // The probe and the abort.
    EXPECT_EQ(unit.Unit().Summary().commands.at(0x0F), 2);
    EXPECT_EQ(unit.Unit().Summary().commands.at(0x08), 1);
}

TEST(Slink, InitialisingUnitAtAnyStep) {
    struct Case {
        int row;
        std::uint8_t command;
        std::uint8_t op;
    };
    const Case cases[] = {
        {30, 0x0F, kOpWrite}, {30, 0x07, kOpWrite}, {30, 0x08, kOpWrite}, {30, 0x14, kOpWrite},
        {30, 0x03, kOpWrite}, {30, 0x04, kOpWrite}, {30, 0x0E, kOpWrite}, {12, 0x02, kOpWrite},
        {12, 0x01, kOpWrite}, {12, 0x01, kOpRead},  {12, 0x03, kOpRead},  {29, 0x04, kOpClear},
        {4, 0x0E, kOpRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " command " << int(c.command));
        UnitOnPty unit(c.row);
        // The preparing write has to succeed, so it runs before the fault is armed, with the unit
        // stopped and started again in between.
        if (c.op == kOpRead) {  // something to read
            unit.Start();
            GROUPTAB g = sampleGroup();
            ASSERT_EQ(runOp(unit.SlavePath(), kOpWrite, &g).text, kReady);
            unit.Stop();
        }
        // Status 254 must be reported as initialisation whichever command it answers, unlike other
        // statuses, which can end as a link failure or an unsupported version.
        unit.Faults().status[c.command] = 254;
        unit.Start();
        GROUPTAB g = sampleGroup();
        const Outcome o = runOp(unit.SlavePath(), c.op, c.op == kOpClear ? nullptr : &g);
        EXPECT_EQ(o.code, 254);
        EXPECT_EQ(o.text, kInitialising);
        EXPECT_EQ(o.shown, std::vector<std::string>{kInitialising});
    }
}

TEST(Slink, ActivationFailingAfterTheDataLeavesTheTablesInTheUnit) {
    UnitOnPty unit(30);
    unit.Faults().status[0x0E] = 4;
    unit.Start();
    GROUPTAB g = sampleGroup();
    // The activation's status is the result although tables and directory have already been
    // stored. A failed write therefore does not mean the unit still holds its old tables.
    EXPECT_EQ(runOp(unit.SlavePath(), kOpWrite, &g).code, 4);
    unit.Stop();
    unit.Faults().status.clear();
    unit.Start();
    GROUPTAB back;
    EXPECT_EQ(runOp(unit.SlavePath(), kOpRead, &back).text, kReady);
    EXPECT_TRUE(back.Equals(g));
}

// Sent bytes up to the start of the given operation's block read, for a fault in its middle.
long long bytesBeforeFault(UnitOnPty& unit, std::uint8_t op) {
    unit.Start();
    GROUPTAB g;
    runOp(unit.SlavePath(), op, &g);
    unit.Stop();
    // The operation has run to its end, and the count is the unit's running total over all its
    // starts, so the caller subtracts the total it took beforehand.
    return unit.Channel().BytesSent();
}

TEST(Slink, FaultInTheMiddleOfABlockRead) {
    // Row 12 reads the configuration block (822 bytes) and then the tables: the unit falls silent
    // halfway through the tables.
    UnitOnPty unit(12);
    unit.Start();
    GROUPTAB written = sampleGroup();
    ASSERT_EQ(runOp(unit.SlavePath(), kOpWrite, &written).text, kReady);
    unit.Stop();
    const long long start = unit.Channel().BytesSent();
    const long long whole = bytesBeforeFault(unit, kOpRead) - start;
    // With S bytes sent before the measuring run and W during it, the total is now S + W. Silence
    // at S + W + W - 200 cuts the next read, which repeats the same W bytes, 200 bytes before its
    // end.
    unit.Faults().silentAfter = unit.Channel().BytesSent() + whole - 200;
    unit.Start();
    GROUPTAB kept = groupOf({smoothTable(5, 1, 1, 0)});
    const GROUPTAB before = kept;
    const Outcome o = runOp(unit.SlavePath(), kOpRead, &kept);
    EXPECT_EQ(o.code, 6);
    EXPECT_EQ(o.text, kLinkFailure);
    EXPECT_TRUE(kept.Equals(before));
    // Confirms that the cut fell in the tables and not earlier, in the configuration block.
    EXPECT_EQ(o.commands.back(), "R03");
}

TEST(DeviceAccess, FailedBlockReadLeavesTheDestination) {
    UnitOnPty unit(22);
    unit.Faults().silentAfter = 500;  // within the configuration block
    unit.Start();
    RecordingLink link(unit.SlavePath(), 500);
    // The device is used here without an operation object, so the test has to open and close the
    // link itself.
    link.OpenLink();
    Device device(link);
    // The fill pattern reveals any byte written early. Silence comes after 500 of the unit's
    // bytes, so part of the 2070-byte block has arrived when the read fails, and none of it may
    // reach the caller.
    std::vector<std::uint8_t> block(2070, 0xCC);
    EXPECT_FALSE(device.BlockRead(kCmdConfig, block.data(), 2070));
    EXPECT_EQ(device.ResultCode(), 6);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](std::uint8_t b) { return b == 0xCC; }));
    link.CloseLink();
}

TEST(DeviceAccess, CodingCount) {
    struct Case {
        std::uint16_t count;
        int highest;
    };
    // The highest coding is the count less one. A count of 0 gives -1, meaning no coding at all,
    // and the query itself still succeeds.
    for (const Case& c : {Case{1, 0}, Case{3, 2}, Case{0, -1}}) {
        UnitOnPty unit(30);
        unit.Memory().SetCodings(c.count);
        unit.Start();
        RecordingLink link(unit.SlavePath());
        link.OpenLink();
        Device device(link);
        int highest = 99;
        EXPECT_TRUE(device.CodingCountQuery(highest));
        EXPECT_EQ(highest, c.highest);
        link.CloseLink();
    }
    UnitOnPty old(22);  // no command 8
    old.Start();
    RecordingLink link(old.SlavePath());
    link.OpenLink();
    Device device(link);
    // 99 is no possible answer here, so finding it afterwards shows that a refused query leaves
    // the output alone.
    int highest = 99;
    EXPECT_FALSE(device.CodingCountQuery(highest));
    EXPECT_EQ(device.ResultCode(), kResultVersion);
    EXPECT_EQ(highest, 99);
    link.CloseLink();
}

TEST(DeviceAccess, ReadyHandshake) {
    // The unit uses the other handshake word while the loader is told nothing about it, so block
    // transfers in both directions must accept either.
    UnitOnPty unit(26, unitsim::Handshake::Ready);
    unit.Start();
    GROUPTAB g = sampleGroup();
    EXPECT_EQ(runOp(unit.SlavePath(), kOpWrite, &g).text, kReady);
    GROUPTAB back;
    EXPECT_EQ(runOp(unit.SlavePath(), kOpRead, &back).text, kReady);
    EXPECT_TRUE(back.Equals(g));
}

}  // namespace
}  // namespace zemtab
