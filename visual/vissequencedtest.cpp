#include "visual/vissequencedtest.h"

#include "app/visualproject.h"
#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/wemtrace.h"
#include "equipment/eqmchb.h"
#include "equipment/equipmentunit.h"
#include "visual/visgrouptest.h"

namespace {
// The manual-alarm command goes out on this many cycles.
const int sequencedTestAlarmCycles = 3;
} // namespace

VisSequencedTest::VisSequencedTest(QObject *parent)
    : RouteTestController(parent)
{
}

void VisSequencedTest::start(ProcessController *controller)
{
    RouteTestController::start(controller);
    m_started = true;
    if (controller)
        controller->registerRefresh(this);
}

void VisSequencedTest::workStop()
{
    if (m_machine && machineInAlarm())
        logWarning(QStringLiteral("%1: тест остановлен, машина %2 осталась в ручной аварии")
                       .arg(filetext::cut(fullName()), filetext::cut(m_machine->fullName())),
                   WEM_SENDER);
    m_started = false;
    m_step = Idle;
    m_queue.clear();
    m_unit = nullptr;
    m_machine = nullptr;
    RouteTestController::workStop();
}

bool VisSequencedTest::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisGroupTest *>(parent) != nullptr;
}

QList<ComponentProblem> VisSequencedTest::problems(int kind)
{
    Q_UNUSED(kind)
    return {};
}

bool VisSequencedTest::machineInAlarm() const
{
    return (m_step == ManualAlarm && m_cycle > 0) || m_step == AlarmReset;
}

bool VisSequencedTest::startTests()
{
    if (!m_started)
        return false;
    VisualProject *project = visualProject();
    if (!project || project->user()->kind == 0) {
        logWarning(QStringLiteral("%1: тест маршрута запускается только при вошедшем пользователе").arg(filetext::cut(fullName())),
                   WEM_SENDER);
        return false;
    }
    // A machine interrupted after its first manual alarm gets its reset now: the test
    // takes the next unit and would never come back to it.
    if (m_machine && machineInAlarm()) {
        m_machine->requestAlarmReset();
        m_machine = nullptr;
    }
    for (const WemLink &link : qAsConst(m_usedEqus)) {
        if (auto *unit = qobject_cast<EquipmentUnit *>(link.object()))
            m_queue.append(unit);
    }
    m_step = NextUnit;
    logInfo(QStringLiteral("%1: тест маршрута запущен пользователем %2").arg(filetext::cut(fullName()), filetext::cut(project->user()->name)),
            WEM_SENDER);
    return true;
}

void VisSequencedTest::takeNextUnit()
{
    m_unit = m_queue.takeLast();
    if (!m_unit)
        return;
    if (auto *machine = qobject_cast<EqMCHB *>(m_unit.data())) {
        m_machine = machine;
        return;
    }
    for (int i = 0; i < m_unit->childCount(); ++i) {
        if (auto *machine = qobject_cast<EqMCHB *>(m_unit->child(i))) {
            m_machine = machine;
            return;
        }
    }
}

void VisSequencedTest::refreshState()
{
    if (m_step == Idle)
        return;
    if (!m_queue.isEmpty() && m_step == NextUnit) {
        takeNextUnit();
        // A unit without a machine costs its cycle; the next one takes the next unit.
        if (!m_machine)
            return;
    }
    if (m_queue.isEmpty() && !m_machine) {
        WemTrace::out(QStringLiteral("%1: route test finished").arg(fullName()));
        m_step = Idle;
        return;
    }
    if (!m_machine)
        return;
    switch (m_step) {
    case NextUnit:
        m_step = Arm;
        break;
    case Arm:
        m_cycle = 0;
        m_step = ManualAlarm;
        break;
    case ManualAlarm:
        m_machine->requestManualAlarm();
        if (m_cycle >= sequencedTestAlarmCycles - 1)
            m_step = AlarmReset;
        else
            ++m_cycle;
        break;
    case AlarmReset:
        m_machine->requestAlarmReset();
        m_step = NextUnit;
        m_machine = nullptr;
        break;
    default:
        break;
    }
}
