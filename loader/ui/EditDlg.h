// TEditDlg: the small borderless box that edits one cell of a grid in place. The main window, the
// import dialog and the table editor all use the same one.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QLineEdit;
class QTableView;

namespace zemtab::ui {

class TEditDlg : public QDialog {
    Q_OBJECT

public:
    explicit TEditDlg(QWidget* parent = nullptr);

    // Covers the cell (row, column of the grid's model) exactly, in screen coordinates; the field
    // is named by the grid, the column's header and the row.
    void PlaceOverCell(QTableView* grid, int row, int column);
    void SetText(const QString& text);
    QString GetText() const;
    // Shown modally with exec(): Enter or a double-click in the field accepts, Escape rejects.

    QLineEdit* EdBox() const { return EdBox_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* EdBox_;
};

// What a cell takes: given the typed text (encoded) and the text as typed (for quoting it), the
// text to store, or nothing once the operator has been told why it is refused.
using CellCheck =
    std::function<std::optional<std::string>(const std::string& typed, const QString& asTyped)>;

// The whole in-place edit of a text kept in code page 1251 (a title, a cell of a form): the box
// over the cell, filled with the decoded text; on OK bytes takes the typed text, encoded, and the
// result is true. With a check, a refused text comes back in the box to be corrected (Escape
// still leaves the cell as it was), and every kind of blank typed counts as a plain one.
bool EditOverCell(TEditDlg& box, QTableView* grid, int row, int column, std::string& bytes,
                  const CellCheck& check = {});

}  // namespace zemtab::ui
