#include "thermo/dptermoarc.h"

#include "core/classlogger.h"
#include "core/dataprovidersgroup.h"
#include "core/processcontroller.h"
#include "core/vismessagedialog.h"
#include "core/wemtimer.h"
#include "thermo/dptermoarcthread.h"
#include "thermo/dptermodb.h"
#include "thermo/eqtermosk.h"

#include <QPointer>

DpTermoArc::DpTermoArc(QObject *parent)
    : WemDataProvider(parent)
    , m_stopTimer(new WemTimer(this))
    , m_thread(new DpTermoArcThread)
{
    m_stopTimer->setSingleShot(true);
    connect(m_stopTimer, &WemTimer::timeout, this, &DpTermoArc::stopTimedOut);
}

DpTermoArc::DpTermoArc()
    : DpTermoArc(nullptr)
{
}

DpTermoArc::~DpTermoArc()
{
    if (stopThread())
        delete m_thread;
}

bool DpTermoArc::stopThread()
{
    m_thread->requestStop();
    if (m_thread->waitEnded(stopWaitMs))
        return true;
    logError(stopFailedText(), fullName());
    // A store held up by its database: the thread ends by itself once it is back, reading
    // no silo after that, and then goes.
    DpTermoArcThread *thread = m_thread;
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    if (thread->isFinished())
        thread->deleteLater();
    return false;
}

void DpTermoArc::replaceThread()
{
    auto *thread = new DpTermoArcThread;
    thread->setPeriod(m_thread->period());
    thread->setRecordCount(m_thread->recordCount());
    thread->setStartDelay(m_thread->startDelay());
    m_thread = thread;
}

int DpTermoArc::period() const
{
    return m_thread->period();
}

int DpTermoArc::recordCount() const
{
    return m_thread->recordCount();
}

int DpTermoArc::startDelay() const
{
    return m_thread->startDelay();
}

void DpTermoArc::setEquipment(const WemLinkList &links)
{
    m_equipment = links;
    emit equipmentChanged();
}

void DpTermoArc::setDataBase(const WemLink &link)
{
    m_dataBase = link;
    emit dataBaseChanged();
}

void DpTermoArc::setPeriod(int seconds)
{
    if (seconds == m_thread->period())
        return;
    m_thread->setPeriod(seconds);
    emit periodChanged();
}

void DpTermoArc::setRecordCount(int rows)
{
    if (rows == m_thread->recordCount())
        return;
    m_thread->setRecordCount(rows);
    emit recordCountChanged();
}

void DpTermoArc::setStartDelay(int seconds)
{
    if (seconds == m_thread->startDelay())
        return;
    m_thread->setStartDelay(seconds);
    emit startDelayChanged();
}

bool DpTermoArc::canBeChildOf(Component *parent, int mode)
{
    return DataProvidersGroup::placesProvider(this, parent, mode);
}

QList<ComponentProblem> DpTermoArc::problems(int kind)
{
    if ((kind == 0 || kind == 2) && !qobject_cast<DpTermoDB *>(m_dataBase.object()))
        return {{fullName(), QString(), QStringLiteral("dataBase не определён"), QString()}};
    return {};
}

void DpTermoArc::start(ProcessController *controller)
{
    m_controller = controller;
    if (m_controller) {
        m_controller->addService(this);
        connect(m_controller, &ProcessController::refresh, this, &DpTermoArc::cycleWorks);
    }
    // The thread reads these without a lock: it must not run while they change. One that
    // does not end in time is left to end by itself, and a new one takes its place.
    if (!stopThread())
        replaceThread();
    m_thread->setDatabase(qobject_cast<DpTermoDB *>(m_dataBase.object()));
    QList<EqTermoSK *> silos;
    for (const WemLink &link : qAsConst(m_equipment)) {
        if (auto *silo = qobject_cast<EqTermoSK *>(link.object()))
            silos.append(silo);
    }
    m_thread->setSilos(silos);
    WemDataProvider::start(controller);
}

void DpTermoArc::workStop()
{
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = nullptr;
    // A run torn down without its disconnect step: the thread must not read the silos or
    // the database after they went with the project. It stops between two suspensions;
    // one held up by its database is not waited for (see stopThread).
    if (!stopThread())
        replaceThread();
    WemDataProvider::workStop();
}

void DpTermoArc::open()
{
    const QPointer<DpTermoArc> self(this);
    if (m_controller)
        m_controller->showMessage(QStringLiteral("Запуск архивации термометрии..."), QString());
    if (!self)
        return;
    m_thread->begin();
}

void DpTermoArc::close()
{
    const QPointer<DpTermoArc> self(this);
    if (m_controller)
        m_controller->showMessage(QStringLiteral("Остановка архивации термометрии..."), QString());
    if (!self)
        return;
    m_thread->requestStop();
    if (m_thread->waitEnded(stopWaitMs)) {
        m_stopTimer->stop();
        return;
    }
    // A store is held up by its database; the thread ends when it comes back.
    m_stopTimer->start(stopTimeoutMs);
}

void DpTermoArc::stopTimedOut()
{
    if (m_thread->state() != DpTermoArcThread::StopRequested || m_thread->waitEnded(0))
        return;
    logError(stopFailedText(), fullName());
    // A timer: the controller's step may have let it through.
    ProcessController::outsideTick(
        this, [] { VisMessageDialog::alarm(stopFailedText(), QStringLiteral("Архивация термометрии")); });
}

bool DpTermoArc::isOpen()
{
    const int state = m_thread->state();
    return state == DpTermoArcThread::Running || state == DpTermoArcThread::StopRequested;
}
