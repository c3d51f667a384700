// zemtab-cli exchange against the simulated unit: plain requests and block transfers in both
// directions on a real pseudo-terminal.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/UnitProcess.h"

namespace {

using kit::test::ProcessResult;

ProcessResult Exchange(const std::string& port, std::vector<std::string> args) {
    args.insert(args.begin(), {"exchange", "--port", port});
    return kit::test::RunProgram(kit::test::BinaryPath("loader/cli/zemtab-cli").string(), args);
}

TEST(ExchangeUnitsim, PlainRequestsAndBlockTransfers) {
    kit::test::UnitProcess unit({"--row", "30"});
    ASSERT_FALSE(unit.Path().empty());

    ProcessResult r = Exchange(unit.Path(), {"--code", "0x07", "--length", "3"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "status 0\nanswer 05 07 00\n");

    // A unit of this row is no "305a ": the probe is answered with 12.
    r = Exchange(unit.Path(), {"--code", "0x0F", "--length", "0"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "status 12\nanswer\n");

    // Memory size: a block read of 4 bytes, six records on the traffic line at most.
    r = Exchange(unit.Path(),
                 {"--code", "2", "--block", "--direction", "1", "--length", "4", "--trace"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::regex_match(r.out, std::regex("status 0\nanswer( [0-9A-F]{2}){4}\n")))
        << r.out;
    EXPECT_TRUE(std::regex_match(r.err, std::regex("(#[0-9]+ >[^<]*<[^#]*){4,5}\n"))) << r.err;

    // Activation: a block of no bytes to the unit.
    r = Exchange(unit.Path(), {"--code", "0x0E", "--block", "--direction", "2", "--length", "0"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "status 0\nanswer\n");

    unit.Stop();
    EXPECT_EQ(unit.Exit(), 0);
}

}  // namespace
