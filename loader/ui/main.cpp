// zemtab: the calibration-table loader's windows.
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstring>
#include <string>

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
    "usage: zemtab [Qt options] [FILE]\n"
    "       zemtab --version\n"
    "The calibration-table loader's windows. FILE, a form file or a CSV table, is read as\n"
    "\"Чтение из формы\" reads the one chosen. The link settings and the forms folder are kept in\n"
    "the program's path with \".cfg\" when that folder is writable and not a system folder\n"
    "such as /usr/bin, else in $XDG_CONFIG_HOME/zemtab/zemtab.cfg; ZEMTAB_CONFIG names another\n"
    "file. Port COMn is the device in SORK_COMn when set, else /dev/ttyS(n-1). Every write,\n"
    "read, clear and compare is appended to the journal: $ZEMTAB_JOURNAL, else\n"
    "$XDG_DATA_HOME/zemtab/journal.tsv (~/.local/share/zemtab/journal.tsv).\n";

bool asks(int argc, char** argv, const char* option, const char* shortOption) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], option) == 0 || std::strcmp(argv[i], shortOption) == 0)
            return true;
    return false;
}

bool print(const char* text) {
    return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zemtab::ui;
    // Before the application object: neither needs a display.
    if (asks(argc, argv, "--help", "-h")) return print(kUsage) ? 0 : 1;
    if (asks(argc, argv, "--version", "--version"))
        return print("zemtab " KIT_VERSION "\n") ? 0 : 1;
    QApplication app(argc, argv);
    // Qt has taken its own options out of argv; what is left is at most the file, whose name
    // stays the bytes it was given. "--" ends the options.
    int first = 1;
    if (first < argc && std::strcmp(argv[first], "--") == 0) ++first;
    const bool option = first == 1 && first < argc && argv[first][0] == '-';
    if (argc - first > 1 || option) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string file = first < argc ? argv[first] : std::string();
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
    if (!file.empty()) {
        // Once the window is up, so that the import dialog and any message stand over it.
        QMetaObject::invokeMethod(
            &main, [&main, &file] { main.OpenForm(file); }, Qt::QueuedConnection);
    }
    return QApplication::exec();
}
