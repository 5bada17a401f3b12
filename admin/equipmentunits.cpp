/*
 * Gathers equipment units by a recursive walk that appends to the caller's list without clearing
 * it. The parent must not be null.
 */
#include "admin/equipmentunits.h"

#include "equipment/equipmentunit.h"

void collectEquipmentUnits(Component *parent, QList<QPointer<EquipmentUnit>> &units)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        Component *child = parent->child(i);
        if (!child)
            continue;
        if (auto *unit = qobject_cast<EquipmentUnit *>(child))
            units.append(unit);
        collectEquipmentUnits(child, units);
    }
}
