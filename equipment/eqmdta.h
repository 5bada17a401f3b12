#pragma once

#include "equipment/eqsensor.h"
#include "equipment/eqtagbinding.h"

// A sensor channel of the plant controller: an analog or discrete input with limits, a
// response delay, debouncing, a two-point calibration and an output that signals when
// the value leaves its limits. Its tags are named from the tag base path + ".MDTA_" +
// tagName: "_Sost" state code and "_Value" current value (read), "_Blok" blocking of the
// control (read, written). The rest of the channel's registers are settings rows only.
class EqMDTA : public EqSensor
{
    Q_OBJECT
    // A second name of the sensor, the caption of its settings heading when set.
    Q_PROPERTY(QString strAlias READ strAlias WRITE setStrAlias)
public:
    Q_INVOKABLE explicit EqMDTA(QObject *parent = nullptr);

    QString strAlias() const { return m_strAlias; }
    void setStrAlias(const QString &alias) { m_strAlias = alias; }

    // "_Sost": 0 within the limits, 1 outside, 2 within with the signal given, 3 outside
    // with the signal given, 4 outside with the control blocked; anything else is "other".
    // Only an alarm sensor shows a given signal as an alarm.
    int runState() const override;
    bool isBlocked() const override;

    // The last values read; "_Value" carries valuePointPos implied decimal places.
    int sostValue() const { return m_sost.value; }
    int valueValue() const { return m_value.value; }
    int blokValue() const { return m_blok.value; }
    // The registers behind them: a panel shows a value only once it was read since the
    // link last came back, and computes a command only from such a value.
    const EqTagBinding &sostTag() const { return m_sost; }
    const EqTagBinding &valueTag() const { return m_value; }
    const EqTagBinding &blokTag() const { return m_blok; }
    using EqBase::currentTag;

    QString tagBase() const override;
    // 14 rows; 19 when the sensor has decimal places, each fixed-point register then
    // shown once more as the raw integer of its tag.
    void declareParameters(EqDynamicParameters *table) override;

public slots:
    // Queues the value for "_Blok": the panel passes 1 to block, 0 to release.
    void sendBlock(int Value);

private:
    QString m_strAlias;
    EqTagBinding m_sost;
    EqTagBinding m_value;
    EqTagBinding m_blok;
};
