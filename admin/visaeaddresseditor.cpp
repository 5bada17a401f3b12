/*
 * Ties the channel table page to the panel tree. The settings are kept when the panel starts, the
 * project link is resolved when a page is made, and both then go to the page through setup.
 */
#include "admin/visaeaddresseditor.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaeaddreditorwdg.h"
#include "core/processcontroller.h"
#include "core/wemsettings.h"
#include "equipment/equipmentproject.h"

VisAEAddressEditor::VisAEAddressEditor(QObject *parent)
    : VisAEPanel(parent)
{
}

VisAEAddressEditor::VisAEAddressEditor()
    : VisAEAddressEditor(nullptr)
{
}

void VisAEAddressEditor::start(ProcessController *controller)
{
    m_adminSettings = controller ? controller->adminSettings() : nullptr;
}

bool VisAEAddressEditor::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisAdminSettingsEditor *>(parent) != nullptr;
}

void VisAEAddressEditor::copyContentTo(Component *target)
{
    VisAEPanel::copyContentTo(target);
    // A target of another class gets only what the base copies. The link is copied, not the
    // project it names.
    if (auto *other = qobject_cast<VisAEAddressEditor *>(target))
        other->setEquProject(m_equProject);
}

QWidget *VisAEAddressEditor::createWidget()
{
    auto *page = new VisAEAddrEditorwdg;
    // A link to anything but an equipment project is passed on as null.
    page->setup(qobject_cast<EquipmentProject *>(m_equProject.object()), m_adminSettings);
    return page;
}
