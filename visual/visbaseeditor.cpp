/*
 * Gives the pop-up panels their neutral defaults, taking no component and closing nothing, and
 * finds the project and its current user by climbing the parents.
 */
#include "visual/visbaseeditor.h"

#include "app/visualproject.h"
#include "visual/viseditorsgroup.h"

VisBaseEditor::VisBaseEditor(QObject *parent)
    : Component(parent)
{
}

bool VisBaseEditor::bindVisual(QObject *component)
{
    Q_UNUSED(component)
    return false;
}

void VisBaseEditor::closeEditor()
{
}

bool VisBaseEditor::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisEditorsGroup *>(parent) != nullptr;
}

VisualProject *VisBaseEditor::visualProject() const
{
    // Starts at the parent, so a panel without one has no project, and currentUser then answers
    // null.
    for (QObject *p = parent(); p; p = p->parent()) {
        if (!qobject_cast<Component *>(p))
            return nullptr;
        if (auto *project = qobject_cast<VisualProject *>(p))
            return project;
    }
    return nullptr;
}

WemUser *VisBaseEditor::currentUser() const
{
    VisualProject *project = visualProject();
    return project ? project->user() : nullptr;
}
