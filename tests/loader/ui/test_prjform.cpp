// The main window: start-up state, every command of its menu and toolbar with its enabling rule,
// the save prompt, the table commands, the clipboard, the check marks, title editing and the
// lock-out, on a scripted prompt with real files. Unit commands run against a line with no unit
// on it here; test_unit.cpp has them against unitsim.
#include <sys/resource.h>
#include <QtTest>

#include <QAccessible>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "MainWindowKit.h"
#include "ModalDriver.h"
#include "loader/data/Fdata.h"
#include "loader/data/Text1251.h"
#include "loader/ui/ProjectModel.h"
#include "loader/ui/QtPrompt.h"
#include "tests/support/ScriptedPrompt.h"

using namespace zemtab;
using namespace zemtab::ui;
using uitest::MainWindowKit;
using Strings = std::vector<std::string>;

namespace {

// Reads the display text through the grid's model, not from the project, so a comparison covers
// what the operator sees, including the step from stored values to shown ones.
QString cell(const MainWindowKit& k, int row, int column) {
    auto* grid = k.main->findChild<QTableView*>("TabGrid");
    return grid->model()->index(row, column).data().toString();
}

// Returns the label's text as drawn. For a long project name this is the shortened form;
// panelsAreReadAsTheyShow gets the whole name from the accessible interface instead.
QString panelText(const MainWindowKit& k, const char* name) {
    return k.main->findChild<QLabel*>(name)->text();
}

// isHidden tells whether the grid itself was hidden, whatever the state of the window around it;
// isVisible would also be false while the main window is not shown.
bool gridShown(const MainWindowKit& k) {
    return !k.main->findChild<QTableView*>("TabGrid")->isHidden();
}

// Qt gives an invalid index when no cell is current, so the result is then -1.
int currentRow(const MainWindowKit& k) {
    return k.main->findChild<QTableView*>("TabGrid")->currentIndex().row();
}

// The project's tables replaced by kind-1 forms with these volume columns (levels 0, 10, 20 ...),
// then the view refreshed; the project is left unmodified.
void setTables(MainWindowKit& k, const std::vector<Strings>& volumes) {
    FDATA forms;
    for (std::size_t t = 0; t < volumes.size(); ++t) {
        // The set starts empty and grows by one form a turn, so the form just appended has index
        // t. Volumes {"0", "4", "8"} become the rows 0/0, 10/4 and 20/8 of a form titled by its
        // position, "t1" for the first.
        forms.AppendForm();
        FORMA& f = forms.Form(static_cast<int>(t));
        f.Clear();
        f.SetTitle("t" + std::to_string(t + 1));
        for (std::size_t r = 0; r < volumes[t].size(); ++r)
            f.AppendRow(std::to_string(10 * r), volumes[t][r]);
    }
    // The tables come in by AcceptEdited and are then saved, because the save is what leaves the
    // project unmodified; the tests rely on that when they check Modified() or expect no save
    // prompt. The name stays "/x/tanks.fs" although the file goes to the kit's own directory.
    EPROJECT& p = k.main->Project();
    p.Clear();
    p.SetName("/x/tanks.fs");
    p.AcceptEdited(forms);
    std::string path = (k.dir / "saved.fs").string();
    p.Save(path);
    k.main->Refresh();
}

// Runs a command that may bring up a modal window; the window, if one comes, is rejected.
bool runRejecting(const std::function<void()>& run) {
    uitest::NextModal next(nullptr, [](QWidget*) { uitest::RejectAllModals(); });
    run();
    return next.Seen();
}

bool runRejectingModals(MainWindowKit& k, const char* command) {
    return runRejecting([&] { k.Trigger(command); });
}

}  // namespace

class TestPrjForm : public QObject {
    Q_OBJECT

private slots:
    void startUp() {
        MainWindowKit k({}, 100, false, true);
        QCOMPARE(k.main->windowTitle(), QString("Zemtab 1.03"));
        QVERIFY(k.Timer1()->isActive());
        QCOMPARE(k.Timer1()->interval(), 1000);
        QVERIFY(!gridShown(k));
        QCOMPARE(panelText(k, "ProjPanel0"), QString("ПРОЕКТ"));
        QCOMPARE(panelText(k, "UnitPanel0"), QString("ОРТАНА"));
        QCOMPARE(panelText(k, "UnitPanel1"), QString("?"));
        QCOMPARE(panelText(k, "UnitPanel2"), QString());
        for (const char* off :
             {"NFormWrite", "NUnitWrite", "NUnitCompare", "NTabEdit", "NTabPaste"})
            QVERIFY2(!k.Enabled(off), off);
        for (const char* on :
             {"NPrjNew", "NFormRead", "NUnitRead", "NUnitDelete", "NLink", "Nfolder", "NExit"})
            QVERIFY2(k.Enabled(on), on);
        QVERIFY(!k.main->findChild<QMenu*>("NTab")->menuAction()->isEnabled());
        QVERIFY(k.traffic->isHidden());

        // The menu bar's captions keep their blanks.
        QStringList captions;
        for (QAction* a : k.main->menuBar()->actions()) captions << uitest::Shown(a->text());
        QCOMPARE(captions,
                 QStringList({"Проект    ", "Таблица       ", "Параметры      ", "Справка"}));
        QCOMPARE(k.main->findChild<QMenu*>("NHelp")->actions().size(), 0);

        // The toolbar: six buttons with their tooltips, also as accessible descriptions.
        QStringList tips;
        for (QAction* a : k.main->findChild<QToolBar*>("ToolBar1")->actions()) {
            if (a->toolTip().isEmpty() || qobject_cast<QWidgetAction*>(a) != nullptr) continue;
            tips << a->toolTip();
            auto* button = qobject_cast<QToolButton*>(
                k.main->findChild<QToolBar*>("ToolBar1")->widgetForAction(a));
            QVERIFY(button != nullptr);
            QCOMPARE(button->accessibleDescription(), a->toolTip());
            QVERIFY(!button->icon().isNull());
        }
        QCOMPARE(tips, QStringList({"Новый проект", "Чтение из формы", "Чтение из Ортаны",
                                    "Контроль таблиц", "Запись в Ортану", "Запись в форму"}));

        auto* grid = k.main->findChild<QTableView*>("TabGrid");
        QStringList headers;
        for (int c = 0; c < 5; ++c)
            headers << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers,
                 QStringList({"Канал", "Контроль", "Взлив (мм)", "Ёмкость (л)", "Заголовок"}));
        QCOMPARE(grid->verticalHeader()->defaultSectionSize(), 18);
    }

    // The unit commands stay enabled while the lock-out runs, as startUp checks, so it is the
    // command itself that drops the request. That is why the test looks for missing effects (no
    // prompt, no panel text, no traffic) and not for a disabled action.
    void unitCommandsWaitOutTheLockOut() {
        MainWindowKit k({}, 50, false, true);
        // Within the first second: nothing at all, not even the status bar.
        k.Trigger("NUnitDelete");
        k.Trigger("NUnitRead");
        QVERIFY(k.prompt.shown.empty());
        QCOMPARE(panelText(k, "UnitPanel2"), QString());
        QCOMPARE(k.traffic->TrafficLines(), 0);
        // The wait processes events, without which Timer1 could not fire. Its interval is 1000 ms,
        // so 3000 ms leaves room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!k.Timer1()->isActive(), 3000);
        // Delete runs without confirmation, also with an empty project; no unit answers.
        k.Trigger("NUnitDelete");
        QCOMPARE(k.prompt.shown, Strings{"Ошибка связи"});
        QCOMPARE(panelText(k, "UnitPanel1"), QString("?"));
        QCOMPARE(panelText(k, "UnitPanel2"), QString("Ошибка связи"));
        QVERIFY(k.traffic->TrafficLines() > 0);
        // The lock-out runs again after it.
        QVERIFY(k.Timer1()->isActive());
        // The line count is taken after the first delete has failed; an equal count after the
        // second trigger shows that nothing was sent in the meantime.
        const int lines = k.traffic->TrafficLines();
        k.Trigger("NUnitDelete");
        QCOMPARE(k.traffic->TrafficLines(), lines);
        QCOMPARE(k.prompt.shown.size(), std::size_t{1});
    }

    // A port that cannot be opened: the box keeps "Ошибка связи" and says below it which device
    // and why, so that a wrong port is told from a dead unit.
    void portThatCannotBeOpenedIsNamed() {
        kit::test::TempDir dir;
        // The path lies in a fresh temporary directory and is not created, so opening it fails for
        // the plain reason that there is no such device.
        const std::string missing = (dir / "ttyS1").string();
        MainWindowKit k(missing);
        k.Trigger("NUnitDelete");
        QCOMPARE(k.prompt.shown, Strings{"Ошибка связи"});
        QCOMPARE(k.prompt.details, Strings{missing + ": нет такого устройства"});
        // The panel keeps the short text; the device and the reason go only into the details of
        // the box.
        QCOMPARE(panelText(k, "UnitPanel2"), QString("Ошибка связи"));
    }

    // A failed read does not bring the former tables back: the project ends with no tables, the
    // grid is hidden and writing a form is disabled, since there is nothing left to write.
    void failedReadEmptiesTheProject() {
        MainWindowKit k;
        setTables(k, {{"0", "1", "2"}});
        k.Trigger("NUnitRead");
        QCOMPARE(k.prompt.shown, Strings{"Ошибка связи"});
        QCOMPARE(k.main->Project().Count(), 0);
        QVERIFY(!gridShown(k));
        // The project bar keeps the former name.
        QCOMPARE(panelText(k, "ProjPanel1"), QString("/x/tanks.fs"));
        QVERIFY(!k.Enabled("NFormWrite"));
    }

    void failedWriteAndCompareLeaveTheProject() {
        MainWindowKit k;
        setTables(k, {{"0", "1", "2"}, {"0", "5", "9"}});
        k.Trigger("NUnitWrite");
        k.EndLockOut();
        k.Trigger("NUnitCompare");
        // The backup read before the write fails, so the write does not start; the compare
        // fails; no compare message.
        QCOMPARE(
            k.prompt.shown,
            (Strings{"Ошибка связи", "Резервная копия таблиц Ортаны не снята, запись не начата.",
                     "Ошибка связи"}));
        QCOMPARE(k.main->Project().Count(), 2);
        QVERIFY(!k.main->Project().Modified());
    }

    void newProjectAndTheSavePrompt_data() {
        // The answer travels through the table as an int and is turned back into a PromptAnswer
        // where it is queued.
        QTest::addColumn<int>("answer");  // PromptAnswer
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("tables");  // after the command
        QTest::addColumn<bool>("saved");
        // The project has two tables when the prompt comes, so 2 in the tables column means the
        // command stopped and 1 means that a new project with its single table took over.
        QTest::newRow("cancel stops") << int(PromptAnswer::Cancel) << "" << 2 << false;
        QTest::newRow("no goes on unsaved") << int(PromptAnswer::No) << "" << 1 << false;
        QTest::newRow("yes, save dialog cancelled, stops")
            << int(PromptAnswer::Yes) << "" << 2 << false;
        // The typed name is p.txt but the file looked for is p.fs, because the save puts the
        // form's extension in place of the typed one.
        QTest::newRow("yes, saved, goes on") << int(PromptAnswer::Yes) << "p.txt" << 1 << true;
    }
    void newProjectAndTheSavePrompt() {
        QFETCH(int, answer);
        QFETCH(QString, file);
        QFETCH(int, tables);
        QFETCH(bool, saved);
        MainWindowKit k;
        k.Trigger("NPrjNew");  // not modified yet: no question
        QVERIFY(k.prompt.shown.empty());
        QCOMPARE(k.main->Project().Count(), 1);
        QCOMPARE(k.main->Project().Name(), std::string("NONAME"));
        QVERIFY(k.main->Project().Modified());
        QVERIFY(gridShown(k));
        QCOMPARE(panelText(k, "ProjPanel1"), QString("NONAME"));
        // The second table makes the two outcomes distinguishable: with one table before and one
        // after, a stopped command would look like one that went on.
        k.Trigger("NTabNew");
        QCOMPARE(k.main->Project().Count(), 2);

        k.prompt.answers.push_back(PromptAnswer(answer));
        // The row with Yes and no name leaves the file queue empty, which the scripted prompt
        // answers as a cancelled dialog.
        if (!file.isEmpty()) k.prompt.files.push_back((k.dir / file.toStdString()).string());
        k.Trigger("NPrjNew");
        // Only the first entry is compared, because in the rows answered with Yes the file choice
        // is recorded behind the question.
        QCOMPARE(k.prompt.shown.front(), std::string("Сохранить проект?"));
        QCOMPARE(k.main->Project().Count(), tables);
        // The save writes the form format under the form's extension.
        QCOMPARE(std::filesystem::exists(k.dir / "p.fs"), saved);
    }

    void failedSaveKeepsTheOldFileAndStops() {
        MainWindowKit k;
        k.Trigger("NPrjNew");
        // One table from the new project and fifteen more make sixteen, enough content to run over
        // the 64 byte limit set below, while the 15 bytes of the old file stay under it.
        for (int i = 0; i < 15; ++i) k.Trigger("NTabNew");
        const std::string old = "# old\r\n|0 1 2\r\n";
        kit::test::WriteFile(k.dir / "p.fs", old);
        // A file size limit the new content does not fit in, and a process that takes the
        // write's error rather than the signal.
        rlimit before{};
        ::getrlimit(RLIMIT_FSIZE, &before);
        // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged
        // process can raise the soft one again afterwards.
        rlimit small = before;
        small.rlim_cur = 64;
        // SIGXFSZ ends the process by default; once it is ignored, the write beyond the limit
        // returns an error that the save can report.
        auto* previous = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &small);
        k.prompt.answers.push_back(PromptAnswer::Yes);
        k.prompt.files.push_back((k.dir / "p.fs").string());
        k.Trigger("NPrjNew");
        ::setrlimit(RLIMIT_FSIZE, &before);
        // Limit and signal handling are both restored before the first check, because a failing
        // QCOMPARE returns at once and would leave them in force for the tests that follow.
        std::signal(SIGXFSZ, previous);
        // The old bytes must be there unchanged: a save that emptied or partly overwrote the file
        // before failing would show here.
        QCOMPARE(kit::test::ReadFile(k.dir / "p.fs"), old);
        QCOMPARE(k.prompt.shown.back(), std::string("Невозможно записать файл!"));
        // Not saved: the command stopped and the project still counts as modified.
        QCOMPARE(k.main->Project().Count(), 16);
        QVERIFY(k.main->Project().Modified());
    }

    void writeToFormProposesTheProjectName() {
        MainWindowKit k;
        k.Trigger("NPrjNew");
        QVERIFY(k.Enabled("NFormWrite"));
        // The chosen name ends in .fs1 and the file appears as out.fs, so the extension is
        // replaced and not added behind it.
        k.prompt.files.push_back((k.dir / "out.fs1").string());
        k.Trigger("NFormWrite");
        QVERIFY(std::filesystem::exists(k.dir / "out.fs"));
        QVERIFY(!k.main->Project().Modified());
        // Saved: the next command asks nothing.
        k.Trigger("NPrjNew");
        // The single entry is the file choice of the write. Neither NPrjNew asked anything: the
        // first met an unmodified project, the second a saved one.
        QCOMPARE(k.prompt.shown.size(), std::size_t{1});
    }

    // "Запись в форму" asks about replacing a file for the name actually written (the project's
    // extension put on what was typed), inside the dialog; No keeps the dialog open and the file
    // untouched, Yes replaces it. A name whose file does not exist asks nothing.
    void saveDialogAsksForTheFileActuallyWritten_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("replace");
        // The three spellings lead to the same file: "proj" gets the extension, "proj.txt" has its
        // own replaced and "proj.fs" stays as typed. With No and Yes for each this makes six rows.
        for (const char* typed : {"proj", "proj.txt", "proj.fs"}) {
            QTest::addRow("%s, no", typed) << typed << false;
            QTest::addRow("%s, yes", typed) << typed << true;
        }
    }
    void saveDialogAsksForTheFileActuallyWritten() {
        QFETCH(QString, typed);
        QFETCH(bool, replace);
        kit::test::TempDir dir;
        const std::string target = (dir / "proj.fs").string();
        kit::test::WriteFile(target, "old");
        // This test uses the real Qt dialogs in place of the scripted prompt, because the question
        // about replacing comes up inside the save dialog. The prompt is declared before its guard
        // and the window, so it is destroyed after both.
        QtPrompt boxes;
        PromptGuard boxesInUse(boxes);
        TPrjForm main;
        boxes.SetParent(&main);
        // New leaves the project modified, so the later check of Modified() can tell a completed
        // write from one that was refused.
        main.Project().New();
        main.Refresh();
        main.show();
        uitest::SaveDialogAnswer answer;
        // WriteForm blocks while its dialog is open, so the handler that types the name and
        // answers the question is set up first and leaves its findings in answer.
        uitest::NextModal dialog(nullptr, [&](QWidget* w) {
            answer = uitest::TypeIntoSaveDialog(w, QString::fromStdString(dir.Path().string()),
                                                typed, replace);
        });
        // If the handler does not finish the dialog, the timer rejects the open windows after 15
        // seconds; the test then fails in its checks and does not hang.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { uitest::RejectAllModals(); });
        guard.start(15000);
        const bool written = main.WriteForm();
        guard.stop();
        QVERIFY(answer.dialog);
        QVERIFY(answer.asked);
        QCOMPARE(answer.question, QString(kReplaceFile));
        QCOMPARE(answer.file, QString::fromStdString(target));
        QCOMPARE(written, replace);
        // No leads back to the dialog and not out of it, so three results go together: the dialog
        // stayed open, WriteForm returned false and the file still holds "old".
        QCOMPARE(answer.stayedOpen, !replace);
        QCOMPARE(kit::test::ReadFile(target) == "old", !replace);
        QCOMPARE(main.Project().Modified(), !replace);
        // The directory must hold exactly one entry, in both rows. A file under the name as typed,
        // such as proj.txt, or a temporary file left behind would raise the count.
        QCOMPARE(std::distance(std::filesystem::directory_iterator(dir.Path()),
                               std::filesystem::directory_iterator()),
                 1);

        // A name whose file does not exist yet: written at once under its final name.
        uitest::NextModal again(nullptr, [&](QWidget* w) {
            answer = uitest::TypeIntoSaveDialog(w, QString::fromStdString(dir.Path().string()),
                                                "other.txt", false);
        });
        main.Project().AppendForm();
        QVERIFY(main.WriteForm());
        // The handler has assigned answer anew, so asked is the result of this second dialog and
        // not left over from the first.
        QVERIFY(!answer.asked);
        QVERIFY(std::filesystem::exists(dir / "other.fs"));
    }

    void fileDialogsStartInTheFormsFolder() {
        // A prompt that also keeps the hints the window gives its file dialogs.
        struct HintedPrompt : ScriptedPrompt, FileDialogHints {
            // Keeps the hints in the order in which the dialogs are opened, so the checks below
            // can address them by position.
            void NextFileDialog(const FileDialogHint& hint) override { hints.push_back(hint); }
            std::vector<FileDialogHint> hints;
        } hinted;
        MainWindowKit k;
        // The guard comes after the kit, so the questions of the window below go to this prompt
        // and not to the kit's. The kit only lends its directory and its other windows.
        PromptGuard guard(hinted);
        TPrjForm main;
        main.SetWindows(*k.editor, *k.editBox, *k.importer, *k.traffic, *k.settings);
        // The setting is given a file name and keeps just the folder with its closing slash;
        // "any.fs" is dropped.
        k.settings->SetFormsFolder((k.dir / "any.fs").string());
        const std::string folder = k.dir.Path().string() + "/";
        QCOMPARE(k.settings->FormsFolder(), folder);

        main.findChild<QAction*>("NPrjNew")->trigger();
        // No file is queued, so both writes end as cancelled dialogs; the hint has been recorded
        // by then, which is what counts here. The name is changed between them to see the proposal
        // follow the project.
        main.findChild<QAction*>("NFormWrite")->trigger();
        main.Project().SetName(kUnitProjectName);
        main.findChild<QAction*>("NFormWrite")->trigger();
        hinted.answers = {PromptAnswer::No};
        main.findChild<QAction*>("NFormRead")->trigger();  // the save prompt, then the form
        main.findChild<QAction*>("Nfolder")->trigger();
        // Two writes, one read and one folder choice make four hints; the save prompt answered
        // with No in between is a plain question and adds none.
        QCOMPARE(hinted.hints.size(), std::size_t{4});
        QCOMPARE(hinted.hints[0].name, std::string("NONAME.fs"));
        QCOMPARE(hinted.hints[1].name, std::string("Ортана.fs"));
        // A dialog for reading proposes no file name, as there is no project file it would have to
        // match; the folder is set for it all the same.
        QCOMPARE(hinted.hints[2].name, std::string());
        for (const FileDialogHint& h : hinted.hints) QCOMPARE(h.folder, folder);
        QVERIFY(!hinted.hints[2].chooseFolder);
        QVERIFY(hinted.hints[3].chooseFolder);
        // QtFilter turns bar-separated pairs of caption and patterns into Qt's form: semicolons
        // between patterns become blanks, the patterns go into parentheses after the caption, and
        // pairs are joined by two semicolons. "B|*.b;*.c" thus becomes "B (*.b *.c)".
        QCOMPARE(QtFilter(kFormFilter), std::string("Формы (fs, fs1, fs2, f1) (*.FS* *.F1)"));
        QCOMPARE(QtFilter("A|*.a|B|*.b;*.c"), std::string("A (*.a);;B (*.b *.c)"));
    }

    // "Отчёт..." in "Проект    " before its separator, with the project's tables only; its save
    // dialog proposes the project's name with ".pdf".
    void reportMenuItem() {
        struct HintedPrompt : ScriptedPrompt, FileDialogHints {
            void NextFileDialog(const FileDialogHint& hint) override { hints.push_back(hint); }
            std::vector<FileDialogHint> hints;
        } hinted;
        MainWindowKit k;
        PromptGuard guard(hinted);
        TPrjForm main;
        main.SetWindows(*k.editor, *k.editBox, *k.importer, *k.traffic, *k.settings);
        QStringList items;
        for (QAction* a : main.findChild<QMenu*>("NPrj")->actions())
            items << (a->isSeparator() ? QString("|") : uitest::Shown(a->text()));
        QCOMPARE(items, QStringList({"Новый", "Файл-форма", "Ортана", "Отчёт...", "|", "Выход"}));
        auto* report = main.findChild<QAction*>("NReport");
        QVERIFY(!report->isEnabled());

        main.findChild<QAction*>("NPrjNew")->trigger();
        QVERIFY(report->isEnabled());
        main.Project().SetName((k.dir / "tanks.fs").string());
        const std::string pdf = (k.dir / "chosen.pdf").string();
        hinted.files = {pdf, ""};
        report->trigger();
        QCOMPARE(hinted.hints.back().name, (k.dir / "tanks.pdf").string());
        QVERIFY(kit::test::ReadFile(pdf).rfind("%PDF-", 0) == 0);
        QCOMPARE(hinted.shown, Strings{""});  // the file choice alone
        // Where it went is said in the project bar, which a screen reader reads.
        QCOMPARE(main.findChild<QStatusBar*>("ProjBar")->currentMessage(),
                 QString::fromStdString("Отчёт записан: " + pdf));
        QCOMPARE(QAccessible::queryAccessibleInterface(main.findChild<QStatusBar*>("ProjBar"))
                     ->text(QAccessible::Name),
                 QString::fromStdString("Отчёт записан: " + pdf));
        // A name typed without ".pdf" gets it, so that the project's own file, typed by mistake,
        // stays as it was; a project whose file is named ".pdf" is never written over.
        kit::test::WriteFile(k.dir / "tanks.fs", "project");
        QCOMPARE(hinted.hints.back().finalName("typed"), std::string("typed.pdf"));
        hinted.files = {(k.dir / "tanks.fs").string()};
        report->trigger();
        QCOMPARE(kit::test::ReadFile(k.dir / "tanks.fs"), std::string("project"));
        QVERIFY(kit::test::ReadFile(k.dir / "tanks.fs.pdf").rfind("%PDF-", 0) == 0);
        kit::test::WriteFile(k.dir / "old.pdf", "project");
        main.Project().SetName((k.dir / "old.pdf").string());
        hinted.files = {(k.dir / "." / "old.pdf").string()};
        hinted.shown.clear();
        report->trigger();
        QCOMPARE(hinted.shown, (Strings{"", "Невозможно записать файл!"}));
        QCOMPARE(kit::test::ReadFile(k.dir / "old.pdf"), std::string("project"));
        main.Project().SetName((k.dir / "tanks.fs").string());
        // Cancelled: nothing written.
        std::filesystem::remove(pdf);
        hinted.shown.clear();
        report->trigger();
        QCOMPARE(hinted.shown, Strings{""});
        QVERIFY(!std::filesystem::exists(pdf));
        // A file that cannot be written: the usual message.
        kit::test::WriteFile(k.dir / "blocker", "");
        hinted.files = {(k.dir / "blocker" / "r.pdf").string()};
        hinted.shown.clear();
        report->trigger();
        QCOMPARE(hinted.shown, (Strings{"", "Невозможно записать файл!"}));

        main.Project().Clear();
        main.Refresh();
        QVERIFY(!report->isEnabled());
    }

    // Follows one list through the commands: t1, t2, t3, then t1, t2, blank, t3 after the insert,
    // then t1, blank, t3, then t1, t3, and finally t1 alone.
    void tableCommands() {
        MainWindowKit k;
        setTables(k, {{"0", "1", "2"}, {"0", "3", "6"}, {"0", "4", "8"}});
        auto* grid = k.main->findChild<QTableView*>("TabGrid");
        grid->setCurrentIndex(grid->model()->index(2, kColTitle));
        k.Trigger("NTabInsert");
        QCOMPARE(k.main->Project().Count(), 4);
        // The new table took row 2, where the selection was, and t3 moved on to row 3; the
        // selection itself goes back to the first row.
        QCOMPARE(k.main->Project().Title(3), std::string("t3"));
        QCOMPARE(currentRow(k), 0);
        QVERIFY(k.main->Project().Modified());

        grid->setCurrentIndex(grid->model()->index(1, kColTitle));
        k.prompt.answers = {PromptAnswer::Cancel};
        k.Trigger("NTabDelete");
        QCOMPARE(k.main->Project().Count(), 4);
        k.prompt.answers = {PromptAnswer::Ok};
        grid->setCurrentIndex(grid->model()->index(1, kColTitle));
        k.Trigger("NTabDelete");
        QCOMPARE(k.main->Project().Count(), 3);
        // With t2 gone, the blank table that was inserted before t3 has moved up into row 1.
        QCOMPARE(k.main->Project().Title(1), std::string(""));
        // The question keeps its text and names the table below it.
        QCOMPARE(k.prompt.shown, (Strings{"Удалить таблицу?", "Удалить таблицу?"}));
        QCOMPARE(k.prompt.details, (Strings{"Канал 2: «t2»", "Канал 2: «t2»"}));
        // The channel number is the row counted from 1, so t3 now stands on channel 3. Level and
        // volume are those of its last row, 20 and 8.
        QCOMPARE(cell(k, 2, kColChannel), QString("3"));
        QCOMPARE(cell(k, 2, kColLevel), QString("20"));
        QCOMPARE(cell(k, 2, kColVolume), QString("8"));
        // The selection stays on the row that took the deleted table's place, so a second delete
        // takes that table, not table 1; the last row's delete leaves the new last row selected.
        QCOMPARE(currentRow(k), 1);
        k.prompt.answers = {PromptAnswer::Ok};
        k.Trigger("NTabDelete");
        // This is the blank table: without a title the details hold the channel alone, with no
        // empty quotation marks behind it.
        QCOMPARE(k.prompt.details.back(), std::string("Канал 2"));
        QCOMPARE(k.main->Project().Count(), 2);
        QCOMPARE(k.main->Project().Title(0), std::string("t1"));
        QCOMPARE(k.main->Project().Title(1), std::string("t3"));
        QCOMPARE(currentRow(k), 1);
        k.prompt.answers = {PromptAnswer::Ok};
        k.Trigger("NTabDelete");
        QCOMPARE(k.prompt.details.back(), std::string("Канал 2: «t3»"));
        QCOMPARE(k.main->Project().Count(), 1);
        QCOMPARE(currentRow(k), 0);
    }

    // The two ends of the table count. At sixteen neither appending nor inserting does anything,
    // and the project is not marked as modified by the attempt.
    void sixteenTablesAndTheLastTable() {
        MainWindowKit k;
        setTables(k, std::vector<Strings>(16, Strings{"0", "1", "2"}));
        k.Trigger("NTabNew");
        k.Trigger("NTabInsert");
        QCOMPARE(k.main->Project().Count(), 16);
        QVERIFY(!k.main->Project().Modified());

        setTables(k, {{"0", "1", "2"}});
        // With a single table the question is still asked and answered with Ok, yet the table
        // stays and the project remains unmodified: a delete does not leave a project without
        // tables.
        k.prompt.answers = {PromptAnswer::Ok};
        k.Trigger("NTabDelete");
        QCOMPARE(k.prompt.shown, Strings{"Удалить таблицу?"});
        QCOMPARE(k.main->Project().Count(), 1);
        QVERIFY(!k.main->Project().Modified());
    }

    // The copied table lives apart from the list of tables, so replacing the project and even
    // emptying it leave the paste command enabled.
    void clipboardSurvivesNewProject() {
        MainWindowKit k;
        setTables(k, {{"0", "1", "2"}, {"0", "7", "9"}});
        QVERIFY(!k.Enabled("NTabPaste"));
        auto* grid = k.main->findChild<QTableView*>("TabGrid");
        grid->setCurrentIndex(grid->model()->index(1, kColTitle));
        k.Trigger("NTabCopy");
        QVERIFY(k.Enabled("NTabPaste"));
        k.Trigger("NPrjNew");
        QVERIFY(k.Enabled("NTabPaste"));
        // Paste overwrites the selected table and therefore asks first. The target is the blank
        // table of the new project, so the details name channel 1 without a title.
        k.prompt.answers = {PromptAnswer::Ok};
        k.Trigger("NTabPaste");
        QCOMPARE(k.prompt.shown.back(), std::string("Заместить таблицу?"));
        QCOMPARE(k.prompt.details.back(), std::string("Канал 1"));
        QCOMPARE(k.main->Project().Title(0), std::string("t2"));
        // The volume column shows the last volume of the copied table {0, 7, 9}, so the rows were
        // pasted along with the title.
        QCOMPARE(cell(k, 0, kColVolume), QString("9"));
        // A failed read empties the project; the slot keeps its table.
        k.prompt.answers = {PromptAnswer::No};
        // The project is modified at this point, so the read asks the save prompt first; the No
        // queued above lets it go on to the unit.
        k.Trigger("NUnitRead");
        QCOMPARE(k.main->Project().Count(), 0);
        QVERIFY(k.Enabled("NTabPaste"));
        QCOMPARE(k.main->Project().Clipboard().form.Title(), std::string("t2"));
    }

    void checkMarksAndTheWriteCommand_data() {
        QTest::addColumn<QString>("third");  // the third volume after 0, 0
        QTest::addColumn<QString>("mark");
        QTest::addColumn<bool>("writable");
        // With the volumes 0, 0, x the second difference is x - 2*0 + 0 = x, so the third volume
        // sets the tested value directly: 127 is the last one marked "OK " and 128 the first
        // marked "OK*".
        QTest::newRow("difference 127") << "127"
                                        << "OK " << true;
        QTest::newRow("difference 128") << "128"
                                        << "OK*" << true;
        QTest::newRow("no number") << "abc"
                                   << "-" << false;
    }
    void checkMarksAndTheWriteCommand() {
        QFETCH(QString, third);
        QFETCH(QString, mark);
        QFETCH(bool, writable);
        MainWindowKit k;
        // The first table rises evenly, its second difference is 0 and its mark is "OK " in all
        // three rows, so what changes comes from the second table.
        setTables(k, {{"0", "1", "2"}, {"0", "0", third.toStdString()}});
        QCOMPARE(cell(k, 0, kColCheck), QString("OK "));
        QCOMPARE(cell(k, 1, kColCheck), mark);
        // A table marked "OK*" can still be written; one marked "-" disables the write for the
        // whole project although the other table is fine. Comparing stays possible in both cases.
        QCOMPARE(k.Enabled("NUnitWrite"), writable);
        QVERIFY(k.Enabled("NUnitCompare"));
    }

    void negativeSecondDifferences_data() {
        QTest::addColumn<QString>("last");  // volumes 0, 100, 200, last
        QTest::addColumn<QString>("mark");
        // For 0, 100, 200, last the first second difference is 0 and the next is last - 2*200 +
        // 100. 172 gives -128, still "OK ", and 171 gives -129, marked "OK*". Together with the
        // positive rows the unmarked range runs from -128 to 127.
        QTest::newRow("difference -128") << "172"
                                         << "OK ";
        QTest::newRow("difference -129") << "171"
                                         << "OK*";
    }
    void negativeSecondDifferences() {
        QFETCH(QString, last);
        QFETCH(QString, mark);
        MainWindowKit k;
        setTables(k, {{"0", "100", "200", last.toStdString()}});
        QCOMPARE(cell(k, 0, kColCheck), mark);
    }

    // A title can be opened by Enter or by a double-click on its own column; a double-click on the
    // level must open nothing, although the same row is selected.
    void titleEditingNeedsNoSave_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("column");  // the cell double-clicked
        QTest::addColumn<bool>("opens");
        QTest::newRow("Enter") << "key" << int(kColTitle) << true;
        QTest::newRow("double-click on the title") << "click" << int(kColTitle) << true;
        QTest::newRow("double-click on the level") << "click" << int(kColLevel) << false;
    }
    void titleEditingNeedsNoSave() {
        QFETCH(QString, how);
        QFETCH(int, column);
        QFETCH(bool, opens);
        MainWindowKit k;
        setTables(k, {{"0", "1", "2"}, {"0", "3", "6"}});
        auto* grid = k.main->findChild<QTableView*>("TabGrid");
        // The second row is made current and not the first, so a box that took the wrong table
        // would show "t1" and fail the check of the field's text.
        grid->setCurrentIndex(grid->model()->index(1, kColTitle));
        grid->setFocus();
        bool filled = false;
        uitest::NextModal next(nullptr, [&](QWidget* box) {
            auto* field = box->findChild<QLineEdit*>();
            filled = field != nullptr && field->text() == "t2";
            if (field != nullptr) field->setText("Резервуар 2");
            // The Return key goes to the field if there is one and otherwise to the box, so that
            // the window gets a key to close on even when it is not the expected one.
            QTest::keyClick(field != nullptr ? static_cast<QWidget*>(field) : box, Qt::Key_Return);
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { uitest::RejectAllModals(); });
        guard.start(10000);
        if (how == "key") {
            QTest::keyClick(grid, Qt::Key_Return);
        } else {
            // visualRect gives coordinates of the viewport, so the mouse events below are sent to
            // the viewport and not to the grid.
            const QPoint at = grid->visualRect(grid->model()->index(1, column)).center();
            // The press the view takes the double-click's cell from, then the double-click.
            QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        }
        // Gives a box that opens late the chance to appear, which matters for the row that expects
        // none; checking at once could miss it.
        QTest::qWait(50);
        guard.stop();
        QCOMPARE(next.Seen(), opens);
        if (!opens) {
            QCOMPARE(k.main->Project().Title(1), std::string("t2"));
            return;
        }
        QVERIFY(filled);
        // The project holds its titles in code page 1251, so the expected text is converted first;
        // the grid turns it back into Unicode, which the next check compares.
        QCOMPARE(k.main->Project().Title(1), Cp1251FromUtf8("Резервуар 2"));
        QCOMPARE(cell(k, 1, kColTitle), QString("Резервуар 2"));
        // Renaming does not mark the project as modified, so the new project after it comes
        // without the save prompt.
        QVERIFY(!k.main->Project().Modified());
        k.Trigger("NPrjNew");
        QVERIFY(k.prompt.shown.empty());
    }

    void formsFolderIsStoredAtOnce() {
        MainWindowKit k;
        // The file part is cut off and the folder kept with its slash. The test does not create
        // this folder, so it need not exist to be stored.
        k.prompt.files.push_back("/srv/forms/any.name");
        k.Trigger("Nfolder");
        QCOMPARE(k.prompt.shown, Strings{"Открыть папку"});
        QCOMPARE(k.settings->FormsFolder(), std::string("/srv/forms/"));
        const std::string file = kit::test::ReadFile(k.dir / "zemtab.cfg");
        // The folder has 11 characters, and the twelfth byte compared is the zero that ends it in
        // the settings file. Reading the file itself shows that the value was written at once, not
        // when the program closes.
        QCOMPARE(file.substr(kFolderOffset, 12), std::string("/srv/forms/") + '\0');
        // Cancelled: nothing changes.
        k.Trigger("Nfolder");
        QCOMPARE(k.settings->FormsFolder(), std::string("/srv/forms/"));
    }

    // Three ways in which reading ends early: a bad file, a cancelled import and a cancelled save
    // prompt. The project must come out of each with the tables it had.
    void readFormStopsOrFailsWithoutImporting() {
        MainWindowKit k;
        setTables(k, {{"0", "1", "2"}});
        // A form without rows: reported, no import dialog, the project as it was.
        kit::test::WriteFile(k.dir / "bad.fs", "# title\r\n");
        k.prompt.files.push_back((k.dir / "bad.fs").string());
        QVERIFY(!runRejectingModals(k, "NFormRead"));
        QCOMPARE(k.prompt.shown.back(), std::string(" Ошибка формы! "));
        QCOMPARE(k.main->Project().Count(), 1);
        QCOMPARE(k.main->Project().Name(), std::string("/x/tanks.fs"));

        // The sample, its import dialog cancelled: the project as it was.
        k.prompt.files.push_back(kit::test::SourcePath("examples/tank.fs").string());
        // Here a modal window must come up; runRejectingModals cancels it and returns true, which
        // tells this case from the bad form above.
        QVERIFY(runRejectingModals(k, "NFormRead"));
        QCOMPARE(k.main->Project().Count(), 1);

        // A modified project and the save prompt cancelled: no file is asked for.
        k.Trigger("NTabNew");
        k.prompt.shown.clear();
        k.prompt.answers = {PromptAnswer::Cancel};
        k.prompt.files.push_back(kit::test::SourcePath("examples/tank.fs").string());
        QVERIFY(!runRejectingModals(k, "NFormRead"));
        QCOMPARE(k.prompt.shown, Strings{"Сохранить проект?"});
        // The queued name is still there, so the file dialog was not reached; had it been opened,
        // the name would have been taken from the queue.
        QCOMPARE(k.prompt.files.size(), std::size_t{1});
        QCOMPARE(k.main->Project().Count(), 2);
    }

    void readFormTakesCsvTables() {
        struct FilterPrompt : ScriptedPrompt {
            std::string ChooseFile(const std::string& title, const std::string& filter,
                                   bool forSaving) override {
                filters.push_back(filter);
                return ScriptedPrompt::ChooseFile(title, filter, forSaving);
            }
            std::vector<std::string> filters;
        } prompt;
        MainWindowKit k;
        PromptGuard guard(prompt);
        TPrjForm main;
        main.SetWindows(*k.editor, *k.editBox, *k.importer, *k.traffic, *k.settings);
        kit::test::WriteFile(k.dir / "bak.csv", "# Бак 7\nУровень, см;Объём, м3\n2;0,02\n0;0\n");
        prompt.files.push_back((k.dir / "bak.csv").string());
        uitest::NextModal next(nullptr, [](QWidget* dialog) {
            auto* ok = dialog->findChild<QPushButton*>("OkButton");
            QVERIFY(ok != nullptr && ok->isEnabled());
            ok->click();
        });
        main.findChild<QAction*>("NFormRead")->trigger();
        QVERIFY(next.Seen());
        QCOMPARE(prompt.filters, Strings{kReadFilter});
        QCOMPARE(QtFilter(kReadFilter),
                 std::string("Формы (fs, fs1, fs2, f1) (*.FS* *.F1);;Таблицы CSV (*.csv *.CSV)"));
        // Imported as a form file's table is: kind 1, 10 mm steps, its title kept.
        QCOMPARE(main.Project().Count(), 1);
        QCOMPARE(main.Project().Name(), (k.dir / "bak.csv").string());
        QCOMPARE(main.Project().Title(0), Cp1251FromUtf8("Бак 7"));
        QCOMPARE(main.Project().Forms().Form(0).Kind(), 1);
        QCOMPARE(main.Project().LastVolume(0), std::string("30"));
        // How the table was read is told before the import dialog opens.
        QVERIFY(!prompt.shown.empty());
        QCOMPARE(prompt.shown.back(), (k.dir / "bak.csv").string() +
                                          ": уровни см → мм ×10, объёмы м3 → л ×1000; 2 строки, "
                                          "уровни 0 … 20 мм; без округления");
    }

    // zemtab FILE: the file read as "Чтение из формы" reads the one chosen, a form file or a
    // CSV table, and one that cannot be read named below the message with the reason.
    void openFormReadsTheFileAsTheCommandDoes() {
        MainWindowKit k;
        const auto accept = [](QWidget* dialog) {
            auto* ok = dialog->findChild<QPushButton*>("OkButton");
            QVERIFY(ok != nullptr && ok->isEnabled());
            ok->click();
        };
        const std::string sample = kit::test::SourcePath("examples/tank.fs").string();
        {
            uitest::NextModal next(nullptr, accept);
            k.main->OpenForm(sample);
            QVERIFY(next.Seen());
        }
        QCOMPARE(k.main->Project().Name(), sample);
        QVERIFY(k.main->Project().Count() > 1);
        QVERIFY(k.prompt.files.empty());

        kit::test::WriteFile(k.dir / "bak.csv", "Уровень, мм;Объём, л\n0;0\n10;5\n");
        {
            uitest::NextModal next(nullptr, accept);
            k.main->OpenForm((k.dir / "bak.csv").string());
            QVERIFY(next.Seen());
        }
        QCOMPARE(k.main->Project().Name(), (k.dir / "bak.csv").string());
        QCOMPARE(k.main->Project().Count(), 1);

        const std::string missing = (k.dir / "missing.fs").string();
        QVERIFY(!runRejecting([&] { k.main->OpenForm(missing); }));
        QCOMPARE(k.prompt.shown.back(), std::string("Файл испорчен!"));
        QCOMPARE(k.prompt.details.back(), missing + ": нет такого файла или каталога");
        QVERIFY(!runRejecting([&] { k.main->OpenForm((k.dir / "tank").string()); }));
        QCOMPARE(k.prompt.shown.back(), std::string("Неизвестная форма!"));
        QCOMPARE(k.prompt.details.back(),
                 (k.dir / "tank").string() + ": имя без расширения формы (.fs, .fs1, .fs2, .f1)");
        QCOMPARE(k.main->Project().Name(), (k.dir / "bak.csv").string());
    }

    // Closing the window and the exit command go through the same prompt: Cancel keeps the window
    // open, No lets it close without saving. The two recorded questions show that neither way
    // skips it.
    void closingAsksTheSavePrompt() {
        MainWindowKit k;
        k.Trigger("NPrjNew");
        k.prompt.answers = {PromptAnswer::Cancel};
        k.main->close();
        QVERIFY(k.main->isVisible());
        k.prompt.answers = {PromptAnswer::No};
        k.Trigger("NExit");
        QVERIFY(!k.main->isVisible());
        QCOMPARE(k.prompt.shown, (Strings{"Сохранить проект?", "Сохранить проект?"}));
    }

    // Inside the process; the AT-SPI test reads the same names, and their changes, from outside.
    void panelsAreReadAsTheyShow() {
        MainWindowKit k;
        auto name = [&](const char* panel) {
            return QAccessible::queryAccessibleInterface(k.main->findChild<QLabel*>(panel))
                ->text(QAccessible::Name);
        };
        QCOMPARE(name("ProjPanel0"), QString("ПРОЕКТ"));
        QCOMPARE(name("UnitPanel0"), QString("ОРТАНА"));
        QCOMPARE(name("UnitPanel1"), QString("?"));
        QCOMPARE(name("UnitPanel2"), QString());
        k.Trigger("NPrjNew");
        QCOMPARE(name("ProjPanel1"), QString("NONAME"));
        // A long name is shortened in the panel and read whole.
        const std::string longName = "/srv/" + std::string(200, 'x') + "/tanks.fs";
        k.main->Project().SetName(longName);
        k.main->Refresh();
        QVERIFY(panelText(k, "ProjPanel1") != QString::fromStdString(longName));
        QCOMPARE(name("ProjPanel1"), QString::fromStdString(longName));
        // A wider window shows more of it.
        const int shown = panelText(k, "ProjPanel1").size();
        k.main->resize(1200, 600);
        QTRY_VERIFY(panelText(k, "ProjPanel1").size() > shown + 50);
        k.Trigger("NUnitDelete");
        QCOMPARE(name("UnitPanel2"), QString("Ошибка связи"));
    }

    // A screen reader reads what the window shows, never a widget's object name ("ToolBar1").
    void noControlIsReadByItsObjectName() {
        MainWindowKit k;
        QStringList objectNames;
        // Widgets without an object name are left out; their empty entry would match controls that
        // simply have no accessible name.
        for (const QWidget* w : k.main->findChildren<QWidget*>())
            if (!w->objectName().isEmpty()) objectNames << w->objectName();
        QStringList readAsObjectName;
        // A std::function gives the lambda a name by which it can call itself while walking down
        // the accessible tree.
        std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node,
                                                                   int depth) {
            // The depth limit ends the walk even if the tree should lead back into itself.
            if (node == nullptr || depth > 30) return;
            if (objectNames.contains(node->text(QAccessible::Name)))
                readAsObjectName << node->text(QAccessible::Name);
            // The grid's own name has been checked by now; its cells hold table data and are not
            // walked.
            if (node->role() == QAccessible::Table) return;
            for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), depth + 1);
        };
        walk(QAccessible::queryAccessibleInterface(k.main.get()), 0);
        // Compared with an empty list and not by a flag, so a failure shows the offending names.
        QCOMPARE(readAsObjectName, QStringList());
    }

    // The focus starts on the first toolbar button while the grid is hidden and moves into the
    // grid when tables come; Tab goes on from the grid to the toolbar and back.
    void focusStartsInTheWindow() {
        MainWindowKit k({}, 300);
        QApplication::setActiveWindow(k.main.get());
        QVERIFY(QTest::qWaitForWindowActive(k.main.get()));
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("ToolNPrjNew"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
        auto* grid = k.main->findChild<QTableView*>("TabGrid");
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
        QTest::keyClick(grid, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget()->objectName().startsWith("Tool"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
    }

    void standardShortcuts() {
        MainWindowKit k({}, 300);
        QVERIFY(QTest::qWaitForWindowActive(k.main.get()));
        const struct {
            const char* action;
            const char* keys;
            const char* text;
        } items[] = {{"NPrjNew", "Ctrl+N", "Новый"},
                     {"NFormRead", "Ctrl+O", "Чтение"},
                     {"NFormWrite", "Ctrl+S", "Запись"},
                     {"NExit", "Ctrl+Q", "Выход"}};
        for (const auto& i : items) {
            auto* a = k.main->findChild<QAction*>(i.action);
            QCOMPARE(a->shortcut(), QKeySequence(i.keys));
            QCOMPARE(uitest::Shown(a->text()), QString(i.text));
        }
        // Ctrl+N makes a new project; Ctrl+S saves it where the operator says.
        QTest::keyClick(k.main.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(k.main->Project().Count(), 1);
        const std::string saved = (k.dir / "keys.fs").string();
        k.prompt.files = {saved};
        QTest::keyClick(k.main.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(std::filesystem::exists(saved));
        QVERIFY(!k.main->Project().Modified());
        // Ctrl+O asks for a form file (here cancelled).
        QTest::keyClick(k.main.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(k.prompt.files.empty());

        // While a unit operation runs the keys do nothing.
        k.main->Project().New();
        k.main->Refresh();
        bool busySeen = false;
        QTimer::singleShot(50, [&] {
            busySeen = k.main->Busy();
            QTest::keyClick(k.main.get(), Qt::Key_N, Qt::ControlModifier);
            QTest::keyClick(k.main.get(), Qt::Key_Q, Qt::ControlModifier);
        });
        k.prompt.shown.clear();
        k.Trigger("NUnitDelete");
        QVERIFY(busySeen);
        QCOMPARE(k.prompt.shown, Strings{"Ошибка связи"});
        QVERIFY(k.main->isVisible());

        // Ctrl+Q goes through the save prompt.
        k.prompt.answers = {PromptAnswer::Cancel};
        QTest::keyClick(k.main.get(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(k.main->isVisible());
        k.prompt.answers = {PromptAnswer::No};
        QTest::keyClick(k.main.get(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!k.main->isVisible());
        QCOMPARE(k.prompt.shown,
                 (Strings{"Ошибка связи", "Сохранить проект?", "Сохранить проект?"}));
    }

    // The main window is hidden while the table editor is open and comes back when it closes.
    // Closing without a change must leave the project unmodified, so merely looking at the tables
    // brings no save prompt later.
    void checkTablesHandsTheEditorACopy() {
        MainWindowKit k;
        setTables(k, {{"0", "1", "2"}});
        bool mainHidden = false;
        uitest::NextModal next(nullptr, [&](QWidget* editor) {
            // Noted while the editor is open, as the main window is visible again by the time
            // Trigger returns.
            mainHidden = k.main->isHidden();
            editor->close();
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { uitest::RejectAllModals(); });
        guard.start(10000);
        k.Trigger("NTabEdit");
        guard.stop();
        QVERIFY(next.Seen());
        QVERIFY(mainHidden);
        QVERIFY(k.main->isVisible());
        // Nothing changed in the editor: the project is not modified.
        QVERIFY(!k.main->Project().Modified());
    }

    void gridFillsTheWindow() {
        MainWindowKit k;
        setTables(k, {{"0", "10"}, {"0", "20"}});
        auto* grid = k.main->findChild<QTableView*>("TabGrid");
        auto* bar = k.main->findChild<QStatusBar*>("ProjBar");
        auto* tools = k.main->findChild<QToolBar*>("ToolBar1");
        auto check = [&](QSize window) {
            k.main->resize(window);
            // The window system reports the new size; the layouts follow it at once.
            QTRY_COMPARE(k.main->size(), window.expandedTo(k.main->minimumSize()));
            QCoreApplication::sendPostedEvents();
            const QRect g(grid->mapTo(k.main.get(), QPoint(0, 0)), grid->size());
            const int barTop = bar->mapTo(k.main.get(), QPoint(0, 0)).y();
            const int toolsBottom = tools->mapTo(k.main.get(), QPoint(0, 0)).y() + tools->height();
            // Between the toolbar and the status bars, across the whole width.
            QVERIFY(g.top() - toolsBottom <= 6);
            QVERIFY(barTop - g.bottom() <= 2);
            QVERIFY(k.main->width() - g.right() <= 8);
            QVERIFY(g.width() >= 345 && g.height() >= 326);
            // The title column takes the width the others leave.
            const int columns = grid->horizontalHeader()->length();
            QVERIFY(grid->viewport()->width() - columns <= 1);
        };
        check(QSize(900, 760));
        QVERIFY(grid->height() > 560 && grid->width() > 860);
        check(QSize(100, 100));
        QCOMPARE(k.main->size(), k.main->minimumSize());
        QVERIFY(grid->height() >= 326 && grid->height() < 400);
        // Hidden with an empty project, the grid keeps its room: the bars stay at the bottom.
        k.main->resize(900, 760);
        QTRY_COMPARE(k.main->size(), QSize(900, 760));
        QCoreApplication::sendPostedEvents();
        const int barTop = bar->y();
        k.main->Project().Clear();
        k.main->Refresh();
        QCoreApplication::sendPostedEvents();
        QVERIFY(!gridShown(k));
        QCOMPARE(bar->y(), barTop);
    }
};

// Supplies main with the application object and runs the slots. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPrjForm)
#include "test_prjform.moc"
