#include "tools/demoplant/demoplant.h"

#include "tools/kvbussim/kvbussimserver.h"

#include <QMap>
#include <QRegularExpression>
#include <QtMath>

namespace {

// Machine states of "_Sost".
enum Sost { Stopped = 0, Running = 1, Starting = 2, Stopping = 3, Alarm = 4, Suspended = 5, StoppedPhase = 7 };

const int modeMask = 0x3;
const int manualOff = 0x1;
const int manualOn = 0x3;
const int requestMask = 0xC;
const int requestReset = 0x4;
const int requestAlarm = 0x8;

// The tag base or name of every device of a kind, in the order of the table.
template <class Device>
QStringList demoPlantNames(const QVector<Device> &devices, QString Device::*name)
{
    QStringList list;
    for (const Device &device : devices)
        list.append(device.*name);
    return list;
}

} // namespace

DemoPlant::DemoPlant(KvBusSimServer &sim) : DemoPlant(sim, Options()) {}

DemoPlant::DemoPlant(KvBusSimServer &sim, const Options &options)
    : m_sim(sim), m_options(options), m_random(options.seed)
{
}

void DemoPlant::scan()
{
    m_machines.clear();
    m_sensors.clear();
    m_bells.clear();
    m_weighers.clear();
    m_levels.clear();
    m_thermometers.clear();
    static const QRegularExpression machine(QStringLiteral("^(.*\\.MCHB_.+)_Sost$"));
    static const QRegularExpression sensor(QStringLiteral("^(.*\\.(?:MDTA|FLOW)_.+)_Value$"));
    static const QRegularExpression weigher(QStringLiteral("^(.*\\.WEIGH_.+)_Weight$"));
    static const QRegularExpression level(QStringLiteral("^.*\\.LEVEL_[^.]+$"));
    static const QRegularExpression thermometer(QStringLiteral("^.*\\.PDV\\d+\\.T\\d+$"));
    const QStringList names = m_sim.tagNames();
    for (const QString &name : names) {
        QRegularExpressionMatch m = machine.match(name);
        if (m.hasMatch()) {
            m_machines.append({m.captured(1), -1});
            continue;
        }
        m = sensor.match(name);
        if (m.hasMatch()) {
            m_sensors.append({m.captured(1), m_sim.valueOf(name).toDouble()});
            continue;
        }
        m = weigher.match(name);
        if (m.hasMatch()) {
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

QStringList DemoPlant::thermometers() const
{
    return demoPlantNames(m_thermometers, &Sensor::base);
}

int DemoPlant::intValue(const QString &name) const
{
    return m_sim.valueOf(name).toInt();
}

void DemoPlant::step(int elapsedMs)
{
    if (elapsedMs < 0)
        elapsedMs = 0;
    for (Machine &machine : m_machines)
        stepMachine(machine, elapsedMs);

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
        const QString suspension = thermometer.base.section(QLatin1Char('.'), 0, -2);
        if (value >= -500 && value <= 1200 && (!maxima.contains(suspension) || value > maxima.value(suspension)))
            maxima.insert(suspension, value);
    }
    for (auto it = maxima.cbegin(); it != maxima.cend(); ++it)
        m_sim.setValue(it.key() + QStringLiteral(".TMax"), it.value());

    for (Weigher &weigher : m_weighers)
        stepWeigher(weigher, elapsedMs);
    for (Level &level : m_levels)
        stepLevel(level, elapsedMs);

    maybeTrip(elapsedMs);
}

void DemoPlant::drift(const QString &name, double start)
{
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
    if (intValue(weigher.base + QStringLiteral("_State")) != 1)
        return;
    const QString weightName = weigher.base + QStringLiteral("_Weight");
    // The batch in tenths of a tonne, that is in hundreds of kilograms; never below 100 kg.
    const double batchKg = qMax(1, intValue(weigher.base + QStringLiteral("_Batch"))) * 100.0;
    weigher.kg += m_options.fillKgPerSecond * elapsedMs / 1000.0;
    if (weigher.kg < batchKg) {
        m_sim.setValue(weightName, int(weigher.kg));
        return;
    }
    const QString lowName = weigher.base + QStringLiteral("_CntLo");
    const QString highName = weigher.base + QStringLiteral("_CntHi");
    const quint32 counter = (quint32(intValue(highName)) << 16) + (quint32(intValue(lowName)) & 0xFFFF)
                            + quint32(batchKg);
    m_sim.setValue(lowName, int(counter & 0xFFFF));
    m_sim.setValue(highName, int(counter >> 16));
    weigher.kg = 0;
    m_sim.setValue(weightName, 0);
}

void DemoPlant::stepLevel(Level &level, int elapsedMs)
{
    if (m_options.levelStepMs <= 0)
        return;
    level.pendingMs += elapsedMs;
    int value = intValue(level.name);
    while (level.pendingMs >= m_options.levelStepMs) {
        level.pendingMs -= m_options.levelStepMs;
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
    if (request) {
        if (request == requestAlarm) {
            sost = Alarm;
            machine.pendingMs = -1;
            m_sim.setValue(plataName, 0);
        } else if (request == requestReset && sost == Alarm) {
            sost = Stopped;
        }
        m_sim.setValue(controlName, control & ~requestMask);
    }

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
        m.pendingMs = -1;
        m_sim.setValue(m.base + QStringLiteral("_Sost"), int(Alarm));
        m_sim.setValue(m.base + QStringLiteral("_Plata"), 0);
        return true;
    }
    return false;
}
