// TEditTabForm: the table editor. One tab per table, each a grid of records beside the graph of the
// volume curve and of its second differences; every change goes straight into the caller's tables.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QLabel;
class QPushButton;
class QScrollBar;
class QTabBar;
class QTableView;
class QToolButton;
class QFrame;

namespace zemtab {
class FDATA;
class Prompt;
}  // namespace zemtab

namespace zemtab::ui {

class TEditDlg;
class RecordModel;
class GraphView;

class TEditTabForm : public QDialog {
    Q_OBJECT

public:
    TEditTabForm(TEditDlg& editBox, Prompt& prompt, QWidget* parent = nullptr);
    ~TEditTabForm() override;

    // Keeps the tables (edited in place, owned by the caller) and shows the caption at once.
    void SetTables(const QString& fileCaption, FDATA& tables);
    // exec() shows it modally; every change is in the tables when it returns.

    int CurrentTable() const { return current_; }
    GraphView* Graph() const { return Image1; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void opening();
    void tabChanged(int index);
    void refresh();
    void updateBottomBar();
    void followCursor();
    void editCell();
    void newRecord();
    void insertRecord();
    void deleteRecord();
    void setCurrentRow(int row);
    int currentRow() const;

    TEditDlg& editBox_;
    Prompt& prompt_;
    FDATA* tables_ = nullptr;
    int current_ = 0;

    QToolButton* SNewButton;
    QToolButton* SInsButton;
    QToolButton* SDelButton;
    QLabel* FilePanel;
    QTabBar* TabControl1;
    QTableView* StringGrid1;
    RecordModel* model_;
    GraphView* Image1;
    QFrame* FrGroup;
    QLabel* FrDia;
    QPushButton* SelLowButton;
    QPushButton* SelGrowButton;
    QPushButton* SelNotButton;
    QScrollBar* FrScrollBar;
};

}  // namespace zemtab::ui
