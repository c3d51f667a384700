#include "loader/ui/EditDlg.h"

#include "loader/data/Text1251.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <utility>

namespace zemtab::ui {

namespace {

// Typed text in code page 1251 for a cell's check. A character the code page lacks ("５", "−")
// becomes SUB (0x1A), which no cell takes, rather than the "?" that stands for a value still
// missing.
std::string cellBytes(const QString& typed) {
    std::string out;
    for (const char32_t c : typed.toUcs4()) {
        const std::string one = Cp1251FromUtf8(QString::fromUcs4(&c, 1).toStdString());
        out += one == "?" && c != U'?' ? std::string("\x1A") : one;
    }
    return out;
}

}  // namespace

TEditDlg::TEditDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), EdBox_(new QLineEdit(this)) {
    setObjectName("TEditDlg");
    setAccessibleName("Правка ячейки");
    EdBox_->setObjectName("EdBox");
    EdBox_->setFrame(false);
    setMinimumSize(1, 1);
    connect(EdBox_, &QLineEdit::returnPressed, this, &QDialog::accept);
    EdBox_->installEventFilter(this);
}

void TEditDlg::PlaceOverCell(QTableView* grid, int row, int column) {
    if (grid == nullptr || grid->model() == nullptr) return;
    const QModelIndex index = grid->model()->index(row, column);
    if (!index.isValid()) return;
    grid->scrollTo(index);
    const QRect cell = grid->visualRect(index);
    const QPoint topLeft = grid->viewport()->mapToGlobal(cell.topLeft());
    setGeometry(QRect(topLeft, cell.size()));
    const QString header =
        grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().trimmed();
    EdBox_->setAccessibleName(
        QString("%1: %2, строка %3").arg(grid->accessibleName(), header).arg(row + 1));
}

void TEditDlg::SetText(const QString& text) {
    EdBox_->setText(text);
    EdBox_->selectAll();
}

QString TEditDlg::GetText() const {
    return EdBox_->text();
}

bool TEditDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched != EdBox_) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonDblClick) {
        accept();
        return true;
    }
    // The field would keep Escape for itself in some states (an undo, a completer).
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TEditDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    EdBox_->setGeometry(rect());
    EdBox_->setFocus();
}

void TEditDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    EdBox_->setGeometry(rect());
}

bool EditOverCell(TEditDlg& box, QTableView* grid, int row, int column, std::string& bytes,
                  const CellCheck& check) {
    QString shown = QString::fromStdString(Utf8From1251(bytes));
    for (;;) {
        box.PlaceOverCell(grid, row, column);
        box.SetText(shown);
        if (box.exec() != QDialog::Accepted) return false;
        shown = box.GetText();
        if (!check) {
            bytes = Cp1251FromUtf8(shown.toStdString());
            return true;
        }
        // A thin or narrow no-break space between digit groups, which code page 1251 lacks, is
        // the operator's blank too.
        QString typed = shown;
        for (QChar& c : typed) {
            if (c.isSpace()) c = u' ';
        }
        if (std::optional<std::string> taken = check(cellBytes(typed), shown)) {
            bytes = std::move(*taken);
            return true;
        }
    }
}

}  // namespace zemtab::ui
