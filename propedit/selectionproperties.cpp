/*
 * Joins a property tree to the component tree it serves. The selection supplies the objects for
 * the property model, an edit there is announced back to the component tree, and a link value can
 * move the selection to its target.
 */
#include "propedit/selectionproperties.h"

#include "core/component.h"
#include "core/wemlink.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "propedit/propertyeditormodel.h"
#include "propedit/wempropertydelegat.h"

#include <QTreeView>

QTreeView *createPropertyView(PropertyEditorModel *model, QWidget *parent)
{
    auto *view = new QTreeView(parent);
    view->setModel(model);
    // setItemDelegate() does not take ownership, so the view is made the delegate's parent; the
    // model stays with its owner.
    view->setItemDelegate(new WemPropertyDelegat(view));
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::AnyKeyPressed);
    return view;
}

QList<QObject *> selectedObjects(const CompTreeSelectionModel *selection)
{
    QList<QObject *> objects;
    if (selection)
        for (Component *component : selection->selectedComponents())
            objects.append(component);
    return objects;
}

void announceEditInTree(const PropertyEditorModel *model, CompTreeSelectionModel *selection)
{
    if (!selection || !selection->model())
        return;
    // The signal is emitted on the tree's behalf, which needs a non-const model; no data is
    // changed here.
    auto *tree = const_cast<QAbstractItemModel *>(selection->model());
    for (QObject *object : model->objects()) {
        const QModelIndex row = componentIndex(tree, qobject_cast<Component *>(object));
        // An object without a row in the tree is skipped.
        if (row.isValid())
            emit tree->dataChanged(row, row);
    }
}

void selectLinkedComponent(const QModelIndex &current, CompTreeSelectionModel *selection)
{
    if (!current.isValid() || !selection)
        return;
    // The value cell holds the link, whichever cell of the row is current.
    const QVariant value = current.siblingAtColumn(1).data(Qt::EditRole);
    // The exact type is tested first, because value<WemLink>() on another type would give a
    // default link instead of an error.
    if (value.userType() != qMetaTypeId<WemLink>())
        return;
    if (Component *target = value.value<WemLink>().object())
        selection->setCurrentComponent(target, QItemSelectionModel::ClearAndSelect);
}
