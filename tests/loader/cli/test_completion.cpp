// zemtab-cli's bash completion, sourced into bash with the bash-completion library as a login
// shell loads it, and asked to complete command lines as a user types them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

using kit::test::BinaryPath;
using kit::test::SourcePath;
using kit::test::TempDir;
using Words = std::vector<std::string>;

// Runs the real completion script in a new bash for each request and compares the sorted words it
// offers with a list. complete() imitates what bash sets up before it calls a completion function,
// joined() flattens words for comparison, and optionsIn() pulls option names out of help text. The
// last test derives its expectations from the program's own --help, so a command or option added
// to one side alone fails there. Without the bash-completion library at this path the tests are
// skipped.
constexpr const char* kLibrary = "/usr/share/bash-completion/bash_completion";

// The words bash offers for the command line `line`, the last word being completed, in the
// folder `folder`; sorted.
Words complete(const Words& line, const std::filesystem::path& folder) {
    // $1 is the completion script and $2 the folder; after shift 2 the words of the line remain.
    // For zemtab-cli write a.fs --p that is four words, so COMP_CWORD is 3, the current word --p
    // and the previous one a.fs. COMP_POINT, the length of the joined line, puts the cursor at its
    // end.
    const std::string script =
        "source " + std::string(kLibrary) +
        " && source \"$1\" && cd \"$2\" && shift 2 && COMP_WORDS=(\"$@\") && "
        "COMP_CWORD=$(($# - 1)) && COMP_LINE=\"$*\" && COMP_POINT=${#COMP_LINE} && "
        "_zemtab_cli zemtab-cli \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"; "
        "printf '%s\\n' \"${COMPREPLY[@]}\"";
    // With bash -c the word after the script becomes $0, so the completion script's path lands in
    // $1.
    Words args = {"-c", script, "bash",
                  SourcePath("loader/cli/zemtab-cli.completion.bash").string(), folder.string()};
    args.insert(args.end(), line.begin(), line.end());
    const kit::test::ProcessResult r = kit::test::RunProgram("/bin/bash", args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The exit status is that of the final printf, which runs after a ";" whatever happened before
    // it. A library or script that fails to load therefore shows here, as text on standard error.
    EXPECT_EQ(r.err, "");
    Words words;
    std::istringstream in(r.out);
    // printf with an empty COMPREPLY still prints one blank line, so blank lines are dropped and
    // no offer gives an empty list. Splitting by lines keeps a name with spaces in one piece.
    for (std::string w; std::getline(in, w);)
        if (!w.empty()) words.push_back(w);
    // Puts the words in byte order, so the expected lists do not depend on the order in which the
    // script found them.
    std::sort(words.begin(), words.end());
    return words;
}

std::string joined(const Words& words) {
    std::string s;
    for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
    return s;
}

TEST(Completion, CommandsOptionsAndValues) {
    if (!std::filesystem::exists(kLibrary)) GTEST_SKIP() << "bash-completion is not installed";
    TempDir dir;
    // The last word of a line is the unfinished one; "" stands for a cursor after a space, where
    // anything that fits the position may be offered.
    struct Case {
        Words line;
        const char* offered;
    } const cases[] = {
        {{"zemtab-cli", "c"}, "check clear compare convert"},
        {{"zemtab-cli", "--"}, "--help --version"},
        {{"zemtab-cli", "write", "a.fs", "--p"}, "--parity --port"},
        {{"zemtab-cli", "exchange", "--b"}, "--baud --block --byte-wait"},
        {{"zemtab-cli", "convert", "a.fs", "--"}, "--channel --csv --help"},
        {{"zemtab-cli", "journal", "--"}, "--help --last"},
        {{"zemtab-cli", "identify", "--parity", ""}, "even mark none odd space"},
        {{"zemtab-cli", "identify", "--stop-bits", ""}, "1 2"},
        // The values of these are the user's own.
        {{"zemtab-cli", "exchange", "--code", ""}, ""},
        {{"zemtab-cli", "identify", "--timeout", ""}, ""},
        // A command that is not one: nothing.
        {{"zemtab-cli", "frobnicate", ""}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joined(complete(c.line, dir.Path())), c.offered) << joined(c.line);
}

TEST(Completion, PortsAreTheComNamesAndTheSerialDevicesPresent) {
    if (!std::filesystem::exists(kLibrary)) GTEST_SKIP() << "bash-completion is not installed";
    TempDir dir;
    const Words offered = complete({"zemtab-cli", "write", "a.fs", "--port", ""}, dir.Path());
    // The eight COM names must be offered on any machine, whereas the devices depend on where the
    // test runs, so this list is checked by membership and not as a whole.
    for (int n = 1; n <= 8; ++n) {
        const std::string name = "COM" + std::to_string(n);
        EXPECT_NE(std::find(offered.begin(), offered.end(), name), offered.end()) << name;
    }
    for (const std::string& w : offered) {
        if (w.rfind("COM", 0) == 0) continue;
        struct stat st {};
        EXPECT_EQ(w.rfind("/dev/", 0), 0u) << w;
        // stat follows links, so a link under /dev that leads to a character device passes too.
        EXPECT_TRUE(stat(w.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) << w;
    }
    // With a prefix the list can be exact again: device paths begin with "/" and cannot match
    // "CO".
    EXPECT_EQ(joined(complete({"zemtab-cli", "identify", "--port", "CO"}, dir.Path())),
              "COM1 COM2 COM3 COM4 COM5 COM6 COM7 COM8");
}

TEST(Completion, FilesByTheExtensionsTheCommandReads) {
    if (!std::filesystem::exists(kLibrary)) GTEST_SKIP() << "bash-completion is not installed";
    TempDir dir;
    // The names cover the form extensions, one in capitals, and four that check must not offer: a
    // text file, a PDF and a name without extension among them are real files, so their absence
    // comes from filtering.
    for (const char* name : {"a.fs", "b.FS1", "c.fs2", "d.f1", "e.csv", "f.txt", "g.pdf", "h"})
        kit::test::WriteFile(dir / name, "");
    // Folders are offered along with files, so that a path can be completed further down.
    std::filesystem::create_directory(dir / "sub");
    EXPECT_EQ(joined(complete({"zemtab-cli", "check", ""}, dir.Path())),
              "a.fs b.FS1 c.fs2 d.f1 e.csv sub");
    EXPECT_EQ(joined(complete({"zemtab-cli", "write", ""}, dir.Path())),
              "a.fs b.FS1 c.fs2 d.f1 e.csv sub");
    // The second operand of report also accepts a PDF name, so g.pdf joins the list here and
    // nowhere else in this test.
    EXPECT_EQ(joined(complete({"zemtab-cli", "report", "a.fs", ""}, dir.Path())),
              "a.fs b.FS1 c.fs2 d.f1 e.csv g.pdf sub");
    EXPECT_EQ(joined(complete({"zemtab-cli", "check", "a"}, dir.Path())), "a.fs");
}

// The "--word"s of a text, each once, sorted.
Words optionsIn(const std::string& text) {
    Words found;
    for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
        std::size_t end = at + 2;
        // The cast matters for help text outside ASCII: isalnum is undefined for a negative char.
        while (end < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[end])) != 0 || text[end] == '-'))
            ++end;
        if (end > at + 2) found.push_back(text.substr(at, end - at));
        // The loop step searches from at + 2, which is now exactly the end of this word. For
        // "--last" at 0, end is 6, at becomes 4 and the search goes on from 6. A bare "--" leaves
        // at unchanged and still moves on by two.
        at = end - 2;
    }
    std::sort(found.begin(), found.end());
    // unique drops neighbours only, hence the sort before it.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// Every command of the program's usage is completed, and nothing else; after each command, the
// options its usage line names (with the link's when it takes [LINK]) and --help.
TEST(Completion, CommandsAndOptionsAreThoseOfTheUsage) {
    if (!std::filesystem::exists(kLibrary)) GTEST_SKIP() << "bash-completion is not installed";
    TempDir dir;
    const kit::test::ProcessResult help =
        kit::test::RunProgram(BinaryPath("loader/cli/zemtab-cli").string(), {"--help"});
    ASSERT_EQ(help.exitCode, 0);
    const std::size_t linkAt = help.out.find("\nLINK:");
    ASSERT_NE(linkAt, std::string::npos);
    const std::size_t linkEnd = help.out.find("\nEvery ", linkAt);
    // If no "Every" paragraph follows, linkEnd is npos and the section runs to the end of the
    // text.
    const Words link = optionsIn(help.out.substr(linkAt, linkEnd - linkAt));
    Words commands;
    std::istringstream in(help.out);
    for (std::string line; std::getline(in, line);) {
        const std::string lead = "  zemtab-cli ";
        if (line.rfind(lead, 0) != 0) continue;
        const std::string word =
            line.substr(lead.size(), line.find(' ', lead.size()) - lead.size());
        commands.push_back(word);
        // Usage entries such as --help count as first words and stay in commands for the final
        // check, but they take no options of their own.
        if (word.rfind("--", 0) == 0) continue;
        // Gathers the option names as plain text; optionsIn sorts them and removes repeats, so an
        // option named both here and in the LINK section does no harm.
        std::string named = line.substr(lead.size() + word.size()) + " --help";
        if (line.find("[LINK]") != std::string::npos)
            for (const std::string& o : link) named += " " + o;
        EXPECT_EQ(joined(complete({"zemtab-cli", word, "--"}, dir.Path())),
                  joined(optionsIn(named)))
            << word;
    }
    std::sort(commands.begin(), commands.end());
    EXPECT_EQ(joined(complete({"zemtab-cli", ""}, dir.Path())), joined(commands));
}

}  // namespace
