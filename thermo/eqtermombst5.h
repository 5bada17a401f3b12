#pragma once

#include "core/guardedinterface.h"
#include "equipment/eqtagbinding.h"
#include "thermo/eqtermomb.h"

#include <array>

class IDPTermoMB;

// The version-5 thermometry module: 12 suspensions of 6 sensors. It reads the tags
// under its own tagPath (no inheritance, no root): PDV<p>.T<s> in tenths of a degree,
// PDV<p>.TMax, PDV<p>.Time (age of the last measurement) and SYSTEM.ErrorFlag. When its
// provider serves no tags it asks the serial module that `module` links to instead.
class EqTermoMbST5 : public EqTermoMB
{
    Q_OBJECT
public:
    static constexpr int suspensionCount = 12;
    static constexpr int sensorsPerSuspension = 6;
    // Raw limits in tenths: above is an open circuit, below a short circuit.
    static constexpr int rawHigh = 1200;
    static constexpr int rawLow = -500;
    // A measurement older than this is stale.
    static constexpr int maxAge = 600;

    Q_INVOKABLE explicit EqTermoMbST5(QObject *parent);
    Q_INVOKABLE EqTermoMbST5();

    float temperature(int pdv, int sensor) override;
    float maxTemperature(int pdv, bool *error) override;
    QVector<float> temperatures(int pdv) override;
    // Six for every suspension of the module.
    int sensorCount(int pdv) const override;

    // Diagnostics of the administration page: the tag tagPath + suffix, looked up anew
    // on every call; 0 without a provider or tag.
    int tagValue(const QString &suffix);
    void setTagValue(const QString &suffix, int value);

    // Names of the tags read (empty before a start with a provider), for the checks.
    QString sensorTagName(int pdv, int sensor) const;

    void start(ProcessController *controller) override;
    void workStop() override;
    void copyContentTo(Component *target) override;
    void matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result) override;

public slots:
    void refreshState();

private:
    struct Suspension
    {
        std::array<EqTagBinding, sensorsPerSuspension> sensors;
        std::array<QString, sensorsPerSuspension> sensorNames;
        EqTagBinding max;
        QString maxName;
        EqTagBinding age;
        QString ageName;
    };

    IWemCurrentTag *tags() const;
    void buildTags();
    float tagTemperature(int pdv, int sensor) const;

    std::array<Suspension, suspensionCount> m_pdv;
    EqTagBinding m_error;
    QString m_errorName;
    bool m_built = false;
    GuardedInterface<IDPTermoMB> m_serial;
};
