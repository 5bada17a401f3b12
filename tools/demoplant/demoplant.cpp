/*
 * Plays a plant's devices on the tags of a simulator. scan() sorts the tag names into one table
 * per kind of device, and step() then moves the devices on by the time it is given; without a scan
 * the tables are empty and nothing moves. Commands are read from the tags and results written back
 * to them, while the tables keep what the tags do not show, such as the time left of a movement,
 * with -1 for none. Sensor drift and trips draw from one seeded generator, so the order of the
 * draws is part of what a seed reproduces.
 */
#include "tools/demoplant/demoplant.h"

#include "tools/kvbussim/kvbussimserver.h"

#include <QMap>
#include <QRegularExpression>
#include <QtMath>

namespace {

// Machine states of "_Sost".
enum Sost { Stopped = 0, Running = 1, Starting = 2, Stopping = 3, Alarm = 4, Suspended = 5, StoppedPhase = 7 };

// The control register holds two fields: the mode in bits 0-1, which stays, and a request in bits
// 2-3, which is cleared once taken. For example 0xB is manual on (0x3) with an alarm request
// (0x8), and 0x3 is left afterwards.
const int modeMask = 0x3;
const int manualOff = 0x1;
const int manualOn = 0x3;
const int requestMask = 0xC;
const int requestReset = 0x4;
const int requestAlarm = 0x8;

// Gate-valve states of "_Sost" and its control modes.
enum GateState { GateClosing = 0, GateClosed = 1, GateOpening = 4, GateOpen = 6 };
// Gate valves read the same two mode bits differently from machines: closing is 0x2 here, while
// 0x1, a machine's manual off, does not move a gate.
const int gateManualClosed = 0x2;
const int gateManualOpen = 0x3;
// Set on top of the direction while a diverter moves, so directions have to fit in the low seven
// bits. Direction 2 shows as 130 on the way and as 2 on arrival.
const int diverterMoving = 0x80;

// The converter's registers.
const QString commandWordRegister = QStringLiteral("Reg.R2000");
// Set point and output frequency are both in hundredths of a hertz, so one is copied to the other
// unscaled.
const QString setPointRegister = QStringLiteral("Reg.R2001");
const QString faultCommandRegister = QStringLiteral("Reg.R2002");
const QString faultCodeRegister = QStringLiteral("Reg.R2100");
const QString statusRegister = QStringLiteral("Reg.R2101");
const QString frequencyRegister = QStringLiteral("Reg.R2103");
const QString currentRegister = QStringLiteral("Reg.R2104");
const int externalFault = 8;
// Status word bits 0-1 and 3-4.
const int statusStopped = 0;
// These three share bits 0-1 of the status word and are compared after masking with modeMask; the
// direction sits beside them, so a drive running in reverse reads 3 + 24 = 27.
const int statusStopping = 1;
const int statusRunning = 3;
const int statusReverse = 3 << 3;
const int defaultSetPoint = 5000; // 50.00 Hz while the station sets none

// The tag base or name of every device of a kind, in the order of the table.
template <class Device>
QStringList demoPlantNames(const QVector<Device> &devices, QString Device::*name)
{
    // The pointer to member lets one function serve the structs that call their string "base" and
    // those that call it "name".
    QStringList list;
    for (const Device &device : devices)
        list.append(device.*name);
    return list;
}

} // namespace

DemoPlant::DemoPlant(KvBusSimServer &sim) : DemoPlant(sim, Options()) {}

// The generator is seeded once, here; a later scan() does not restart its sequence.
DemoPlant::DemoPlant(KvBusSimServer &sim, const Options &options)
    : m_sim(sim), m_options(options), m_random(options.seed)
{
}

// Fills the tables anew from the simulator's present tags. A second call drops the movements under
// way and takes the sensors' present values as their new starting values, so the drift range moves
// with them.
void DemoPlant::scan()
{
    m_machines.clear();
    m_sensors.clear();
    m_bells.clear();
    m_gateValves.clear();
    m_diverters.clear();
    m_drives.clear();
    m_trolleys.clear();
    // Each capture group is the tag base: the name without its last part, to which the step
    // methods append the names of the other tags.
    static const QRegularExpression gateValve(QStringLiteral("^(.*\\.ZDVA_.+)_Sost$"));
    static const QRegularExpression diverter(QStringLiteral("^(.*\\.ZDVT_.+)_Sost$"));
    static const QRegularExpression drive(QStringLiteral("^(.*)Reg\\.R2000$"));
    static const QRegularExpression trolley(QStringLiteral("^(.*)ReqPos$"));
    m_weighers.clear();
    m_levels.clear();
    m_thermometers.clear();
    static const QRegularExpression machine(QStringLiteral("^(.*\\.MCHB_.+)_Sost$"));
    static const QRegularExpression sensor(QStringLiteral("^(.*\\.(?:MDTA|FLOW)_.+)_Value$"));
    static const QRegularExpression weigher(QStringLiteral("^(.*\\.WEIGH_.+)_Weight$"));
    static const QRegularExpression level(QStringLiteral("^.*\\.LEVEL_[^.]+$"));
    static const QRegularExpression thermometer(QStringLiteral("^.*\\.PDV\\d+\\.T\\d+$"));
    const QStringList names = m_sim.tagNames();
    const auto has = [&names](const QString &name) { return names.contains(name); };
    // The first pattern that fits decides the kind and the loop goes on with the next name, so a
    // tag yields at most one device.
    for (const QString &name : names) {
        QRegularExpressionMatch mover = gateValve.match(name);
        // A valve counts only if its control tag exists too, since its step method reads the
        // command there.
        if (mover.hasMatch() && has(mover.captured(1) + QStringLiteral("_Control"))) {
            m_gateValves.append({mover.captured(1), -1});
            continue;
        }
        mover = diverter.match(name);
        if (mover.hasMatch() && has(mover.captured(1) + QStringLiteral("_Control"))) {
            m_diverters.append({mover.captured(1), -1});
            continue;
        }
        mover = drive.match(name);
        // The base keeps its trailing separator: "Line1.Reg.R2000" gives "Line1.", and adding
        // "Reg.R2101" names the status register.
        if (mover.hasMatch() && has(mover.captured(1) + statusRegister)) {
            m_drives.append({mover.captured(1), -1});
            continue;
        }
        mover = trolley.match(name);
        if (mover.hasMatch() && has(mover.captured(1) + QStringLiteral("CurPos"))) {
            m_trolleys.append({mover.captured(1), -1});
            continue;
        }
        QRegularExpressionMatch m = machine.match(name);
        if (m.hasMatch()) {
            m_machines.append({m.captured(1), -1});
            continue;
        }
        m = sensor.match(name);
        if (m.hasMatch()) {
            // The value at this moment becomes the centre of the drift for good; a sensor found at
            // 0 gets no range and keeps its value.
            m_sensors.append({m.captured(1), m_sim.valueOf(name).toDouble()});
            continue;
        }
        m = weigher.match(name);
        if (m.hasMatch()) {
            // The fill goes on from the weight in the table instead of from 0.
            m_weighers.append({m.captured(1), m_sim.valueOf(name).toDouble()});
            continue;
        }
        if (level.match(name).hasMatch()) {
            m_levels.append({name, 1, 0});
            continue;
        }
        if (thermometer.match(name).hasMatch()) {
            m_thermometers.append({name, m_sim.valueOf(name).toDouble()});
            continue;
        }
        if (name.section(QLatin1Char('.'), -1) == QLatin1String("Zvonok"))
            m_bells.append({name, -1});
    }
}

QStringList DemoPlant::machines() const
{
    return demoPlantNames(m_machines, &Machine::base);
}

QStringList DemoPlant::sensors() const
{
    return demoPlantNames(m_sensors, &Sensor::base);
}

QStringList DemoPlant::bells() const
{
    return demoPlantNames(m_bells, &Bell::name);
}

QStringList DemoPlant::weighers() const
{
    return demoPlantNames(m_weighers, &Weigher::base);
}

QStringList DemoPlant::levels() const
{
    return demoPlantNames(m_levels, &Level::name);
}

QStringList DemoPlant::gateValves() const
{
    return demoPlantNames(m_gateValves, &Mover::base);
}

QStringList DemoPlant::diverters() const
{
    return demoPlantNames(m_diverters, &Mover::base);
}

QStringList DemoPlant::drives() const
{
    return demoPlantNames(m_drives, &Mover::base);
}

QStringList DemoPlant::trolleys() const
{
    return demoPlantNames(m_trolleys, &Mover::base);
}

QStringList DemoPlant::thermometers() const
{
    return demoPlantNames(m_thermometers, &Sensor::base);
}

// Every command and state is read through here; text that is not a number converts to 0.
int DemoPlant::intValue(const QString &name) const
{
    return m_sim.valueOf(name).toInt();
}

// Advances every device by the same span. A delay counts from the step that sees its command: with
// steps of 200 ms a start delay of 3000 ms ends 15 steps after that one.
void DemoPlant::step(int elapsedMs)
{
    // A negative span would lengthen the running delays and take weight out of the weighers.
    if (elapsedMs < 0)
        elapsedMs = 0;
    for (Machine &machine : m_machines)
        stepMachine(machine, elapsedMs);
    for (Mover &valve : m_gateValves)
        stepGateValve(valve, elapsedMs);
    for (Mover &valve : m_diverters)
        stepDiverter(valve, elapsedMs);
    for (Mover &drive : m_drives)
        stepDrive(drive, elapsedMs);
    for (Mover &trolley : m_trolleys)
        stepTrolley(trolley, elapsedMs);

    // A bell found set gets its full time first and is counted down from the next step on. The
    // countdown does not look at the tag again, so a bell cleared early still runs out its time
    // before it can ring anew.
    for (Bell &bell : m_bells) {
        if (bell.ringingMs < 0) {
            if (intValue(bell.name) != 0)
                bell.ringingMs = m_options.bellMs;
        } else {
            bell.ringingMs -= elapsedMs;
            if (bell.ringingMs <= 0) {
                bell.ringingMs = -1;
                m_sim.setValue(bell.name, 0);
            }
        }
    }

    for (const Sensor &sensor : qAsConst(m_sensors))
        drift(sensor.base + QStringLiteral("_Value"), sensor.start);
    // A suspension's maximum follows its sensors, as a module computes it: the highest
    // reading that is neither short nor open.
    QMap<QString, int> maxima;
    for (const Sensor &thermometer : qAsConst(m_thermometers)) {
        drift(thermometer.base, thermometer.start);
        const int value = intValue(thermometer.base);
        // Drops the last name part: "Line1.PDV1.T3" belongs to "Line1.PDV1", whose maximum is the
        // tag "Line1.PDV1.TMax".
        const QString suspension = thermometer.base.section(QLatin1Char('.'), 0, -2);
        // The limits are tenths of a degree, -50.0 to 120.0. The contains() test lets a first
        // reading below zero count, where comparing with the map's default of 0 would lose it.
        if (value >= -500 && value <= 1200 && (!maxima.contains(suspension) || value > maxima.value(suspension)))
            maxima.insert(suspension, value);
    }
    // A suspension with no valid reading has no entry here, so its TMax keeps the value it had.
    for (auto it = maxima.cbegin(); it != maxima.cend(); ++it)
        m_sim.setValue(it.key() + QStringLiteral(".TMax"), it.value());

    for (Weigher &weigher : m_weighers)
        stepWeigher(weigher, elapsedMs);
    for (Level &level : m_levels)
        stepLevel(level, elapsedMs);

    // Comes after the machines have been stepped, so a trip stays on the tags as an alarm at least
    // until the next step handles requests.
    maybeTrip(elapsedMs);
}

void DemoPlant::drift(const QString &name, double start)
{
    // The range is a share of the starting value's size: 200 at 5 percent gives 10, so the value
    // is held between 190 and 210. qAbs keeps the range positive for readings below zero, as
    // qBound needs its lower limit first.
    const double span = qAbs(start) * m_options.driftPercent / 100.0;
    if (span <= 0)
        return;
    const double current = m_sim.valueOf(name).toDouble();
    // A small random walk, pulled back towards the start.
    const double change = (m_random.generateDouble() - 0.5) * span * 0.2 + (start - current) * 0.05;
    const double next = qBound(start - span, current + change, start + span);
    m_sim.setValue(name, qRound(next));
}

void DemoPlant::stepWeigher(Weigher &weigher, int elapsedMs)
{
    // In any other state the weigher pauses: the fill is kept and goes on from there once the
    // state is 1 again.
    if (intValue(weigher.base + QStringLiteral("_State")) != 1)
        return;
    const QString weightName = weigher.base + QStringLiteral("_Weight");
    // The batch in tenths of a tonne, that is in hundreds of kilograms; never below 100 kg.
    const double batchKg = qMax(1, intValue(weigher.base + QStringLiteral("_Batch"))) * 100.0;
    // The fill is summed as a double and cut to whole kilograms only for the tag, so fractions
    // from short steps are not lost.
    weigher.kg += m_options.fillKgPerSecond * elapsedMs / 1000.0;
    if (weigher.kg < batchKg) {
        m_sim.setValue(weightName, int(weigher.kg));
        return;
    }
    const QString lowName = weigher.base + QStringLiteral("_CntLo");
    const QString highName = weigher.base + QStringLiteral("_CntHi");
    // The counter is split over two 16-bit words; masking the low one keeps a negative reading
    // from spilling into the high one. High 1 and low 65500 plus a batch of 2000 kg make 133036,
    // stored as high 2 and low 1964.
    const quint32 counter = (quint32(intValue(highName)) << 16) + (quint32(intValue(lowName)) & 0xFFFF)
                            + quint32(batchKg);
    m_sim.setValue(lowName, int(counter & 0xFFFF));
    m_sim.setValue(highName, int(counter >> 16));
    // The batch is counted exactly, and what the last step filled beyond it is dropped.
    weigher.kg = 0;
    m_sim.setValue(weightName, 0);
}

void DemoPlant::stepLevel(Level &level, int elapsedMs)
{
    // A step time of 0 would keep the loop below from ever ending.
    if (m_options.levelStepMs <= 0)
        return;
    level.pendingMs += elapsedMs;
    int value = intValue(level.name);
    // Runs once for each whole level step in the elapsed time and keeps the rest for later. After
    // 7000 ms at 3000 ms a step the level moves by 2 and 1000 ms stay pending.
    while (level.pendingMs >= m_options.levelStepMs) {
        level.pendingMs -= m_options.levelStepMs;
        // Turns round before the level would leave its range: at 100 and rising the next value is
        // 99, so an end value is not repeated.
        if (value + level.direction > 100 || value + level.direction < 0)
            level.direction = -level.direction;
        value = qBound(0, value + level.direction, 100);
    }
    if (value != intValue(level.name))
        m_sim.setValue(level.name, value);
}

void DemoPlant::stepMachine(Machine &machine, int elapsedMs)
{
    const QString sostName = machine.base + QStringLiteral("_Sost");
    const QString plataName = machine.base + QStringLiteral("_Plata");
    const QString controlName = machine.base + QStringLiteral("_Control");
    int sost = intValue(sostName);
    const int control = intValue(controlName);

    // Requests first: the plant takes them and clears their bits.
    const int request = control & requestMask;
    // Both request bits together match neither branch: the state stays as it is, yet the bits are
    // still cleared.
    if (request) {
        if (request == requestAlarm) {
            sost = Alarm;
            // Ends a start or stop under way; otherwise its delay would go on running behind the
            // alarm.
            machine.pendingMs = -1;
            m_sim.setValue(plataName, 0);
        } else if (request == requestReset && sost == Alarm) {
            sost = Stopped;
        }
        m_sim.setValue(controlName, control & ~requestMask);
    }

    // The mode is judged after the request, on the state it left. A reset while manual on still
    // stands therefore takes the machine from alarm to stopped and on to starting in one step.
    const int mode = control & modeMask;
    if (machine.pendingMs >= 0) {
        machine.pendingMs -= elapsedMs;
        if (machine.pendingMs <= 0) {
            machine.pendingMs = -1;
            if (sost == Starting) {
                sost = Running;
                m_sim.setValue(plataName, 1);
            } else if (sost == Stopping) {
                sost = Stopped;
            }
        }
    }
    // Alarm is missing from both lists, so neither manual command moves a machine out of it; that
    // takes a reset request. A machine still stopping may be started again, which replaces the
    // stop delay by the start delay.
    if (mode == manualOn && (sost == Stopped || sost == StoppedPhase || sost == Suspended || sost == Stopping)) {
        sost = Starting;
        machine.pendingMs = m_options.startDelayMs;
    } else if (mode == manualOff && (sost == Running || sost == Starting || sost == Suspended)) {
        sost = Stopping;
        machine.pendingMs = m_options.stopDelayMs;
        m_sim.setValue(plataName, 0);
    }
    if (sost != intValue(sostName))
        m_sim.setValue(sostName, sost);
}

void DemoPlant::stepGateValve(Mover &valve, int elapsedMs)
{
    const QString sostName = valve.base + QStringLiteral("_Sost");
    const int sost = intValue(sostName);
    if (valve.pendingMs >= 0) {
        valve.pendingMs -= elapsedMs;
        // While the valve moves its control is not read, so an opposite command takes effect only
        // after the run is finished.
        if (valve.pendingMs > 0)
            return;
        valve.pendingMs = -1;
        m_sim.setValue(sostName, sost == GateOpening ? int(GateOpen) : int(GateClosed));
        return;
    }
    const int mode = intValue(valve.base + QStringLiteral("_Control")) & modeMask;
    if (mode == gateManualOpen && sost != GateOpen) {
        m_sim.setValue(sostName, int(GateOpening));
        valve.pendingMs = m_options.valveMs;
    } else if (mode == gateManualClosed && sost != GateClosed) {
        m_sim.setValue(sostName, int(GateClosing));
        valve.pendingMs = m_options.valveMs;
    }
}

void DemoPlant::stepDiverter(Mover &valve, int elapsedMs)
{
    const QString sostName = valve.base + QStringLiteral("_Sost");
    const int sost = intValue(sostName);
    if (valve.pendingMs >= 0) {
        valve.pendingMs -= elapsedMs;
        if (valve.pendingMs <= 0) {
            valve.pendingMs = -1;
            m_sim.setValue(sostName, sost & ~diverterMoving);
        }
        return;
    }
    const int direction = intValue(valve.base + QStringLiteral("_Control")) & 0x7F;
    // Compares without the moving flag, so a diverter already at the commanded direction is not
    // sent there again.
    if (direction != 0 && direction != (sost & 0x7F)) {
        m_sim.setValue(sostName, direction | diverterMoving);
        valve.pendingMs = m_options.valveMs;
    }
}

void DemoPlant::stepDrive(Mover &drive, int elapsedMs)
{
    const auto reg = [&drive](const QString &name) { return drive.base + name; };
    // The fault command is taken at once.
    const int faultCommand = intValue(reg(faultCommandRegister));
    // Comes before the fault code is read below, so a raised fault stops the drive in this step,
    // and a reset lets a standing run command start it.
    if (faultCommand == 1)
        m_sim.setValue(reg(faultCodeRegister), externalFault);
    else if (faultCommand == 2)
        m_sim.setValue(reg(faultCodeRegister), 0);
    if (faultCommand != 0)
        m_sim.setValue(reg(faultCommandRegister), 0);

    const int command = intValue(reg(commandWordRegister));
    const int status = intValue(reg(statusRegister));
    const bool fault = intValue(reg(faultCodeRegister)) != 0;
    const bool reverse = ((command >> 4) & 0x3) == 0x2;
    int next = status;
    // Only 10 in the low bits means run; with any other value, or with a fault, a running drive
    // falls through to the run-down. Command 0x22 runs in reverse and gives status 27, then 25
    // while stopping and 24 when stopped.
    if (!fault && (command & modeMask) == 0x2) {
        next = statusRunning | (reverse ? statusReverse : 0);
        drive.pendingMs = -1;
    } else if ((status & modeMask) == statusRunning) {
        // Runs down, keeping its direction bits.
        next = (status & ~modeMask) | statusStopping;
        // With a fault the delay is 0, so the drive is stopped at the next step instead of after
        // the stop delay.
        drive.pendingMs = fault ? 0 : m_options.stopDelayMs;
    } else if ((status & modeMask) == statusStopping && drive.pendingMs >= 0) {
        drive.pendingMs -= elapsedMs;
        if (drive.pendingMs <= 0) {
            drive.pendingMs = -1;
            next = (status & ~modeMask) | statusStopped;
        }
    }
    if (next != status)
        m_sim.setValue(reg(statusRegister), next);
    const int setPoint = intValue(reg(setPointRegister));
    // Uses the new status, not the one read at the start, so the frequency falls to 0 in the step
    // in which the run-down begins. At 5000 the current register gets 12.
    const int frequency = (next & modeMask) == statusRunning ? (setPoint > 0 ? setPoint : defaultSetPoint) : 0;
    m_sim.setValue(reg(frequencyRegister), frequency);
    m_sim.setValue(reg(currentRegister), frequency / 400);
}

void DemoPlant::stepTrolley(Mover &trolley, int elapsedMs)
{
    const auto tag = [&trolley](const char *name) { return trolley.base + QLatin1String(name); };
    const int gate = intValue(tag("ReqZdv"));
    if ((gate == 1 || gate == 2) && intValue(tag("CurZdv")) != gate)
        m_sim.setValue(tag("CurZdv"), gate);

    const int requested = intValue(tag("ReqPos"));
    const int last = intValue(tag("LastPos"));
    // No request, or one already met, ends the movement. If the request returns to the last
    // position passed while the trolley is under way, that position is reported again at once.
    if (requested <= 0 || requested == last) {
        trolley.pendingMs = -1;
        if (requested == last && intValue(tag("CurPos")) != last)
            m_sim.setValue(tag("CurPos"), last);
        return;
    }
    if (trolley.pendingMs < 0) {
        // Leaves its position: between positions it reports none.
        trolley.pendingMs = m_options.trolleyStepMs;
        m_sim.setValue(tag("CurPos"), 0);
        return;
    }
    trolley.pendingMs -= elapsedMs;
    if (trolley.pendingMs > 0)
        return;
    // The next position on the way.
    const int reached = last + (requested > last ? 1 : -1);
    m_sim.setValue(tag("LastPos"), reached);
    if (reached == requested) {
        trolley.pendingMs = -1;
        m_sim.setValue(tag("CurPos"), reached);
    } else {
        trolley.pendingMs = m_options.trolleyStepMs;
    }
}

void DemoPlant::maybeTrip(int elapsedMs)
{
    if (m_options.alarmEveryMs <= 0 || elapsedMs <= 0)
        return;
    // A trip is a rare event: its chance in this step grows with the step.
    const double chance = double(elapsedMs) / m_options.alarmEveryMs;
    if (m_random.generateDouble() >= chance)
        return;
    QStringList running;
    for (const Machine &m : qAsConst(m_machines)) {
        if (intValue(m.base + QStringLiteral("_Sost")) == Running)
            running.append(m.base);
    }
    if (!running.isEmpty())
        trip(running.at(m_random.bounded(running.size())));
}

bool DemoPlant::trip(const QString &machine)
{
    for (Machine &m : m_machines) {
        if (m.base != machine)
            continue;
        // Without this a start under way would leave its delay running in a machine that is now in
        // alarm.
        m.pendingMs = -1;
        m_sim.setValue(m.base + QStringLiteral("_Sost"), int(Alarm));
        m_sim.setValue(m.base + QStringLiteral("_Plata"), 0);
        return true;
    }
    return false;
}
