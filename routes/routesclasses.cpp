/*
 * Registers EqSEQCSet's meta-object with the component class registry when called.
 */
#include "core/classregistry.h"

#include "routes/eqseqcset.h"

void registerRoutesClasses()
{
    registerComponentClass(&EqSEQCSet::staticMetaObject);
}
