/*
 * Starts a group's programs and counts those the controller must wait for. start indexes the units
 * by path and raises the count for the paths it holds; a refresh then leads to servicePhase or
 * stopPhase, or to nothing, by the controller's state. servicePhase queues units not yet started,
 * startNext launches them, and a later refresh releases those that ended. m_holding mirrors this
 * group's share of the blocking count, so both must change together.
 */
#include "admin/processes/servicesgroup.h"

#include "admin/processes/cserviceunit.h"
#include "core/processcontroller.h"

ServicesGroup::ServicesGroup(QObject *parent)
    : Component(parent)
{
}

bool ServicesGroup::holdsController() const
{
    return m_roleForPC != enmBPCNo && m_ruleForStart == enmSRSAtStart;
}

// A path counts once: two units of one path raise the count by 1, not 2.
void ServicesGroup::hold(const QString &path)
{
    if (!holdsController() || m_holding.contains(path) || !m_controller)
        return;
    m_holding.insert(path);
    m_controller->addBlocking(1);
}

void ServicesGroup::release(const QString &path)
{
    if (!m_holding.remove(path) || !m_controller)
        return;
    m_controller->addBlocking(-1);
}

void ServicesGroup::start(ProcessController *controller)
{
    // Not Component's start: a group has no stored actions to connect and takes the
    // refresh by its own connection, outside the controller's refresh order.
    if (!controller)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    // Set before the loop, because hold does nothing without a controller.
    m_controller = controller;
    // The connection is matched by name at run time, so refreshState must stay a slot with this
    // signature.
    connect(controller, SIGNAL(refresh()), this, SLOT(refreshState()));
    m_units.clear();
    m_holding.clear();
    m_toStart.clear();
    const int count = childCount();
    for (int i = 0; i < count; ++i) {
        Component *item = child(i);
        auto *unit = qobject_cast<CServiceUnit *>(item);
        if (unit) {
            m_units.insert(unit->appName(), unit);
            hold(unit->appName());
        }
        if (item)
            item->start(controller);
    }
}

void ServicesGroup::workStop()
{
    Component::workStop();
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
        // Gives back in one step what is still held: three held paths give -3.
        m_controller->addBlocking(-m_holding.size());
    }
    m_holding.clear();
    m_toStart.clear();
    m_controller = nullptr;
}

bool ServicesGroup::canBeChildOf(Component *parent, int)
{
    return qobject_cast<ServicesGroup *>(parent) != nullptr;
}

bool ServicesGroup::canAddChild(Component *)
{
    return true;
}

void ServicesGroup::refreshState()
{
    if (!m_controller)
        return;
    if (m_controller->state() == ProcessController::Connect)
        servicePhase();
    else if (m_controller->state() == ProcessController::Disconnect)
        stopPhase();
}

void ServicesGroup::servicePhase()
{
    if (m_ruleForStart != enmSRSAtStart)
        return;
    // A queue that is not empty already has a startNext call pending; a second chain would launch
    // two programs per turn.
    const bool idle = m_toStart.isEmpty();
    for (auto it = m_units.cbegin(); it != m_units.cend(); ++it) {
        CServiceUnit *unit = it.value();
        if (unit->isRunning())
            continue;
        if (!unit->isStarted()) {
            if (!m_toStart.contains(it.key()))
                m_toStart << it.key();
            continue;
        }
        // Started and not running means ended. The first refresh after the end releases the path;
        // later ones stop here.
        if (!m_holding.contains(it.key()))
            continue;
        release(it.key());
        // The unit logged the reason of its abnormal end; the controller names the logs.
        if (m_roleForPC == enmBPCTillOKEnd && !unit->isFinishedOk() && m_controller)
            m_controller->setServiceError(true);
    }
    if (idle && !m_toStart.isEmpty())
        startNext();
}

void ServicesGroup::startNext()
{
    // stopPhase or workStop may have emptied the queue since this call was posted.
    if (m_toStart.isEmpty())
        return;
    CServiceUnit *unit = m_units.value(m_toStart.takeFirst());
    if (unit && !unit->isStarted())
        unit->start();
    if (!m_toStart.isEmpty())
        QMetaObject::invokeMethod(this, &ServicesGroup::startNext, Qt::QueuedConnection);
}

void ServicesGroup::stopPhase()
{
    m_toStart.clear();
    for (auto it = m_units.cbegin(); it != m_units.cend(); ++it) {
        if (m_controller)
            m_controller->setServiceError(false);
        it.value()->resetStart();
        // Raised now for the next service phase; repeated refreshes in this state add nothing.
        hold(it.key());
    }
}
