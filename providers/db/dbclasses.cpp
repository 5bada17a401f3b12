/*
 * Passes the static meta-object of each provider class included here to registerComponentClass();
 * a further provider needs its header and a line of its own.
 */
#include "core/classregistry.h"

#include "providers/db/dpbasedb.h"
#include "providers/db/dpfirebirddb.h"
#include "providers/db/dpibpbunkdb.h"
#include "providers/db/dpibppdb.h"

#include <QMetaObject>

void registerDbClasses()
{
    registerComponentClass(&DpIBPPDB::staticMetaObject);
    registerComponentClass(&DpFirebirdDB::staticMetaObject);
    registerComponentClass(&DpBaseDB::staticMetaObject);
    registerComponentClass(&DpIBPBunkDB::staticMetaObject);
}
