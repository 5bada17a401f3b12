/*
 * Finds the project above the panel in the component tree and gives it to a newly built page,
 * together with the administrator settings kept by start. The search runs anew on each
 * createWidget, while project() returns the last result, which turns null once that project is
 * destroyed.
 */
#include "admin/visaecompsprobl.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaecompsproblwdg.h"
#include "app/wemproject.h"
#include "core/processcontroller.h"
#include "core/wemsettings.h"

VisAECompsProbl::VisAECompsProbl(QObject *parent)
    : VisAEPanel(parent)
{
}

VisAECompsProbl::VisAECompsProbl()
    : VisAECompsProbl(nullptr)
{
}

void VisAECompsProbl::start(ProcessController *controller)
{
    m_adminSettings = controller ? controller->adminSettings() : nullptr;
}

bool VisAECompsProbl::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisAdminSettingsEditor *>(parent) != nullptr;
}

WemProject *VisAECompsProbl::findProject() const
{
    for (const QObject *object = this; object; object = object->parent()) {
        if (auto *project = qobject_cast<WemProject *>(const_cast<QObject *>(object)))
            return project;
        // The climb ends at the first parent that is no Component, or at the top, so a project
        // beyond such a gap is not found.
        if (!qobject_cast<Component *>(object->parent()))
            break;
    }
    return nullptr;
}

WemProject *VisAECompsProbl::project() const
{
    return m_project;
}

QWidget *VisAECompsProbl::createWidget()
{
    auto *page = new VisAECompsProblwdg;
    m_project = findProject();
    page->setup(m_project, m_adminSettings);
    return page;
}
