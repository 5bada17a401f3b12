/*
 * Carries the provider link along when a panel is copied, and admits the panel only under a
 * settings editor.
 */
#include "admin/visaedbpanel.h"

#include "admin/visadminsettingseditor.h"

VisAEDBPanel::VisAEDBPanel(QObject *parent)
    : VisAEPanel(parent)
{
}

bool VisAEDBPanel::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisAdminSettingsEditor *>(parent) != nullptr;
}

void VisAEDBPanel::copyContentTo(Component *target)
{
    VisAEPanel::copyContentTo(target);
    // A target of another class gets just the base part.
    if (auto *other = qobject_cast<VisAEDBPanel *>(target))
        other->setFirebirdDB(m_firebirdDB);
}
