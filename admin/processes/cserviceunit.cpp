/*
 * Runs a service program through an inner WinProcess. The start that takes a controller only
 * copies the path, parameters and daemon flag into it; the plain start launches it, and the state
 * queries read its flags. The two must come in that order, since the inner program has no path
 * before the first hand-over. A property changed later reaches it only at the next hand-over.
 */
#include "admin/processes/cserviceunit.h"

#include "admin/processes/servicesgroup.h"
#include "admin/processes/winprocess.h"

CServiceUnit::CServiceUnit(QObject *parent)
    : ExtProcess(parent)
    , m_program(new WinProcess)
{
}

CServiceUnit::~CServiceUnit() = default;

void CServiceUnit::handOver()
{
    m_program->setAppName(appName());
    m_program->setParams(params());
    m_program->setAppDaemon(isAppDaemon());
    // The inner program has no parent: its log lines carry the unit's place instead.
    m_program->setObjectName(fullName());
}

void CServiceUnit::start(ProcessController *)
{
    handOver();
}

void CServiceUnit::workStop()
{
    m_program->resetStart();
}

void CServiceUnit::resetStart()
{
    m_program->resetStart();
}

void CServiceUnit::start()
{
    m_program->start();
}

void CServiceUnit::copyContentTo(Component *target)
{
    Component::copyContentTo(target);
    handOver();
    // A target that is no ExtProcess gets only what Component copies.
    if (auto *process = qobject_cast<ExtProcess *>(target)) {
        process->setAppName(appName());
        process->setParams(params());
        process->setAppDaemon(isAppDaemon());
    }
}

bool CServiceUnit::canBeChildOf(Component *parent, int)
{
    return qobject_cast<ServicesGroup *>(parent) != nullptr;
}

bool CServiceUnit::canAddChild(Component *)
{
    return true;
}

bool CServiceUnit::isRunning()
{
    return m_program->isRunning();
}

bool CServiceUnit::isStarted() const
{
    return m_program->isStarted();
}

bool CServiceUnit::isFinishedOk() const
{
    return m_program->isFinishedOk();
}
