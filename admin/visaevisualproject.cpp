/*
 * Presents a linked project's settings as a page that fits only under a VisAdminSettingsEditor.
 */
#include "admin/visaevisualproject.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaevisualprojectwdg.h"
#include "app/visualproject.h"

VisAEVisualProject::VisAEVisualProject(QObject *parent)
    : VisAEPanel(parent)
{
}

void VisAEVisualProject::copyContentTo(Component *target)
{
    VisAEPanel::copyContentTo(target);
    if (auto *other = qobject_cast<VisAEVisualProject *>(target))
        other->setVisualProject(m_visualProject);
}

bool VisAEVisualProject::canBeChildOf(Component *parent, int)
{
    return qobject_cast<VisAdminSettingsEditor *>(parent) != nullptr;
}

QWidget *VisAEVisualProject::createWidget()
{
    auto *page = new VisAEVisualProjectWdg;
    // The cast gives null when the link leads to no VisualProject; the page then opens with its
    // fields unfilled and saves nothing.
    page->setProject(qobject_cast<VisualProject *>(m_visualProject.object()));
    return page;
}
