#include "core/classregistry.h"

#include "users/dpfbuserex.h"

void registerUsersClasses()
{
    registerComponentClass(&DpFBUserEx::staticMetaObject);
}
