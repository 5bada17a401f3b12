#include "equipment/equipmentproject.h"

EquipmentProject::EquipmentProject(QObject *parent)
    : EquipmentGroup(parent)
{
}

bool EquipmentProject::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    // By class name: the project root belongs to the application shell, above this folder.
    return parent && parent->inherits("WemProject");
}
