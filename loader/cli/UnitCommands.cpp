// The unit commands: identify, write, read, clear and compare, each one device operation (SLINK)
// as the main window runs it. Each prints one line, the unit version text and the result text
// separated by a tab; compare and read add the main window's verdict. Messages the window would
// show in a box go to standard error, one line each.
#include <cstdio>
#include <string>

#include "loader/cli/Carried.h"
#include "loader/cli/Commands.h"
#include "loader/cli/LinkOptions.h"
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

bool parse(const Args& args, std::size_t words, const char* usage, UnitCommand& cmd) {
    std::string error;
    if (ParseLinkOptions(args, cmd.link, cmd.words, error) && cmd.words.size() == words)
        return true;
    if (error.empty() && cmd.words.size() > words) error = "unexpected " + cmd.words[words];
    if (!error.empty()) std::fprintf(stderr, "zemtab-cli: %s\n", error.c_str());
    std::fprintf(stderr, "usage: zemtab-cli %s\n%s\n", usage, LinkUsage());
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
    std::printf("%s\t%s\n", r.version.c_str(), r.text.c_str());
    std::fflush(stdout);
    return r;
}

// The project's table group, as the main window builds it before a write or a compare: every
// table must convert.
bool projectGroup(const std::string& path, GROUPTAB& group) {
    EPROJECT project;
    if (!project.Load(path)) return false;
    project.Check();
    bool all = project.Count() > 0;
    if (project.Count() == 0)
        CurrentPrompt().Message("zemtab-cli: " + PrintableText(path) + " holds no table");
    for (int i = 0; i < project.Count(); ++i) {
        if (project.Converted(i)) continue;
        CurrentPrompt().Message("zemtab-cli: table " + std::to_string(i + 1) + " does not convert");
        all = false;
    }
    return all && project.BuildGroup(group);
}

int exitOf(const Result& r) {
    return r.ok ? kExitOk : kExitFailed;
}

}  // namespace

int IdentifyCommand(const Args& args) {
    UnitCommand cmd;
    if (!parse(args, 0, "identify [LINK]", cmd)) return kExitUsage;
    return exitOf(runUnit(cmd.link, kOpRead, nullptr, true));
}

int ClearCommand(const Args& args) {
    UnitCommand cmd;
    if (!parse(args, 0, "clear [LINK]", cmd)) return kExitUsage;
    return exitOf(runUnit(cmd.link, kOpClear, nullptr, false));
}

int WriteCommand(const Args& args) {
    UnitCommand cmd;
    if (!parse(args, 1, "write FILE [LINK]", cmd)) return kExitUsage;
    GROUPTAB group;
    if (!projectGroup(cmd.words[0], group)) return kExitFailed;
    return exitOf(runUnit(cmd.link, kOpWrite, &group, false));
}

int ReadCommand(const Args& args) {
    UnitCommand cmd;
    if (!parse(args, 1, "read OUT [LINK]", cmd)) return kExitUsage;
    GROUPTAB group;
    const Result r = runUnit(cmd.link, kOpRead, &group, false);
    if (!r.ok) return kExitFailed;
    if (group.Count() == 0) {
        std::printf("%s\n", kNoTables);
        return kExitOk;
    }
    EPROJECT project;
    project.TakeFromGroup(group, kUnitProjectName);
    if (!AllCarried(project)) return kExitFailed;
    std::string out = cmd.words[0];
    return project.Save(out) ? kExitOk : kExitFailed;
}

int CompareCommand(const Args& args) {
    UnitCommand cmd;
    if (!parse(args, 1, "compare FILE [LINK]", cmd)) return kExitUsage;
    GROUPTAB mine;
    if (!projectGroup(cmd.words[0], mine)) return kExitFailed;
    GROUPTAB unit;
    const Result r = runUnit(cmd.link, kOpRead, &unit, false);
    if (!r.ok) return kExitFailed;
    std::printf("%s\n", mine.Equals(unit) ? kSame : kDifferent);
    return kExitOk;
}

}  // namespace zemtab::cli
