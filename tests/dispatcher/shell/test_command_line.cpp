#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatcher/shell/CommandLine.h"

namespace kordo {
namespace {

struct LineCase {
    std::vector<std::string> args;
    bool usage;
    int override;
};

TEST(CommandLine, OptionsTable) {
    const LineCase cases[] = {
        {{}, false, -1},
        {{"/c3"}, false, 2},
        {{"-C3"}, false, 2},
        {{"/c3", "/c1"}, false, 0},
        {{"/c4"}, false, 3},
        {{"/c0"}, false, -1},
        {{"/c-2"}, false, -1},
        {{"/c"}, false, -1},       // no digits: N = 0, ignored
        {{"/c", "2"}, false, -1},  // the number apart is no option
        {{"/c 3"}, false, 2},      // leading blanks are taken
        {{"/c+2x"}, false, 1},     // a sign, and the number stops at the first non-digit
        {{"/c9"}, true, -1},
        {{"/c5"}, true, -1},
        {{"/c99999999999999"}, true, -1},
        {{"/c9", "/c2"}, false, 1},  // the later option replaces the earlier one
        {{"/h", "/c2"}, true, -1},
        {{"/?"}, true, -1},
        {{"-H"}, true, -1},
        {{"/c2", "/?"}, true, -1},
        {{"c3", "/x", "/", "-"}, false, -1},
    };
    for (const LineCase& c : cases) {
        std::string name;
        for (const auto& a : c.args) name += "[" + a + "]";
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.usage, c.usage) << name;
        if (!c.usage) {
            EXPECT_EQ(line.channelOverride, c.override) << name;
        }
    }
}

TEST(CommandLine, HelpAsksForTheTextAlone) {
    const struct {
        std::vector<std::string> args;
        bool help;
    } cases[] = {
        {{"--help"}, true},        {{"/c2", "--help"}, true},
        {{"--help", "/c9"}, true},  // later arguments are not looked at
        {{"/h", "--help"}, false},  // /h came first: the text and the wait for a key
        {{"--h"}, false},           // other words after "-" are option letters: ignored
        {{"--helper"}, false},     {{"--HELP"}, false},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.help, c.help) << c.args[0] << " " << c.args.size();
        if (c.help) {
            EXPECT_TRUE(line.usage);
        }
    }
    EXPECT_FALSE(ParseCommandLine({"--helper"}).usage);
    EXPECT_EQ(ParseCommandLine({"--h", "/c3"}).channelOverride, 2);
}

TEST(CommandLine, VersionAsksForTheVersionAlone) {
    const struct {
        std::vector<std::string> args;
        bool version;
        bool usage;
    } cases[] = {
        {{"--version"}, true, false},
        {{"/c9", "--version"}, true, false},  // found before the channel is judged
        {{"--version", "/h"}, true, false},   // later arguments are not looked at
        {{"/?", "--version"}, false, true},   // /? came first: the usage text
        {{"--versions"}, false, false},
        {{"--VERSION"}, false, false},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.version, c.version) << c.args[0] << " " << c.args.size();
        EXPECT_EQ(line.usage, c.usage) << c.args[0] << " " << c.args.size();
    }
}

TEST(CommandLine, UsageTextBytes) {
    EXPECT_EQ(UsageText(),
              "\n\n\n"
              "\xD0\x98\xD1\x81\xD0\xBF\xD0\xBE\xD0\xBB\xD1\x8C\xD0\xB7\xD0\xBE\xD0\xB2\xD0\xB0\xD1"
              "\x82\xD1\x8C: kordo [ /\xD0\xBE\xD0\xBF\xD1\x86\xD0\xB8\xD0\xB8 ]\n"
              "\xD0\x9E\xD0\xBF\xD1\x86\xD0\xB8\xD0\xB8\t    :\n"
              "\t      cN (\xD0\xBA\xD0\xBE\xD0\xBC\xD0\xBC\xD1\x83\xD0\xBD\xD0\xB8\xD0\xBA. "
              "\xD0\xBA\xD0\xB0\xD0\xBD\xD0\xB0\xD0\xBB),  N =  1,2,3,4 ;\n"
              "\xD0\x9E\xD0\xBF\xD1\x86\xD0\xB8\xD0\xB8 \xD0\xBF\xD0\xBE "
              "\xD1\x83\xD0\xBC\xD0\xBE\xD0\xBB\xD1\x87\xD0\xB0\xD0\xBD\xD0\xB8\xD1\x8E :  /c1 \n");
}

}  // namespace
}  // namespace kordo
