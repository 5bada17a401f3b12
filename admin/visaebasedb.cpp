/*
 * Builds the page for the provider behind the inherited link, and hands it null when the link is
 * empty or its object lacks the settings interface.
 */
#include "admin/visaebasedb.h"

#include "admin/visaebasedbwdg.h"
#include "providers/db/idpdbsettings.h"

VisAEBaseDB::VisAEBaseDB(QObject *parent)
    : VisAEDBPanel(parent)
{
}

VisAEBaseDB::VisAEBaseDB()
    : VisAEBaseDB(nullptr)
{
}

QWidget *VisAEBaseDB::createWidget()
{
    auto *page = new VisAEBaseDBWdg;
    Component *target = firebirdDB().object();
    page->setDBSettings(target ? qobject_cast<IDPDBSettings *>(target) : nullptr);
    return page;
}
