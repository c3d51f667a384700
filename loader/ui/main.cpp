// zemtab: the calibration-table loader's windows.
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstring>

#include "loader/data/Prompt.h"
#include "loader/ui/CfgForm.h"
#include "loader/ui/ChanForm.h"
#include "loader/ui/EditDlg.h"
#include "loader/ui/EditTabForm.h"
#include "loader/ui/Glyphs.h"
#include "loader/ui/ImportDlg.h"
#include "loader/ui/PrjForm.h"
#include "loader/ui/QtPrompt.h"
#include "loader/ui/Translations.h"

namespace {

constexpr const char* kUsage =
    "usage: zemtab [Qt options]\n"
    "The calibration-table loader's windows. The link settings and the forms folder are kept in\n"
    "the program's path with \".cfg\" when that folder is writable and not a system folder\n"
    "such as /usr/bin, else in $XDG_CONFIG_HOME/zemtab/zemtab.cfg; ZEMTAB_CONFIG names another\n"
    "file. Port COMn is the device in SORK_COMn when set, else /dev/ttyS(n-1). Every write,\n"
    "read, clear and compare is appended to the journal: $ZEMTAB_JOURNAL, else\n"
    "$XDG_DATA_HOME/zemtab/journal.tsv (~/.local/share/zemtab/journal.tsv).\n";

bool asksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zemtab::ui;
    if (asksForHelp(argc, argv)) {
        // Before the application object: --help needs no display.
        return std::fputs(kUsage, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    }
    QApplication app(argc, argv);
    // Qt has taken its own options out of argv; the loader takes no others.
    if (QApplication::arguments().size() > 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setDesktopFileName("zemtab");
    QApplication::setWindowIcon(AppIcon());
    // Qt's own dialogs and buttons speak Russian with the rest; without the package they stay
    // English and the program says why.
    if (QString missing; !InstallQtTranslations(missing))
        std::fprintf(stderr, "zemtab: %s not found (package qt6-translations-l10n)\n",
                     missing.toLocal8Bit().constData());

    // The one prompt of the run: every window and every layer below asks CurrentPrompt().
    QtPrompt prompt;
    zemtab::PromptGuard installed(prompt);

    // The windows in their fixed order: the traffic window owns the link and exists before the
    // settings dialog, whose creation loads the settings file and shows or hides it. The edit
    // box comes before the table editor, which is built on it.
    TPrjForm main;
    prompt.SetParent(&main);
    TEditDlg editBox;
    TEditTabForm editor(editBox);
    TImportDlg importer(editor, editBox, &main);
    TChanForm traffic;
    TCfgForm settings(traffic, QCoreApplication::applicationFilePath().toStdString(), &main);
    main.SetWindows(editor, editBox, importer, traffic, settings);

    main.show();
    return QApplication::exec();
}
