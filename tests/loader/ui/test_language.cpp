// One language: Qt's own buttons and dialogs speak Russian once the program has installed Qt's
// translations, and the message boxes are read by their text.
#include <QtTest>

#include <QAbstractButton>
#include <QAccessible>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "ModalDriver.h"
#include "loader/data/Prompt.h"
#include "loader/ui/QtPrompt.h"
#include "loader/ui/Translations.h"

using namespace zemtab;
using namespace zemtab::ui;

class TestLanguage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QString missing;
        QVERIFY2(InstallQtTranslations(missing), qPrintable(missing));
    }

    // "Сохранить проект?" with Yes, No and Cancel: Russian buttons, the box read by its text,
    // the caption kept.
    void messageBoxButtonsAndName() {
        QtPrompt prompt;
        QStringList buttons;
        QString caption;
        QString name;
        QString description;
        uitest::NextModal box(nullptr, [&](QWidget* w) {
            auto* m = qobject_cast<QMessageBox*>(w);
            if (m == nullptr) {
                uitest::RejectAllModals();
                return;
            }
            for (QAbstractButton* b : m->buttons()) buttons << uitest::Shown(b->text());
            caption = m->windowTitle();
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(m);
            name = a->text(QAccessible::Name);
            description = a->text(QAccessible::Description);
            m->button(QMessageBox::No)->click();
        });
        QCOMPARE(prompt.ConfirmDetailed({"Сохранить проект?", "Канал 1: «Т1»"},
                                        PromptButtons::YesNoCancel),
                 PromptAnswer::No);
        QVERIFY(box.Seen());
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Да", "Нет", "Отмена"}));
        QCOMPARE(caption, QString(kApplicationTitle));
        QCOMPARE(name, QString("Сохранить проект?"));
        QCOMPARE(description, QString("Канал 1: «Т1»"));
    }

    // The file dialogs: their labels and buttons in Russian, no English word among them.
    void fileDialogInRussian() {
        QtPrompt prompt;
        QStringList texts;
        uitest::NextModal dialog(nullptr, [&](QWidget* w) {
            for (const QLabel* l : w->findChildren<QLabel*>())
                if (l->isVisible() && !l->text().isEmpty()) texts << uitest::Shown(l->text());
            for (const QPushButton* b : w->findChildren<QPushButton*>())
                if (b->isVisible()) texts << uitest::Shown(b->text());
            uitest::RejectAllModals();
        });
        QCOMPARE(prompt.ChooseFile("", "Формы (fs, fs1, fs2, f1)|*.FS*;*.F1", false),
                 std::string());
        QVERIFY(dialog.Seen());
        QVERIFY(!texts.isEmpty());
        for (const QString& t : texts) {
            bool latinWord = false;
            for (const QChar c : t) latinWord = latinWord || (c >= u'a' && c <= u'z');
            QVERIFY2(!latinWord || t.startsWith("Формы"), qPrintable(texts.join(" | ")));
        }
        QVERIFY2(texts.contains("Открыть"), qPrintable(texts.join(" | ")));
    }
};

QTEST_MAIN(TestLanguage)
#include "test_language.moc"
