#pragma once

#include "core/wemlink.h"
#include "equipment/eqmchb.h"
#include "visual/routetestcontroller.h"

#include <QList>
#include <QPointer>


// A route test over equipment units: from the last unit of usedEqus to the first, one
// machine per unit, it sends the machine the manual-alarm command on three refresh
// cycles and then the alarm reset. Per machine: a cycle to pick it, one to arm, three
// manual alarms, one reset. A test starts only for a logged-in user; a start in the
// middle of a machine first resets that machine's alarm, and a stop in the middle logs
// the machine left in manual alarm. The end of a test is traced on the standard output.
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
    bool startTests() override;
    void refreshState();

private:
    // The current machine has had the manual-alarm command at least once.
    bool machineInAlarm() const;
    void takeNextUnit();

    WemLinkList m_usedEqus;
    QList<QPointer<Component>> m_queue;
    QPointer<Component> m_unit;
    QPointer<EqMCHB> m_machine;
    bool m_started = false;
    int m_cycle = 0;
    int m_step = Idle;
};
