#pragma once

#include "equipment/eqtagbinding.h"
#include "equipment/equipmentsubunit.h"

#include <memory>
#include <vector>

// One suspension as a device of an equipment unit: reads its sensors (tag base + ".T0"
// ...), the age of its measurement (".Time") and its module's error flag (the
// root-applied tag path + ".SYSTEM.ErrorFlag"), and reports lost tags to the project
// check. Unlike the other devices it looks a missing tag up again at every refresh and
// does not ask whether the provider is ready.
class EqTermoPdv : public EquipmentSubUnit
{
    Q_OBJECT
    Q_PROPERTY(PdvType pdvType READ pdvType WRITE setPdvType)
    Q_PROPERTY(int sensorCount READ sensorCount WRITE setSensorCount)
public:
    enum PdvType { Termo5 = 0 };
    Q_ENUM(PdvType)

    Q_INVOKABLE explicit EqTermoPdv(QObject *parent);
    Q_INVOKABLE EqTermoPdv();

    PdvType pdvType() const { return m_pdvType; }

    // The bindings read at the last refresh (null outside the sensors made at start).
    const EqTagBinding *sensorBinding(int sensor) const;
    const EqTagBinding &ageBinding() const { return m_age; }
    const EqTagBinding &errorBinding() const { return m_error; }

    QString tagBase() const override;
    void declareParameters(EqDynamicParameters *table) override;
    void start(ProcessController *controller) override;
    void workStop() override;
    void copyContentTo(Component *target) override;

public slots:
    void refreshState() override;
    void setPdvType(PdvType type) { m_pdvType = type; }
    int sensorCount() const { return m_sensorCount; }
    void setSensorCount(int count) { m_sensorCount = count; }

private:
    QString errorFlagName() const;

    PdvType m_pdvType = Termo5;
    int m_sensorCount = 6;
    EqTagBinding m_error;
    EqTagBinding m_age;
    std::vector<std::unique_ptr<EqTagBinding>> m_sensors;
    QString m_cachedPath;
};
