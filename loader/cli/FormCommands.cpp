// The form file commands: check, convert, import and lint, on form files and CSV tables alike. They
// work as the main window and the import dialog do, and print to standard output what the windows
// would show; every message goes to standard error through the prompt.
#include <cstdint>
#include <optional>
#include <string>

#include "loader/cli/CommandLine.h"
#include "loader/cli/Commands.h"
#include "loader/cli/ProjectFiles.h"
#include "loader/data/Convert.h"
#include "loader/data/CsvTable.h"
#include "loader/data/Eprj.h"
#include "loader/data/Lint.h"
#include "loader/data/Prompt.h"
#include "loader/data/Text1251.h"
#include "protocol/WholeNumber.h"

namespace zemtab::cli {

namespace {

// The command's operands, exactly count of them; false after a usage error.
bool operandsOf(const char* command, const Args& args, std::size_t count, Args& operands) {
    std::string error;
    if (TakeOperands(args, operands, error) && operands.size() == count) return true;
    UsageError(command, error);
    return false;
}

}  // namespace

int CheckCommand(const Args& args) {
    Args file;
    if (!operandsOf("check", args, 1, file)) return kExitUsage;
    EPROJECT project;
    if (!LoadForms(project, file[0])) return kExitFailed;
    project.Check();
    std::string out;
    for (int i = 0; i < project.Count(); ++i) {
        out += std::to_string(i + 1) + '\t' + CheckMark(project.Forms().Form(i)) + '\t' +
               DisplayText(project.LastLevel(i)) + '\t' + DisplayText(project.LastVolume(i)) +
               '\t' + DisplayText(project.Title(i)) + '\n';
    }
    return Print(out) ? kExitOk : kExitFailed;
}

// Takes "--channel N" out of the words before any "--": channel 0 when it is not there. False
// (with why) for a value that names no channel.
bool takeChannel(Args& words, int& channel, std::string& error) {
    channel = 0;
    for (std::size_t i = 0; i < words.size() && words[i] != "--"; ++i) {
        if (words[i] != "--channel") continue;
        const std::optional<std::int64_t> n =
            i + 1 < words.size()
                ? sork::ParseWholeNumber(words[i + 1], sork::NumberForm::Digits, 1, kMaxForms)
                : std::nullopt;
        if (!n) {
            error = "--channel: нужен номер канала от 1 до " + std::to_string(kMaxForms);
            return false;
        }
        channel = static_cast<int>(*n);
        words.erase(words.begin() + static_cast<std::ptrdiff_t>(i),
                    words.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return true;
    }
    return true;
}

int ConvertCommand(const Args& args) {
    Args words = args;
    const bool csv = TakeFlag(words, "--csv");
    int channel = 0;
    std::string error;
    if (!takeChannel(words, channel, error)) return UsageError("convert", error);
    Args file;
    if (!operandsOf("convert", words, 1, file)) return kExitUsage;
    EPROJECT project;
    if (!LoadForms(project, file[0])) return kExitFailed;
    if (channel > project.Count()) {
        CurrentPrompt().Message("zemtab-cli: " + PrintableText(file[0]) + ": канала " +
                                std::to_string(channel) + " нет, таблиц в файле " +
                                std::to_string(project.Count()));
        return kExitFailed;
    }
    GROUPTAB group;
    project.BuildGroup(group);
    // Each table under its title, as the reader takes it back: the unit's table point for point,
    // the point a kind-4 conversion adds marked as the step beyond.
    std::string out = csv ? CsvFormsText(project.Forms(), group, channel - 1) : std::string();
    for (int i = 0; i < project.Count() && !csv; ++i) {
        if (channel != 0 && i + 1 != channel) continue;
        out += "# " + DisplayText(project.Title(i)) + '\n';
        if (!project.Converted(i)) continue;
        const PARTAB& table = group.Table(i);
        for (int j = 0; j < table.Points(); ++j) {
            out += std::to_string(10 * static_cast<long long>(j)) + '\t' +
                   std::to_string(table.Value(j)) + '\n';
        }
    }
    const bool printed = Print(out);
    if (channel != 0) return project.Converted(channel - 1) && printed ? kExitOk : kExitFailed;
    return AllConvert(project) && printed ? kExitOk : kExitFailed;
}

int ImportCommand(const Args& args) {
    Args files;
    if (!operandsOf("import", args, 2, files)) return kExitUsage;
    std::string out;
    if (const int refused = ProjectPath(files[1], out); refused != kExitOk) {
        return refused == kExitUsage ? UsageError("import", "OUT пуст") : refused;
    }
    EPROJECT source;
    if (!LoadForms(source, files[0])) return kExitFailed;
    // The import dialog offers the import only when every table converts.
    source.Check();
    if (!AllConvert(source)) return kExitFailed;
    EPROJECT project;
    if (!project.Import(source)) return kExitFailed;
    if (!AllCarried(project)) return kExitFailed;
    if (!project.Save(out)) return kExitFailed;
    return Print(PrintableText(out) + '\n') ? kExitOk : kExitFailed;
}

int LintCommand(const Args& args) {
    // As cmp and linters do: 0 nothing found, 1 findings, 2 when the file could not be linted.
    Args file;
    if (!operandsOf("lint", args, 1, file)) return kExitUsage;
    EPROJECT project;
    if (!LoadForms(project, file[0])) return kExitUsage;
    const std::vector<LintFinding> findings = LintForms(project.Forms());
    std::string out;
    for (const LintFinding& f : findings) out += LintLine(f) + '\n';
    if (!Print(out)) return kExitUsage;
    return findings.empty() ? kExitOk : kExitFailed;
}

}  // namespace zemtab::cli
