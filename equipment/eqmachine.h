#pragma once

#include "equipment/equipmentsubunit.h"

// A driven machine (a conveyor motor, a fan, a feeder).
class EqMachine : public EquipmentSubUnit
{
    Q_OBJECT
public:
    explicit EqMachine(QObject *parent = nullptr);

    // The category the scheme pictures, control panels and the route-state report show:
    // 0 stopped, 1 running, 2 alarm, 3 transitional, 4 fault, 5 other; each machine maps
    // its state tag to it.
    virtual int runState() const = 0;
};
