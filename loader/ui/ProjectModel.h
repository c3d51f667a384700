// The main window's grid over the project: one row per table, five columns (channel, check mark,
// last level, last volume, title). The grid's header row is the view's header.
#pragma once

#include <QAbstractTableModel>

namespace zemtab {
class EPROJECT;
}

namespace zemtab::ui {

enum ProjectColumn {
    kColChannel = 0,
    kColCheck,
    kColLevel,
    kColVolume,
    kColTitle,
    kProjectColumns
};

// The check mark of a table: "-" when it does not convert for the unit, "OK*" when a second
// difference does not fit the one-byte coding, "OK " otherwise.
const char* CheckMark(bool converted, bool fitsByte);

class ProjectModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ProjectModel(EPROJECT& project, QObject* parent = nullptr);

    // The project changed: rows, marks and texts read anew.
    void Reload();
    // One table's title changed.
    void TitleChanged(int table);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    EPROJECT& project_;
};

}  // namespace zemtab::ui
