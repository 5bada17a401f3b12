/*
 * Translates between components and the indexes Qt's selection works with. Calls that take
 * components go through lookup, and the reading calls turn indexes back with componentOf.
 */
#include "editor/comptreeselectionmodel.h"

#include "core/component.h"
#include "editor/comptreemodel.h"

CompTreeSelectionModel::CompTreeSelectionModel(QAbstractItemModel *model)
    : QItemSelectionModel(model)
{
}

QModelIndex CompTreeSelectionModel::lookup(Component *component) const
{
    // Tested here because componentIndex would search a model of another kind instead of refusing
    // it.
    if (!qobject_cast<const CompTreeModel *>(model()))
        return QModelIndex();
    return componentIndex(model(), component);
}

Component *CompTreeSelectionModel::currentComponent() const
{
    return CompTreeModel::componentOf(currentIndex());
}

QList<Component *> CompTreeSelectionModel::selectedComponents() const
{
    QList<Component *> components;
    for (const QModelIndex &index : selectedIndexes())
        if (Component *c = CompTreeModel::componentOf(index))
            components.append(c);
    return components;
}

void CompTreeSelectionModel::selectComponents(const QList<Component *> &components,
                                              QItemSelectionModel::SelectionFlags flags)
{
    // Gathered into one selection, so the views hear of one change rather than one per component.
    // Unknown components are skipped, yet the flags still apply: with a clearing flag, a list of
    // unknown components empties the selection, whereas selectComponent leaves it alone.
    QItemSelection selection;
    for (Component *c : components) {
        const QModelIndex index = lookup(c);
        if (index.isValid())
            selection.select(index, index);
    }
    select(selection, flags);
}

bool CompTreeSelectionModel::isComponentSelected(Component *component) const
{
    const QModelIndex index = lookup(component);
    return index.isValid() && isSelected(index);
}

void CompTreeSelectionModel::selectComponent(Component *component, QItemSelectionModel::SelectionFlags flags)
{
    const QModelIndex index = lookup(component);
    if (index.isValid())
        select(index, flags);
}

void CompTreeSelectionModel::setCurrentComponent(Component *component, QItemSelectionModel::SelectionFlags flags)
{
    const QModelIndex index = lookup(component);
    // With NoUpdate as the flags, only the current row moves and the selection stays.
    if (index.isValid())
        setCurrentIndex(index, flags);
}
