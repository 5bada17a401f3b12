/*
 * Translates between tree nodes and model indexes, so that callers can select and read by node.
 * Calls that take a node go through indexOf and pass over a node without a row; calls that return
 * nodes turn indexes back with ReportTreeModel::objectOf. The model is looked up again on each
 * call, so no pointer to it is kept here.
 */
#include "reports/designer/reporttreeselectionmodel.h"

#include "reports/designer/reportmodelobject.h"
#include "reports/designer/reporttreemodel.h"

ReportTreeSelectionModel::ReportTreeSelectionModel(QAbstractItemModel *model) : QItemSelectionModel(model) {}

ReportTreeModel *ReportTreeSelectionModel::treeModel() const
{
    // Inside a const method model() yields a pointer to const, hence the const_cast; a null model
    // or one of another class comes out as null.
    return qobject_cast<ReportTreeModel *>(const_cast<QAbstractItemModel *>(model()));
}

QModelIndex ReportTreeSelectionModel::indexOf(ReportModelObject *object) const
{
    ReportTreeModel *tree = treeModel();
    return tree ? tree->indexOfObject(object) : QModelIndex();
}

ReportModelObject *ReportTreeSelectionModel::currentObject() const
{
    return treeModel() ? ReportTreeModel::objectOf(currentIndex()) : nullptr;
}

void ReportTreeSelectionModel::setCurrentObject(ReportModelObject *object, QItemSelectionModel::SelectionFlags flags)
{
    // A node without a row leaves the current row and the selection as they were.
    const QModelIndex index = indexOf(object);
    if (index.isValid())
        setCurrentIndex(index, flags);
}

void ReportTreeSelectionModel::selectObject(ReportModelObject *object, QItemSelectionModel::SelectionFlags flags)
{
    const QModelIndex index = indexOf(object);
    if (index.isValid())
        select(index, flags);
}

void ReportTreeSelectionModel::selectObjects(const QList<ReportModelObject *> &objects,
                                             QItemSelectionModel::SelectionFlags flags)
{
    if (!treeModel())
        return;
    QItemSelection selection;
    for (ReportModelObject *object : objects) {
        const QModelIndex index = indexOf(object);
        if (index.isValid())
            selection.select(index, index);
    }
    // One call for the whole set: with ClearAndSelect, selecting node by node would leave just the
    // last one. When no node has a row the set is empty, and ClearAndSelect then clears the
    // selection.
    select(selection, flags);
}

bool ReportTreeSelectionModel::isObjectSelected(ReportModelObject *object) const
{
    const QModelIndex index = indexOf(object);
    return index.isValid() && isSelected(index);
}

QList<ReportModelObject *> ReportTreeSelectionModel::selectedObjects() const
{
    QList<ReportModelObject *> objects;
    if (!treeModel())
        return objects;
    for (const QModelIndex &index : selectedIndexes()) {
        if (ReportModelObject *object = ReportTreeModel::objectOf(index))
            objects.append(object);
    }
    return objects;
}

QList<QObject *> ReportTreeSelectionModel::selectedReportObjects() const
{
    QList<QObject *> objects;
    // Nulls are kept, so entry i here belongs to entry i of selectedObjects.
    for (ReportModelObject *object : selectedObjects())
        objects.append(object->reportObject());
    return objects;
}
