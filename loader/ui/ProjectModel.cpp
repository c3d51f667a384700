/*
 * Presents the project to the grid as a flat, read-only Qt table model, one row per table. No cell
 * text is kept here: data() asks the project each time, so a view is right only after it has been
 * told of a change. Reload() does that for the whole project and TitleChanged() for one cell.
 */
#include "loader/ui/ProjectModel.h"

#include "loader/data/Eprj.h"
#include "loader/data/Text1251.h"

namespace zemtab::ui {

namespace {

// Indexed by column number, so the order must match ProjectColumn.
constexpr const char* kHeaders[kProjectColumns] = {"Канал", "Контроль", "Взлив (мм)", "Ёмкость (л)",
                                                   "Заголовок"};

}  // namespace

// A failed conversion outranks fitsByte, which then has no effect on the mark.
const char* CheckMark(bool converted, bool fitsByte) {
    if (!converted) return "-";
    return fitsByte ? "OK " : "OK*";
}

ProjectModel::ProjectModel(EPROJECT& project, QObject* parent)
    : QAbstractTableModel(parent), project_(project) {}

// The empty reset makes the views read everything again. It also clears their selection, so a
// caller that wants a row selected must set it afterwards.
void ProjectModel::Reload() {
    beginResetModel();
    endResetModel();
}

void ProjectModel::TitleChanged(int table) {
    const QModelIndex cell = index(table, kColTitle);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

int ProjectModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : project_.Count();
}

int ProjectModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kProjectColumns;
}

QVariant ProjectModel::data(const QModelIndex& index, int role) const {
    // The row test covers an index made before the project shrank.
    if (!index.isValid() || index.row() >= project_.Count()) return {};
    const int table = index.row();
    if (role == Qt::TextAlignmentRole)
        return index.column() == kColTitle ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                           : QVariant(Qt::AlignCenter);
    if (role == Qt::ToolTipRole && index.column() == kColTitle)
        return QString::fromStdString(DisplayText(project_.Title(table)));
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    switch (index.column()) {
        // Tables count from 0, channels from 1: row 0 shows channel 1.
        case kColChannel: return table + 1;
        case kColCheck:
            return QString::fromLatin1(
                CheckMark(project_.Converted(table), project_.FitsByte(table)));
        case kColLevel: return QString::fromStdString(DisplayText(project_.LastLevel(table)));
        case kColVolume: return QString::fromStdString(DisplayText(project_.LastVolume(table)));
        case kColTitle: return QString::fromStdString(DisplayText(project_.Title(table)));
        default: return {};
    }
}

QVariant ProjectModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kProjectColumns) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf8(kHeaders[section]);
    return {};
}

Qt::ItemFlags ProjectModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Only the title cell is selectable; the row is highlighted as the selection.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace zemtab::ui
