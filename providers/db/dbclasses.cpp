#include "core/classregistry.h"

#include "providers/db/dpibppdb.h"

#include <QMetaObject>

void registerDbClasses()
{
    registerComponentClass(&DpIBPPDB::staticMetaObject);
}
