/*
 * Hands the parent to the base class, adding no state.
 */
#include "equipment/eqmachine.h"

EqMachine::EqMachine(QObject *parent)
    : EquipmentSubUnit(parent)
{
}
