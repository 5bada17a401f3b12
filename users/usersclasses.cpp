/*
 * Registers the component classes of the user administration by their static meta-objects, so no
 * instance has to exist at that point.
 */
#include "core/classregistry.h"

#include "users/dpfbuserex.h"
#include "users/visaefbuserex.h"
#include "users/visaeuserex.h"
#include "users/visuserexadmin.h"

void registerUsersClasses()
{
    registerComponentClass(&DpFBUserEx::staticMetaObject);
    registerComponentClass(&VisUserExAdmin::staticMetaObject);
    registerComponentClass(&VisAEFbUserEx::staticMetaObject);
    registerComponentClass(&VisAEUserEx::staticMetaObject);
}
