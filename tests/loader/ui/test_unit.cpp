// End to end: the main window against unitsim on a pseudo-terminal. The sample project is read
// through the import dialog, written to the unit, read back as "Ортана", compared and cleared;
// the traffic memo has one line for each transaction, each operation has its journal line, and
// the progress bar follows a paced unit.
#include <QtTest>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "MainWindowKit.h"
#include "ModalDriver.h"
#include "tests/support/UnitProcess.h"

using namespace zemtab;
using namespace zemtab::ui;
using uitest::MainWindowKit;
using Strings = std::vector<std::string>;

namespace {

QString panelText(const MainWindowKit& k, const char* name) {
    return k.main->findChild<QLabel*>(name)->text();
}

// "Чтение" of the sample file through the import dialog, closed with OK.
bool importSample(MainWindowKit& k) {
    k.prompt.files.push_back(kit::test::SourcePath("examples/tank.fs").string());
    uitest::NextModal next(nullptr, [](QWidget* dialog) {
        auto* ok = dialog->findChild<QPushButton*>("OkButton");
        if (ok != nullptr && ok->isEnabled())
            ok->click();
        else
            uitest::RejectAllModals();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { uitest::RejectAllModals(); });
    guard.start(15000);
    k.Trigger("NFormRead");
    guard.stop();
    return next.Seen() && k.main->Project().Count() == 4;
}

QStringList memoLines(const MainWindowKit& k) {
    return k.traffic->TrafficText().split('\n');
}

Strings journalFields(const MainWindowKit& k) {
    Strings lines;
    const QString text = QString::fromStdString(kit::test::ReadFile(k.dir / "journal.tsv"));
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
        lines.push_back(line.toStdString());
    return lines;
}

}  // namespace

class TestUnit : public QObject {
    Q_OBJECT

private slots:
    void writeReadCompareClear() {
        kit::test::UnitProcess unit({"--row", "30"});
        QVERIFY(unit.Running());
        MainWindowKit k(unit.Path(), 2000, true);
        QVERIFY(!k.traffic->isHidden());
        QVERIFY(importSample(k));
        // Every result message comes after the busy display has ended: normal cursor, the
        // menu, the toolbar and the grid back, the result in the status bar.
        QStringList shownWhileBusy;
        k.prompt.onMessage = [&](const std::string& text) {
            const bool busy = QApplication::overrideCursor() != nullptr ||
                              !k.main->menuBar()->isEnabled() ||
                              !k.main->findChild<QToolBar*>("ToolBar1")->isEnabled() ||
                              !k.main->findChild<QWidget*>("TabGrid")->isEnabled() ||
                              k.main->findChild<QProgressBar*>("BlockBar")->isVisible() ||
                              panelText(k, "UnitPanel2") != QString("Готов");
            if (busy) shownWhileBusy << QString::fromStdString(text);
        };
        QVERIFY(k.Enabled("NUnitWrite"));
        k.prompt.shown.clear();

        k.Trigger("NUnitWrite");
        QCOMPARE(k.prompt.shown, Strings{});
        QCOMPARE(panelText(k, "UnitPanel1"), QString("570 "));
        QCOMPARE(panelText(k, "UnitPanel2"), QString("Готов"));
        // The backup read of the empty unit (probe, version, directory), then probe, version,
        // coding count, state, two block writes, activation: one line each. The unit held no
        // tables, so no backup file is named.
        const QStringList lines = memoLines(k);
        QCOMPARE(lines.size(), 10);
        for (const QString& line : lines) QVERIFY2(line.startsWith("#"), qPrintable(line));
        QVERIFY(!k.main->findChild<QProgressBar*>("BlockBar")->isVisible());

        k.EndLockOut();
        k.Trigger("NUnitRead");
        QCOMPARE(panelText(k, "UnitPanel2"), QString("Готов"));
        QCOMPARE(k.main->Project().Name(), std::string("Ортана"));
        QCOMPARE(k.main->Project().Count(), 4);
        QVERIFY(k.main->Project().Modified());
        QCOMPARE(panelText(k, "ProjPanel1"), QString("Ортана"));

        k.EndLockOut();
        k.Trigger("NUnitCompare");
        QCOMPARE(k.prompt.shown, Strings{"OKEY"});

        k.EndLockOut();
        k.Trigger("NUnitDelete");
        QCOMPARE(panelText(k, "UnitPanel2"), QString("Готов"));
        k.EndLockOut();
        k.Trigger("NUnitCompare");
        // The box keeps its text; the lines that name the differences are its detail.
        QCOMPARE(k.prompt.shown.back(), std::string("Градуировки Ортаны отличны от проекта !"));
        QCOMPARE(k.prompt.details.back(),
                 std::string("1\tв БВ нет таблицы\n2\tв БВ нет таблицы\n"
                             "3\tв БВ нет таблицы\n4\tв БВ нет таблицы\n"));

        // An empty unit: the read asks to save the modified project first, then finds nothing.
        k.EndLockOut();
        k.prompt.answers = {PromptAnswer::No};
        k.Trigger("NUnitRead");
        QCOMPARE(k.prompt.shown.back(), std::string("Градуировки объёма отсутствуют"));
        QCOMPARE(k.main->Project().Count(), 0);
        QVERIFY(!k.main->findChild<QWidget*>("TabGrid")->isVisible());
        QCOMPARE(shownWhileBusy, QStringList());
        // The lock-out still runs from the end of the operation.
        QVERIFY(k.Timer1()->isActive());

        // The journal's lines, as zemtab-cli writes them after the header: the port as chosen,
        // the device behind it, and one CRC for what was written and what came back; a start
        // and an end line for each operation that changes the unit.
        Strings journal = journalFields(k);
        QVERIFY(!journal.empty());
        journal.erase(journal.begin());
        const Strings operations = {"backup end", "write start", "write end",
                                    "read end",   "compare end", "clear start",
                                    "clear end",  "compare end", "read end"};
        QCOMPARE(journal.size(), operations.size());
        Strings crcs;
        for (std::size_t i = 0; i < journal.size(); ++i) {
            const QStringList f = QString::fromStdString(journal[i]).split('\t');
            QCOMPARE(f.size(), 17);
            QCOMPARE(f[1], QString("zemtab"));
            QCOMPARE(f[2], QString("COM1"));
            QCOMPARE(f[3], QString::fromStdString(unit.Path()));
            QCOMPARE(f[4], QString(operations[i] == "clear start" ? "-" : "570 "));
            QCOMPARE((f[5] + ' ' + f[11]).toStdString(), operations[i]);
            QCOMPARE(f[7], QString(f[11] == "start" ? "-" : "Готов"));
            crcs.push_back(f[10].toStdString());
        }
        QVERIFY(crcs[2].size() == 8 && crcs[2] != "-");
        QCOMPARE(crcs[3], crcs[2]);
        QCOMPARE(crcs[4], crcs[2]);
        // The compare: same, and the project's CRC is what the write sent.
        const QStringList compared = QString::fromStdString(journal[4]).split('\t');
        QCOMPARE(compared[15].toStdString(), crcs[2]);
        QCOMPARE(compared[16], QString("same"));
        QCOMPARE(QString::fromStdString(journal[7]).split('\t')[16].left(8), QString("differs:"));
    }

    // The unit's tables are kept before the write, and the traffic window says where; the
    // setting that skips it is kept in the INI file beside the settings file.
    void backupBeforeTheWrite() {
        kit::test::TempDir tables;
        kit::test::WriteFile(tables / "old.fs", "# one\r\n| 0 10 25 45 70\r\n");
        kit::test::UnitProcess unit({"--row", "30", "--load", (tables / "old.fs").string()});
        MainWindowKit k(unit.Path(), 2000, true);
        QVERIFY(importSample(k));
        auto* backup = k.main->findChild<QAction*>("NBackup");
        QVERIFY(backup != nullptr && backup->isCheckable() && backup->isChecked());
        k.Trigger("NUnitWrite");
        QCOMPARE(panelText(k, "UnitPanel2"), QString("Готов"));
        const QString folder = QString::fromStdString((k.dir / "backups").string());
        const QStringList kept = memoLines(k).filter("Резервная копия таблиц Ортаны: " + folder);
        QCOMPARE(kept.size(), 1);
        const QString path = kept[0].mid(kept[0].indexOf(folder));
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
        const QStringList end = QString::fromStdString(journalFields(k).back()).split('\t');
        QCOMPARE(end[5] + ' ' + end[11], QString("write end"));
        QCOMPARE(end[14], path);

        backup->setChecked(false);
        QVERIFY(kit::test::ReadFile(k.dir / "zemtab.ini").find("beforeWrite=false") !=
                std::string::npos);
        k.EndLockOut();
        k.Trigger("NUnitWrite");
        QCOMPARE(panelText(k, "UnitPanel2"), QString("Готов"));
        QCOMPARE(memoLines(k).filter("Резервная копия").size(), 1);
        QCOMPARE(QString::fromStdString(journalFields(k).back()).split('\t')[14], QString("-"));
    }

    // Tables edited in the window and not saved are not what the file holds: the journal lines
    // that name the file, and the record, say so.
    void editedTablesAreNotTheFile() {
        kit::test::UnitProcess unit({"--row", "30"});
        MainWindowKit k(unit.Path(), 2000, true);
        const std::string file = (k.dir / "tank.fs").string();
        std::filesystem::copy_file(kit::test::SourcePath("examples/tank.fs"), file);
        QVERIFY(k.main->Project().Load(file));
        k.main->Refresh();
        k.main->findChild<QAction*>("NBackup")->setChecked(false);
        auto outcome = [&k] {
            return QString::fromStdString(journalFields(k).back()).split('\t')[16];
        };
        k.Trigger("NUnitCompare");
        QVERIFY2(outcome().startsWith("differs:"), qPrintable(outcome()));
        QVERIFY(!outcome().contains("edited"));

        FDATA edited = k.main->Project().Forms();
        edited.Form(0).SetTitle("другой");
        k.main->Project().AcceptEdited(edited);
        QVERIFY(k.main->Project().Modified());
        k.EndLockOut();
        k.Trigger("NUnitWrite");
        QCOMPARE(panelText(k, "UnitPanel2"), QString("Готов"));
        const Strings lines = journalFields(k);
        for (const std::string& line : {lines[lines.size() - 2], lines.back()}) {
            const QStringList f = QString::fromStdString(line).split('\t');
            QCOMPARE(f[5], QString("write"));
            QCOMPARE(f[13], QString::fromStdString(file));
            QCOMPARE(f[16], QString("the tables were edited and not saved to the file"));
        }
        k.EndLockOut();
        k.Trigger("NUnitCompare");
        QCOMPARE(outcome(), QString("same; the tables were edited and not saved to the file"));

        const std::string pdf = (k.dir / "edited.pdf").string();
        k.prompt.files = {pdf};
        k.Trigger("NReport");
        const kit::test::ProcessResult text =
            kit::test::RunProgram("/usr/bin/pdftotext", {"-layout", pdf, "-"});
        QVERIFY2(text.out.find("не сохранены в нём") != std::string::npos, text.out.c_str());

        // Tables read from the unit are no file's edited tables.
        k.EndLockOut();
        k.prompt.answers = {PromptAnswer::No};
        k.Trigger("NUnitRead");
        QCOMPARE(k.main->Project().Name(), std::string("Ортана"));
        QVERIFY(k.main->Project().Modified());
        const std::string read = (k.dir / "read.pdf").string();
        k.prompt.files = {read};
        k.Trigger("NReport");
        const kit::test::ProcessResult readText =
            kit::test::RunProgram("/usr/bin/pdftotext", {"-layout", read, "-"});
        QVERIFY2(readText.out.find("Градуировочные таблицы") != std::string::npos,
                 readText.out.c_str());
        QVERIFY2(readText.out.find("не сохранены") == std::string::npos, readText.out.c_str());
        // The record names the unit they came from, as zemtab-cli report --port does.
        auto packed = [](std::string words) {
            std::erase_if(words, [](char c) { return c == ' ' || c == '\n'; });
            return words;
        };
        const std::string unitLine =
            packed("версия 570, строка 30 таблицы версий блоков, порт COM1 (" + unit.Path() + ")");
        QVERIFY2(readText.out.find("прочитано из блока") != std::string::npos,
                 readText.out.c_str());
        QVERIFY2(packed(readText.out).find(unitLine) != std::string::npos, readText.out.c_str());
        // Once they are changed, they are no longer what the unit holds.
        k.main->Project().AppendForm();
        k.main->Refresh();
        const std::string changed = (k.dir / "changed.pdf").string();
        k.prompt.files = {changed};
        k.Trigger("NReport");
        const kit::test::ProcessResult changedText =
            kit::test::RunProgram("/usr/bin/pdftotext", {"-layout", changed, "-"});
        QVERIFY2(changedText.out.find("Градуировочные таблицы") != std::string::npos,
                 changedText.out.c_str());
        QVERIFY2(changedText.out.find("прочитано из блока") == std::string::npos,
                 changedText.out.c_str());
    }

    // A journal that cannot be written is a line in the traffic window; the operation goes on.
    void unwritableJournalWarnsInTheTrafficWindow() {
        kit::test::UnitProcess unit({"--row", "30"});
        MainWindowKit k(unit.Path(), 2000, true);
        kit::test::WriteFile(k.dir / "blocker", "");
        const std::string journal = (k.dir / "blocker" / "journal.tsv").string();
        ::setenv("ZEMTAB_JOURNAL", journal.c_str(), 1);
        k.Trigger("NUnitDelete");
        QCOMPARE(panelText(k, "UnitPanel2"), QString("Готов"));
        QCOMPARE(k.prompt.shown, Strings{});
        QTRY_VERIFY(memoLines(k).last().startsWith(
            QString::fromStdString("журнал " + journal + " не записан: ")));
    }

    // A pseudo-terminal takes the master's bytes at once, so a block sent to the unit fills the
    // bar in one step there (a serial port's short output queue makes it move); a block the
    // paced unit sends arrives at the line's speed, and the bar moves with it.
    void progressBarFollowsAPacedUnit() {
        kit::test::UnitProcess unit({"--row", "30", "--pace"});
        QVERIFY(unit.Running());
        MainWindowKit k(unit.Path(), 10000, false);
        QVERIFY(importSample(k));
        auto* bar = k.main->findChild<QProgressBar*>("BlockBar");
        auto* text = k.main->findChild<QLabel*>("UnitPanel2");
        std::set<int> seen;
        QString busyText;
        bool readable = true;
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout, [&] {
            if (!bar->isVisible()) return;
            seen.insert(bar->value());
            busyText = text->text();
            readable = readable && text->isEnabled() && k.main->isEnabled();
        });
        sample.start(5);
        k.Trigger("NUnitWrite");
        QCOMPARE(busyText, QString("Запись..."));
        QCOMPARE(panelText(k, "UnitPanel2"), QString("Готов"));
        seen.clear();
        k.EndLockOut();
        k.Trigger("NUnitRead");
        sample.stop();
        QCOMPARE(busyText, QString("Чтение..."));
        QCOMPARE(panelText(k, "UnitPanel2"), QString("Готов"));
        QVERIFY(readable);
        std::size_t between = 0;
        for (int v : seen) between += (v > 0 && v < 100) ? 1 : 0;
        QVERIFY2(between >= 2, qPrintable(QString("progress values seen: %1").arg(seen.size())));
    }

    // A unit that falls silent where the master waits for a status, with the longest time-out
    // the settings take: "Стоп" beside the progress bar ends the operation after the byte in
    // flight, the unit gets the abort (0x0F), the result is a failure like any other and the
    // window is back at once.
    // Closing the window while an operation runs asks whether to stop it: No leaves both
    // running, Yes stops the operation and the window closes once it has ended, after the
    // operation's own message (an imported project is not modified: no save prompt).
    void closingDuringAnOperationAsksToStop() {
        kit::test::UnitProcess unit({"--row", "30", "--silent-after", "6"});
        QVERIFY(unit.Running());
        MainWindowKit k(unit.Path(), 600000, false);
        QVERIFY(importSample(k));
        // The write itself is stopped, not the backup read before it.
        k.main->findChild<QAction*>("NBackup")->setChecked(false);
        k.prompt.shown.clear();
        k.prompt.answers = {PromptAnswer::No, PromptAnswer::Yes};
        auto* stop = k.main->findChild<QPushButton*>("StopButton");
        int closes = 0;
        bool stillRunning = false;
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (!stop->isVisible()) return;
            ++closes;
            k.main->close();
            if (closes == 1) {
                stillRunning = k.main->Busy() && k.main->isVisible();
                return;
            }
            press.stop();
        });
        press.start(50);
        QElapsedTimer took;
        took.start();
        k.Trigger("NUnitWrite");
        press.stop();
        QVERIFY2(took.elapsed() < 30000, "the stop did not end the status wait");
        QCOMPARE(closes, 2);
        QVERIFY(stillRunning);
        QTRY_VERIFY_WITH_TIMEOUT(!k.main->isVisible(), 10000);
        const std::string ask = "Идёт операция с Ортаной. Остановить её и закрыть окно?";
        QCOMPARE(k.prompt.shown, (Strings{ask, ask, "Ошибка связи"}));
    }

    void stopEndsASilentUnitsOperation() {
        // The probe's status and the version's five bytes, then silence at the coding count.
        kit::test::UnitProcess unit({"--row", "30", "--silent-after", "6"});
        QVERIFY(unit.Running());
        MainWindowKit k(unit.Path(), 600000, false);
        QVERIFY(importSample(k));
        k.main->findChild<QAction*>("NBackup")->setChecked(false);
        k.prompt.shown.clear();
        k.prompt.details.clear();
        auto* stop = k.main->findChild<QPushButton*>("StopButton");
        QVERIFY(stop != nullptr);
        QVERIFY(!stop->isVisible());
        bool shownWhileBusy = false;
        QElapsedTimer sinceShown;
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (!stop->isVisible()) return;
            if (!shownWhileBusy) {
                shownWhileBusy = stop->isEnabled() && !k.main->menuBar()->isEnabled();
                sinceShown.start();
                return;
            }
            // Well into the status wait.
            if (sinceShown.elapsed() < 300) return;
            press.stop();
            QTest::mouseClick(stop, Qt::LeftButton);
        });
        press.start(10);
        QElapsedTimer took;
        took.start();
        k.Trigger("NUnitWrite");
        press.stop();
        QVERIFY(shownWhileBusy);
        QVERIFY2(took.elapsed() < 30000, "the stop did not end the status wait");
        QCOMPARE(panelText(k, "UnitPanel1"), QString("570 "));
        QCOMPARE(panelText(k, "UnitPanel2"), QString("Ошибка связи"));
        QCOMPARE(k.prompt.shown, Strings{"Ошибка связи"});
        QCOMPARE(k.prompt.details, Strings{"Остановлено оператором"});
        QVERIFY(!stop->isVisible());
        QVERIFY(k.main->menuBar()->isEnabled());
        QVERIFY(!k.main->Busy());
        // The traffic of the coding count's step and of the abort.
        const QStringList lines = memoLines(k);
        QCOMPARE(lines.size(), 3);
        // The journal names the operator's stop, not a line fault; nothing reached the unit's
        // memory, so its tables are whole.
        const QStringList f = QString::fromStdString(journalFields(k).back()).split('\t');
        QCOMPARE(f.size(), 17);
        QCOMPARE(f[5] + ' ' + f[11], QString("write end"));
        QCOMPARE(f[7], QString("Остановлено оператором"));
        QCOMPARE(f[16], QString("stopped by the operator"));
        const std::string summary = unit.Stop();
        QVERIFY2(summary.find("command byte 0x0F: 2\n") != std::string::npos, summary.c_str());
    }
};

QTEST_MAIN(TestUnit)
#include "test_unit.moc"
