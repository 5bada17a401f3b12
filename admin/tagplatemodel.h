#pragma once

#include "admin/tagplaterow.h"

#include <QAbstractTableModel>

// The tag table: board, place, device and description per row; a board's separator row
// in grey, two rows on one place in yellow.
class TagPlateModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TagPlateModel(QObject *parent = nullptr);

    // One model reset.
    void setRows(const QList<TagPlateRow> &rows);
    const QList<TagPlateRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<TagPlateRow> m_rows;
};
