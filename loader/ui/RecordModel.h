// The table editor's record grid over one form: level, volume and the second difference that ends
// at each record, with the red frame on volumes whose centred difference leaves the one-byte range.
// The table's lint findings mark their records: a red background where the volume falls, and the
// findings' texts as the record's tooltip.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStyledItemDelegate>
#include <unordered_map>

namespace zemtab {
class FORMA;
class VGRAF;
}  // namespace zemtab

namespace zemtab::ui {

class RecordModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // True on a volume cell that gets the red frame.
    static constexpr int kFrameRole = Qt::UserRole + 1;
    enum Column { kLevel = 0, kVolume = 1, kDdv = 2 };

    explicit RecordModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Shows form's records with the differences of graph (which has loaded form); nullptr shows
    // nothing.
    void SetTable(const FORMA* form, const VGRAF* graph);
    const FORMA* Table() const { return form_; }
    // Whether a cell may be edited in place: the level only when levels are typed, the volume
    // always, the difference never.
    bool Editable(int column) const;
    // Whether the form's levels are generated, which shows the level column fixed.
    bool LevelsFixed() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool ShowsDifferences() const;
    bool Framed(int record, int column) const;

    // What the lint findings say of one record.
    struct Mark {
        bool falls = false;
        QString tip;
    };

    const FORMA* form_ = nullptr;
    const VGRAF* graph_ = nullptr;
    std::unordered_map<int, Mark> marks_;  // by record
};

// Draws a cell as usual, then the red frame where the model asks for one.
class RecordDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace zemtab::ui
