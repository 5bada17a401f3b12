#include "core/classregistry.h"

#include "app/visualproject.h"
#include "app/visworkplace.h"
#include "app/visworkplacegroup.h"
#include "app/wemproject.h"
#include "app/wemunit.h"

void registerAppClasses()
{
    registerComponentClass(&WemProject::staticMetaObject);
    registerComponentClass(&VisualProject::staticMetaObject);
    registerComponentClass(&WemUnit::staticMetaObject);
    registerComponentClass(&VisWorkPlaceGroup::staticMetaObject);
    registerComponentClass(&VisWorkPlace::staticMetaObject);
}
