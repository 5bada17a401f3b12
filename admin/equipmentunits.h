#pragma once

#include <QList>
#include <QPointer>

class Component;
class EquipmentUnit;

// Every equipment unit below the component, depth first in child order, units nested in
// units or folders at any depth included.
void collectEquipmentUnits(Component *parent, QList<QPointer<EquipmentUnit>> &units);
