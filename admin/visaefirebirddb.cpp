/*
 * Makes the settings page for the linked provider; the cast gives null for any other kind of
 * object, which leaves the page without a provider.
 */
#include "admin/visaefirebirddb.h"

#include "admin/visaefirebirddbwdg.h"
#include "providers/db/dpfirebirddb.h"

VisAEFirebirdDB::VisAEFirebirdDB(QObject *parent)
    : VisAEDBPanel(parent)
{
}

VisAEFirebirdDB::VisAEFirebirdDB()
    : VisAEFirebirdDB(nullptr)
{
}

QWidget *VisAEFirebirdDB::createWidget()
{
    auto *page = new VisAEFirebirdDBWdg;
    page->setProvider(qobject_cast<DpFirebirdDB *>(firebirdDB().object()));
    return page;
}
