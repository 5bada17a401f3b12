/*
 * Gives the process table its storage: start() picks up the administrator settings, and each new
 * page is bound to them under the panel's full name. A page made before start() gets null
 * settings.
 */
#include "admin/visaemanagerprc.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaemanagerprcwdg.h"
#include "core/processcontroller.h"
#include "core/wemsettings.h"

VisAEManagerPrc::VisAEManagerPrc(QObject *parent)
    : VisAEPanel(parent)
{
}

VisAEManagerPrc::VisAEManagerPrc()
    : VisAEManagerPrc(nullptr)
{
}

void VisAEManagerPrc::start(ProcessController *controller)
{
    m_adminSettings = controller ? controller->adminSettings() : nullptr;
}

// Only the parent's class decides; a null parent is refused, since the cast of null gives null.
bool VisAEManagerPrc::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisAdminSettingsEditor *>(parent) != nullptr;
}

void VisAEManagerPrc::copyContentTo(Component *target)
{
    VisAEPanel::copyContentTo(target);
    // The administrator settings are not copied: the target gets its own in start().
    if (auto *other = qobject_cast<VisAEManagerPrc *>(target))
        other->setGetServiceProvider(m_serviceProvider);
}

QWidget *VisAEManagerPrc::createWidget()
{
    auto *page = new VisaeManagerPrcwdg;
    page->setup(m_adminSettings, fullName());
    return page;
}
