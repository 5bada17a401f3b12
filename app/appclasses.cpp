#include "core/classregistry.h"

#include "app/wemproject.h"

void registerAppClasses()
{
    registerComponentClass(&WemProject::staticMetaObject);
}
