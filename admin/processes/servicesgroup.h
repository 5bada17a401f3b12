#pragma once

#include "core/component.h"

#include <QMap>
#include <QPointer>
#include <QSet>
#include <QStringList>

class CServiceUnit;
class ProcessController;

// A group of service programs run when a user starts work, before the running project
// connects its data providers. The group rides on the process controller's refresh: in
// its service phase it starts its units and, while a holding unit has not ended, keeps
// the controller's blocking count up; in its stop phase it arms them again.
//
// Units are kept by program path: two units of one path are one entry, one program.
// Each entry raises the blocking count once and lowers it once, when its program has
// ended; under enmBPCTillOKEnd an abnormal end (a crash, a failed start) also sets the
// controller's service error, and the controller then does not connect.
class ServicesGroup : public Component
{
    Q_OBJECT
    Q_PROPERTY(EnmSvcBlokPC roleForPC READ roleForPC WRITE setRoleForPC)
    Q_PROPERTY(EnmSvcRuleStart ruleForStart READ ruleForStart WRITE setRuleForStart)
public:
    // Stored in the project file by value.
    enum EnmSvcBlokPC {
        enmBPCNo = 0,
        enmBPCTillOKEnd = 1,
        enmBPCTillSomeEnd = 2,
    };
    Q_ENUM(EnmSvcBlokPC)
    enum EnmSvcRuleStart {
        enmSRSAtStart = 0,
        // The next two start nothing and count nothing.
        enmSRSAtStop = 1,
        enmSRSAtTime = 2,
    };
    Q_ENUM(EnmSvcRuleStart)

    Q_INVOKABLE explicit ServicesGroup(QObject *parent = nullptr);

    EnmSvcBlokPC roleForPC() const { return m_roleForPC; }
    void setRoleForPC(EnmSvcBlokPC role) { m_roleForPC = role; }
    EnmSvcRuleStart ruleForStart() const { return m_ruleForStart; }
    void setRuleForStart(EnmSvcRuleStart rule) { m_ruleForStart = rule; }

    void start(ProcessController *controller) override;
    void workStop() override;
    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;

public slots:
    void refreshState();

private:
    bool holdsController() const;
    void servicePhase();
    void stopPhase();
    void hold(const QString &path);
    void release(const QString &path);
    // Starts the first queued unit and queues the next call while more wait.
    void startNext();

    EnmSvcBlokPC m_roleForPC = enmBPCNo;
    EnmSvcRuleStart m_ruleForStart = enmSRSAtStart;
    QPointer<ProcessController> m_controller;
    QMap<QString, CServiceUnit *> m_units;
    // Entries whose program keeps the controller's count raised.
    QSet<QString> m_holding;
    // Entries due to start, in path order. A process start forks the station and can
    // take tens of milliseconds on a loaded machine: one start per event-loop turn keeps
    // the GUI thread's stalls that short.
    QStringList m_toStart;
};
