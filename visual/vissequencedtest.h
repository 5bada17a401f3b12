#pragma once

#include "core/wemlink.h"
#include "equipment/eqmchb.h"
#include "visual/routetestcontroller.h"

#include <QList>
#include <QPointer>
#include <QString>

// A route test over equipment units: from the last unit of usedEqus to the first, one
// machine per unit, it sends the machine the manual-alarm command on three refresh
// cycles and then the alarm reset. Per machine: a cycle to pick it, one to arm, three
// manual alarms, one reset. A start in the middle of a machine first resets that
// machine's alarm, and a stop in the middle logs the machine left in manual alarm. The
// end of a test is traced on the standard output.
//
// The commands are the machine panel's: a test starts for a logged-in user only when
// every machine of the route can take them and the user holds the machine panel's rights
// of both for every machine, and once the operator has confirmed the test. Each command
// is checked again as it goes (the right, the link, the register it is computed from)
// and journalled as the machine panel journals it before it is queued; a command that
// cannot go stops the test there, nothing further is sent, and the operator is told
// which machine it stopped on.
class VisSequencedTest : public RouteTestController
{
    Q_OBJECT
    Q_PROPERTY(WemLinkList usedEqus READ usedEqus WRITE setUsedEqus)
public:
    enum Step { Idle = 0, Arm = 1, ManualAlarm = 2, AlarmReset = 3, NextUnit = 4 };

    Q_INVOKABLE explicit VisSequencedTest(QObject *parent = nullptr);

    WemLinkList usedEqus() const { return m_usedEqus; }
    void setUsedEqus(const WemLinkList &units) { m_usedEqus = units; }

    int step() const { return m_step; }
    EqMCHB *currentMachine() const { return m_machine; }
    int queuedUnits() const { return m_queue.size(); }

    void start(ProcessController *controller) override;
    void workStop() override;
    bool canBeChildOf(Component *parent, int mode) override;
    QList<ComponentProblem> problems(int kind) override;

public slots:
    // Runs the rights checks and the confirmation, which are modal.
    bool startTests() override;
    void refreshState();

private:
    enum Command { ManualAlarmCommand, AlarmResetCommand };

    // The current machine has had the manual-alarm command at least once.
    bool machineInAlarm() const;
    void takeNextUnit();
    // The machine a unit contributes: the unit itself or its first machine child.
    static EqMCHB *machineOf(Component *unit);
    // The machines of usedEqus in the order the test reaches them.
    QList<QPointer<EqMCHB>> routeMachines() const;
    // The operator's leave for the test (the rights of both commands for every machine,
    // then the confirmation); the refusal is told. It runs modal windows.
    bool testPermitted(const QList<QPointer<EqMCHB>> &machines);
    // Why the command cannot go to the machine now; empty when it can.
    QString commandRefusal(EqMCHB *machine, Command command);
    // Checks, journals and queues the command; a command that cannot go stops the test.
    bool sendCommand(EqMCHB *machine, Command command);
    // Ends the test on the machine; the operator is told why once the refresh step under
    // way has ended.
    void haltOn(EqMCHB *machine, const QString &reason);

    WemLinkList m_usedEqus;
    QList<QPointer<Component>> m_queue;
    QPointer<Component> m_unit;
    QPointer<EqMCHB> m_machine;
    bool m_started = false;
    // A start is asking the operator: a second press meanwhile starts nothing.
    bool m_starting = false;
    int m_cycle = 0;
    int m_step = Idle;
};
