/*
 * Serves a list of tag rows to a view as a four-column table. setRows swaps the whole list inside
 * a model reset, and data works out texts and colours from the row at each request, so nothing
 * derived has to be kept in step. The colouring of doubled places looks only at direct neighbours
 * and therefore needs rows sorted so that equal places are adjacent.
 */
#include "admin/tagplatemodel.h"

#include "core/filetext.h"

#include <QColor>

TagPlateModel::TagPlateModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TagPlateModel::setRows(const QList<TagPlateRow> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int TagPlateModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : m_rows.size();
}

int TagPlateModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant TagPlateModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const TagPlateRow &row = m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        // A separator with module -1 satisfies isServerHeading too, so separators are excluded
        // here to keep the heading texts off them.
        if (row.isServerHeading() && !row.isSeparator()) {
            switch (index.column()) {
            case 2:
                return QStringLiteral("Не найден в equ ");
            case 3:
                return QStringLiteral("Но передан TnSvrTcp ");
            default:
                return QString();
            }
        }
        switch (index.column()) {
        case 0:
            return row.isNumbered() ? QString::number(row.module) : filetext::caption(row.boardText);
        case 1:
            if (!row.isNumbered())
                return filetext::caption(row.channelText);
            // The separator's channel is the marker -2, not a place, so the cell stays blank while
            // column 0 still names the board.
            return row.isSeparator() ? QString() : QString::number(row.channel);
        // The names and descriptions come from the project and the tag server.
        case 2:
            return filetext::caption(row.device);
        case 3:
            return filetext::caption(row.description);
        default:
            return QVariant();
        }
    }
    if (role == Qt::BackgroundRole) {
        // Decided before the neighbour check, so a separator stays grey whatever stands beside it.
        if (row.isSeparator())
            return QColor(Qt::lightGray);
        const int r = index.row();
        // With module/channel rows 5/3, 5/3, 5/4 the first matches its successor and the second
        // its predecessor, so both turn yellow and the third stays white.
        const bool twice = (r + 1 < m_rows.size() && row.samePlace(m_rows.at(r + 1)))
            || (r > 0 && row.samePlace(m_rows.at(r - 1)));
        return QColor(twice ? Qt::yellow : Qt::white);
    }
    return QVariant();
}

QVariant TagPlateModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList headers = {QStringLiteral("Плата"), QStringLiteral("Канал"), QStringLiteral("Устройство"),
                                        QStringLiteral("Описание")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers.size())
        return headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
