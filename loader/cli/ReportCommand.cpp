// report FILE OUT.pdf: the calibration record of a form file's tables. The record is drawn by Qt
// on its offscreen platform, so no display is needed; a file that cannot be written gets the
// usual message and leaves nothing behind.
#include <QGuiApplication>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "loader/cli/CommandLine.h"
#include "loader/cli/Commands.h"
#include "loader/cli/ProjectFiles.h"
#include "loader/data/Eprj.h"
#include "loader/data/Text1251.h"
#include "loader/report/Record.h"

namespace zemtab::cli {

namespace {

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

}  // namespace

int ReportCommand(const Args& args) {
    Args files;
    std::string error;
    if (!TakeOperands(args, files, error) || files.size() != 2) {
        if (error.empty() && files.size() > 2) error = "unexpected " + files[2];
        return UsageError("report", error);
    }
    if (files[1].empty()) return UsageError("report", "OUT.pdf is empty");
    EPROJECT project;
    if (!LoadForms(project, files[0])) return kExitFailed;
    const auto app = offscreenApplication();
    const RecordHeading heading{files[0], std::time(nullptr), "zemtab-cli"};
    if (!WriteRecord(project.Forms(), heading, files[1])) return kExitFailed;
    return Print(PrintableText(files[1]) + '\n') ? kExitOk : kExitFailed;
}

}  // namespace zemtab::cli
