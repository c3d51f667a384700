/*
 * Serves one form to a table view, reading levels, volumes and differences from the form and the
 * graph at each request, so both must stay alive while they are set. Only the lint marks are
 * worked out ahead, in SetTable, and they stay as they were until it is called again. The red
 * frame takes two steps: data() answers kFrameRole through Framed(), and the delegate draws over
 * the finished cell when that answer is true.
 */
#include "loader/ui/RecordModel.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include "loader/data/Forma.h"
#include "loader/data/Lint.h"
#include "loader/data/Text1251.h"
#include "loader/report/Vgraf.h"

namespace zemtab::ui {

namespace {

// The background of a record whose volume falls: red, with the cell's text still readable on it.
const QColor kFallsColor(255, 110, 110);

}  // namespace

void RecordModel::SetTable(const FORMA* form, const VGRAF* graph) {
    beginResetModel();
    form_ = form;
    graph_ = graph;
    marks_.clear();
    if (form_ != nullptr) {
        // One record can have several findings: falls stays true once any of them sets it, and
        // their texts are joined one to a line. A finding with a negative row belongs to no record
        // and is left out.
        for (const LintFinding& f : LintForm(*form_, 1)) {
            if (f.row < 0) continue;
            Mark& mark = marks_[f.row];
            mark.falls = mark.falls || f.kind == LintKind::VolumeFalls;
            if (!mark.tip.isEmpty()) mark.tip += QLatin1Char('\n');
            mark.tip += QString::fromStdString(f.text);
        }
    }
    endResetModel();
}

bool RecordModel::LevelsFixed() const {
    return form_ != nullptr && form_->Generated();
}

bool RecordModel::Editable(int column) const {
    if (form_ == nullptr) return false;
    if (column == kLevel) return !form_->Generated();
    return column == kVolume;
}

// Guards the uses of graph_ in data() and Framed(): a null graph, an invalid one or a form with
// typed levels leaves the difference column blank and the volumes unframed.
bool RecordModel::ShowsDifferences() const {
    return form_ != nullptr && graph_ != nullptr && form_->Generated() && graph_->Valid();
}

bool RecordModel::Framed(int record, int column) const {
    // The difference centred on record i ends at record i + 1.
    if (column != kVolume || !ShowsDifferences()) return false;
    // The first and last records have no centred difference: with 5 rows only records 1 to 3 can
    // pass. The sample check keeps Ddv(record + 1) within the graph, whose count is tested apart
    // from the form's.
    if (record < 1 || record > form_->Rows() - 2 || record + 1 >= graph_->SampleCount())
        return false;
    const std::int64_t d = graph_->Ddv(record + 1);
    // The range is that of a signed byte, so -128 and 127 get no frame while -129 and 128 do.
    return d > 127 || d < -128;
}

int RecordModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || form_ == nullptr ? 0 : form_->Rows();
}

int RecordModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant RecordModel::data(const QModelIndex& index, int role) const {
    if (form_ == nullptr || !index.isValid() || index.row() >= form_->Rows()) return {};
    const int i = index.row();
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
            if (column == kLevel) return QString::fromStdString(DisplayText(form_->Level(i)));
            if (column == kVolume) return QString::fromStdString(DisplayText(form_->Volume(i)));
            if (ShowsDifferences() && i < graph_->SampleCount()) {
                return QString::number(graph_->Ddv(i));
            }
            return {};
        case Qt::BackgroundRole:
            // Tested before the fixed level's colour, so a falling record is red in all its
            // columns, the level included.
            if (const auto mark = marks_.find(i); mark != marks_.end() && mark->second.falls) {
                return QBrush(kFallsColor);
            }
            if (column == kLevel && LevelsFixed()) {
                return QGuiApplication::palette().brush(QPalette::Button);
            }
            return {};
        case Qt::ForegroundRole:
            // The fixed column is not selectable, but its text stays as readable as the rest.
            if (column == kLevel && LevelsFixed()) {
                return QGuiApplication::palette().brush(QPalette::Active, QPalette::ButtonText);
            }
            return {};
        case Qt::ToolTipRole:
            if (const auto mark = marks_.find(i); mark != marks_.end()) return mark->second.tip;
            return {};
        case kFrameRole: return Framed(i, column);
        case Qt::AccessibleDescriptionRole:
            // The red frame told in words, as the lint finding says it.
            if (!Framed(i, column)) return {};
            // Framed() has already checked that i + 1 is a sample of the graph.
            return QString::fromStdString(SecondDifferenceText(graph_->Ddv(i + 1)));
        default: return {};
    }
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    // Answered before the form is tested, so this caption stands even when no form is set.
    if (section == kDdv) return QStringLiteral(" ddV");
    if (form_ == nullptr) return {};
    if (section == kLevel) return QString::fromStdString(form_->LevelCaption());
    if (section == kVolume) return QString::fromStdString(form_->VolumeCaption());
    return {};
}

Qt::ItemFlags RecordModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (index.column() == kLevel && LevelsFixed()) return Qt::NoItemFlags;
    // ItemIsEditable is not given for any cell; Editable() is a separate answer for the caller.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void RecordDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.data(RecordModel::kFrameRole).toBool()) return;
    painter->save();
    QPen pen(Qt::red);
    pen.setWidth(2);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The 2-pixel pen straddles the outline, so the inset of 1 keeps the whole stroke inside the
    // cell.
    painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    painter->restore();
}

}  // namespace zemtab::ui
