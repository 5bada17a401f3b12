/*
 * Takes the settings from the controller at start, but looks the project up on each call, so a
 * panel moved under another editor follows that one.
 */
#include "admin/visaeclientpanel.h"

#include "admin/visadminsettingseditor.h"
#include "core/processcontroller.h"
#include "core/wemsettings.h"

VisAEClientPanel::VisAEClientPanel(QObject *parent)
    : VisAEPanel(parent)
{
}

void VisAEClientPanel::start(ProcessController *controller)
{
    m_adminSettings = controller ? controller->adminSettings() : nullptr;
}

bool VisAEClientPanel::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisAdminSettingsEditor *>(parent) != nullptr;
}

VisualProject *VisAEClientPanel::project() const
{
    // Only the direct parent is asked, the place canBeChildOf demands for the editor.
    auto *editor = qobject_cast<VisAdminSettingsEditor *>(parent());
    return editor ? editor->visualProject() : nullptr;
}

WemSettings *VisAEClientPanel::adminSettings() const
{
    return m_adminSettings;
}
