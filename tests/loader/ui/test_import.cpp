// The import dialog over real form files in a temporary folder: the list and its marks, OK only
// when every table converts, title editing, the table editor, saving, and the save question on
// closing.
#include <QtTest>

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <filesystem>

#include "ModalDriver.h"
#include "loader/data/Fdata.h"
#include "loader/data/Prompt.h"
#include "loader/data/Text1251.h"
#include "loader/ui/EditDlg.h"
#include "loader/ui/EditTabForm.h"
#include "loader/ui/ImportDlg.h"
#include "loader/ui/ProjectModel.h"
#include "loader/ui/QtPrompt.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"

using namespace zemtab;
using namespace zemtab::ui;

namespace {

// Writes forms of the given kinds (rising volumes, titles "Т1", "Т2", ...) to folder/name with the
// extension of the first kind; returns the path written.
std::string writeForms(const std::filesystem::path& folder, const std::string& name,
                       const std::vector<int>& kinds, int rows = 12) {
    // Builds the file through FDATA itself, so a fixture has the layout the program writes; the
    // forms land in the file in the order of kinds.
    FDATA set;
    for (std::size_t t = 0; t < kinds.size(); ++t) {
        FORMA* f = set.OpenForm(kinds[t]);
        // Form titles are held in code page 1251 while this source is UTF-8, hence the conversion
        // here and in the checks that read a title back from the project.
        f->SetTitle(Cp1251FromUtf8("Т" + std::to_string(t + 1)));
        for (int i = 0; i < rows; ++i) {
            // Volumes rise with growing steps: i = 0, 1, 2, 3 gives 0, 13, 32, 57, and for kind 2
            // the same figures over 100, that is 0.00, 0.13, 0.32, 0.57. Tests that edit a volume
            // have to stay between its neighbours.
            const int v = 3 * i * i + 10 * i;
            // Kind 2 holds cubic metres: v/100 m³ keeps its steps within what the unit holds.
            f->AppendRow(std::to_string(kinds[t] == 4 ? 100 * i : 0),
                         kinds[t] == 2 ? QString::number(v / 100.0, 'f', 2).toStdString()
                                       : std::to_string(v));
        }
    }
    std::string path = (folder / name).string();
    // QVERIFY returns without a value, which a function returning a string cannot do; qFatal ends
    // the whole run instead, so no test goes on without its fixture.
    if (!set.Write(path)) qFatal("cannot write the fixture");
    return path;
}

// Types text into the modal edit box w and ends it with Enter.
void typeIntoBox(QWidget* w, const QString& text) {
    auto* field = w->findChild<QLineEdit*>("EdBox");
    // With the old text selected, the first character typed replaces it; otherwise the new text
    // would be added to what the box already held.
    field->selectAll();
    // Each character travels as the text of the key event under an unknown key code, so Cyrillic
    // input such as "Новый" needs no mapping to a key.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QTest::keyClick(field, Qt::Key_Return);
}

// One dialog with everything it depends on. The order of the members matters: the editor takes a
// reference to box, the dialog takes both, and destruction runs backwards, so the dialog goes
// first and prompt outlives the guard that refers to it.
struct Import {
    ScriptedPrompt prompt;
    PromptGuard guard{prompt};
    TEditDlg box;
    TEditTabForm editor{box};
    TImportDlg dialog{editor, box};

    QTableView* list() const { return dialog.findChild<QTableView*>("TabGrid"); }
    QPushButton* button(const char* name) const { return dialog.findChild<QPushButton*>(name); }
    int rows() const { return list()->model()->rowCount(); }
    // The mark is "OK " with a trailing blank for a table that converts and "-" for one that does
    // not; comparisons need the exact text.
    QString mark(int row) const { return list()->model()->index(row, kColCheck).data().toString(); }
    QString title(int row) const {
        return list()->model()->index(row, kColTitle).data().toString();
    }
    // Searches all messages recorded since the fixture was built and matches the whole text. It
    // cannot tell one question from two; tests that care about the number compare prompt.shown
    // itself.
    bool asked(const std::string& text) const {
        return std::find(prompt.shown.begin(), prompt.shown.end(), text) != prompt.shown.end();
    }
};

}  // namespace

// Qt Test runs the private slots as the test functions, so a new test needs its declaration here
// as well as its body below.
class TestImport : public QObject {
    Q_OBJECT

private slots:
    void listAndCaption();
    void correctingATableEnablesOk();
    void emptyFile();
    void renamingAloneAsksNothing();
    void changedTableAsksOnClosing();
    void savingKeepsTheKindsExtension();
    void failedSaveKeepsTheDialogOpen();
    void listGrowsWithTheDialog();
    void saveDialogAsksForTheFileActuallyWritten();
    void keyboardReachesEveryButton();
    void escapeAndCloseEndItAsCancel();
};

// Opens one dialog twice, first with ten tables and then with three, so rows or a caption left
// over from the first file would show up in the second run.
void TestImport::listAndCaption() {
    kit::test::TempDir dir;
    // The parentheses matter: this is ten forms of kind 1, whereas braces would give two forms, of
    // kinds 10 and 1.
    const std::string ten = writeForms(dir.Path(), "ten.fs", std::vector<int>(10, 1));
    const std::string three = writeForms(dir.Path(), "three.fs", {1, 1, 1});
    Import im;
    // Before it is opened the dialog has a neutral caption; the path of the loaded file appears in
    // it once it runs.
    QCOMPARE(im.dialog.windowTitle(), QString("Редактор формы"));
    QVERIFY(im.dialog.Project().Load(ten));
    // The lambda acts while the dialog is open and has to close it at the end. A check that fails
    // inside returns from the lambda alone and skips that closing click, so the outcome is checked
    // again after RunModal.
    auto run = uitest::RunModal(
        im.dialog,
        [&] {
            QCOMPARE(im.rows(), 10);
            QCOMPARE(im.dialog.windowTitle(), QString::fromStdString("Импорт " + ten));
            im.button("OkButton")->click();
        },
        false);
    QCOMPARE(run.result, int(QDialog::Accepted));

    QVERIFY(im.dialog.Project().Load(three));
    run = uitest::RunModal(
        im.dialog,
        [&] {
            QCOMPARE(im.rows(), 3);
            QCOMPARE(im.dialog.windowTitle(), QString::fromStdString("Импорт " + three));
            // Channels count from 1 and rows from 0, so the third row shows channel 3.
            QCOMPARE(im.list()->model()->index(2, kColChannel).data().toInt(), 3);
            QCOMPARE(im.title(1), QString("Т2"));
            QCOMPARE(im.mark(0), QString("OK "));
            QCOMPARE(im.list()->currentIndex().row(), 0);
            QVERIFY(im.button("OkButton")->isEnabled());
            im.button("CancelButton")->click();
        },
        false);
    QVERIFY(!run.hung);
    QCOMPARE(run.result, int(QDialog::Rejected));
    // Neither OK nor Cancel asks anything when the loaded forms were not changed.
    QVERIFY(im.prompt.shown.empty());
}

void TestImport::correctingATableEnablesOk() {
    kit::test::TempDir dir;
    // A file from the field whose fourth level is no number: that row reads as level 450 without
    // a volume.
    const std::string path = (dir.Path() / "bad.f1").string();
    // Each row holds a level and a volume, right-aligned in seven characters each. The volumes
    // follow 50·i², so at i = 3 the right pair is 3000 and 450, which is what the test types in
    // below.
    kit::test::WriteFile(path,
                         "\r\n\r\n# \r\n|      0      0\r\n|   1000     50\r\n|   2000    200\r\n"
                         "|    abc    450\r\n|   4000    800\r\n|   5000   1250");

    Import im;
    QVERIFY(im.dialog.Project().Load(path));
    // These flags are set inside nested lambdas, where a failed QVERIFY would leave just the
    // innermost one; they are checked in the outer lambda after the editor has closed.
    bool editorSeen = false;
    bool boxSeen = false;
    const auto run = uitest::RunModal(
        im.dialog,
        [&] {
            QCOMPARE(im.mark(0), QString("-"));
            QVERIFY(!im.button("OkButton")->isEnabled());
            // In the editor: the bad level cell corrected through the edit box.
            uitest::NextModal editor(&im.dialog, [&](QWidget* w) {
                editorSeen = true;
                auto* grid = w->findChild<QTableView*>("StringGrid1");
                // Row 3 is the damaged one. Its level in column 0 currently reads 450 and its
                // volume in column 1 is missing, so both cells have to be entered.
                for (const auto& cell : {std::pair{0, "3000"}, std::pair{1, "450"}}) {
                    grid->setCurrentIndex(grid->model()->index(3, cell.first));
                    const QString text = cell.second;
                    uitest::NextModal box(w, [&](QWidget* b) { typeIntoBox(b, text); });
                    // Return in the grid opens the edit box on the current cell and comes back
                    // when the box is closed, so the handler for the box has to be set up
                    // beforehand, anew for each cell.
                    QTest::keyClick(grid, Qt::Key_Return);
                    boxSeen = box.Seen();
                }
                w->close();
            });
            // This click does not return until the table editor is closed; the handler that fills
            // it in has to be waiting already.
            im.button("EditButton")->click();
            QVERIFY(editorSeen);
            QVERIFY(boxSeen);
            QVERIFY(im.mark(0) != QString("-"));
            QVERIFY(im.button("OkButton")->isEnabled());
            QVERIFY(im.dialog.Project().Modified());
            // Closing the editor brings the correction into the project without a question; the
            // question about saving belongs to closing the import dialog.
            QVERIFY(!im.asked("Сохранить форму?"));
            // With No the dialog still ends as accepted: the corrected table is used although the
            // file is not written.
            im.prompt.answers = {PromptAnswer::No};
            im.button("OkButton")->click();
        },
        false);
    QVERIFY(!run.hung);
    QCOMPARE(run.result, int(QDialog::Accepted));
    QVERIFY(im.asked("Сохранить форму?"));
}

void TestImport::emptyFile() {
    kit::test::TempDir dir;
    const auto path = dir / "empty.fs";
    kit::test::WriteFile(path, "\r\n");
    Import im;
    // Whether a file without tables loads is left to Load; the test covers just the dialog's
    // behaviour if it does.
    if (!im.dialog.Project().Load(path.string())) QSKIP("a file without tables does not load");
    const auto run = uitest::RunModal(
        im.dialog,
        [&] {
            QCOMPARE(im.rows(), 0);
            // OK is held back by a table that does not convert, and with no tables there is none
            // to do so.
            QVERIFY(im.button("OkButton")->isEnabled());
            im.button("OkButton")->click();
        },
        false);
    QCOMPARE(run.result, int(QDialog::Accepted));
}

void TestImport::renamingAloneAsksNothing() {
    kit::test::TempDir dir;
    const std::string path = writeForms(dir.Path(), "two.fs", {1, 1});
    Import im;
    QVERIFY(im.dialog.Project().Load(path));
    const auto run = uitest::RunModal(
        im.dialog,
        [&] {
            // Enter in the list edits the current row's title; a double-click the clicked one.
            uitest::NextModal first(&im.dialog, [](QWidget* b) { typeIntoBox(b, "Новый"); });
            // Return on the list blocks until the title box is closed, so the new title can be
            // checked on the next lines.
            QTest::keyClick(im.list(), Qt::Key_Return);
            QVERIFY(first.Seen());
            QCOMPARE(im.title(0), QString("Новый"));
            // The list shows Unicode while the project keeps code page 1251, so the two checks
            // cover both sides of the conversion.
            QCOMPARE(im.dialog.Project().Title(0), Cp1251FromUtf8("Новый"));

            uitest::NextModal second(&im.dialog, [](QWidget* b) { typeIntoBox(b, "Второй"); });
            // Item views take mouse events on their viewport, and visualRect gives coordinates
            // relative to it, so the double-click has to go there and not to the view. The current
            // row is 0 at this point, which shows that the clicked row is the one edited.
            const QRect cell = im.list()->visualRect(im.list()->model()->index(1, kColTitle));
            uitest::DoubleClick(im.list()->viewport(), cell.center());
            QVERIFY(second.Seen());
            QCOMPARE(im.title(1), QString("Второй"));
            QCOMPARE(im.list()->currentIndex().row(), 0);  // the list was refreshed

            // A new title does not count as a change of the form, so Cancel below leaves without
            // the save question.
            QVERIFY(!im.dialog.Project().Modified());
            im.button("CancelButton")->click();
        },
        false);
    QCOMPARE(run.result, int(QDialog::Rejected));
    QVERIFY(im.prompt.shown.empty());
}

void TestImport::changedTableAsksOnClosing() {
    kit::test::TempDir dir;
    const std::string path = writeForms(dir.Path(), "one.fs", {1});
    // The file's bytes before editing; the last check compares them to show that answering No
    // wrote nothing.
    const std::string before = kit::test::ReadFile(path);
    Import im;
    QVERIFY(im.dialog.Project().Load(path));
    // Answers are used up in order, one for each question.
    im.prompt.answers = {PromptAnswer::Cancel, PromptAnswer::No};
    const auto run = uitest::RunModal(
        im.dialog,
        [&] {
            uitest::NextModal editor(&im.dialog, [&](QWidget* w) {
                w->findChild<QToolButton*>("SNewButton")->click();
                w->close();
            });
            im.button("EditButton")->click();
            QVERIFY(editor.Seen());
            // writeForms gave the table its default 12 rows and the editor's new-row button added
            // one.
            QCOMPARE(im.dialog.Project().Forms().Form(0).Rows(), 13);
            im.button("CancelButton")->click();  // asked; Cancel stays
            QVERIFY(im.dialog.isVisible());
            im.button("CancelButton")->click();  // asked again; No leaves
        },
        false);
    QVERIFY(!run.hung);
    QCOMPARE(run.result, int(QDialog::Rejected));
    // Comparing the whole list proves that the question came once per attempt to close and that
    // nothing else was shown.
    QCOMPARE(im.prompt.shown, (std::vector<std::string>{"Сохранить форму?", "Сохранить форму?"}));
    QCOMPARE(kit::test::ReadFile(path), before);
}

void TestImport::savingKeepsTheKindsExtension() {
    kit::test::TempDir dir;
    const std::string path = writeForms(dir.Path(), "cubic.fs1", {2, 2});
    Import im;
    QVERIFY(im.dialog.Project().Load(path));
    // A change of the kind's own (a form of another kind would not be written in this layout):
    // the form counts as modified.
    FDATA changed;
    // The edit is made on a copy and handed over through AcceptEdited, so the project learns of
    // the change and reports itself modified.
    changed.Assign(im.dialog.Project().Forms());
    // Row 2 of the second form held 0.32; 0.33 still lies between 0.13 and 0.57, so the table
    // keeps converting and OK stays enabled.
    changed.Form(1).SetVolume(2, "0.33");
    im.dialog.Project().AcceptEdited(changed);
    QVERIFY(im.dialog.Project().Modified());
    im.prompt.answers = {PromptAnswer::Yes};
    // The name is given with .fs, but two or more forms of kind 2 came from a .fs1 file, and
    // saving must put that extension in place of the typed one.
    im.prompt.files = {(dir / "saved.fs").string()};
    const auto run = uitest::RunModal(
        im.dialog,
        [&] {
            QVERIFY(im.button("OkButton")->isEnabled());
            im.button("OkButton")->click();
        },
        false);
    QVERIFY(!run.hung);
    QCOMPARE(run.result, int(QDialog::Accepted));
    QVERIFY(std::filesystem::exists(dir / "saved.fs1"));
    QVERIFY(!std::filesystem::exists(dir / "saved.fs"));
    QVERIFY(!im.dialog.Project().Modified());
    // Reading the file back into a fresh FDATA shows that its contents, and not just its name, fit
    // the kind: both forms, kind 2 and the edited volume survive.
    FDATA back;
    QVERIFY(back.Read((dir / "saved.fs1").string()));
    QCOMPARE(back.Count(), 2);
    QCOMPARE(back.Form(0).Kind(), 2);
    QCOMPARE(back.Form(1).Volume(2), std::string("0.33"));

    // "Сохранить форму" alone saves as well, and leaves the dialog open.
    im.prompt.files = {(dir / "again.txt").string()};
    // The first save cleared the modified state, so OK closes this time without a question and no
    // answer is queued. The .txt ending is replaced by .fs1 in the same way.
    const auto again = uitest::RunModal(
        im.dialog,
        [&] {
            im.button("SaveButton")->click();
            QVERIFY(im.dialog.isVisible());
            im.button("OkButton")->click();
        },
        false);
    QCOMPARE(again.result, int(QDialog::Accepted));
    QVERIFY(std::filesystem::exists(dir / "again.fs1"));
}

void TestImport::failedSaveKeepsTheDialogOpen() {
    kit::test::TempDir dir;
    const std::string path = writeForms(dir.Path(), "one.fs", {1});
    Import im;
    QVERIFY(im.dialog.Project().Load(path));
    // Adding a form marks the project as modified without going through the table editor.
    QVERIFY(im.dialog.Project().AppendForm());
    // Yes, then a save dialog cancelled; Yes, then a file that cannot be written; then No.
    im.prompt.answers = {PromptAnswer::Yes, PromptAnswer::Yes, PromptAnswer::No};
    // The second path treats one.fs, an ordinary file, as a folder, so opening it for writing
    // fails whatever the user's permissions are.
    im.prompt.files = {"", (dir / "one.fs" / "inside.fs").string()};
    const auto run = uitest::RunModal(
        im.dialog,
        [&] {
            im.button("OkButton")->click();
            QVERIFY(im.dialog.isVisible());
            im.button("OkButton")->click();
            QVERIFY(im.dialog.isVisible());
            QVERIFY(im.asked("Невозможно записать файл!"));
            // A failed save must leave the project modified; otherwise the next OK would close the
            // dialog without asking and the change would be lost.
            QVERIFY(im.dialog.Project().Modified());
            im.button("OkButton")->click();
        },
        false);
    QVERIFY(!run.hung);
    QCOMPARE(run.result, int(QDialog::Accepted));
}

void TestImport::listGrowsWithTheDialog() {
    Import im;
    im.dialog.show();
    for (const QSize size : {QSize(482, 384), QSize(900, 700)}) {
        im.dialog.resize(size);
        // The window system may apply a new size later, so the size is polled for instead of being
        // read once.
        QTRY_COMPARE(im.dialog.size(), size);
        // Delivers pending layout requests, so that the geometry read next belongs to the new
        // size.
        QCoreApplication::sendPostedEvents();
        const QRect list = im.list()->geometry();
        const QRect side = im.button("EditButton")->geometry();
        // The list fills the dialog's height and all the width the buttons leave.
        QVERIFY(list.width() >= 345 && list.height() >= 326);
        // QRect's right() and bottom() name the last pixel inside, one less than position plus
        // size. A difference of at most 10 therefore allows 9 free pixels: at a height of 384 the
        // list must reach pixel 374 or beyond.
        QVERIFY(size.height() - list.bottom() <= 10);
        QVERIFY(side.left() - list.right() <= 10);
        QVERIFY(size.width() - side.right() <= 10);
    }
    // The loop ended at a height of 700, so the list must have grown far beyond the 326 required
    // at the smaller size.
    QVERIFY(im.list()->height() > 640);
    im.dialog.hide();
}

// "Сохранить форму" of a kind-4 form with "backup.fs" typed writes backup.f1: the question about
// replacing it is asked for backup.f1, inside the dialog; No leaves it untouched, Yes replaces it.
void TestImport::saveDialogAsksForTheFileActuallyWritten() {
    kit::test::TempDir dir;
    const std::string path = writeForms(dir.Path(), "tank.f1", {4});
    const std::string backup = (dir / "backup.f1").string();
    const QString folder = QString::fromStdString(dir.Path().string());
    // Each pass puts the old contents back and builds its own dialog, so the Yes pass does not
    // depend on what the No pass left behind.
    for (const bool replace : {false, true}) {
        kit::test::WriteFile(backup, "old");
        // Real message and file boxes take the place of the scripted prompt here, because the
        // question about replacing is asked within the save dialog itself.
        QtPrompt boxes;
        PromptGuard guard(boxes);
        TEditDlg box;
        TEditTabForm editor{box};
        TImportDlg dialog{editor, box};
        // Can be done only once the dialog exists, yet boxes has to be declared before it so that
        // it is destroyed after it.
        boxes.SetParent(&dialog);
        QVERIFY(dialog.Project().Load(path));
        uitest::SaveDialogAnswer answer;
        bool saved = false;
        const auto run = uitest::RunModal(
            dialog,
            [&] {
                uitest::NextModal next(&dialog, [&](QWidget* w) {
                    answer = uitest::TypeIntoSaveDialog(w, folder, "backup.fs", replace);
                });
                // SaveForm blocks until the save dialog has ended and tells whether the form was
                // written: false after No, true after Yes.
                saved = dialog.SaveForm();
                // Saving leaves the import dialog open, so it has to be ended explicitly for
                // RunModal to return.
                dialog.done(QDialog::Rejected);
            },
            false);
        QVERIFY(!run.hung);
        QVERIFY(answer.dialog);
        QVERIFY(answer.asked);
        QCOMPARE(answer.file, QString::fromStdString(backup));
        // No goes back to the save dialog for another name instead of ending it; Yes closes it.
        QCOMPARE(answer.stayedOpen, !replace);
        QCOMPARE(saved, replace);
        QCOMPARE(kit::test::ReadFile(backup) == "old", !replace);
        QVERIFY(!std::filesystem::exists(dir / "backup.fs"));
    }
}

// Focus starts in the list at each opening; Tab leaves it (the arrows stay inside) and goes round
// every button; each button has its letter.
void TestImport::keyboardReachesEveryButton() {
    kit::test::TempDir dir;
    const std::string path = writeForms(dir.Path(), "three.fs", {1, 1, 1});
    Import im;
    QVERIFY(im.dialog.Project().Load(path));
    for (int opening = 0; opening < 2; ++opening) {
        QStringList order;
        const auto run = uitest::RunModal(
            im.dialog,
            [&] {
                // Qt reports a focus widget only while one of the application's windows is active,
                // so activation has to be complete before focus is checked.
                QApplication::setActiveWindow(&im.dialog);
                QVERIFY(QTest::qWaitForWindowActive(&im.dialog));
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(im.list()));
                QTest::keyClick(im.list(), Qt::Key_Down);
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(im.list()));
                // Reaching row 1 after one Down means the list started at row 0; on the second
                // opening this also shows that the earlier position was not kept.
                QCOMPARE(im.list()->currentIndex().row(), 1);
                // Five steps make the full round: four buttons, then the list again.
                for (int i = 0; i < 5; ++i) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    order << QApplication::focusWidget()->objectName();
                }
                // On the second opening the focus went elsewhere before: it starts in the list
                // again all the same.
                if (opening == 0) im.button("SaveButton")->setFocus();
                im.button("CancelButton")->click();
            },
            false);
        QVERIFY(!run.hung);
        QCOMPARE(order,
                 (QStringList{"EditButton", "SaveButton", "OkButton", "CancelButton", "TabGrid"}));
    }
    // mnemonic() derives the shortcut from the letter marked with & in the button's text. The
    // letters of the first two entries are Cyrillic, so the Р there is not a Latin P and must not
    // be retyped as one.
    for (const auto& [name, key] : {std::pair{"EditButton", QKeySequence("Alt+Р")},
                                    {"SaveButton", QKeySequence("Alt+Ф")},
                                    {"OkButton", QKeySequence("Alt+O")},
                                    {"CancelButton", QKeySequence("Alt+C")}})
        QCOMPARE(QKeySequence::mnemonic(im.button(name)->text()), key);
}

// Escape and the window's close (Alt+F4) end the dialog as Cancel does, with the same question
// about a changed form.
void TestImport::escapeAndCloseEndItAsCancel() {
    kit::test::TempDir dir;
    const std::string path = writeForms(dir.Path(), "one.fs", {1});
    for (const bool escape : {true, false}) {
        Import im;
        QVERIFY(im.dialog.Project().Load(path));
        // The same action ends the dialog in both runs below; it refers to this pass's im and
        // escape, so it must not outlive the pass.
        auto end = [&] {
            if (escape)
                QTest::keyClick(im.list(), Qt::Key_Escape);
            else
                im.dialog.close();
        };
        // An unchanged form first: the dialog closes at once and prompt.shown stays empty, which
        // lets the later comparison count the questions from zero.
        auto run = uitest::RunModal(im.dialog, end, false);
        QVERIFY(!run.hung);
        QCOMPARE(run.result, int(QDialog::Rejected));
        QVERIFY(im.prompt.shown.empty());

        // A changed form: asked; Cancel keeps the dialog open, No leaves.
        im.prompt.answers = {PromptAnswer::Cancel, PromptAnswer::No};
        run = uitest::RunModal(
            im.dialog,
            [&] {
                uitest::NextModal editor(&im.dialog, [](QWidget* w) {
                    w->findChild<QToolButton*>("SNewButton")->click();
                    w->close();
                });
                im.button("EditButton")->click();
                QVERIFY(editor.Seen());
                // The first attempt is answered with Cancel and must leave the dialog visible; the
                // second one gets No and closes it.
                end();
                QVERIFY(im.dialog.isVisible());
                end();
            },
            false);
        QVERIFY(!run.hung);
        QCOMPARE(run.result, int(QDialog::Rejected));
        QCOMPARE(im.prompt.shown,
                 (std::vector<std::string>{"Сохранить форму?", "Сохранить форму?"}));
    }
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included after it
// because a class with Q_OBJECT defined in a .cpp needs its generated code in the same source.
QTEST_MAIN(TestImport)
#include "test_import.moc"
