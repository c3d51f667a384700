// The unit commands: identify, write, read, clear and compare, each one device operation (SLINK)
// as the main window runs it. Each prints one line, the unit version text and the result text
// separated by a tab; compare and read add the main window's verdict. Messages the window would
// show in a box go to standard error, one line each.
#include <cstdio>
#include <string>

#include "loader/cli/CommandLine.h"
#include "loader/cli/Commands.h"
#include "loader/cli/LinkOptions.h"
#include "loader/cli/ProjectFiles.h"
#include "loader/data/Eprj.h"
#include "loader/data/Prompt.h"
#include "loader/data/Text1251.h"
#include "loader/device/PortLink.h"
#include "loader/device/Slink.h"

namespace zemtab::cli {

namespace {

constexpr const char* kNoTables = "Градуировки объёма отсутствуют";
constexpr const char* kSame = "OKEY";
constexpr const char* kDifferent = "Градуировки Ортаны отличны от проекта !";

// Each message as one line: the line breaks of a box become blanks.
class OneLinePrompt final : public StderrPrompt {
public:
    void Message(const std::string& text) override {
        std::string line = text;
        for (char& c : line)
            if (c == '\n') c = ' ';
        StderrPrompt::Message(line);
    }
};

// What every unit command takes: its own words, then the Link options.
struct UnitCommand {
    LinkOptions link;
    Args words;
};

bool parse(const Args& args, std::size_t words, const char* command, UnitCommand& cmd) {
    std::string error;
    Args rest;
    if (ParseLinkOptions(args, cmd.link, rest, error) && TakeOperands(rest, cmd.words, error) &&
        cmd.words.size() == words)
        return true;
    if (error.empty() && cmd.words.size() > words) error = "unexpected " + cmd.words[words];
    UsageError(command, error);
    return false;
}

struct Result {
    bool ok = false;
    std::string version, text;
};

// One device operation over the Link options' port.
Result runUnit(const LinkOptions& options, std::uint8_t operation, GROUPTAB* group,
               bool identifyOnly) {
    OneLinePrompt prompt;
    PromptGuard guard(prompt);
    int opened = sork::kOpenOk;
    std::string device;
    std::string failure;
    PortLink link(
        [&](sork::PCI& channel, sork::KMASTER& master) {
            opened = ApplyLink(options, channel, master);
            device = channel.DevicePath();
            failure = channel.OpenFailure();
        },
        [&](const std::string& traffic) {
            if (options.trace) std::fprintf(stderr, "%s\n", traffic.c_str());
        });
    Result r;
    {
        SLINK op(link);
        if (opened != sork::kOpenOk)
            std::fprintf(stderr, "zemtab-cli: port %s not opened: %s (result %d)\n",
                         PrintableText(device).c_str(), failure.c_str(), opened);
        op.SetOperation(operation, group);
        if (identifyOnly)
            op.Identify();
        else
            op.Run();
        r = {op.Succeeded(), op.VersionText(), op.ResultText()};
    }
    // A result that never reached its reader is no result.
    if (!Print(r.version + '\t' + r.text + '\n')) r.ok = false;
    return r;
}

// The project's table group, as the main window builds it before a write or a compare: every
// table must convert.
bool projectGroup(const std::string& path, GROUPTAB& group) {
    EPROJECT project;
    if (!LoadForms(project, path)) return false;
    project.Check();
    return AllConvert(project) && project.BuildGroup(group);
}

int exitOf(const Result& r) {
    return r.ok ? kExitOk : kExitFailed;
}

}  // namespace

int IdentifyCommand(const Args& args) {
    UnitCommand cmd;
    if (!parse(args, 0, "identify", cmd)) return kExitUsage;
    return exitOf(runUnit(cmd.link, kOpRead, nullptr, true));
}

int ClearCommand(const Args& args) {
    UnitCommand cmd;
    if (!parse(args, 0, "clear", cmd)) return kExitUsage;
    return exitOf(runUnit(cmd.link, kOpClear, nullptr, false));
}

int WriteCommand(const Args& args) {
    UnitCommand cmd;
    if (!parse(args, 1, "write", cmd)) return kExitUsage;
    GROUPTAB group;
    if (!projectGroup(cmd.words[0], group)) return kExitFailed;
    return exitOf(runUnit(cmd.link, kOpWrite, &group, false));
}

int ReadCommand(const Args& args) {
    UnitCommand cmd;
    if (!parse(args, 1, "read", cmd)) return kExitUsage;
    // OUT is judged before the unit is asked, so that a refused name costs no read.
    std::string out;
    if (const int refused = ProjectPath(cmd.words[0], out); refused != kExitOk)
        return refused == kExitUsage ? UsageError("read", "OUT is empty") : refused;
    GROUPTAB group;
    const Result r = runUnit(cmd.link, kOpRead, &group, false);
    if (!r.ok) return kExitFailed;
    if (group.Count() == 0) return Print(std::string(kNoTables) + '\n') ? kExitOk : kExitFailed;
    // Saved only as a file that loads back: the tables a project and its file can carry.
    EPROJECT project;
    project.TakeFromGroup(group, kUnitProjectName);
    if (!AllCarried(project)) return kExitFailed;
    return project.Save(out) ? kExitOk : kExitFailed;
}

int CompareCommand(const Args& args) {
    UnitCommand cmd;
    if (!parse(args, 1, "compare", cmd)) return kExitUsage;
    GROUPTAB mine;
    if (!projectGroup(cmd.words[0], mine)) return kExitFailed;
    GROUPTAB unit;
    const Result r = runUnit(cmd.link, kOpRead, &unit, false);
    if (!r.ok) return kExitFailed;
    return Print(std::string(mine.Equals(unit) ? kSame : kDifferent) + '\n') ? kExitOk
                                                                             : kExitFailed;
}

}  // namespace zemtab::cli
