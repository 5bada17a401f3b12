/*
 * Differs from ServicesGroup only in its required parent, checked by class name.
 */
#include "admin/processes/servicesmanager.h"

ServicesManager::ServicesManager(QObject *parent)
    : ServicesGroup(parent)
{
}

bool ServicesManager::canBeChildOf(Component *parent, int)
{
    return parent && parent->inherits("WemProject");
}
