#include "core/classregistry.h"

#include "equipment/dataprovidersgroup.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"

#include <QMetaObject>

void registerEquipmentClasses()
{
    registerComponentClass(&EquipmentProject::staticMetaObject);
    registerComponentClass(&EquipmentGroup::staticMetaObject);
    registerComponentClass(&EquipmentUnit::staticMetaObject);
    registerComponentClass(&DataProvidersGroup::staticMetaObject);
}
