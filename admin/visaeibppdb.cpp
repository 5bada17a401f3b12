/*
 * Builds the administration page for the linked database provider; a link to anything but a
 * DpIBPPDB reaches the page as null.
 */
#include "admin/visaeibppdb.h"

#include "admin/visaeibppdbwdg.h"
#include "providers/db/dpibppdb.h"

VisAEIBPPDB::VisAEIBPPDB(QObject *parent)
    : VisAEDBPanel(parent)
{
}

VisAEIBPPDB::VisAEIBPPDB()
    : VisAEIBPPDB(nullptr)
{
}

QWidget *VisAEIBPPDB::createWidget()
{
    auto *page = new VisAEIBPPDBWdg;
    page->setProvider(qobject_cast<DpIBPPDB *>(firebirdDB().object()));
    return page;
}
