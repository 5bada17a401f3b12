#pragma once

#include "equipment/equipmentsubunit.h"

// A sensor channel of the plant controller.
class EqSensor : public EquipmentSubUnit
{
    Q_OBJECT
    Q_PROPERTY(SensorType sensorType READ sensorType WRITE setSensorType)
    Q_PROPERTY(int valuePointPos READ valuePointPos WRITE setValuePointPos)
public:
    // An alarm sensor shows a given signal as an alarm; an info sensor does not.
    enum SensorType {
        info = 0,
        alarm = 1,
    };
    Q_ENUM(SensorType)

    explicit EqSensor(QObject *parent = nullptr);

    SensorType sensorType() const { return m_sensorType; }
    // Decimal places of the sensor's scaled values; a negative stored number reads as 0.
    int valuePointPos() const { return qMax(0, m_valuePointPos); }
    // The number as stored, negative included.
    int storedValuePointPos() const { return m_valuePointPos; }

    // The category the scheme pictures, control panels and the route-state report show:
    // 0 at rest, 1 active, 2 alarm, 3 alarm of a signalling sensor, 4 fault, 5 other.
    virtual int runState() const = 0;

    // Copies the sensor type; the decimal places stay the target's own.
    void copyContentTo(Component *target) override;

public slots:
    void setSensorType(SensorType type) { m_sensorType = type; }
    void setValuePointPos(int places) { m_valuePointPos = places; }

private:
    SensorType m_sensorType = info;
    int m_valuePointPos = 0;
};
