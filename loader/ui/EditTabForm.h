// TEditTabForm: the table editor. One tab per table, each a grid of records beside the graph of the
// volume curve and of its second differences; every change goes straight into the caller's tables.
#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;
class QTabBar;
class QTableView;
class QToolButton;

namespace zemtab {
class FDATA;
class FORMA;
class Prompt;
class VGRAF;
}  // namespace zemtab

namespace zemtab::ui {

class TEditDlg;
class RecordModel;
class GraphView;

class TEditTabForm : public QDialog {
    Q_OBJECT

public:
    TEditTabForm(TEditDlg& editBox, QWidget* parent = nullptr);
    ~TEditTabForm() override;

    // Keeps the tables (edited in place, owned by the caller) and shows the caption at once.
    void SetTables(const QString& fileCaption, FDATA& tables);
    // exec() shows it modally; every change is in the tables when it returns.

    int CurrentTable() const { return current_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's steps, in this order.
    void buildToolbar();
    void buildTabs();
    void buildGrid();
    void buildGraph();
    void buildBottomBar();
    void buildLayout();
    void buildKeys();

    FORMA* table();
    void opening();
    QString tabCaption(const QString& title) const;
    void tabChanged(int index);
    // The next (1) or previous (-1) tab, round the strip.
    void stepTab(int by);
    void refresh();
    void updateBottomBar();
    // The graph's accessible description: the table, its level and volume ranges, the window.
    void describeGraph();
    void followCursor();
    // The readout: the graph's point (its level in cm); -1 for none.
    void showReadout(int index);
    // The readout at the level of a record of the current table.
    void showRecordLevel(int record);
    void editCell();
    void newRecord();
    void insertRecord();
    void deleteRecord();
    void graphPressed(QPoint at);
    void graphMoved(QPoint at, Qt::MouseButtons buttons);
    void graphReleased(QPoint at);
    void graphButton(void (VGRAF::*op)());
    void scrolled(int position);
    int currentRecord() const;
    void setCurrentRecord(int record);
    void setCurrentCell(int record, int column);

    TEditDlg& editBox_;
    FDATA* tables_ = nullptr;
    int current_ = 0;
    // Off while the graph's cursor sets the current record: the readout shows the cursor then.
    bool readoutFollows_ = true;

    QToolButton* SNewButton;
    QToolButton* SInsButton;
    QToolButton* SDelButton;
    QLabel* FilePanel;
    QFrame* tabArea_;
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
