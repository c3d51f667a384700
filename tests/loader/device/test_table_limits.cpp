// Tables the unit cannot hold as they stand: the packer counts them as overflow, and a write that
// gets one is refused with the packing result before any of the write reaches the unit.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "loader/data/Prompt.h"
#include "loader/device/ArjTab.h"
#include "loader/device/Device.h"
#include "loader/device/PortLink.h"
#include "loader/device/Slink.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/UnitOnPty.h"

namespace zemtab {
namespace {

PARTAB line(int points, std::int32_t first, std::int32_t step) {
    PARTAB t(points);
    for (int i = 0; i < points; ++i) t.SetValue(i, first + step * i);
    return t;
}

GROUPTAB groupOf(const PARTAB& table) {
    GROUPTAB g;
    g.Append(table);
    g.SetChannel(0, 1);
    return g;
}

TEST(TableLimits, PackCountsTablesTheUnitCannotHold) {
    struct Case {
        const char* what;
        PARTAB table;
        int overflow;
    } const cases[] = {
        {"65535 points", line(65535, 0, 0), 0},
        {"65536 points", line(65536, 0, 0), 1},
        {"first value 32767", line(3, 32767, 10), 0},
        {"first value 40000", line(3, 40000, 10), 1},
        {"first difference 40000", line(3, 0, 40000), 1},
    };
    for (const Case& c : cases) {
        for (const int coding : {0, 1}) {
            TArjTab packed(coding);
            EXPECT_EQ(packed.Pack(groupOf(c.table)), c.overflow) << c.what << ", coding " << coding;
        }
    }
}

TEST(TableLimits, WriteOfATableTheUnitCannotHoldSendsNone) {
    // Row 28 keeps its directory in the configuration block, row 30 in a block of its own and
    // takes both codings; either way only the identification (and the coding count) is asked.
    for (const int row : {28, 30}) {
        for (const PARTAB& table : {line(3, 40000, 10), line(65536, 0, 0)}) {
            kit::test::UnitOnPty unit(row);
            unit.Start();
            ScriptedPrompt prompt;
            PromptGuard guard(prompt);
            PortLink link([&](sork::PCI& pci, sork::KMASTER& master) {
                pci.SetDevicePath(unit.SlavePath());
                pci.Configure(sork::LineChoice{});
                master.Setup(&pci, 1000, false);
            });
            GROUPTAB group = groupOf(table);
            int code = -1;
            {
                SLINK op(link);
                op.SetOperation(kOpWrite, &group);
                op.Run();
                code = op.ResultCode();
            }
            unit.Stop();
            EXPECT_EQ(code, kResultPacking) << "row " << row << ", " << table.Points();
            std::set<int> asked;
            for (const auto& [command, times] : unit.Unit().Summary().commands)
                asked.insert(command);
            EXPECT_EQ(asked.count(0x0F), 1u) << "row " << row;
            for (const int command : asked)
                EXPECT_TRUE(command == 0x0F || command == 0x07 || command == 0x08)
                    << "row " << row << ": command " << command;
        }
    }
}

}  // namespace
}  // namespace zemtab
