#pragma once

#include "equipment/equipmentsubunit.h"
#include "equipment/eqtagbinding.h"

// What the gate valve and the diverter valve share: three tags under the valve's tag
// base (its kind prefix and tagName), read on every refresh in this order:
//   "_Sost"     the valve's state (read only)
//   "_Blok"     blocking of the position sensors, non-zero blocked (read, written)
//   "_Control"  the commanded control (read, written)
// A command only queues a write, sent at the next refresh right after the read of its
// tag. A provider that is not ready resets the bindings and drops queued commands.
class EqValve : public EquipmentSubUnit
{
    Q_OBJECT
public:
    // The last values read; 0 until read.
    int state() const { return m_sost.value; }
    int controlValue() const { return m_control.value; }
    int blokValue() const { return m_blok.value; }
    // The registers a command is computed from: it goes out only when its register was
    // read since the link came back.
    const EqTagBinding &controlTag() const { return m_control; }
    const EqTagBinding &blokTag() const { return m_blok; }

    // Queues the value for "_Blok": the panels pass 1 to block, 0 to release.
    void setControlBlocked(int value);
    bool isBlocked() const override;

public slots:
    void refreshState() override;

protected:
    explicit EqValve(QObject *parent = nullptr);

    void queueControl(int value) { m_control.queueWrite(value); }

private:
    EqTagBinding m_sost;
    EqTagBinding m_control;
    EqTagBinding m_blok;
};
