#include "loader/cli/ProjectFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "loader/cli/CommandLine.h"
#include "loader/data/Convert.h"
#include "loader/data/FormFile.h"
#include "loader/data/Prompt.h"
#include "loader/data/Text1251.h"
#include "protocol/FileStore.h"

namespace zemtab::cli {

namespace {

// The kind every project is saved as.
constexpr int kProjectKind = 1;

void say(const std::string& text) {
    CurrentPrompt().Message("zemtab-cli: " + text);
}

std::string tableName(int i) {
    return "table " + std::to_string(i + 1);
}

// Names the headers of the file from the 17th on, when there are any.
void nameLeftOut(const std::string& path) {
    const std::optional<std::string> text = sork::ReadRegularFile(path);
    const int headers = text ? CountFormHeaders(*text) : 0;
    if (headers <= kMaxForms) return;
    const std::string first = std::to_string(kMaxForms + 1);
    say(PrintableText(path) + ": " +
        (headers == kMaxForms + 1 ? "table " + first + " is"
                                  : "tables " + first + " to " + std::to_string(headers) + " are") +
        " left out; a file holds " + std::to_string(kMaxForms) + " at most");
}

}  // namespace

bool LoadForms(EPROJECT& project, const std::string& path) {
    if (!project.Load(path)) return false;
    if (project.Count() == 0) {
        say(PrintableText(path) + " holds no table");
        return false;
    }
    if (project.Count() == kMaxForms) nameLeftOut(path);
    return true;
}

bool AllConvert(const EPROJECT& project) {
    bool all = true;
    for (int i = 0; i < project.Count(); ++i) {
        if (project.Converted(i)) continue;
        PARTAB table;
        if (ConvertForm(project.Forms().Form(i), table))
            say(tableName(i) +
                " does not fit the unit: a first value or difference beyond 16 bits, or more "
                "than 65535 points");
        else
            say(tableName(i) + " does not convert");
        all = false;
    }
    return all;
}

bool AllCarried(const EPROJECT& project) {
    bool all = true;
    for (int i = 0; i < project.Count(); ++i) {
        switch (project.CarryFaultOf(i)) {
            case CarryFault::None: continue;
            case CarryFault::TooFewRows: {
                const int rows = project.Forms().Form(i).Rows();
                say(tableName(i) + " has " + std::to_string(rows) + " point" +
                    (rows == 1 ? "" : "s") + ", which a project cannot load (" +
                    std::to_string(kMinRows) + " at least)");
                break;
            }
            case CarryFault::NegativeVolume:
                say(tableName(i) + " has volumes below 0, which a form file cannot hold");
                break;
        }
        all = false;
    }
    return all;
}

int ProjectPath(const std::string& out, std::string& path) {
    if (out.empty()) return kExitUsage;
    path = out;
    SetExtension(path, kProjectKind);
    struct stat st {};
    if (path != out && ::lstat(path.c_str(), &st) == 0) {
        say(PrintableText(out) + " would be saved as " + PrintableText(path) +
            ", which exists; give " + PrintableText(path) + " as OUT to replace it");
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace zemtab::cli
