/*
 * Counts the running machines among the children of the linked units and names the idle ones.
 * start() collects the machines once, each refresh sorts them into a count and a list of idle
 * positions, and stateReport() turns those positions into text. The positions index the machine
 * list, so neither may be reordered alone. Links changed after start() count only from the next
 * start.
 */
#include "equipment/eqroutedevsstate.h"

#include "core/processcontroller.h"
#include "equipment/eqmchb.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentunit.h"

namespace {
// Compared with EqMCHB::runState(); a value other than these three counts as idle.
constexpr int stateStopped = 0;
constexpr int stateRunning = 1;
constexpr int stateAlarm = 2;
} // namespace

EqRouteDevsState::EqRouteDevsState(QObject *parent)
    : EquipmentSubUnit(parent)
{
}

QString EqRouteDevsState::tagBase() const
{
    return QString();
}

QList<ComponentProblem> EqRouteDevsState::problems(int kind)
{
    Q_UNUSED(kind)
    return {};
}

void EqRouteDevsState::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    collectDevices();
}

void EqRouteDevsState::workStop()
{
    EquipmentSubUnit::workStop();
    m_machines.clear();
}

void EqRouteDevsState::collectDevices()
{
    // Cleared first so that a repeated start does not list the machines twice. Only direct
    // children of a unit are examined.
    m_machines.clear();
    for (const WemLink &link : qAsConst(m_usedEqus)) {
        auto *unit = qobject_cast<EquipmentUnit *>(link.object());
        if (!unit)
            continue;
        for (int i = 0; i < unit->childCount(); ++i) {
            if (auto *machine = qobject_cast<EqMCHB *>(unit->child(i)))
                m_machines.append(machine);
        }
    }
}

void EqRouteDevsState::refreshState()
{
    m_idleMachines.clear();
    int running = 0;
    for (int i = 0; i < m_machines.size(); ++i) {
        const EqMCHB *machine = m_machines.at(i);
        // A machine deleted since start() leaves a null pointer and counts as idle, though
        // stateReport() omits it: states 1, 0 and a deleted machine give a count of 1, idle
        // positions 1 and 2, and one report line.
        if (machine && machine->runState() == stateRunning)
            ++running;
        else
            m_idleMachines.append(i);
    }
    m_runningCount = running;
}

QStringList EqRouteDevsState::stateReport() const
{
    QStringList lines;
    for (int i : m_idleMachines) {
        // Positions of an earlier run outlive a stop of work; the machines do not.
        const EqMCHB *machine = i < m_machines.size() ? m_machines.at(i).data() : nullptr;
        if (!machine)
            continue;
        // The state is asked again here and may have changed since the refresh.
        switch (machine->runState()) {
        case stateStopped:
            lines << machine->objectName() + QStringLiteral(" ; stopped");
            break;
        case stateAlarm:
            lines << machine->objectName() + QStringLiteral(" ; alarm");
            break;
        default:
            lines << machine->objectName() + QStringLiteral(" ; reason unknown");
            break;
        }
    }
    return lines;
}

void EqRouteDevsState::copyContentTo(Component *target)
{
    if (auto *copy = qobject_cast<EqRouteDevsState *>(target))
        copy->m_usedEqus = m_usedEqus;
}

bool EqRouteDevsState::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<EquipmentGroup *>(parent) != nullptr;
}
