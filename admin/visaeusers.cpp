/*
 * Builds the users page on the store that the project above the panel names. Without a project the
 * page receives a null store and a null project.
 */
#include "admin/visaeusers.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaeuserswdg.h"
#include "app/visualproject.h"
#include "providers/db/iwemuser.h"

VisAEUsers::VisAEUsers(QObject *parent)
    : VisAEPanel(parent)
{
}

bool VisAEUsers::canBeChildOf(Component *parent, int)
{
    return qobject_cast<VisAdminSettingsEditor *>(parent) != nullptr;
}

VisualProject *VisAEUsers::findVisualProject()
{
    for (QObject *object = this; object; object = object->parent()) {
        if (auto *project = qobject_cast<VisualProject *>(object))
            return project;
        // The climb ends at the first parent that is not a Component, or at a null parent, so a
        // project above such an object is not found.
        if (!qobject_cast<Component *>(object->parent()))
            break;
    }
    return nullptr;
}

QWidget *VisAEUsers::createWidget()
{
    auto *page = new VisAEUsersWdg;
    VisualProject *project = findVisualProject();
    QObject *provider = project ? project->userInfoProvider().object() : nullptr;
    page->setStore(provider, project);
    return page;
}
