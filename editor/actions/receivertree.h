#pragma once

class CompTreeModel;
class Component;
class QTreeView;

// Shows a project's tree as the receiver tree of an actions dialog: the root row opened,
// and the tree emptied when the root is deleted while the dialog lives (the tree model
// keeps a plain pointer to it).
void showReceiverTree(CompTreeModel *model, QTreeView *view, Component *root);
