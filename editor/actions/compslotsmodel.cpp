/*
 * Lists the public slots of one object as a single column of signatures. The list is taken once,
 * in setObject, through the signals model's methodSignatures, and later reads use that copy.
 * Deleting the object triggers a reset that empties the rows.
 */
#include "editor/actions/compslotsmodel.h"

#include "editor/actions/compsignalsmodel.h"

CompSlotsModel::CompSlotsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void CompSlotsModel::setObject(QObject *receiver)
{
    beginResetModel();
    // Keeps one connection at most, so that an object shown earlier cannot clear the rows of the
    // present one when it is deleted.
    if (m_object)
        disconnect(m_object, &QObject::destroyed, this, nullptr);
    m_object = receiver;
    m_rows.clear();
    if (receiver) {
        connect(receiver, &QObject::destroyed, this, &CompSlotsModel::objectGone);
        m_rows = CompSignalsModel::methodSignatures(receiver->metaObject(), QMetaMethod::Slot, true);
    }
    endResetModel();
}

void CompSlotsModel::objectGone()
{
    beginResetModel();
    m_object = nullptr;
    m_rows.clear();
    endResetModel();
}

int CompSlotsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_object)
        return 0;
    return m_rows.size();
}

int CompSlotsModel::columnCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return 1;
}

QVariant CompSlotsModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.column() != 0 || !m_object)
        return QVariant();
    // value() gives an empty string for a row outside the list instead of failing.
    return m_rows.value(index.row());
}

QVariant CompSlotsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return QStringLiteral("Свойство");
    // Row headers count from one: section 0 shows "1".
    return QString::number(section + 1);
}

Qt::ItemFlags CompSlotsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return QAbstractTableModel::flags(index);
}
