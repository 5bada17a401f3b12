#pragma once

#include "equipment/eqmachine.h"
#include "equipment/eqtagbinding.h"

// A driven machine (conveyor motor, fan, feeder) that the plant controller runs through
// two control channels and watches through a feedback input. Its tags are named from
// the tag base path + ".MCHB_" + tagName:
//   "_Sost"     state code (read)
//   "_Plata"    feedback input (read)
//   "_Control"  control register (read, written by the commands)
//   "_Blok"     blocking of the control (read, written)
//   "_Channel1" only looked up, so that a missing channel shows in the problems check
// Commands only queue a write for the next refresh, based on the "_Control" value read
// at the last refresh.
class EqMCHB : public EqMachine
{
    Q_OBJECT
public:
    // Control modes of setControlMode and controlMode.
    enum ControlMode {
        AutomaticMode = 0,
        ManualOffMode = 1,
        ManualOnMode = 2,
    };

    Q_INVOKABLE explicit EqMCHB(QObject *parent = nullptr);

    // "_Sost": 0 stopped, 1 running, 2 starting, 3 stopping, 4 alarm, 5 suspended, 6 (no
    // meaning given, shown as alarm), 7 stopped with the phase input on, 8 wrong module
    // address; anything else is a fault.
    int runState() const override;
    // From bits 0-1 of "_Control": 01 manual off, 11 manual on, 00 and 10 automatic.
    int controlMode() const;
    bool isBlocked() const override;
    bool isManual() const override;

    // The last values read.
    int sostValue() const { return m_sost.value; }
    int plataValue() const { return m_plata.value; }
    int controlValue() const { return m_control.value; }
    int blokValue() const { return m_blok.value; }
    // The registers behind them: a panel shows a value only once it was read since the
    // link last came back, and computes a command only from such a value.
    const EqTagBinding &sostTag() const { return m_sost; }
    const EqTagBinding &plataTag() const { return m_plata; }
    const EqTagBinding &controlTag() const { return m_control; }
    const EqTagBinding &blokTag() const { return m_blok; }
    // The control panel shows whether the machine can be commanded at all.
    using EqBase::currentTag;

    // Bits 4-7 of "_Control" are kept, bits 8 and above cleared. A mode other than the
    // three is refused (logged, nothing queued).
    void setControlMode(int mode);
    // Bits 2-3 of "_Control" become 01 (reset) or 10 (manual alarm); the rest of the low
    // byte is kept.
    void requestAlarmReset();
    void requestManualAlarm();
    // Queues the value for "_Blok": the panel passes 1 to block, 0 to release.
    void setControlBlocked(int value);

    QString tagBase() const override;
    void declareParameters(EqDynamicParameters *table) override;

public slots:
    // Reads "_Sost" and "_Plata", then "_Blok" and "_Control" with their queued writes.
    void refreshState() override;

private:
    void queueControl(int value);

    EqTagBinding m_sost;
    EqTagBinding m_plata;
    EqTagBinding m_control;
    EqTagBinding m_blok;
    EqTagBinding m_channel1;
};
