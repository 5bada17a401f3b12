/*
 * Tests the machines of a route one after another by putting each into manual alarm and then
 * resetting it. startTests() gets all permissions and answers first and only fills the queue; the
 * commands go out from refreshState(), one step per refresh, with sendCommand() repeating the
 * checks before each. A refusal on the way goes to haltOn(), which drops the whole test. Dialogs
 * run the event loop, so the code looks again at itself, the project and the machines after them.
 */
#include "visual/vissequencedtest.h"

#include "app/visualproject.h"
#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/vismessagedialog.h"
#include "core/wemtrace.h"
#include "core/wemuser.h"
#include "equipment/eqmchb.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentunit.h"
#include "equipment/vismchbcontrolconfirm.h"
#include "visual/devicecommandcheck.h"
#include "visual/visgrouptest.h"
#include "visual/vismchbeditor.h"
#include "visual/vissubuniteditor.h"

#include <algorithm>

namespace {
// The manual-alarm command goes out on this many cycles.
const int sequencedTestAlarmCycles = 3;
// The register both commands are computed from and written to.
const QString sequencedTestControlSuffix = QStringLiteral("_Control");
const QString sequencedTestNoRight = QStringLiteral("Недостаточно прав на выполнение операции!");

// The same words supply the operation whose right is checked and the text written to the journal.
VisMchbEditor::CommandWords commandWords(bool manualAlarm)
{
    return manualAlarm ? VisMchbEditor::manualAlarmWords() : VisMchbEditor::alarmResetWords();
}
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
    // Has to come before the step and the machine are cleared, since machineInAlarm() reads the
    // step. The stop sends no reset; it only warns.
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

// True from the first alarm command sent until the reset is sent. In step ManualAlarm with m_cycle
// at 0 nothing has gone out yet, so that moment does not count.
bool VisSequencedTest::machineInAlarm() const
{
    return (m_step == ManualAlarm && m_cycle > 0) || m_step == AlarmReset;
}

bool VisSequencedTest::startTests()
{
    // m_starting turns away a second start while the first still waits in its dialogs.
    if (!m_started || m_starting)
        return false;
    VisualProject *project = visualProject();
    if (!project || project->user()->kind == 0) {
        logWarning(QStringLiteral("%1: тест маршрута запускается только при вошедшем пользователе").arg(filetext::cut(fullName())),
                   WEM_SENDER);
        return false;
    }
    const QPointer<VisSequencedTest> self(this);
    m_starting = true;
    // The machines are collected before any question is asked; guarded pointers show afterwards
    // which of them are gone.
    const bool permitted = testPermitted(routeMachines());
    // The card waits and the confirmation let the refresh go on: the running test may
    // have moved on, and the project may have stopped.
    if (!self)
        return false;
    // Cleared before the result is looked at, or a refused start would block all later ones.
    m_starting = false;
    if (!permitted || !m_started)
        return false;
    // A machine interrupted after its first manual alarm gets its reset now: the test
    // takes the next unit and would never come back to it.
    if (m_machine && machineInAlarm()) {
        // When this reset is refused, sendCommand() has already halted the test, so the new start
        // is given up as well.
        if (!sendCommand(m_machine, AlarmResetCommand))
            return false;
        m_machine = nullptr;
    }
    // Links that lead to no equipment unit are left out. The queue is filled in route order and
    // emptied from its end, so the last unit of the route is tested first.
    for (const WemLink &link : qAsConst(m_usedEqus)) {
        if (auto *unit = qobject_cast<EquipmentUnit *>(link.object()))
            m_queue.append(unit);
    }
    m_step = NextUnit;
    // Fetched again, because the dialogs may have outlasted the project found above.
    project = visualProject();
    logInfo(QStringLiteral("%1: тест маршрута запущен пользователем %2")
                .arg(filetext::cut(fullName()), project ? filetext::cut(project->user()->name) : QString()),
            WEM_SENDER);
    return true;
}

// The unit may itself be the machine; otherwise its first direct child of that type is taken.
// Deeper levels are not searched, and a second machine in the same unit is not tested.
EqMCHB *VisSequencedTest::machineOf(Component *unit)
{
    if (!unit)
        return nullptr;
    if (auto *machine = qobject_cast<EqMCHB *>(unit))
        return machine;
    for (int i = 0; i < unit->childCount(); ++i) {
        if (auto *machine = qobject_cast<EqMCHB *>(unit->child(i)))
            return machine;
    }
    return nullptr;
}

// Goes backwards to match the order of the test: the first entry is the machine commanded first.
// Units without a machine are skipped.
QList<QPointer<EqMCHB>> VisSequencedTest::routeMachines() const
{
    QList<QPointer<EqMCHB>> machines;
    for (int i = m_usedEqus.size() - 1; i >= 0; --i) {
        if (EqMCHB *machine = machineOf(qobject_cast<EquipmentUnit *>(m_usedEqus.at(i).object())))
            machines.append(machine);
    }
    return machines;
}

// Asks in three stages: the card if a rule wants one, the checks of both commands on every
// machine, then the operator's confirmation. Any failure returns false before a single command has
// been sent.
bool VisSequencedTest::testPermitted(const QList<QPointer<EqMCHB>> &machines)
{
    const QPointer<VisSequencedTest> self(this);
    // One card for the whole start, as one confirmation: asked for the first of the test's
    // operations for which the user's rules want it.
    QStringList operations;
    for (const QPointer<EqMCHB> &machine : machines) {
        if (!machine)
            return false;
        // Two operations for each machine, alarm before reset: a route of two machines gives four.
        for (const bool manualAlarm : {true, false})
            operations << VisSubUnitEditor::commandOperation(machine->fullTitle(), commandWords(manualAlarm).right);
    }
    VisualProject *project = visualProject();
    if (!project)
        return false;
    const auto carded = std::find_if(operations.cbegin(), operations.cend(), [project](const QString &operation) {
        return project->user()->needsCardConfirm(operation);
    });
    // The card wait runs the event loop: the machines, the project and the test may be gone.
    if (carded != operations.cend() && (!project->confirmByCard(*carded) || !self))
        return false;
    QStringList titles;
    for (const QPointer<EqMCHB> &machine : machines) {
        for (const bool manualAlarm : {true, false}) {
            if (!machine || !visualProject())
                return false;
            const QString title = machine->fullTitle();
            // Checking everything beforehand keeps the test from starting on a route whose later
            // machine would already refuse.
            const QString refusal = commandRefusal(machine, manualAlarm ? ManualAlarmCommand : AlarmResetCommand);
            if (!refusal.isEmpty()) {
                logWarning(QStringLiteral("%1: тест маршрута не запущен, машина %2: %3")
                               .arg(filetext::cut(fullName()), filetext::cut(title), refusal),
                           WEM_SENDER);
                VisMessageDialog::alarm(
                    QStringLiteral("Тест маршрута не запущен.\n%1: %2").arg(filetext::cut(title), refusal),
                    QStringLiteral("WEM"));
                return false;
            }
        }
        titles << filetext::cut(machine->fullTitle());
    }
    // An empty route commands nothing.
    if (titles.isEmpty())
        return true;
    // The resets may restart the machines: the confirmation of a command that can start
    // equipment, with the bell of the machine tested first.
    EqMCHB *first = machines.first();
    if (!first)
        return false;
    // For machines tested in the order M5, M4, M1 the question names "M5 – M1"; for one machine
    // just its title.
    const QString route = titles.size() == 1 ? titles.first() : titles.first() + QStringLiteral(" – ") + titles.last();
    return VisMchbControlConfirm::askConfirmation(QStringLiteral("тест маршрута\n«%1»").arg(route), first->currentTag(),
                                                  first->effectiveTagPath() + QLatin1Char('.')
                                                      + effectiveBeepTagName(first));
}

// An empty string means that the command may go. The user's right comes first and the device check
// second, so a missing right hides any trouble with the device.
QString VisSequencedTest::commandRefusal(EqMCHB *machine, Command command)
{
    VisualProject *project = visualProject();
    const QString operation = VisSubUnitEditor::commandOperation(
        machine->fullTitle(), commandWords(command == ManualAlarmCommand).right);
    if (!project || !project->user()->isPermitted(WemUser::NOT_CHECK, operation))
        return sequencedTestNoRight;
    const QString tagName = machine->cachedTagBase() + sequencedTestControlSuffix;
    return DeviceCommandCheck::refusalText(DeviceCommandCheck::check(machine, tagName, &machine->controlTag()),
                                           tagName);
}

// Checks again at each call, since rights and device state can change between the start and this
// cycle. False means that haltOn() has already cleared the step and the machine, so the caller
// must return without setting a step.
bool VisSequencedTest::sendCommand(EqMCHB *machine, Command command)
{
    const QString refusal = commandRefusal(machine, command);
    if (!refusal.isEmpty()) {
        haltOn(machine, refusal);
        return false;
    }
    // Written at each call, so a machine that goes through the whole test leaves three alarm
    // records and one reset record.
    UserActionController::writeJournal(processController(), visualProject(),
                                       QString::fromUtf8(ModeChangeAction.messageText), ModeChangeAction.textColour,
                                       ModeChangeAction.backColour, machine->fullTitle(),
                                       commandWords(command == ManualAlarmCommand).journal);
    if (command == ManualAlarmCommand)
        machine->requestManualAlarm();
    else
        machine->requestAlarmReset();
    return true;
}

void VisSequencedTest::haltOn(EqMCHB *machine, const QString &reason)
{
    // The title is copied out now; the delayed window uses only this text and needs neither the
    // machine nor the test's state.
    const QString title = filetext::cut(machine->fullTitle());
    logWarning(QStringLiteral("%1: тест маршрута остановлен, машина %2: %3").arg(filetext::cut(fullName()), title, reason),
               WEM_SENDER);
    m_step = Idle;
    m_queue.clear();
    m_unit = nullptr;
    m_machine = nullptr;
    // A window opened inside the refresh step would hold every later step.
    const QString text = QStringLiteral("Тест маршрута остановлен.\n%1: %2").arg(title, reason);
    ProcessController::outsideTick(this, [text] { VisMessageDialog::alarm(text, QStringLiteral("WEM")); });
}

// Needs a queue that is not empty. m_machine is set only when the unit has one, which is how
// refreshState() recognises a unit to pass over.
void VisSequencedTest::takeNextUnit()
{
    m_unit = m_queue.takeLast();
    if (EqMCHB *machine = machineOf(m_unit))
        m_machine = machine;
}

// One machine takes six refreshes: the first takes the unit and moves to Arm, the second moves to
// ManualAlarm, the third to fifth send the alarm, and the sixth sends the reset. The seventh takes
// the next unit or ends the test.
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
    // Reached on the refresh after the last reset, or after a last unit that had no machine.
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
        // On a refusal haltOn() has set Idle; going on would put the step back to AlarmReset or
        // count a cycle that was not sent.
        if (!sendCommand(m_machine, ManualAlarmCommand))
            return;
        // With three cycles, m_cycle is 0, 1 and 2 at the three sends; at 2 the limit of 3 - 1 is
        // reached and the reset is next.
        if (m_cycle >= sequencedTestAlarmCycles - 1)
            m_step = AlarmReset;
        else
            ++m_cycle;
        break;
    case AlarmReset:
        if (!sendCommand(m_machine, AlarmResetCommand))
            return;
        m_step = NextUnit;
        // Releases the machine, so that with an empty queue the next refresh sees the end of the
        // test.
        m_machine = nullptr;
        break;
    default:
        break;
    }
}
