// zemtab-cli exchange against a scripted unit on a pseudo-terminal: the exact bytes on the line,
// the printed status and answer, the traffic line and the exit status.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/Pty.h"
#include "tests/support/ScriptedPeer.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using kit::test::PeerStep;
using kit::test::ProcessResult;
using kit::test::ScriptedPeer;

// Runs the exchange command as a child process on one end of a pseudo-terminal while a scripted
// peer plays the unit on the other. A script step pairs the number of request bytes to wait for
// with the reply, and Join() hands back the bytes received, so tests can pin the wire traffic as
// well as the printed result. The peer must exist before the command starts, since the command
// waits for its answers. The usage tests need no line: they check that bad arguments are refused
// with a message.
ProcessResult Cli(std::vector<std::string> args,
                  const std::map<std::string, std::string>& env = {}) {
    args.insert(args.begin(), "exchange");
    return kit::test::RunProgram(kit::test::BinaryPath("loader/cli/zemtab-cli").string(), args,
                                 env);
}

// gtest builds a new fixture for each test, so every test has a pseudo-terminal of its own and no
// bytes are left over from an earlier one.
struct ExchangeCli : ::testing::Test {
    kit::test::PtyPair line;
    std::vector<std::string> Link(std::vector<std::string> more) {
        // Every scripted exchange is answered: a long time-out costs nothing and leaves the
        // peer's thread room on a loaded machine.
        more.insert(more.begin(), {"--port", line.SlavePath(), "--timeout", "2000"});
        return more;
    }
};

TEST_F(ExchangeCli, PlainRequestPrintsStatusAndAnswer) {
    // The reply is the status 00, three answer bytes and their XOR: 05 ^ 01 ^ 06 = 02. The check
    // byte is consumed but not printed. The one-byte answers in the tests below come without one.
    ScriptedPeer peer(line, {{1, {0x00, 0x05, 0x01, 0x06, 0x02}}});
    const ProcessResult r = Cli(Link({"--code", "0x07", "--length", "3"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "status 0\nanswer 05 01 06\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(peer.Join(), (Bytes{0x07}));
}

TEST_F(ExchangeCli, TraceWritesTheTrafficLineToStandardError) {
    ScriptedPeer peer(line, {{1, {0x00, 0xE0}}});
    // The code is given in decimal here: 20 is 0x14, which the traffic line shows as 14.
    const ProcessResult r = Cli(Link({"--code", "20", "--length", "1", "--trace"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "status 0\nanswer E0\n");
    // The number after "#" is left open because it changes from run to run. Bytes appear in
    // lower-case hexadecimal, padded to two columns, so a zero reads " 0".
    EXPECT_TRUE(std::regex_match(r.err, std::regex("#[0-9]+ >14  < 0 e0 \n"))) << r.err;
}

TEST_F(ExchangeCli, BlockWriteSendsTheExactBytes) {
    const Bytes ready = {0x00, 0xAA, 0x55, 0xFF};
    // The six steps receive 1, 1, 1, 5, 1 and 4 bytes, 13 in total, which is the length of the
    // expected list below.
    ScriptedPeer peer(line,
                      {{1, ready}, {1, ready}, {1, {0x00}}, {5, {0x00}}, {1, {0x00}}, {4, {0x00}}});
    const ProcessResult r = Cli(Link({"--code", "0x03", "--block", "--direction", "2", "--length",
                                      "3", "--data", "0A0bFF", "--trace"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "status 0\nanswer\n");
    // The five-byte header is length 3 and direction 2, low byte first, and their XOR: 03 ^ 00 ^
    // 02 ^ 00 = 01. The data follows with its own XOR, 0A ^ 0B ^ FF = FE.
    EXPECT_EQ(peer.Join(), (Bytes{0x03, 0x03, 0x03, 0x03, 0x00, 0x02, 0x00, 0x01, 0x03, 0x0A, 0x0B,
                                  0xFF, 0x0A ^ 0x0B ^ 0xFF}));
    // The traffic line holds four records for six steps: the code byte and the header share the
    // third record, the code byte and the data the fourth, each with both replies after "<".
    EXPECT_TRUE(std::regex_match(
        r.err, std::regex("#[0-9]+ > 3  < 0 aa 55 ff #[0-9]+ > 3  < 0 aa 55 ff "
                          "#[0-9]+ > 3  3  0  2  0  1  < 0  0 #[0-9]+ > 3  a  b ff fe  < 0  0 \n")))
        << r.err;
}

TEST_F(ExchangeCli, BlockReadThroughTheConfirmationWord) {
    // The two middle bytes differ from the ready reply of the write test: 55 AA instead of AA 55.
    // The command has to send this word back, and does so twice, before the header goes out.
    const Bytes confirm = {0x00, 0x55, 0xAA, 0xFF};
    ScriptedPeer peer(line, {{1, confirm},
                             {1, {0x00}},
                             {2, {0x00}},
                             {1, {0x00}},
                             {2, {0x00}},
                             {1, {0x00}},
                             {5, {0x00}},
                             {1, {0x00, 0x34, 0x12, 0x26}}});
    const ProcessResult r =
        Cli(Link({"--code", "8", "--block", "--direction", "1", "--length", "2"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "status 0\nanswer 34 12\n");
    // The header here is 02 00 01 00 with XOR 03: two bytes, direction 1. The unit's last reply
    // carries 34 12 and their XOR 26, of which the data alone is printed.
    EXPECT_EQ(peer.Join(), (Bytes{0x08, 0x08, 0x55, 0xAA, 0x08, 0x55, 0xAA, 0x08, 0x02, 0x00, 0x01,
                                  0x00, 0x03, 0x08}));
}

TEST_F(ExchangeCli, UnitStatusAndLinkFailureExitWithOne) {
    {
        // One step is enough: a status other than 0 ends the transfer at the first reply. The
        // unit's 0x0C is printed in decimal as 12, and the answer line stays, empty.
        ScriptedPeer peer(line, {{1, {0x0C}}});
        const ProcessResult r =
            Cli(Link({"--code", "0x08", "--block", "--direction", "1", "--length", "2"}));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "status 12\nanswer\n");
    }
    {
        // Silent line: the block transfer aborts with 0x0F.
        ScriptedPeer peer(line, {{1, {}}, {1, {}}});
        // Calls Cli directly instead of through Link(), because this run has to sit out its
        // time-out, and 100 ms is quicker than Link's 2000. The status 6 comes from the link, as
        // the peer sent nothing.
        const ProcessResult r = Cli({"--port", line.SlavePath(), "--timeout", "100", "--code", "1",
                                     "--block", "--direction", "1", "--length", "16", "--trace"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "status 6\nanswer\n");
        EXPECT_EQ(peer.Join(), (Bytes{0x01, 0x0F}));
        EXPECT_TRUE(std::regex_match(r.err, std::regex("#[0-9]+ > 1  <#[0-9]+ > f  <\n"))) << r.err;
    }
}

TEST_F(ExchangeCli, PortByNameFollowsTheEnvironmentAndLineSettingsApply) {
    ScriptedPeer peer(line, {{1, {0x00, 0x5A}}});
    const ProcessResult r =
        Cli({"--port", "COM3", "--baud", "19200", "--parity", "mark", "--stop-bits", "2",
             "--data-bits", "7", "--code", "0x10", "--length", "1"},
            {{"SORK_COM3", line.SlavePath()}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "status 0\nanswer 5A\n");
}

TEST_F(ExchangeCli, SettingsTheLineRefusesFailTheExchange) {
    // Four data bits pass the command-line check, unlike the nine in the usage test, and are
    // refused when the line is set up. So the run ends with 1 and a status, not with 2 and the
    // usage text. No peer is needed.
    const ProcessResult r = Cli(Link({"--data-bits", "4", "--code", "0x14", "--length", "1"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "status 6\nanswer\n");
    EXPECT_NE(r.err.find("результат 3"), std::string::npos) << r.err;
}

TEST(ExchangeCliUsage, ControlCharactersOfTheCommandLineNeverReachTheTerminal) {
    kit::test::TempDir dir;
    const std::string escape = "\x1b[31m";
    // The escape sequence is placed where an error message is likely to quote it: in a path, in
    // option values and in an option name.
    const std::vector<std::vector<std::string>> cases = {
        {"--port", (dir / ("tty" + escape)).string(), "--timeout", "0", "--code", "0x14",
         "--length", "1"},  // a port that cannot be opened
        {"--code", "0x14", "--length", "1", "--parity", "even" + escape},  // a wrong value
        {"--code", "0x14", "--length", "1", "--baud", escape},
        {"--code", "0x14" + escape, "--length", "1"},
        {"--code", "0x14", "--length", "1", "--x" + escape, "1"},  // an unknown option
    };
    for (const auto& args : cases) {
        const ProcessResult r = Cli(args);
        EXPECT_NE(r.exitCode, 0);
        // An empty message would pass the check for the escape character without proving anything,
        // so some text is required first.
        EXPECT_NE(r.err, "");
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    }
}

TEST(ExchangeCliUsage, WrongCommandLinesExitWithTwo) {
    // No case gives a port to open, so a refusal has to come from the arguments themselves. Limits
    // are probed just outside: 0x100 is one past a byte and 65536 one past a 16-bit length. Among
    // the block cases "010" has an odd number of digits and "01" is one byte where the length says
    // two.
    const std::vector<std::vector<std::string>> cases = {
        {"--length", "1"},                     // no code
        {"--code", "0x14"},                    // no length
        {"--code", "0x100", "--length", "1"},  // code beyond a byte
        {"--code", "0x14", "--length", "-1"},
        {"--code", "0x14", "--length", "65536", "--block"},      // beyond the header
        {"--code", "0x14", "--length", "1", "--baud", "12345"},  // not in the rate table
        {"--code", "0x14", "--length", "1", "--parity", "evn"},
        {"--code", "0x14", "--length", "1", "--stop-bits", "1.5"},
        {"--code", "0x14", "--length", "1", "--data-bits", "9"},
        {"--code", "0x14", "--length", "1", "--timeout", "2s"},
        {"--code", "0x14", "--length", "1", "--port"},        // value missing
        {"--code", "0x14", "--length", "1", "--data", "01"},  // plain exchanges receive
        {"--code", "0x14", "--length", "1", "--direction", "2"},
        {"--code", "3", "--block", "--direction", "2", "--length", "2", "--data", "010"},
        {"--code", "3", "--block", "--direction", "2", "--length", "2", "--data", "01"},
        {"--code", "3", "--block", "--direction", "1", "--length", "1", "--data", "01"},
        {"--code", "3", "--block", "--direction", "3", "--length", "1"},
        {"--code", "3", "--length", "1", "--bogus"},
    };
    for (const auto& args : cases) {
        const ProcessResult r = Cli(args);
        // Serves as the failure message, to tell which of the cases went wrong.
        std::string joined;
        for (const std::string& a : args) joined += a + " ";
        EXPECT_EQ(r.exitCode, 2) << joined;
        EXPECT_EQ(r.out, "") << joined;
        EXPECT_NE(r.err.find("usage: zemtab-cli exchange"), std::string::npos) << joined;
    }
}

}  // namespace
