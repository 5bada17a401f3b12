#pragma once

#include "equipment/equipmentgroup.h"

// The root of a project's equipment tree, directly under the project root.
class EquipmentProject : public EquipmentGroup
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit EquipmentProject(QObject *parent = nullptr);

    bool canBeChildOf(Component *parent, int mode) override;
};
