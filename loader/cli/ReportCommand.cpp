// report FILE OUT.pdf: the calibration record of a form file's tables; report --port PORT OUT.pdf:
// the record of what the unit holds now, read as `read` reads it. The record is drawn by Qt on its
// offscreen platform, so no display is needed; a file that cannot be written gets the usual
// message and leaves nothing behind. OUT must end in ".pdf" and must not be FILE itself (by any
// name: a hard link, a symbolic link, another spelling of its path), so that a command that only
// reads never replaces the project it reads.
#include <QGuiApplication>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "loader/cli/CommandLine.h"
#include "loader/cli/Commands.h"
#include "loader/cli/LinkOptions.h"
#include "loader/cli/ProjectFiles.h"
#include "loader/cli/UnitRead.h"
#include "loader/data/Eprj.h"
#include "loader/data/Grouptab.h"
#include "loader/data/Text1251.h"
#include "loader/report/Record.h"

namespace zemtab::cli {

namespace {

constexpr const char* kCommand = "report";
constexpr const char* kProgram = "zemtab-cli";

// Qt's notes on its own set-up (a runtime folder it makes up, a platform's missing features) are
// no business of the command's user; its errors are.
void qtMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "zemtab-cli: %s\n", PrintableText(text.toStdString()).c_str());
}

// Qt's fonts and painting need an application object; without a display it runs offscreen.
std::unique_ptr<QGuiApplication> offscreenApplication() {
    if (QCoreApplication::instance() != nullptr) return nullptr;
    qInstallMessageHandler(qtMessage);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "zemtab-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

// Whether the words ask for the unit: a --port among the options.
bool asksForUnit(const Args& args) {
    for (const std::string& word : args) {
        if (word == "--") return false;
        if (word == "--port") return true;
    }
    return false;
}

// The reason OUT is refused, empty when it is not.
std::string outRefusal(const std::string& out, const std::string& input) {
    if (out.empty()) return "OUT.pdf пуст";
    return RecordOutRefusal(out, input);
}

// The whole path of the source as the record names it.
std::string wholePath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(path, ec);
    return ec ? path : whole.string();
}

int writeRecord(const EPROJECT& project, const RecordHeading& heading, const std::string& out) {
    const auto app = offscreenApplication();
    if (!WriteRecord(project.Forms(), heading, out)) return kExitFailed;
    return Print(PrintableText(out) + '\n') ? kExitOk : kExitFailed;
}

int unitReport(const Args& args) {
    LinkOptions link;
    Args rest;
    Args files;
    std::string error;
    if (!ParseLinkOptions(args, link, rest, error) || !TakeOperands(rest, files, error) ||
        files.size() != 1) {
        if (error.empty() && files.size() > 1) error = "лишний операнд " + files[1];
        return UsageError(kCommand, error);
    }
    if (const std::string refused = outRefusal(files[0], {}); !refused.empty())
        return UsageError(kCommand, refused);
    GROUPTAB group;
    const UnitReading read = ReadUnit(link, group);
    if (!read.ok) return kExitFailed;
    EPROJECT project;
    project.TakeFromGroup(group, kUnitProjectName);
    const RecordUnit unit{read.port, read.device, read.version, read.row, read.crc};
    return writeRecord(project, {kUnitProjectName, std::time(nullptr), kProgram, unit}, files[0]);
}

}  // namespace

int ReportCommand(const Args& args) {
    if (asksForUnit(args)) return unitReport(args);
    Args files;
    std::string error;
    if (!TakeOperands(args, files, error) || files.size() != 2) {
        if (error.empty() && files.size() > 2) error = "лишний операнд " + files[2];
        return UsageError(kCommand, error);
    }
    if (const std::string refused = outRefusal(files[1], files[0]); !refused.empty())
        return UsageError(kCommand, refused);
    EPROJECT project;
    if (!LoadForms(project, files[0])) return kExitFailed;
    return writeRecord(project, {wholePath(files[0]), std::time(nullptr), kProgram}, files[1]);
}

}  // namespace zemtab::cli
