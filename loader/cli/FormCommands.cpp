// The form file commands: check, convert and import. They work as the main window and the import
// dialog do, and print to standard output what the windows would show; every message goes to
// standard error through the prompt.
#include <cstdio>
#include <string>

#include "loader/cli/Carried.h"
#include "loader/cli/Commands.h"
#include "loader/data/Convert.h"
#include "loader/data/Eprj.h"
#include "loader/data/Prompt.h"
#include "loader/data/Text1251.h"

namespace zemtab::cli {

namespace {

bool wrongLine(const Args& args, std::size_t words, const char* usage) {
    if (args.size() == words) return false;
    std::fprintf(stderr, "usage: zemtab-cli %s\n", usage);
    return true;
}

void say(const std::string& text) {
    CurrentPrompt().Message(text);
}

// Loads FILE as the import dialog does; a file without any form is of no use to these commands.
bool loadForms(EPROJECT& project, const std::string& path) {
    if (!project.Load(path)) return false;
    if (project.Count() > 0) return true;
    say("zemtab-cli: " + PrintableText(path) + " holds no table");
    return false;
}

// Reports the forms that do not convert; true when every form converts.
bool allConvert(const EPROJECT& project) {
    bool all = true;
    for (int i = 0; i < project.Count(); ++i) {
        if (project.Converted(i)) continue;
        say("zemtab-cli: table " + std::to_string(i + 1) + " does not convert");
        all = false;
    }
    return all;
}

// Writes what a command shows; false (with a message) when standard output did not take it all,
// so a full disk or a closed output never passes for a finished command.
bool print(const std::string& text) {
    const bool ok =
        std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (!ok) say("zemtab-cli: standard output cannot be written");
    return ok;
}

}  // namespace

int CheckCommand(const Args& args) {
    if (wrongLine(args, 1, "check FILE")) return kExitUsage;
    EPROJECT project;
    if (!loadForms(project, args[0])) return kExitFailed;
    project.Check();
    std::string out;
    for (int i = 0; i < project.Count(); ++i) {
        out += std::to_string(i + 1) + '\t' + CheckMark(project.Forms().Form(i)) + '\t' +
               DisplayText(project.LastLevel(i)) + '\t' + DisplayText(project.LastVolume(i)) +
               '\t' + DisplayText(project.Title(i)) + '\n';
    }
    return print(out) ? kExitOk : kExitFailed;
}

int ConvertCommand(const Args& args) {
    if (wrongLine(args, 1, "convert FILE")) return kExitUsage;
    EPROJECT project;
    if (!loadForms(project, args[0])) return kExitFailed;
    GROUPTAB group;
    project.BuildGroup(group);
    std::string out;
    for (int i = 0; i < project.Count(); ++i) {
        out += "# " + DisplayText(project.Title(i)) + '\n';
        if (!project.Converted(i)) continue;
        const PARTAB& table = group.Table(i);
        for (int j = 0; j < table.Points(); ++j) {
            out += std::to_string(10 * static_cast<long long>(j)) + '\t' +
                   std::to_string(table.Value(j)) + '\n';
        }
    }
    const bool printed = print(out);
    return allConvert(project) && printed ? kExitOk : kExitFailed;
}

int ImportCommand(const Args& args) {
    if (wrongLine(args, 2, "import FILE OUT")) return kExitUsage;
    EPROJECT source;
    if (!loadForms(source, args[0])) return kExitFailed;
    // The import dialog offers the import only when every table converts.
    source.Check();
    if (!allConvert(source)) return kExitFailed;
    EPROJECT project;
    if (!project.Import(source)) return kExitFailed;
    if (!AllCarried(project)) return kExitFailed;
    std::string out = args[1];
    if (!project.Save(out)) return kExitFailed;
    return print(PrintableText(out) + '\n') ? kExitOk : kExitFailed;
}

}  // namespace zemtab::cli
