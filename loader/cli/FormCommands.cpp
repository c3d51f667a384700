// The form file commands: check, convert, import and lint, on form files and CSV tables alike. They
// work as the main window and the import dialog do, and print to standard output what the windows
// would show; every message goes to standard error through the prompt.
#include <string>

#include "loader/cli/CommandLine.h"
#include "loader/cli/Commands.h"
#include "loader/cli/ProjectFiles.h"
#include "loader/data/Convert.h"
#include "loader/data/CsvTable.h"
#include "loader/data/Eprj.h"
#include "loader/data/Lint.h"
#include "loader/data/Text1251.h"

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

int ConvertCommand(const Args& args) {
    Args words = args;
    const bool csv = TakeFlag(words, "--csv");
    Args file;
    if (!operandsOf("convert", words, 1, file)) return kExitUsage;
    EPROJECT project;
    if (!LoadForms(project, file[0])) return kExitFailed;
    GROUPTAB group;
    project.BuildGroup(group);
    std::string out;
    for (int i = 0; i < project.Count(); ++i) {
        const std::string title = "# " + DisplayText(project.Title(i)) + '\n';
        if (csv) {
            // One table is a spreadsheet of its own; several go one after the other, each under
            // its title, as a CSV table's header names it.
            if (project.Count() > 1) out += (i > 0 ? "\n" : "") + title;
            if (project.Converted(i)) out += CsvTableText(group.Table(i));
            continue;
        }
        out += title;
        if (!project.Converted(i)) continue;
        const PARTAB& table = group.Table(i);
        for (int j = 0; j < table.Points(); ++j) {
            out += std::to_string(10 * static_cast<long long>(j)) + '\t' +
                   std::to_string(table.Value(j)) + '\n';
        }
    }
    const bool printed = Print(out);
    return AllConvert(project) && printed ? kExitOk : kExitFailed;
}

int ImportCommand(const Args& args) {
    Args files;
    if (!operandsOf("import", args, 2, files)) return kExitUsage;
    std::string out;
    if (const int refused = ProjectPath(files[1], out); refused != kExitOk) {
        return refused == kExitUsage ? UsageError("import", "OUT is empty") : refused;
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
