// TImportDlg: the form file the operator chose, in a project of its own. It lists the file's tables
// with their check marks, renames them, hands them to the table editor and saves the corrected
// file; OK (only when every table converts) lets the main window import them.
#pragma once

#include <QDialog>

#include "loader/data/Eprj.h"

class QPushButton;
class QTableView;

namespace zemtab {
class Prompt;
}

namespace zemtab::ui {

class TEditDlg;
class TEditTabForm;
class ProjectModel;

class TImportDlg : public QDialog {
    Q_OBJECT

public:
    TImportDlg(TEditTabForm& editor, TEditDlg& editBox, QWidget* parent = nullptr);

    // The dialog's own project; the main window loads the chosen file into it.
    EPROJECT& Project() { return project_; }
    // exec() returns QDialog::Accepted for OK, Rejected for Cancel.

    // "Сохранить форму": true when the file was written.
    bool SaveForm();
    // Cancel, Escape and the window's close: asks to save a changed form first.
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh();
    void EditTitle(int row);
    void OpenEditor();
    // OK or Cancel: asks to save a changed form first; the dialog may stay open.
    void Finish(int result);

    TEditTabForm& editor_;
    TEditDlg& editBox_;
    EPROJECT project_;

    QTableView* TabGrid;
    ProjectModel* model_;
    QPushButton* EditButton;
    QPushButton* SaveButton;
    QPushButton* OkButton;
    QPushButton* CancelButton;
};

}  // namespace zemtab::ui
