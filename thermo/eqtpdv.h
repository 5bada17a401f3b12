#pragma once

#include "equipment/eqtagbinding.h"
#include "equipment/equipmentsubunit.h"

#include <memory>
#include <vector>

// A thermo-suspension as a device of an equipment unit: the sensors (tag base + ".T0"
// ...), the measurement age (".Time") and the module's error flag (the root-applied tag
// path + ".SYSTEM.ErrorFlag") read as a suspension device reads them, plus the state,
// value and blocking tags (tag base + "_Sost", "_Value", "_Blok") that every device of a
// unit has. Those three go through the usual device protocol: looked up once, read while
// the provider is ready, the blocking flag written after its read, lost ones named in
// the project check. The sensors, age and error flag are sought again at every refresh.
class EqTPDV : public EquipmentSubUnit
{
    Q_OBJECT
    Q_PROPERTY(PdvType pdvType READ pdvType WRITE setPdvType)
    Q_PROPERTY(int sensorCount READ sensorCount WRITE setSensorCount)
public:
    enum PdvType { Termo5 = 0 };
    Q_ENUM(PdvType)

    Q_INVOKABLE explicit EqTPDV(QObject *parent);
    Q_INVOKABLE EqTPDV();

    PdvType pdvType() const { return m_pdvType; }

    // The raw readings (tenths of a degree) of the first `count` positions: sensor j's
    // value at j, -10000 where the device has no sensor. Never more than `count` floats
    // are written. -1 (nothing written) while a sensor tag is not found, or before the
    // start made the sensors; 0 (nothing written) for no array or a count below 1; else 1.
    int sensorValues(int count, float *values) const;

    const EqTagBinding &stateBinding() const { return m_state; }
    const EqTagBinding &valueBinding() const { return m_value; }
    const EqTagBinding &blockBinding() const { return m_block; }
    const EqTagBinding &ageBinding() const { return m_age; }
    const EqTagBinding &errorBinding() const { return m_error; }
    // Null outside the sensors made at start.
    const EqTagBinding *sensorBinding(int sensor) const;

    // The blocking tag read not 0.
    bool isBlocked() const override;
    QString tagBase() const override;
    void declareParameters(EqDynamicParameters *table) override;
    void start(ProcessController *controller) override;
    void workStop() override;
    void copyContentTo(Component *target) override;

public slots:
    void refreshState() override;
    // Queued for the blocking tag; sent after its read at the next refresh.
    void sendBlock(int Value);
    void setPdvType(PdvType type) { m_pdvType = type; }
    int sensorCount() const { return m_sensorCount; }
    // Takes effect at the next start.
    void setSensorCount(int count) { m_sensorCount = count; }

private:
    QString errorFlagName() const;
    void readSensorTag(IWemCurrentTag *tags, EqTagBinding &binding, const QString &name);

    PdvType m_pdvType = Termo5;
    int m_sensorCount = 6;
    EqTagBinding m_state;
    EqTagBinding m_value;
    EqTagBinding m_block;
    EqTagBinding m_error;
    EqTagBinding m_age;
    std::vector<std::unique_ptr<EqTagBinding>> m_sensors;
    QString m_cachedPath;
};
