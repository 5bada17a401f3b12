/*
 * Copies the sensor type on top of the device's content when the target is a sensor.
 */
#include "equipment/eqsensor.h"

EqSensor::EqSensor(QObject *parent)
    : EquipmentSubUnit(parent)
{
}

void EqSensor::copyContentTo(Component *target)
{
    EquipmentSubUnit::copyContentTo(target);
    if (auto *copy = qobject_cast<EqSensor *>(target))
        copy->m_sensorType = m_sensorType;
}
