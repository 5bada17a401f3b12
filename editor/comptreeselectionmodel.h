#pragma once

#include <QItemSelectionModel>
#include <QList>

class Component;

// The tree's selection, addressed by component rather than by row. Components outside
// the tree (or a model that is no component tree) select nothing.
class CompTreeSelectionModel : public QItemSelectionModel
{
    Q_OBJECT
public:
    explicit CompTreeSelectionModel(QAbstractItemModel *model);

    Component *currentComponent() const;
    // In the order of selectedIndexes().
    QList<Component *> selectedComponents() const;

    void selectComponents(const QList<Component *> &components, QItemSelectionModel::SelectionFlags flags);
    bool isComponentSelected(Component *component) const;
    void selectComponent(Component *component, QItemSelectionModel::SelectionFlags flags);
    void setCurrentComponent(Component *component, QItemSelectionModel::SelectionFlags flags);

private:
    QModelIndex lookup(Component *component) const;
};
