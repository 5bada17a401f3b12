#pragma once

#include <QList>

class CompTreeSelectionModel;
class PropertyEditorModel;
class QModelIndex;
class QObject;
class QTreeView;
class QWidget;

// The property tree of the components selected in a component tree, as the object
// inspector and the property editor dialog show it.

// A tree view over the model with the property delegate, edited by a double click, a
// click on the selected cell or any key.
QTreeView *createPropertyView(PropertyEditorModel *model, QWidget *parent);
// The selected components, in the selection's order; none without a selection model.
QList<QObject *> selectedObjects(const CompTreeSelectionModel *selection);
// After an edit: the tree's views re-read the rows of the edited components (their names
// among others). The property model's own indexes mean nothing to them.
void announceEditInTree(const PropertyEditorModel *model, CompTreeSelectionModel *selection);
// When the value of the current row's property is a link to a living component, that
// component becomes the tree's current and only selected one; otherwise nothing.
void selectLinkedComponent(const QModelIndex &current, CompTreeSelectionModel *selection);
