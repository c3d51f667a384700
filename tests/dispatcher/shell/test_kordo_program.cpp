#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dispatcher/shell/CommandLine.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace kordo {
namespace {

std::string kordoPath() {
    return kit::test::BinaryPath("dispatcher/shell/kordo").string();
}

TEST(KordoProgram, UsageTextAndExitCodeZero) {
    const std::vector<std::vector<std::string>> lines = {{"/?"},
                                                         {"/h"},
                                                         {"-H", "/c2"},
                                                         {"/c9"},
                                                         {"/c5", "/x"},
                                                         {"/h", "/c9"},
                                                         // the text alone, without a key wait
                                                         {"--help"},
                                                         {"/c2", "--help", "/c9"}};
    for (const auto& args : lines) {
        const kit::test::ProcessResult r = kit::test::RunProgram(kordoPath(), args, {}, {}, 10000);
        EXPECT_EQ(r.exitCode, 0) << args[0];
        const bool help = args[0] == "--help" || (args.size() > 1 && args[1] == "--help");
        EXPECT_EQ(r.out, help ? HelpText() : UsageText()) << args[0];
        EXPECT_EQ(r.err, "") << args[0];
    }
}

// The screen is drawn in UTF-8 alone: under a locale of another character set (the C locale's
// ASCII, KOI8-R) kordo says so on standard error and ends, before it touches the terminal.
TEST(KordoProgram, ALocaleThatIsNotUtf8IsNamedAndTheProgramEnds) {
    kit::test::TempDir dir;
    const kit::test::ProcessResult koi = kit::test::RunProgram(
        "/usr/bin/localedef", {"-i", "ru_RU", "-f", "KOI8-R", (dir / "ru_RU.KOI8-R").string()});
    const struct {
        std::map<std::string, std::string> env;
        const char* charset;
    } cases[] = {
        {{{"LC_ALL", "C"}, {"TERM", "xterm"}}, "ANSI_X3.4-1968"},
        {{{"LANG", "C"}, {"LC_ALL", ""}, {"TERM", "xterm"}}, "ANSI_X3.4-1968"},
        {{{"LOCPATH", dir.Path().string()}, {"LC_ALL", "ru_RU.KOI8-R"}, {"TERM", "xterm"}},
         "KOI8-R"},
    };
    for (const auto& c : cases) {
        if (std::string(c.charset) == "KOI8-R" && koi.exitCode != 0) {
            ADD_FAILURE() << "no KOI8-R locale could be made: " << koi.err;
            continue;
        }
        const kit::test::ProcessResult r = kit::test::RunProgram(kordoPath(), {}, c.env, {}, 10000);
        EXPECT_EQ(r.exitCode, 0) << c.charset;
        EXPECT_EQ(r.out, "") << c.charset;
        EXPECT_EQ(r.err, "The terminal cannot be used: the locale's character set is " +
                             std::string(c.charset) +
                             ", not UTF-8 (set LANG, or LC_ALL, to a UTF-8 locale such as C.UTF-8 "
                             "or ru_RU.UTF-8)\n")
            << c.charset;
    }
}

// A UTF-8 locale that is not installed is named as such, not as the C locale it leaves; one
// missing for another category than the character set's does not stop the program.
TEST(KordoProgram, ALocaleThatIsNotInstalledIsNamed) {
    kit::test::TempDir dir;
    const struct {
        std::map<std::string, std::string> env;
        const char* named;
    } cases[] = {
        {{{"LANG", "xx_YY.UTF-8"}, {"LC_ALL", ""}, {"LC_CTYPE", ""}}, "xx_YY.UTF-8 (LANG)"},
        {{{"LANG", "C.UTF-8"}, {"LC_ALL", ""}, {"LC_CTYPE", "xx_YY.UTF-8"}},
         "xx_YY.UTF-8 (LC_CTYPE)"},
        {{{"LANG", "C.UTF-8"}, {"LC_ALL", "xx_YY.UTF-8"}}, "xx_YY.UTF-8 (LC_ALL)"},
    };
    for (const auto& c : cases) {
        auto env = c.env;
        env["TERM"] = "xterm";
        const kit::test::ProcessResult r = kit::test::RunProgram(kordoPath(), {}, env, {}, 10000);
        EXPECT_EQ(r.exitCode, 0) << c.named;
        EXPECT_EQ(r.err, "The terminal cannot be used: the locale " + std::string(c.named) +
                             " is not installed (locale -a lists the installed ones; set LANG, or "
                             "LC_ALL, to a UTF-8 one such as C.UTF-8)\n")
            << c.named;
    }
    // LC_TIME alone not installed: the character set is UTF-8 and the program starts; with no
    // terminal on its standard input it then ends for that reason.
    const kit::test::ProcessResult r = kit::test::RunProgram(
        kordoPath(), {},
        {{"LANG", "C.UTF-8"}, {"LC_ALL", ""}, {"LC_TIME", "xx_YY.UTF-8"}, {"TERM", "xterm"}}, {},
        10000);
    EXPECT_EQ(r.err.find("locale"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kordo
