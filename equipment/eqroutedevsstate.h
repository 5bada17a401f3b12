#pragma once

#include "core/wemlink.h"
#include "equipment/equipmentsubunit.h"

#include <QPointer>
#include <QStringList>
#include <QVector>

class EqMCHB;

// Watches the machines of the units a transport route uses: how many run, and which do
// not and why. It reads no tags of its own; every refresh asks the machines collected at
// start for their run state. The route's scheme visual shows the counts and the list.
class EqRouteDevsState : public EquipmentSubUnit
{
    Q_OBJECT
    Q_PROPERTY(WemLinkList usedEqus READ usedEqus WRITE setUsedEqus)
    Q_PROPERTY(bool procsMDTA READ procsMDTA WRITE setProcsMDTA)
public:
    Q_INVOKABLE explicit EqRouteDevsState(QObject *parent = nullptr);

    WemLinkList usedEqus() const { return m_usedEqus; }
    void setUsedEqus(const WemLinkList &links) { m_usedEqus = links; }
    // Kept for the project; the counts and the report do not depend on it.
    bool procsMDTA() const { return m_procsMDTA; }
    void setProcsMDTA(bool on) { m_procsMDTA = on; }

    int machineCount() const { return m_machines.size(); }
    int runningCount() const { return m_runningCount; }
    // One line per machine found idle at the last refresh, with the reason as the
    // machine's state gives it now: "<name> ; stopped", " ; alarm" or " ; reason unknown".
    QStringList stateReport() const;

    // Empty: the object has no tags.
    QString tagBase() const override;
    QList<ComponentProblem> problems(int kind) override;
    // Registers for the refresh and collects the machines; no children, no actions.
    void start(ProcessController *controller) override;
    void workStop() override;
    // Only the links go to another route state.
    void copyContentTo(Component *target) override;
    bool canBeChildOf(Component *parent, int mode) override;

public slots:
    void refreshState() override;

private:
    void collectDevices();

    WemLinkList m_usedEqus;
    bool m_procsMDTA = false;
    QVector<QPointer<EqMCHB>> m_machines;
    QVector<int> m_idleMachines;
    int m_runningCount = 0;
};
