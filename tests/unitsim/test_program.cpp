// The unitsim program: its command line, the printed line path, and the summary when stopped.
#include <gtest/gtest.h>

#include "tests/support/Process.h"
#include "tests/support/Pty.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnitProcess.h"
#include "unitsim/Memory.h"
#include "unitsim/Models.h"

namespace {

TEST(Program, PrintsThePathAndASummaryWhenStopped) {
    kit::test::UnitProcess unit({"--row", "29"});
    EXPECT_EQ(unit.path().rfind("/dev/pts/", 0), 0u) << unit.path();
    EXPECT_TRUE(unit.running());
    const std::string summary = unit.stop();
    EXPECT_EQ(unit.exit(), 0);
    EXPECT_NE(summary.find("row 29 \"518 \""), std::string::npos) << summary;
    EXPECT_NE(summary.find("bytes received 0, sent 0"), std::string::npos) << summary;
}

TEST(Program, ServesADeviceAndStopsOnSigint) {
    kit::test::PtyPair line;  // the unit takes the far end as its device
    kit::test::UnitProcess unit({"--device", line.slavePath(), "--row", "4"});
    EXPECT_EQ(unit.path(), line.slavePath());
    line.write({0x0F});
    EXPECT_EQ(line.read(1), std::vector<std::uint8_t>{0});
    const std::string summary = unit.stop(SIGINT);
    EXPECT_EQ(unit.exit(), 0);
    EXPECT_NE(summary.find("command byte 0x0F: 1\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("bytes received 1, sent 1"), std::string::npos) << summary;
}

TEST(Program, WrongCommandLines) {
    const std::string program = kit::test::binaryPath("unitsim/unitsim").string();
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"--row", "34"},
                                                 {"--row"},
                                                 {"--version", "5.7"},
                                                 {"--row", "3", "--status", "20"},
                                                 {"--row", "3", "--wobble"}}) {
        const auto r = kit::test::runProgram(program, args, {}, {}, 5000);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("usage: unitsim"), std::string::npos);
    }
}

TEST(Program, RefusesAnImageOfAnotherRow) {
    kit::test::TempDir dir;
    const std::string image = (dir / "u.img").string();
    { kit::test::UnitProcess unit({"--row", "10", "--image", image}); }
    const auto r = kit::test::runProgram(kit::test::binaryPath("unitsim/unitsim").string(),
                                         {"--row", "11", "--image", image}, {}, {}, 5000);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("row 10"), std::string::npos) << r.err;
}

TEST(Program, CommandLineSetsTheMemoryOfAKeptImage) {
    kit::test::TempDir dir;
    const std::string image = (dir / "u.img").string();
    { kit::test::UnitProcess unit({"--row", "28", "--image", image}); }
    {
        kit::test::UnitProcess unit(
            {"--row", "28", "--image", image, "--memory", "5000", "--codings", "1"});
        ASSERT_FALSE(unit.path().empty());
    }
    unitsim::UnitMemory memory(unitsim::ModelOfRow(28));
    std::string error;
    ASSERT_TRUE(memory.Load(image, error)) << error;
    EXPECT_EQ(memory.FreeMemory(), 5000u);
    EXPECT_EQ(memory.Codings(), 1);
}

}  // namespace
