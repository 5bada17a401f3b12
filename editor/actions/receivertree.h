#pragma once

class CompTreeModel;
class Component;
class QItemSelectionModel;
class QTreeView;

// Shows the receivers of an actions dialog, the root row opened. When the sender's
// selection model works on a component tree model whose root is the receiver root (the
// editor's own tree), the view shows that model, so that every component the project
// deletes or adds reaches it; that model stays as long as it shows the root. Otherwise
// the dialog's own model shows the root, rebuilt at every call because nothing tells it
// of edits made elsewhere, and emptied when the root is deleted (it keeps a plain pointer
// to it). True when the view's rows were replaced, its current row gone with them.
bool showReceiverTree(QTreeView *view, CompTreeModel *own, Component *root, QItemSelectionModel *senderSelection);
