/*
 * Chooses between the project's tree model and the dialog's own for the receiver view, then opens
 * the top level. Only one of them holds the root on the dialog's behalf: moving to the project's
 * model empties the dialog's own.
 */
#include "editor/actions/receivertree.h"

#include "core/component.h"
#include "editor/comptreemodel.h"

#include <QItemSelectionModel>
#include <QTreeView>

namespace {

void setViewModel(QTreeView *view, QAbstractItemModel *model)
{
    // The view makes a selection model for every model it is given and leaves the old
    // one alive.
    QItemSelectionModel *old = view->selectionModel();
    view->setModel(model);
    if (old && old != view->selectionModel())
        delete old;
}

void setOwnRoot(CompTreeModel *own, Component *root)
{
    // The model is the context object of the lambda below, so this call finds that connection;
    // without it, repeated calls would pile them up.
    if (Component *old = own->root())
        QObject::disconnect(old, &QObject::destroyed, own, nullptr);
    own->setRoot(root);
    if (root)
        QObject::connect(root, &QObject::destroyed, own, [own] { own->setRoot(nullptr); });
}

} // namespace

bool showReceiverTree(QTreeView *view, CompTreeModel *own, Component *root, QItemSelectionModel *senderSelection)
{
    auto *project = senderSelection ? qobject_cast<CompTreeModel *>(senderSelection->model()) : nullptr;
    if (root && project && project->root() == root) {
        // The right rows are already shown, so the user's current row and opened branches stay.
        if (view->model() == project)
            return false;
        setViewModel(view, project);
        setOwnRoot(own, nullptr);
    } else {
        if (view->model() != own)
            setViewModel(view, own);
        setOwnRoot(own, root);
    }
    view->expandToDepth(0);
    return true;
}
