// Renders every window of zemtab in its main states to PNG files for review:
//   ui_screenshots OUTDIR
// on the offscreen platform. The unit states run against unitsim on a pseudo-terminal.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <string>

#include "MainWindowKit.h"
#include "loader/data/Eprj.h"
#include "loader/data/Fdata.h"
#include "loader/data/Text1251.h"
#include "loader/device/Backup.h"
#include "loader/device/Slink.h"
#include "loader/ui/QtPrompt.h"
#include "loader/ui/Translations.h"
#include "tests/support/UnitProcess.h"

namespace {

QString outDir;
int failures = 0;

void save(QWidget* w, const char* name) {
    QApplication::processEvents();
    const QString path = outDir + "/" + name + ".png";
    if (!w->grab().save(path)) ++failures;
    std::printf("%s\n", path.toLocal8Bit().constData());
}

// Takes a picture of the next modal window that comes up, then closes it.
void shootNextModal(const char* name, bool accept = false) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, name, accept] {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr || !w->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        save(w, name);
        auto* d = qobject_cast<QDialog*>(w);
        if (d != nullptr && accept)
            d->accept();
        else if (d != nullptr)
            d->reject();
        else
            w->close();
    });
    poll->start(20);
}

void importSample(uitest::MainWindowKit& k, const char* shot,
                  const char* sample = "examples/tank.fs") {
    k.prompt.files.push_back(kit::test::SourcePath(sample).string());
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, shot] {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr || !w->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        if (shot != nullptr) save(w, shot);
        if (auto* ok = w->findChild<QPushButton*>("OkButton")) ok->click();
    });
    poll->start(20);
    k.Trigger("NFormRead");
}

void messageBox(const char* text, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                const char* name) {
    QMessageBox box(icon, zemtab::ui::kApplicationTitle, QString::fromUtf8(text), buttons);
    box.show();
    save(&box, name);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Qt's own texts in Russian, as the program shows them.
    if (QString missing; !zemtab::ui::InstallQtTranslations(missing))
        qWarning("%s not found", qPrintable(missing));
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("screenshots");
    QDir().mkpath(outDir);

    {
        uitest::MainWindowKit k;
        save(k.main.get(), "main-empty");
        k.Trigger("NPrjNew");
        save(k.main.get(), "main-new-project");
        // "Проект    " open, "Отчёт..." enabled by the new project's table.
        auto* project = k.main->findChild<QMenu*>("NPrj");
        project->popup(k.main->mapToGlobal(QPoint(0, 0)));
        save(project, "main-menu-project");
        project->hide();
        // "Параметры      " with the backup before a write.
        auto* parameters = k.main->findChild<QMenu*>("NParam");
        parameters->popup(k.main->mapToGlobal(QPoint(0, 0)));
        save(parameters, "main-menu-parameters");
        parameters->hide();
        k.settings->show();
        save(k.settings.get(), "link-settings");
        k.settings->findChild<QComboBox*>("NameBox")->showPopup();
        save(k.settings->findChild<QComboBox*>("NameBox")->view()->window(), "link-settings-ports");
        k.settings->findChild<QComboBox*>("NameBox")->hidePopup();
        // COM2 is in no variable here: its device is chosen in the dialog.
        k.settings->findChild<QComboBox*>("NameBox")->setCurrentIndex(1);
        save(k.settings.get(), "link-settings-device");
        k.settings->findChild<QComboBox*>("DeviceBox")->showPopup();
        save(k.settings->findChild<QComboBox*>("DeviceBox")->view()->window(),
             "link-settings-devices");
        k.settings->findChild<QComboBox*>("DeviceBox")->hidePopup();
        k.settings->findChild<QComboBox*>("DeviceBox")->setEditText("socket://sensor-gw");
        k.settings->findChild<QPushButton*>("OKButton")->click();
        save(k.settings.get(), "link-settings-bad-address");
        k.settings->findChild<QComboBox*>("DeviceBox")->setEditText("/dev/ttyS1");
        k.settings->findChild<QComboBox*>("NameBox")->setCurrentIndex(0);
        k.settings->findChild<QLineEdit*>("TOEdit")->setText("99999999999");
        k.settings->findChild<QPushButton*>("OKButton")->click();
        save(k.settings.get(), "link-settings-timeout-out-of-range");
        k.settings->findChild<QLineEdit*>("TOEdit")->setText("2000");
        k.settings->findChild<QLineEdit*>("ByteWaitEdit")->setText("0");
        k.settings->findChild<QPushButton*>("OKButton")->click();
        save(k.settings.get(), "link-settings-byte-wait-out-of-range");
        k.settings->reject();
    }
    {
        kit::test::UnitProcess unit({"--row", "30", "--pace"});
        uitest::MainWindowKit k(unit.Path(), 10000, true);
        importSample(k, "import-dialog");
        save(k.main.get(), "main-sample-project");
        {
            // The calibration company's spreadsheet of the first table.
            uitest::MainWindowKit csv;
            importSample(csv, "import-dialog-csv", "examples/tank.csv");
            save(csv.main.get(), "main-csv-table");
        }

        // The editor on the sample's tables, as "Контроль" shows it.
        zemtab::FDATA copy;
        k.main->Project().CopyOut(copy);
        k.editor->SetTables(QString::fromStdString(k.main->Project().Name()), copy);
        shootNextModal("table-editor");
        k.editor->exec();

        // Zoomed: "-" halves the window, so "+", "100%" and the scroll bar show.
        auto* zoom = new QTimer;
        QObject::connect(zoom, &QTimer::timeout, [zoom, &k] {
            QWidget* w = QApplication::activeModalWidget();
            if (w == nullptr || !w->isVisible()) return;
            zoom->stop();
            zoom->deleteLater();
            if (auto* narrow = w->findChild<QPushButton*>("SelLowButton")) narrow->click();
            save(w, "table-editor-zoomed");
            k.editor->reject();
        });
        zoom->start(20);
        k.editor->exec();

        k.main->resize(720, 640);
        save(k.main.get(), "main-grown");
        k.main->resize(k.main->minimumSize());

        // The in-place box over a title.
        k.editBox->PlaceOverCell(k.main->findChild<QTableView*>("TabGrid"), 1, 4);
        k.editBox->SetText("Резервуар РГС-50 №2");
        shootNextModal("title-edit-box");
        k.editBox->exec();

        k.Trigger("NUnitWrite");
        save(k.main.get(), "main-after-write");
        save(k.traffic.get(), "traffic");
        k.EndLockOut();
        // Busy: the picture is taken while the paced unit sends its tables.
        auto* bar = k.main->findChild<QProgressBar*>("BlockBar");
        bool shot = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!shot && bar->isVisible() && bar->value() > 20 && bar->value() < 80) {
                shot = true;
                save(k.main.get(), "main-busy-read");
            }
        });
        poll.start(10);
        k.prompt.answers = {zemtab::PromptAnswer::No};
        k.Trigger("NUnitRead");
        poll.stop();
        save(k.main.get(), "main-read-from-unit");
    }
    {
        uitest::MainWindowKit k;
        zemtab::FDATA forms;
        forms.AppendForm();
        forms.Form(0).Clear();
        forms.Form(0).AppendRow("0", "0");
        forms.Form(0).AppendRow("10", "abc");
        k.main->Project().SetName("/srv/forms/broken.fs");
        k.main->Project().AcceptEdited(forms);
        k.main->Refresh();
        save(k.main.get(), "main-table-that-does-not-convert");

        // A table that is not smooth: red frames on the middle records of its steep triples, and
        // a red row where its volume falls.
        zemtab::FDATA rough;
        zemtab::FORMA* f = rough.OpenForm(1);
        for (int v : {0, 10, 20, 300, 310, 320, 330, 200, 210, 220})
            f->AppendRow("", std::to_string(v));
        k.editor->SetTables("/srv/forms/rough.fs", rough);
        shootNextModal("table-editor-frames");
        k.editor->exec();
        // Volumes of 7 digits over 5000 points, a title with "&" and one of 300 characters.
        zemtab::FDATA large;
        for (const char* title : {"R&D 1", "", "Резервуар 3"}) {
            zemtab::FORMA* t = large.OpenForm(1);
            t->SetTitle(*title != 0 ? zemtab::Cp1251FromUtf8(title) : std::string(300, 'W'));
            for (long long i = 0; i < 5000; ++i)
                t->AppendRow("", std::to_string(205 * i + i * i / 80));
        }
        k.editor->SetTables("/srv/forms/large.fs", large);
        shootNextModal("table-editor-large-volumes");
        k.editor->exec();
        k.editor->SetTables("/srv/forms/broken.fs", forms);
        shootNextModal("table-editor-does-not-convert");
        k.editor->exec();
    }
    messageBox("Сохранить проект?", QMessageBox::Question,
               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, "box-save-project");
    {
        // How a spreadsheet table was read, as the box before its import tells it.
        zemtab::EPROJECT sample;
        sample.Load(kit::test::SourcePath("examples/tank.csv").string());
        zemtab::ui::QtPrompt prompt;
        shootNextModal("box-csv-reading");
        prompt.Message(sample.Forms().ReadingNote());
    }
    {
        // The compare's box as the window shows it: the text, and the differences below it.
        zemtab::ui::QtPrompt prompt;
        shootNextModal("box-compare-differs");
        prompt.MessageDetailed({"Градуировки Ортаны отличны от проекта !",
                                "1\tпервое расхождение на 20 мм: в БВ 25, в проекте 26\n"
                                "2\tв БВ точек 597, в проекте 598\n"
                                "3\tв БВ нет таблицы\n"});
    }
    messageBox(
        "Внимание !\nЧтобы записанный проект стал активным,\nнеобходимо переключить питание "
        "'Ортаны'.",
        QMessageBox::NoIcon, QMessageBox::Ok, "box-power-warning");
    // Boxes with a detail below their text, as the program's prompt shows them.
    zemtab::ui::QtPrompt boxes;
    shootNextModal("box-delete-table");
    boxes.ConfirmDetailed({"Удалить таблицу?", "Канал 3: «Резервуар РГС-50 №2»"},
                          zemtab::PromptButtons::OkCancel);
    shootNextModal("box-port-not-opened");
    boxes.MessageDetailed({"Ошибка связи", "/dev/ttyS1: нет такого устройства"});
    shootNextModal("box-stopped");
    boxes.MessageDetailed({"Ошибка связи", "Остановлено оператором"});
    shootNextModal("box-write-damaged");
    boxes.MessageDetailed(
        {"Ошибка связи",
         std::string(zemtab::kDamagedText) + '\n' +
             zemtab::BackupRestoreHint(
                 "/home/operator/.local/share/zemtab/backups/20270103T031226Z-570.fs", false)});
    shootNextModal("box-backup-not-taken");
    boxes.MessageDetailed({zemtab::kBackupFailedText,
                           "Ошибка связи\nЧтобы записать без неё, снимите флажок «Параметры — "
                           "Резервная копия перед записью»."});
    return failures == 0 ? 0 : 1;
}
