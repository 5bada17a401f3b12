#include "editor/actions/receivertree.h"

#include "core/component.h"
#include "editor/comptreemodel.h"

#include <QTreeView>

void showReceiverTree(CompTreeModel *model, QTreeView *view, Component *root)
{
    if (Component *old = model->root())
        QObject::disconnect(old, &QObject::destroyed, model, nullptr);
    model->setRoot(root);
    if (!root)
        return;
    QObject::connect(root, &QObject::destroyed, model, [model] { model->setRoot(nullptr); });
    view->expandToDepth(0);
}
