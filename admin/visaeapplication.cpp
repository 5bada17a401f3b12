/*
 * Builds the settings page and joins it to the rest of the program. The project is looked up when
 * the page is made, and the page's two signals go to the controller kept by start.
 */
#include "admin/visaeapplication.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaeapplicationwdg.h"
#include "app/visualproject.h"
#include "core/processcontroller.h"

VisAEApplication::VisAEApplication(QObject *parent)
    : VisAEPanel(parent)
{
}

void VisAEApplication::start(ProcessController *controller)
{
    m_controller = controller;
}

bool VisAEApplication::canBeChildOf(Component *parent, int)
{
    return qobject_cast<VisAdminSettingsEditor *>(parent) != nullptr;
}

QWidget *VisAEApplication::createWidget()
{
    auto *page = new VisAEApplicationWdg;
    VisualProject *project = nullptr;
    // Climbs from the panel itself until a VisualProject is met. The walk ends at the last
    // Component of the chain, so an object of another kind above it stops the search.
    for (QObject *object = this; object && !project; object = object->parent()) {
        project = qobject_cast<VisualProject *>(object);
        if (!qobject_cast<Component *>(object->parent()))
            break;
    }
    page->setProject(project);
    // Without a controller the page still opens, but its two signals reach nobody.
    if (m_controller) {
        connect(page, &VisAEApplicationWdg::runEditor, m_controller.data(), &ProcessController::runEditor);
        connect(page, &VisAEApplicationWdg::showApplicationSettings, m_controller.data(),
                &ProcessController::showApplicationSettings);
    }
    return page;
}
