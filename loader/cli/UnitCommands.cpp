// The unit commands: identify, write, read, clear and compare, each one device operation (SLINK)
// as the main window runs it. Each prints one line, the unit version text and the result text
// separated by a tab; compare and read add the main window's verdict, compare the lines that name
// where the unit differs. Messages the window would show in a box go to standard error, one line
// each. Every write, read, clear and compare is journalled; a journal that cannot be written is a
// warning on standard error.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "loader/cli/CommandLine.h"
#include "loader/cli/Commands.h"
#include "loader/cli/LinkOptions.h"
#include "loader/cli/ProjectFiles.h"
#include "loader/cli/UnitRead.h"
#include "loader/data/Compare.h"
#include "loader/data/Eprj.h"
#include "loader/data/Prompt.h"
#include "loader/data/Text1251.h"
#include "loader/device/Journal.h"
#include "loader/device/PortLink.h"
#include "loader/device/Slink.h"
#include "protocol/PortName.h"

namespace zemtab::cli {

namespace {

constexpr const char* kNoTables = "Градуировки объёма отсутствуют";
constexpr const char* kProgram = "zemtab-cli";
constexpr const char* kVerify = "--verify";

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

// Takes the option flag out of words (before any "--"); true when it was there.
bool takeFlag(Args& words, const char* flag) {
    bool found = false;
    for (auto w = words.begin(); w != words.end() && *w != "--";) {
        if (*w == flag) {
            w = words.erase(w);
            found = true;
        } else {
            ++w;
        }
    }
    return found;
}

// flag: an option the command takes besides the Link options (nullptr for none); set in *given.
bool parse(const Args& args, std::size_t words, const char* command, UnitCommand& cmd,
           const char* flag = nullptr, bool* given = nullptr) {
    std::string error;
    Args rest;
    const bool linkOk = ParseLinkOptions(args, cmd.link, rest, error);
    if (flag != nullptr) *given = takeFlag(rest, flag);
    if (linkOk && TakeOperands(rest, cmd.words, error) && cmd.words.size() == words) return true;
    if (error.empty() && cmd.words.size() > words) error = "лишний операнд " + cmd.words[words];
    UsageError(command, error);
    return false;
}

struct Result {
    bool ok = false;
    std::string version, text;
    std::optional<int> row;
    std::optional<std::uint32_t> crc;
    std::string device;
};

// The port as the command line chose it: "COMn" or the device path given.
std::string chosenPort(const LinkOptions& options) {
    return options.devicePath.empty() ? sork::PortName(options.line.port) : options.devicePath;
}

// One device operation over the Link options' port. journalAs names the operation in the journal;
// nullptr only identifies the unit, which is not journalled.
Result runUnit(const LinkOptions& options, std::uint8_t operation, GROUPTAB* group,
               const char* journalAs) {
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
            std::fprintf(stderr, "zemtab-cli: порт %s не открыт: %s (результат %d)\n",
                         PrintableText(device).c_str(), failure.c_str(), opened);
        op.SetOperation(operation, group);
        if (journalAs == nullptr)
            op.Identify();
        else
            op.Run();
        r = {op.Succeeded(), op.VersionText(),  op.ResultText(),
             op.Row(),       op.TableDataCrc(), device};
        if (journalAs != nullptr) {
            const JournalEntry entry =
                UnitJournalEntry(kProgram, journalAs, chosenPort(options), device, op, group);
            if (std::string warning; !AppendJournal(entry, warning))
                std::fprintf(stderr, "%s: %s\n", kProgram, warning.c_str());
        }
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

enum class Verdict { Same, Differ, Lost };

// The main window's verdict on the unit's tables, and below it the lines that name each
// difference.
Verdict printVerdict(const GROUPTAB& unit, const GROUPTAB& mine) {
    const std::vector<std::string> lines = CompareLines(unit, mine);
    const bool same = lines.empty();
    const std::string text =
        std::string(same ? kTablesSame : kTablesDiffer) + '\n' + JoinedLines(lines);
    if (!Print(text)) return Verdict::Lost;
    return same ? Verdict::Same : Verdict::Differ;
}

}  // namespace

int IdentifyCommand(const Args& args) {
    UnitCommand cmd;
    if (!parse(args, 0, "identify", cmd)) return kExitUsage;
    return exitOf(runUnit(cmd.link, kOpRead, nullptr, nullptr));
}

int ClearCommand(const Args& args) {
    UnitCommand cmd;
    if (!parse(args, 0, "clear", cmd)) return kExitUsage;
    return exitOf(runUnit(cmd.link, kOpClear, nullptr, JournalOperation(kOpClear, false)));
}

int WriteCommand(const Args& args) {
    UnitCommand cmd;
    bool verify = false;
    if (!parse(args, 1, "write", cmd, kVerify, &verify)) return kExitUsage;
    GROUPTAB group;
    if (!projectGroup(cmd.words[0], group)) return kExitFailed;
    const Result written = runUnit(cmd.link, kOpWrite, &group, JournalOperation(kOpWrite, false));
    if (!verify || !written.ok) return exitOf(written);
    // The tables read back and compared, as a compare after the write would.
    GROUPTAB unit;
    if (!runUnit(cmd.link, kOpRead, &unit, JournalOperation(kOpRead, true)).ok) return kExitFailed;
    return printVerdict(unit, group) == Verdict::Same ? kExitOk : kExitFailed;
}

int ReadCommand(const Args& args) {
    UnitCommand cmd;
    if (!parse(args, 1, "read", cmd)) return kExitUsage;
    // OUT is judged before the unit is asked, so that a refused name costs no read.
    std::string out;
    if (const int refused = ProjectPath(cmd.words[0], out); refused != kExitOk)
        return refused == kExitUsage ? UsageError("read", "OUT пуст") : refused;
    GROUPTAB group;
    const Result r = runUnit(cmd.link, kOpRead, &group, JournalOperation(kOpRead, false));
    if (!r.ok) return kExitFailed;
    if (group.Count() == 0) return Print(std::string(kNoTables) + '\n') ? kExitOk : kExitFailed;
    // Saved only as a file that loads back: the tables a project and its file can carry.
    EPROJECT project;
    project.TakeFromGroup(group, kUnitProjectName);
    if (!AllCarried(project)) return kExitFailed;
    return project.Save(out) ? kExitOk : kExitFailed;
}

// As cmp and diff: 0 the unit holds the project's tables, 1 it differs, 2 nothing could be
// compared (a wrong command line, a project that does not load, a link or unit failure, or a
// verdict that never reached its reader).
int CompareCommand(const Args& args) {
    UnitCommand cmd;
    if (!parse(args, 1, "compare", cmd)) return kExitNotCompared;
    GROUPTAB mine;
    if (!projectGroup(cmd.words[0], mine)) return kExitNotCompared;
    GROUPTAB unit;
    if (!runUnit(cmd.link, kOpRead, &unit, JournalOperation(kOpRead, true)).ok)
        return kExitNotCompared;
    switch (printVerdict(unit, mine)) {
        case Verdict::Same: return kExitOk;
        case Verdict::Differ: return kExitDiffers;
        case Verdict::Lost: break;
    }
    return kExitNotCompared;
}

UnitReading ReadUnit(const LinkOptions& options, GROUPTAB& group) {
    const Result r = runUnit(options, kOpRead, &group, JournalOperation(kOpRead, false));
    return {r.ok, r.version, chosenPort(options), r.device, r.row, r.crc};
}

}  // namespace zemtab::cli
