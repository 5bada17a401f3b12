/*
 * Ties the clicks of a project's visuals to the panels held here as children. start() lets the
 * base go first and then walks the project tree, so each visual ends up bound by a panel or
 * connected to closeAllEditors(). workStop() closes the panels while the base is still running.
 */
#include "visual/viseditorsgroup.h"

#include "app/visualproject.h"
#include "visual/visbaseeditor.h"

VisEditorsGroup::VisEditorsGroup(QObject *parent)
    : VisBase(parent)
{
}

VisEditorsGroup::~VisEditorsGroup()
{
    deleteChildren();
}

void VisEditorsGroup::start(ProcessController *controller)
{
    VisBase::start(controller);
    if (auto *project = qobject_cast<VisualProject *>(parent()))
        bindVisuals(project);
}

void VisEditorsGroup::workStop()
{
    closeAllEditors();
    VisBase::workStop();
}

bool VisEditorsGroup::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisualProject *>(parent) != nullptr;
}

bool VisEditorsGroup::canAddChild(Component *child)
{
    Q_UNUSED(child)
    return true;
}

void VisEditorsGroup::bindVisuals(QObject *component)
{
    auto *node = qobject_cast<Component *>(component);
    if (!node)
        return;
    for (int i = 0; i < node->childCount(); ++i)
        bindVisuals(node->child(i));

    // The first panel that accepts the node wins; returning here also keeps its click from being
    // connected to closeAllEditors().
    for (int i = 0; i < childCount(); ++i) {
        auto *editor = qobject_cast<VisBaseEditor *>(child(i));
        if (editor && editor->bindVisual(node))
            return;
    }
    // The unique connection keeps a second start from connecting the same visual twice.
    if (qobject_cast<VisBase *>(node))
        connect(node, SIGNAL(activated()), this, SLOT(closeAllEditors()), Qt::UniqueConnection);
}

void VisEditorsGroup::closeAllEditors()
{
    for (int i = 0; i < childCount(); ++i) {
        if (auto *editor = qobject_cast<VisBaseEditor *>(child(i)))
            editor->closeEditor();
    }
}
