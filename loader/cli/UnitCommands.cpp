// The unit commands: identify, write, read, clear and compare, each one device operation (SLINK)
// as the main window runs it. Each prints one line, the unit version text and the result text
// separated by a tab; compare and read add the main window's verdict, compare the lines that name
// where the unit differs. Messages the window would show in a box go to standard error, one line
// each. Every write, read, clear and compare is journalled; a journal that cannot be written is a
// warning on standard error. Before a write the unit's tables are read and kept as a form file
// (unless --no-backup); a write that cannot keep them does not start.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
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
#include "loader/device/Backup.h"
#include "loader/device/Journal.h"
#include "loader/device/PortLink.h"
#include "loader/device/Slink.h"
#include "protocol/PortName.h"

namespace zemtab::cli {

namespace {

constexpr const char* kNoTables = "Градуировки объёма отсутствуют";
constexpr const char* kProgram = "zemtab-cli";
constexpr const char* kVerify = "--verify";
constexpr const char* kNoBackup = "--no-backup";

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

// flags: the options the command takes besides the Link options, each set in its bool.
bool parse(const Args& args, std::size_t words, const char* command, UnitCommand& cmd,
           std::initializer_list<std::pair<const char*, bool*>> flags = {}) {
    std::string error;
    Args rest;
    const bool linkOk = ParseLinkOptions(args, cmd.link, rest, error);
    for (const auto& [flag, given] : flags) *given = takeFlag(rest, flag);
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
    bool damaged = false;  // a write or clear cut off after it began to write the unit's memory
};

// The port as the command line chose it: "COMn" or the device path given.
std::string chosenPort(const LinkOptions& options) {
    return options.devicePath.empty() ? sork::PortName(options.line.port) : options.devicePath;
}

void journal(const JournalEntry& entry) {
    if (std::string warning; !AppendJournal(entry, warning))
        std::fprintf(stderr, "%s: %s\n", kProgram, warning.c_str());
}

// The operation under way, which SIGINT and SIGTERM stop as the window's "Стоп" does: the
// transaction under way fails after its byte, the unit operation ends and is journalled. A second
// signal ends the program.
std::atomic<Link*> stoppable{nullptr};
// A signal came during a unit operation: the command starts no further one.
std::atomic<bool> stopAsked{false};

extern "C" void stopOperation(int) {
    stopAsked.store(true);
    if (Link* link = stoppable.load()) link->Stop();
}

class StopOnSignals {
public:
    explicit StopOnSignals(Link& link) {
        stoppable.store(&link);
        struct sigaction action {};
        action.sa_handler = stopOperation;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~StopOnSignals() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
        stoppable.store(nullptr);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

// One device operation as runUnit runs it.
struct UnitRun {
    std::uint8_t operation = kOpRead;
    GROUPTAB* group = nullptr;
    // The operation's name in the journal; nullptr only identifies the unit, which is not
    // journalled.
    const char* journalAs = nullptr;
    std::string file;         // the project file's whole path, for the journal
    std::string backup;       // the backup taken before a write
    std::string restoreHint;  // how to undo a write or clear cut off half-way
    std::string version;      // the unit's version as known before the operation
    bool printResult = true;  // the result line on standard output
    // Completes the journal line from the finished operation before it is appended.
    std::function<void(JournalEntry&, const SLINK&)> complete;
};

// One device operation over the Link options' port. An operation that changes the unit has its
// start journalled before it begins.
Result runUnit(const LinkOptions& options, const UnitRun& run) {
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
        op.SetOperation(run.operation, run.group);
        op.SetRestoreHint(run.restoreHint);
        // From before the start line to after the end line, so that a signal leaves neither a
        // start line of an operation that never began nor one whose end was not journalled.
        StopOnSignals stop(link);
        const std::string id = NewOperationId();
        if (run.journalAs != nullptr && (run.operation == kOpWrite || run.operation == kOpClear)) {
            JournalEntry start = StartJournalEntry(kProgram, run.journalAs, chosenPort(options),
                                                   run.version, run.group);
            start.device = device;
            start.id = id;
            start.file = run.file;
            start.backup = run.backup;
            journal(start);
        }
        if (run.journalAs == nullptr)
            op.Identify();
        else
            op.Run();
        r = {op.Succeeded(),    op.VersionText(), op.ResultText(),    op.Row(),
             op.TableDataCrc(), device,           op.MayHaveDamaged()};
        if (run.journalAs != nullptr) {
            JournalEntry entry = UnitJournalEntry(kProgram, run.journalAs, chosenPort(options),
                                                  device, op, run.group);
            entry.id = id;
            entry.file = run.file;
            entry.backup = run.backup;
            if (run.complete) run.complete(entry, op);
            journal(entry);
        }
    }
    // A result that never reached its reader is no result.
    if (run.printResult && !Print(r.version + '\t' + r.text + '\n')) r.ok = false;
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

// A file's whole path, for the journal.
std::string wholePath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(path, ec);
    return ec ? path : whole.lexically_normal().string();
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

// A read that compares the unit's tables with the project's; its journal line has the outcome
// and both CRCs.
UnitRun compareRun(GROUPTAB& unit, const GROUPTAB& mine, const std::string& file) {
    UnitRun run;
    run.operation = kOpRead;
    run.group = &unit;
    run.journalAs = JournalOperation(kOpRead, true);
    run.file = file;
    run.complete = [&unit, &mine](JournalEntry& entry, const SLINK& op) {
        if (op.Succeeded()) SetCompareOutcome(entry, unit, mine);
    };
    return run;
}

// The unit's tables read and kept before a write. False when the write must not start.
struct Backup {
    std::string path;  // empty when the unit held none or none was taken
    bool heldNone = false;
    std::string version;
};

bool takeBackup(const LinkOptions& options, Backup& backup) {
    GROUPTAB old;
    std::string error;
    bool saved = false;
    UnitRun run;
    run.operation = kOpRead;
    run.group = &old;
    run.journalAs = kBackupOperation;
    run.printResult = false;
    run.complete = [&](JournalEntry& entry, const SLINK& op) {
        backup.version = op.VersionText();
        if (!op.Succeeded()) {
            error = op.StoppedByOperator() ? kStoppedText : op.ResultText();
            return;
        }
        if (old.Count() == 0) {
            backup.heldNone = true;
            saved = true;
            entry.outcome = kOutcomeHeldNone;
            return;
        }
        saved = SaveBackup(old, op.VersionText(), backup.path, error);
        if (saved)
            entry.file = backup.path;
        else
            entry.outcome = "not saved: " + error;
    };
    const Result read = runUnit(options, run);
    if (saved) {
        if (!backup.path.empty())
            std::fprintf(stderr, "%s: %s%s\n", kProgram, kBackupKeptText,
                         PrintableText(backup.path).c_str());
        return true;
    }
    std::fprintf(stderr, "%s: %s %s. Чтобы записать без неё: --no-backup\n", kProgram,
                 kBackupFailedText, error.c_str());
    // The command's one result line: the read's, as nothing else ran.
    Print(read.version + '\t' + read.text + '\n');
    return false;
}

}  // namespace

int IdentifyCommand(const Args& args) {
    UnitCommand cmd;
    if (!parse(args, 0, "identify", cmd)) return kExitUsage;
    UnitRun run;
    return exitOf(runUnit(cmd.link, run));
}

int ClearCommand(const Args& args) {
    UnitCommand cmd;
    if (!parse(args, 0, "clear", cmd)) return kExitUsage;
    UnitRun run;
    run.operation = kOpClear;
    run.journalAs = JournalOperation(kOpClear, false);
    return exitOf(runUnit(cmd.link, run));
}

int WriteCommand(const Args& args) {
    UnitCommand cmd;
    bool verify = false;
    bool noBackup = false;
    if (!parse(args, 1, "write", cmd, {{kVerify, &verify}, {kNoBackup, &noBackup}}))
        return kExitUsage;
    GROUPTAB group;
    if (!projectGroup(cmd.words[0], group)) return kExitFailed;
    const std::string file = wholePath(cmd.words[0]);
    Backup backup;
    if (!noBackup && !takeBackup(cmd.link, backup)) return kExitFailed;
    if (stopAsked.load()) {
        std::fprintf(stderr, "%s: запись не начата: %s\n", kProgram, kStoppedText);
        return kExitFailed;
    }
    UnitRun run;
    run.operation = kOpWrite;
    run.group = &group;
    run.journalAs = JournalOperation(kOpWrite, false);
    run.file = file;
    run.backup = backup.path;
    run.version = backup.version;
    run.restoreHint = BackupRestoreHint(backup.path, backup.heldNone);
    const Result written = runUnit(cmd.link, run);
    // The tables a damaged unit holds may not even go into a form file: the way back skips the
    // backup of them.
    if (written.damaged && !backup.path.empty())
        std::fprintf(stderr, "%s: вернуть Ортане прежние таблицы: %s write --no-backup %s\n",
                     kProgram, kProgram, PrintableText(backup.path).c_str());
    if (!verify || !written.ok) return exitOf(written);
    if (stopAsked.load()) {
        std::fprintf(stderr, "%s: записанное не прочитано для сверки: %s\n", kProgram,
                     kStoppedText);
        return kExitFailed;
    }
    // The tables read back and compared, as a compare after the write would.
    GROUPTAB unit;
    if (!runUnit(cmd.link, compareRun(unit, group, file)).ok) return kExitFailed;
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
    UnitRun run;
    run.operation = kOpRead;
    run.group = &group;
    run.journalAs = JournalOperation(kOpRead, false);
    run.file = wholePath(out);
    const Result r = runUnit(cmd.link, run);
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
    if (!runUnit(cmd.link, compareRun(unit, mine, wholePath(cmd.words[0]))).ok)
        return kExitNotCompared;
    switch (printVerdict(unit, mine)) {
        case Verdict::Same: return kExitOk;
        case Verdict::Differ: return kExitDiffers;
        case Verdict::Lost: break;
    }
    return kExitNotCompared;
}

UnitReading ReadUnit(const LinkOptions& options, GROUPTAB& group) {
    UnitRun run;
    run.operation = kOpRead;
    run.group = &group;
    run.journalAs = JournalOperation(kOpRead, false);
    const Result r = runUnit(options, run);
    return {r.ok, r.version, chosenPort(options), r.device, r.row, r.crc};
}

}  // namespace zemtab::cli
