#include "thermo/dptermoarcthread.h"

#include "core/wemclock.h"
#include "core/workerthreads.h"
#include "thermo/dptermodb.h"
#include "thermo/eqtermomb.h"
#include "thermo/eqtermosk.h"

#include <QPair>
#include <QScopeGuard>
#include <QVector>

DpTermoArcThread::DpTermoArcThread(QObject *parent)
    : QThread(parent)
{
}

DpTermoArcThread::~DpTermoArcThread()
{
    end();
}

void DpTermoArcThread::setDatabase(DpTermoDB *database)
{
    m_store = database ? database->archiveStore() : DpTermoDB::Store();
}

int DpTermoArcThread::state() const
{
    QMutexLocker lock(&m_mutex);
    return m_state;
}

QDateTime DpTermoArcThread::nextDue() const
{
    QMutexLocker lock(&m_mutex);
    return m_next;
}

bool DpTermoArcThread::leaveRequested() const
{
    QMutexLocker lock(&m_mutex);
    return m_state != Running;
}

void DpTermoArcThread::begin()
{
    {
        QMutexLocker lock(&m_mutex);
        if (isRunning()) {
            // Already open: the run goes on.
            if (m_state == Running || m_state == StartRequested)
                return;
            // Never two runs side by side, and no wait for one held up by its database:
            // the thread starts anew by itself once it is back.
            if (m_state == StopRequested) {
                m_state = StartRequested;
                return;
            }
        }
    }
    // Ended: the thread is on its way out, if it is still there at all.
    wait();
    {
        QMutexLocker lock(&m_mutex);
        m_state = StartRequested;
    }
    // Counted out as run returns.
    WorkerThreads::countOne();
    start(QThread::InheritPriority);
}

void DpTermoArcThread::requestStop()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_state != Ended)
            m_state = StopRequested;
    }
    m_stop = true;
    WemClock::wakeWaiters();
}

bool DpTermoArcThread::waitEnded(int ms)
{
    if (!wait(static_cast<unsigned long>(qMax(0, ms))))
        return false;
    QMutexLocker lock(&m_mutex);
    m_state = Ended;
    return true;
}

void DpTermoArcThread::end()
{
    requestStop();
    wait();
    QMutexLocker lock(&m_mutex);
    m_state = Ended;
}

QDateTime DpTermoArcThread::nextCycleTime(const QDateTime &t, int period)
{
    const int p = qMax(period, minPeriod);
    const QDateTime t2 = t.addSecs(p);
    const bool onGrid = (p < 3600 && 3600 % p == 0) || (p >= 3600 && p % 3600 == 0);
    if (!onGrid)
        return t2;
    const int d = QTime(0, 0).secsTo(t2.time());
    return t2.addSecs(-(d % p));
}

void DpTermoArcThread::run()
{
    const auto counted = qScopeGuard([] { WorkerThreads::uncountOne(); });
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            if (m_state == StopRequested) {
                m_state = Ended;
                m_next = QDateTime();
                return;
            }
            m_state = Running;
            // Under the lock: a stop request after it sets the flag again.
            m_stop = false;
            m_next = WemClock::now().addSecs(m_startDelay);
        }
        runCycles();
    }
}

void DpTermoArcThread::runCycles()
{
    QDateTime next = nextDue();
    while (!leaveRequested()) {
        // The elapsed time is read first: should the clock move between the two reads, the
        // wait ends early and the loop looks again, instead of waiting a period too long.
        const qint64 elapsed = WemClock::elapsedMs();
        const QDateTime now = WemClock::now();
        if (now < next) {
            WemClock::waitUntilMs(elapsed + now.msecsTo(next), &m_stop);
            continue;
        }
        QDateTime t = now;
        t.setTime(QTime(now.time().hour(), now.time().minute()));
        // Without a database the thread keeps its times and stores nothing.
        if (m_store)
            runCycle(t);
        next = nextCycleTime(t, m_period);
        {
            QMutexLocker lock(&m_mutex);
            m_next = next;
        }
        ++m_cycles;
    }
}

void DpTermoArcThread::runCycle(const QDateTime &t)
{
    const QList<EqTermoSK *> silos = m_silos;
    const int rows = m_recordCount;
    for (EqTermoSK *silo : silos) {
        // A stop after a store held up by its database: the silo may have gone meanwhile.
        if (leaveRequested())
            return;
        if (!silo)
            continue;
        QVector<QPair<QString, QVector<float>>> readings;
        {
            QMutexLocker lock(&EqTermoMB::readingsLock());
            const QStringList names = silo->pdvNames();
            readings.reserve(names.size());
            for (const QString &name : names)
                readings.append(qMakePair(name, silo->temperatures(name)));
        }
        for (const auto &reading : qAsConst(readings)) {
            if (leaveRequested())
                return;
            // A failed store is logged and retried by the database and shows as its fault.
            m_store(t, reading.first, reading.second, rows);
        }
    }
}
