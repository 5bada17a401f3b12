/*
 * Presents the report's nodes to Qt views as a one-column item model whose single top row is the
 * root node. Each valid index carries a raw node pointer, so replacing nodes has to happen inside
 * a model reset, as setReport and refreshInfo do. Single edits are announced through Qt's begin
 * and end row calls around the node's own work, and changed() follows when they succeed.
 * checkModel compares the nodes with the report and can rebuild them through refreshInfo.
 */
#include "reports/designer/reporttreemodel.h"

#include "core/filetext.h"
#include "reports/designer/rmoreport.h"
#include "reports/engine/report.h"
#include "reports/engine/rpband.h"
#include "reports/engine/rpgraphicobject.h"

#include <QDebug>

ReportTreeModel::ReportTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

ReportTreeModel::~ReportTreeModel()
{
    // The root has no Qt parent, so it is deleted by hand; the nodes below go with it as its Qt
    // children.
    delete m_root;
}

void ReportTreeModel::setReport(QObject *report)
{
    // The reset opens before the old root is deleted, because the indexes views hold point into
    // its nodes. Null or an object that is not a Report leaves an empty model.
    beginResetModel();
    delete m_root;
    m_root = nullptr;
    if (auto *r = qobject_cast<Report *>(report)) {
        m_root = new RMOReport;
        m_root->setReportObject(r);
    }
    endResetModel();
}

void ReportTreeModel::refreshInfo()
{
    if (!m_root)
        return;
    beginResetModel();
    // Binding the root again to the object it already has makes it build its child nodes anew;
    // node pointers taken before the call must not be used after it.
    m_root->setReportObject(m_root->reportObject());
    endResetModel();
}

ReportModelObject *ReportTreeModel::objectOf(const QModelIndex &index)
{
    // The cast is unchecked, so the index has to come from this model and not, for example, from a
    // proxy.
    return index.isValid() ? static_cast<ReportModelObject *>(index.internalPointer()) : nullptr;
}

QModelIndex ReportTreeModel::indexOfObject(ReportModelObject *object) const
{
    // The same row the user-role match over the whole tree finds (a node shows in one
    // row only), reached by walking up: a node is in the tree when every node above it
    // lists it and the walk ends at the root.
    if (!object || !m_root)
        return QModelIndex();
    if (object == m_root)
        return createIndex(0, 0, m_root);
    for (ReportModelObject *node = object; node != m_root; node = node->parentModelObject()) {
        if (!node || node->row() < 0)
            return QModelIndex();
    }
    return createIndex(object->row(), 0, object);
}

ReportModelObject *ReportTreeModel::insertObject(ReportModelObject *object, ReportModelObject *parent, int position)
{
    if (!object || !parent)
        return nullptr;
    const QModelIndex parentIndex = indexOfObject(parent);
    if (!parentIndex.isValid())
        return nullptr;
    // A negative position or one past the end appends: with three children both -1 and 9 become 3.
    if (position < 0 || position > parent->childCount())
        position = parent->childCount();
    beginInsertRows(parentIndex, position, position);
    ReportModelObject *inserted = parent->insertChild(position, object);
    endInsertRows();
    if (!inserted)
        return nullptr;
    emit changed();
    return object;
}

ReportModelObject *ReportTreeModel::moveObject(ReportModelObject *object, ReportModelObject *newParent, int position)
{
    // The new parent is asked before any row is announced, so a class it does not accept leaves
    // the views undisturbed.
    if (!object || !newParent || !newParent->canAcceptChild(object))
        return nullptr;
    const QModelIndex newParentIndex = indexOfObject(newParent);
    ReportModelObject *oldParent = object->parentModelObject();
    const QModelIndex oldParentIndex = indexOfObject(oldParent);
    // The root has no parent node and so no valid old parent index, which keeps it from being
    // moved.
    if (!newParentIndex.isValid() || !oldParentIndex.isValid())
        return nullptr;
    const int from = object->row();
    if (from < 0)
        return nullptr;
    if (position < 0)
        position = newParent->childCount();
    // Two counts are kept: position is the row after the node has been taken out, destination the
    // row before the removal in front of which Qt expects it. In A, B, C, D, moving A to position
    // 2 needs destination 3 and gives B, C, A, D; moving D up to 1 uses 1 for both.
    int destination = position;
    if (oldParent == newParent) {
        // Within one parent the last row is the end.
        position = qMin(position, newParent->childCount() - 1);
        // A node already in its place gives null too, so null does not always mean that a parent
        // refused it.
        if (from == position)
            return nullptr;
        if (from < position)
            destination = position + 1;
    } else if (position > newParent->childCount()) {
        position = destination = newParent->childCount();
    }
    // Qt also refuses to move a node into its own subtree. Nothing has changed by then, and
    // endMoveRows must not follow a refused begin.
    if (!beginMoveRows(oldParentIndex, from, from, newParentIndex, destination))
        return nullptr;
    ReportModelObject *moved = newParent->moveChild(position, object);
    endMoveRows();
    if (!moved)
        return nullptr;
    emit changed();
    return object;
}

bool ReportTreeModel::removeObject(ReportModelObject *object)
{
    const QModelIndex index = indexOfObject(object);
    if (!index.isValid() || object == m_root)
        return false;
    const int row = index.row();
    beginRemoveRows(index.parent(), row, row);
    // The report object goes first, because it is reached through the parent node, which the node
    // loses once it is detached.
    object->removeReportObject();
    object->detachFromParent();
    endRemoveRows();
    emit changed();
    return true;
}

bool ReportTreeModel::checkModel(bool rebuild)
{
    if (!m_root)
        return false;
    // The result describes the tree as it was found: it is false even when the rebuild has just
    // replaced the nodes.
    const bool consistent = m_root->isConsistent();
    if (!consistent && rebuild)
        refreshInfo();
    return consistent;
}

void ReportTreeModel::dumpRMO(ReportModelObject *object) const
{
    if (!object)
        return;
    qDebug() << Q_FUNC_INFO << object;
    for (int i = 0; i < object->childCount(); ++i) {
        ReportModelObject *node = object->child(i);
        QObject *reportObject = node->reportObject();
        qDebug() << node << reportObject << (reportObject ? reportObject->parent() : nullptr);
        // A band's graphic objects are read from the band itself and not from its nodes, so the
        // dump also shows those that have no node.
        if (auto *band = qobject_cast<RpBand *>(reportObject)) {
            for (QObject *graphic : band->graphicObjects())
                qDebug() << "  " << graphic;
        }
    }
}

QModelIndex ReportTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex checks the row against rowCount, which is 0 without a root, so the root exists in
    // the lines below.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    if (!parent.isValid())
        return createIndex(row, column, m_root);
    ReportModelObject *parentObject = objectOf(parent);
    ReportModelObject *child = parentObject ? parentObject->child(row) : nullptr;
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex ReportTreeModel::parent(const QModelIndex &index) const
{
    ReportModelObject *object = objectOf(index);
    if (!object || object == m_root)
        return QModelIndex();
    ReportModelObject *parentObject = object->parentModelObject();
    if (!parentObject)
        return QModelIndex();
    // The root's own row() is -1, as no node lists it, so its index is built with row 0
    // explicitly.
    if (parentObject == m_root)
        return createIndex(0, 0, m_root);
    return createIndex(parentObject->row(), 0, parentObject);
}

int ReportTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!m_root)
        return 0;
    if (!parent.isValid())
        return 1;
    // By Qt's convention only the first column has children.
    if (parent.column() != 0)
        return 0;
    ReportModelObject *object = objectOf(parent);
    return object ? object->childCount() : 0;
}

int ReportTreeModel::columnCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return 1;
}

QVariant ReportTreeModel::data(const QModelIndex &index, int role) const
{
    ReportModelObject *object = objectOf(index);
    if (!object)
        return QVariant();
    // The objects' names come from the report's file: the tree lays them out within the
    // display bound.
    if (role == Qt::DisplayRole)
        return filetext::caption(object->displayText());
    // The node's address as a number of fixed width lets a match on this role find the row of a
    // given node.
    if (role == Qt::UserRole)
        return QVariant::fromValue(quint64(quintptr(object)));
    return QVariant();
}

QVariant ReportTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    Q_UNUSED(section)
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("www");
    return QVariant();
}

Qt::ItemFlags ReportTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without the editable flag the views open no editor; the tree is changed through the insert,
    // move and remove methods.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
