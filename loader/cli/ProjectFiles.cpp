/*
 * Loads form files into a project, checks whether its tables can go to the unit or into a saved
 * file, and settles the name a project is saved under. Problems are shown through the current
 * prompt as they are found, and the return value tells the caller whether to go on. Both table
 * checks run through the whole project instead of stopping at the first bad table, so one run
 * names them all.
 */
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
    return "таблица " + std::to_string(i + 1);
}

// Names the headers of the file from the 17th on, when there are any.
void nameLeftOut(const std::string& path) {
    // The project no longer shows how many forms the file had, so the headers are counted in the
    // file itself; an unreadable file counts as 0 and nothing is said.
    const std::optional<std::string> text = sork::ReadRegularFile(path);
    const int headers = text ? CountFormHeaders(*text) : 0;
    if (headers <= kMaxForms) return;
    const std::string first = std::to_string(kMaxForms + 1);
    say(PrintableText(path) + ": " +
        (headers == kMaxForms + 1
             ? "таблица " + first + " не прочитана"
             : "таблицы с " + first + " по " + std::to_string(headers) + " не прочитаны") +
        ": файл держит не больше " + std::to_string(kMaxForms));
}

}  // namespace

bool LoadForms(EPROJECT& project, const std::string& path) {
    if (!project.Load(path)) return false;
    // How a spreadsheet table was read, before anything is done with it.
    const std::string& note = project.Forms().ReadingNote();
    // Without a further line break find gives npos, which min turns into the note's end; at then
    // passes the size and the loop stops.
    for (std::size_t at = 0; at < note.size();) {
        const std::size_t end = std::min(note.find('\n', at), note.size());
        say(note.substr(at, end - at));
        at = end + 1;
    }
    if (project.Count() == 0) {
        say(PrintableText(path) + ": в файле нет таблиц");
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
        // Converting again tells the two failures apart: success here means the values were
        // readable and only the unit's limits were exceeded.
        if (ConvertForm(project.Forms().Form(i), table))
            say(tableName(i) +
                " не помещается в БВ: первое значение или разность шире 16 бит, или больше " +
                std::to_string(kMaxTablePoints) + " точек");
        else
            say(tableName(i) + " не преобразуется");
        all = false;
    }
    return all;
}

bool AllCarried(const EPROJECT& project) {
    bool all = true;
    for (int i = 0; i < project.Count(); ++i) {
        switch (project.CarryFaultOf(i)) {
            // This continue moves on to the next table, past the all = false that the breaks below
            // lead to.
            case CarryFault::None: continue;
            case CarryFault::TooFewRows:
                say(tableName(i) + ": точек " + std::to_string(project.Forms().Form(i).Rows()) +
                    ", а проект берёт не меньше " + std::to_string(kMinRows));
                break;
            case CarryFault::NegativeVolume:
                say(tableName(i) + ": объёмы ниже 0, их не вмещает файл формы");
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
    // An OUT that already has the extension names its file outright and may replace it. "tank"
    // turns into "tank.fs", which is refused if present; lstat also finds a dangling symbolic
    // link.
    if (path != out && ::lstat(path.c_str(), &st) == 0) {
        say(PrintableText(out) + " записался бы как " + PrintableText(path) +
            ", а такой файл уже есть; чтобы заменить его, укажите OUT " + PrintableText(path));
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace zemtab::cli
