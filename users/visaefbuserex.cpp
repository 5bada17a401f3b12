/*
 * Carries a link to a user store and opens an editing page on whatever store the link resolves to
 * at that moment.
 */
#include "users/visaefbuserex.h"

#include "admin/visadminsettingseditor.h"
#include "users/dpfbuserex.h"
#include "users/visaefbuserexwdg.h"

VisAEFbUserEx::VisAEFbUserEx(QObject *parent)
    : VisAEPanel(parent)
{
}

void VisAEFbUserEx::copyContentTo(Component *target)
{
    VisAEPanel::copyContentTo(target);
    if (auto *other = qobject_cast<VisAEFbUserEx *>(target))
        other->setUserExDB(m_userExDB);
}

bool VisAEFbUserEx::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisAdminSettingsEditor *>(parent) != nullptr;
}

QWidget *VisAEFbUserEx::createWidget()
{
    auto *page = new VisAEFbUserExWdg;
    // A link to nothing or to another type casts to null, which setProvider() accepts.
    page->setProvider(qobject_cast<DpFBUserEx *>(m_userExDB.object()));
    return page;
}
