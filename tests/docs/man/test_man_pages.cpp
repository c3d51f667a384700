// Each program's manual page against its --help: the same options, and for zemtab-cli the same
// commands, in both directions, so that a page cannot fall behind the program nor describe an
// option the program no longer takes; and each page as groff reads it, without a warning.
//
// Read from the page's source: the heads of the .TP items in COMMANDS and in every section whose
// title holds OPTIONS. A command is the first word of a COMMANDS head; an option is every
// "--word" in those heads, and every "/x" that stands alone (kordo's "/c1", not "/dev").
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

using Words = std::set<std::string>;

struct Program {
    const char* name;
    const char* binary;                  // in the build tree
    const char* page;                    // in the source tree
    std::vector<std::string> unprinted;  // options the page has that --help does not print
};

const Program kPrograms[] = {
    // zemtab's usage does not name --help itself, nor kordo's (the system's own text, which
    // names its channel option alone; --serve and --version follow it).
    {"zemtab", "loader/ui/zemtab", "docs/man/zemtab.1", {"--help"}},
    {"zemtab_cli", "loader/cli/zemtab-cli", "docs/man/zemtab-cli.1", {}},
    {"kordo", "dispatcher/shell/kordo", "docs/man/kordo.1", {"--help", "/?", "/h"}},
    {"unitsim", "unitsim/unitsim", "docs/man/unitsim.1", {}},
};

// Named in the test's name and its failures.
void PrintTo(const Program& p, std::ostream* os) {
    *os << p.name;
}

// A roff line as the reader sees its words: without the leading macro, quotes and font changes.
std::string plainText(std::string line) {
    if (!line.empty() && line[0] == '.') {
        const std::size_t blank = line.find(' ');
        line = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    }
    line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
    line = std::regex_replace(line, std::regex(R"(\\\((la|ra))"), " ");
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    line = std::regex_replace(line, std::regex(R"(\\&|")"), "");
    return line;
}

Words optionsIn(const std::string& text) {
    Words found;
    static const std::regex option(R"((^|[^-A-Za-z0-9])(--[a-z][a-z0-9-]*|/[a-z?](?![a-z])))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it)
        found.insert((*it)[2].str());
    return found;
}

struct PageWords {
    Words commands;
    Words options;
};

PageWords pageWords(const std::string& source) {
    PageWords words;
    std::istringstream in(source);
    std::string line, section;
    bool head = false;
    while (std::getline(in, line)) {
        if (line.rfind(".SH ", 0) == 0) {
            section = plainText(line);
            head = false;
            continue;
        }
        if (line == ".TP") {
            head = true;
            continue;
        }
        if (!head) continue;
        head = false;
        const std::string text = plainText(line);
        const bool commands = section == "COMMANDS";
        if (!commands && section.find("OPTIONS") == std::string::npos) continue;
        const Words options = optionsIn(text);
        words.options.insert(options.begin(), options.end());
        std::istringstream first(text);
        std::string word;
        if (commands && first >> word && word[0] != '-') words.commands.insert(word);
    }
    return words;
}

// zemtab-cli's commands: the word after the program's name on each usage line.
Words helpCommands(const std::string& help) {
    Words found;
    static const std::regex usage(R"((^|\n)(usage: |  )zemtab-cli ([a-z]+))");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), usage);
         it != std::sregex_iterator(); ++it)
        found.insert((*it)[3].str());
    return found;
}

std::string listed(const Words& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

class ManPage : public ::testing::TestWithParam<Program> {};

TEST_P(ManPage, AgreesWithHelp) {
    const Program& p = GetParam();
    // No display: --help needs none.
    const kit::test::ProcessResult help = kit::test::RunProgram(
        kit::test::BinaryPath(p.binary).string(), {"--help"}, {{"QT_QPA_PLATFORM", ""}});
    ASSERT_EQ(help.exitCode, 0) << help.err;
    ASSERT_FALSE(help.out.empty());
    const std::string source = kit::test::ReadFile(kit::test::SourcePath(p.page));
    ASSERT_FALSE(source.empty()) << p.page;
    const PageWords page = pageWords(source);

    Words options = optionsIn(help.out);
    options.insert(p.unprinted.begin(), p.unprinted.end());
    EXPECT_EQ(listed(page.options), listed(options))
        << p.page << ": the options of the page (left) and of --help (right) differ";
    EXPECT_EQ(listed(page.commands), listed(helpCommands(help.out)))
        << p.page << ": the commands of the page (left) and of --help (right) differ";
}

TEST_P(ManPage, RendersWithoutWarnings) {
    const kit::test::ProcessResult groff = kit::test::RunProgram(
        KIT_GROFF, {"-k", "-man", "-ww", "-z", "-Tutf8", kit::test::SourcePath(GetParam().page)});
    EXPECT_EQ(groff.exitCode, 0);
    EXPECT_EQ(groff.err, "");
}

// The version the page's header names (the kit's), printed by the program as "NAME VERSION":
// without a display for zemtab (a platform that cannot start would abort it), and with the
// terminal left alone for kordo (its standard input here is no terminal, so a screen set up on
// it would fail, and the run would not end).
TEST_P(ManPage, VersionIsTheKits) {
    const Program& p = GetParam();
    if (std::string(p.name) == "unitsim") GTEST_SKIP() << "unitsim's --version is the unit's";
    const kit::test::ProcessResult r = kit::test::RunProgram(
        kit::test::BinaryPath(p.binary).string(), {"--version"},
        {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"TERM", "dumb"}}, {}, 10000);
    const std::string program = std::filesystem::path(p.binary).filename().string();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, program + " " + KIT_VERSION + "\n");
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Programs, ManPage, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& param) {
                             return std::string(param.param.name);
                         });

// The reading itself, on a page of every shape the pages use.
TEST(ManPageReading, TakesHeadsOfCommandsAndOptionSectionsOnly) {
    const PageWords words = pageWords(
        ".SH SYNOPSIS\n.B tool \\-\\-ghost\n"
        ".SH COMMANDS\n.TP\n.BI run \" FILE\"\nText with \\-\\-prose.\n"
        ".TP\n.BR send \" [\\fILINK\\fR] \" \"\\-\\-code \\fIC\\fR\"\n"
        ".TP\n.B \\-\\-help\n"
        ".SH LINK OPTIONS\n.TP\n.BI \\-\\-port \" COMn\"\n.TP\n.BR \\-\\-help \", \" \\-h\n"
        ".TP\n.BI /c N\n.TP\n.BR /? \", \" /h \" /dev/ttyS0\"\n"
        ".SH EXAMPLES\n.TP\n.B \\-\\-example\n");
    EXPECT_EQ(listed(words.commands), "run send");
    EXPECT_EQ(listed(words.options), "--code --help --port /? /c /h");
}

}  // namespace
