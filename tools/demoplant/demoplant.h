#pragma once

#include <QHash>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QVector>

class KvBusSimServer;

// The plant behind the demo: it lives on the tags of a KvBus simulator and answers the
// station's commands as a small receiving line of an elevator would.
//
// It finds its devices by tag name, so that the tag table alone describes the plant:
//   "<path>.MCHB_<name>_Sost" with "_Plata" and "_Control": a machine,
//   "<path>.MDTA_<name>_Value": a sensor whose value drifts around its starting value,
//   "<path>.FLOW_<name>_Value": a flow meter, which drifts the same way,
//   "<path>.WEIGH_<name>_Weight" with "_State", "_Batch", "_CntLo" and "_CntHi": a
//   weighing block that, while its state is 1 (working), fills at fillKgPerSecond until
//   the weight (kilograms) reaches the batch (tenths of a tonne), then empties: the
//   batch goes onto its counter (kilograms, low and high 16-bit words) and it fills
//   again from 0,
//   "<path>.LEVEL_<name>": the level of a silo in percent, rising and falling by one
//   every levelStepMs between 0 and 100,
//   a tag whose last name part is "Zvonok": a warning bell that rings for a while once
//   it is set and then falls back to 0,
//   "<path>.ZDVA_<name>_Sost" with "_Control": a gate valve,
//   "<path>.ZDVT_<name>_Sost" with "_Control": a diverter valve,
//   "<base>Reg.R2000" with "<base>Reg.R2101": a drive with a frequency converter,
//   "<base>ReqPos" with "<base>CurPos": a trolley.
//   "<path>.PDV<p>.T<s>": a grain temperature sensor of a thermometry module (tenths of a
//   degree), which drifts like a sensor; a short-circuited one (below -50 degrees)
//   stays short, and the module's other tags (ages, maxima, error flag) keep their
//   values, so a stale suspension stays stale.
//
// Machines: manual on (control bits 0-1 = 11) starts a stopped machine (state 2, then 1
// with the feedback on after the start delay); manual off (01) stops a running one
// (state 3, then 0); automatic mode (00, 10) leaves the machine as it is, as the plant's
// own sequence would. Bits 2-3 of the control register: 10 raises an alarm (state 4), 01
// resets an alarm; the plant clears both bits once it has taken the request. Now and
// then a running machine trips by itself.
//
// Gate valves: manual open (control bits 0-1 = 11) moves a valve that is not open (state
// 4, then 6 after the valve delay), manual closed (10) one that is not closed (state 0,
// then 1); automatic and manual off leave it. Diverter valves: a commanded direction
// (control 1 and up) moves the valve there (state 128 + direction, then the direction);
// 0 (automatic) leaves it. Drives take their command word as a converter does: run
// (bits 0-1 = 10) runs in the requested direction (bits 4-5: 01 forward, 10 reverse),
// stop (01) runs down ("Останов") for the stop delay; the output frequency follows the
// set point and the current the frequency; the fault command 1 raises the external
// fault (code 8, the drive stops), 2 resets it, and the plant clears the fault command
// once taken. Trolleys go to the requested position one position per trolley step
// (current position 0 while under way) and set the gate to the requested one.
//
// Time is what step() is given, so tests drive it without waiting.
class DemoPlant
{
public:
    struct Options
    {
        int startDelayMs = 3000;
        int stopDelayMs = 2000;
        int bellMs = 4000;
        int valveMs = 3000;       // a valve's run from one end to the other
        int trolleyStepMs = 2000; // a trolley's run from one position to the next
        int alarmEveryMs = 120000; // mean time between trips; 0: never
        int driftPercent = 5;      // sensors stay within this much of their starting value
        int fillKgPerSecond = 500;
        int levelStepMs = 3000;
        quint32 seed = 1;
    };

    explicit DemoPlant(KvBusSimServer &sim);
    DemoPlant(KvBusSimServer &sim, const Options &options);

    // Looks the devices up in the simulator's table; call after the table is loaded.
    void scan();
    QStringList machines() const; // tag bases "<path>.MCHB_<name>"
    QStringList sensors() const;  // tag bases "<path>.MDTA_<name>"
    QStringList bells() const;
    QStringList gateValves() const; // tag bases "<path>.ZDVA_<name>"
    QStringList diverters() const;  // tag bases "<path>.ZDVT_<name>"
    QStringList drives() const;     // tag bases, the register names follow them
    QStringList trolleys() const;   // tag bases, "ReqPos" and the others follow them
    QStringList weighers() const; // tag bases "<path>.WEIGH_<name>"
    QStringList levels() const;
    QStringList thermometers() const; // tag names "<path>.PDV<p>.T<s>"

    // Advances the plant by that much time.
    void step(int elapsedMs);

    // Trips a machine now (tag base as machines() lists it); false for no such machine.
    bool trip(const QString &machine);

private:
    struct Machine
    {
        QString base;
        int pendingMs = -1; // time left of a start or a stop under way
    };
    struct Sensor
    {
        QString base;
        double start = 0;
    };
    struct Bell
    {
        QString name;
        int ringingMs = -1;
    };
    // A valve, a drive or a trolley: its tag base and the time left of a movement under
    // way (-1: none).
    struct Mover
    {
        QString base;
        int pendingMs = -1;
    };
    struct Weigher
    {
        QString base;
        double kg = 0; // the fill between whole kilograms
    };
    struct Level
    {
        QString name;
        int direction = 1;
        int pendingMs = 0;
    };

    int intValue(const QString &name) const;
    void stepMachine(Machine &machine, int elapsedMs);
    void stepGateValve(Mover &valve, int elapsedMs);
    void stepDiverter(Mover &valve, int elapsedMs);
    void stepDrive(Mover &drive, int elapsedMs);
    void stepTrolley(Mover &trolley, int elapsedMs);
    void maybeTrip(int elapsedMs);
    void stepWeigher(Weigher &weigher, int elapsedMs);
    void stepLevel(Level &level, int elapsedMs);
    // A small random walk of a tag around its start, within driftPercent of it.
    void drift(const QString &name, double start);

    KvBusSimServer &m_sim;
    Options m_options;
    QRandomGenerator m_random;
    QVector<Machine> m_machines;
    QVector<Sensor> m_sensors;
    QVector<Bell> m_bells;
    QVector<Mover> m_gateValves;
    QVector<Mover> m_diverters;
    QVector<Mover> m_drives;
    QVector<Mover> m_trolleys;
    QVector<Weigher> m_weighers;
    QVector<Level> m_levels;
    QVector<Sensor> m_thermometers; // base: the tag's full name
};
