// Driving real modal dialogs from a Qt test: the test's steps run inside the dialog's own event
// loop, and a guard ends every modal window when a step waits for ever, so a test fails instead of
// hanging.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace uitest {

struct ModalResult {
    int result = -1;    // what exec() returned
    bool hung = false;  // the guard had to end it
};

// A control's text as it shows: its letter's "&" left out ("&&" is a plain "&").
inline QString Shown(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// Rejects every visible modal dialog, innermost first.
inline void RejectAllModals() {
    while (QWidget* w = QApplication::activeModalWidget()) {
        auto* d = qobject_cast<QDialog*>(w);
        if (d == nullptr) {
            w->close();
            break;
        }
        d->reject();
        QApplication::processEvents();
        if (QApplication::activeModalWidget() == d) break;
    }
}

// Shows dialog with exec(); steps run once it is up. With close set, the dialog is closed (as by
// its close button) after the steps, unless they ended it already.
inline ModalResult RunModal(QDialog& dialog, const std::function<void()>& steps, bool close = true,
                            int timeoutMs = 15000) {
    ModalResult r;
    QPointer<QDialog> d(&dialog);
    QTimer::singleShot(0, &dialog, [&, d] {
        steps();
        if (close && d && d->isVisible()) d->close();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&r] {
        r.hung = true;
        RejectAllModals();
    });
    guard.start(timeoutMs);
    r.result = dialog.exec();
    guard.stop();
    return r;
}

// A double-click as a person makes it: Qt reads the second press as a double-click only after a
// first click.
inline void DoubleClick(QWidget* w, QPoint at) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
}

// While it lives, waits (inside whatever loop runs) for a modal window other than outer to come
// up, and runs action on it once.
class NextModal {
public:
    NextModal(QWidget* outer, std::function<void(QWidget*)> action)
        : outer_(outer), action_(std::move(action)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (w == nullptr || w == outer_ || !w->isVisible()) return;
            poll_.stop();
            seen_ = true;
            action_(w);
        });
        poll_.start(5);
    }
    NextModal(const NextModal&) = delete;
    NextModal& operator=(const NextModal&) = delete;

    bool Seen() const { return seen_; }

private:
    QWidget* outer_;
    std::function<void(QWidget*)> action_;
    QTimer poll_;
    bool seen_ = false;
};

// What a save dialog did with a typed name.
struct SaveDialogAnswer {
    bool dialog = false;      // the window was a file dialog
    bool asked = false;       // the question about replacing a file came up
    QString question;         // its text
    QString file;             // the file it named below that
    bool stayedOpen = false;  // the dialog was still open after the answer (and was rejected)
};

// Puts name into the file dialog's name field and leaves no file chosen in its list, since a
// file chosen there would be taken instead of the typed name; true once the field holds name and
// still holds it after the dialog has handled its pending events (a folder being read, a proposed
// name), within a deadline.
inline bool HoldsTypedName(QFileDialog& d, QLineEdit& field, const QString& name) {
    auto* list = d.findChild<QAbstractItemView*>("listView");
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (field.text() != name) field.setText(name);
        if (list != nullptr && list->selectionModel() != nullptr) list->selectionModel()->clear();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const bool chosen = list != nullptr && list->selectionModel() != nullptr &&
                            list->selectionModel()->hasSelection();
        if (field.text() == name && !chosen) return true;
    }
    return false;
}

// In the save dialog w: types name in folder and accepts it; a question about replacing a file
// gets Yes when replace is set, else No. A dialog still open after that is rejected.
inline SaveDialogAnswer TypeIntoSaveDialog(QWidget* w, const QString& folder, const QString& name,
                                           bool replace) {
    SaveDialogAnswer r;
    auto* d = qobject_cast<QFileDialog*>(w);
    // The name is typed into the dialog's own name field, as a person does: selectFile leaves
    // that field alone while it has the keyboard focus, which depends on when the window came up.
    auto* field = d == nullptr ? nullptr : d->findChild<QLineEdit*>("fileNameEdit");
    if (field == nullptr) {
        RejectAllModals();
        return r;
    }
    r.dialog = true;
    d->setDirectory(folder);
    if (!HoldsTypedName(*d, *field, name)) {
        qWarning("the save dialog's name field holds \"%s\", not the typed \"%s\"",
                 qPrintable(field->text()), qPrintable(name));
        RejectAllModals();
        return r;
    }
    {
        NextModal question(d, [&r, replace](QWidget* box) {
            auto* m = qobject_cast<QMessageBox*>(box);
            r.asked = true;
            if (m == nullptr) {
                box->close();
                return;
            }
            r.question = m->text();
            r.file = m->informativeText();
            m->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        // As the dialog's own Save button does (accept is protected in QFileDialog).
        static_cast<QDialog*>(d)->accept();
    }
    r.stayedOpen = d->isVisible();
    if (r.stayedOpen) d->reject();
    return r;
}

}  // namespace uitest
