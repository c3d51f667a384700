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
    void BuildToolbar();
    void BuildTabs();
    void BuildGrid();
    void BuildGraph();
    void BuildBottomBar();
    void BuildLayout();
    void BuildKeys();

    FORMA* EditedForm();
    void Opening();
    QString TabCaption(const QString& title) const;
    void TabChanged(int index);
    // The next (1) or previous (-1) tab, round the strip.
    void StepTab(int by);
    void Refresh();
    void UpdateBottomBar();
    // The graph's accessible description: the table, its level and volume ranges, the window.
    void DescribeGraph();
    void FollowCursor();
    // The readout: the graph's point (its level in cm); -1 for none.
    void ShowReadout(int index);
    // The readout at the level of a record of the current table.
    void ShowRecordLevel(int record);
    void EditCell();
    void NewRecord();
    void InsertRecord();
    void DeleteRecord();
    void GraphPressed(QPoint at);
    void GraphMoved(QPoint at, Qt::MouseButtons buttons);
    void GraphReleased(QPoint at);
    void GraphButton(void (VGRAF::*op)());
    void Scrolled(int position);
    int CurrentRecord() const;
    void SetCurrentRecord(int record);
    void SetCurrentCell(int record, int column);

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
