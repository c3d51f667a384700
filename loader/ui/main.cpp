// zemtab: the calibration-table loader's windows.
#include <QApplication>
#include <QDir>

#include "loader/data/Prompt.h"
#include "loader/ui/CfgForm.h"
#include "loader/ui/ChanForm.h"
#include "loader/ui/EditDlg.h"
#include "loader/ui/EditTabForm.h"
#include "loader/ui/Glyphs.h"
#include "loader/ui/ImportDlg.h"
#include "loader/ui/PrjForm.h"
#include "loader/ui/QtPrompt.h"

int main(int argc, char** argv) {
    using namespace zemtab::ui;
    QApplication app(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setDesktopFileName("zemtab");
    QApplication::setWindowIcon(AppIcon());

    QtPrompt prompt;
    zemtab::PromptGuard installed(prompt);

    // The windows in their fixed order: the traffic window owns the link and exists before the
    // settings dialog, whose creation loads the settings file and shows or hides it. The edit
    // box comes before the table editor, which is built on it.
    TPrjForm main(prompt);
    prompt.SetParent(&main);
    TEditDlg editBox;
    TEditTabForm editor(editBox, prompt);
    TImportDlg importer(editor, editBox, prompt, &main);
    TChanForm traffic;
    TCfgForm settings(traffic, prompt, QCoreApplication::applicationFilePath().toStdString(),
                      &main);
    main.SetWindows(editor, editBox, importer, traffic, settings);

    main.show();
    return QApplication::exec();
}
