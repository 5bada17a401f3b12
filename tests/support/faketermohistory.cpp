/*
 * Answers thermometry reads from one stored series set and logs each request. The mutex guards the
 * series and the log, because a read may come from a worker thread while the test fills or
 * inspects them.
 */
#include "tests/support/faketermohistory.h"

#include "thermo/termohistorygate.h"

#include <QCoreApplication>
#include <QMutexLocker>

FakeTermoHistory::FakeTermoHistory(QObject *parent)
    : WemDataProvider(parent)
    , m_gate(std::make_shared<TermoHistoryGate>(this))
{
}

FakeTermoHistory::~FakeTermoHistory()
{
    // The gate holds a pointer to this object and may be shared beyond its lifetime, so it is
    // closed before the members go.
    m_gate->close();
}

void FakeTermoHistory::setSeries(const WemTermoHistory &series)
{
    QMutexLocker lock(&m_mutex);
    m_series = series;
}

QList<FakeTermoHistory::Read> FakeTermoHistory::reads() const
{
    QMutexLocker lock(&m_mutex);
    return m_reads;
}

int FakeTermoHistory::readCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_reads.size();
}

void FakeTermoHistory::clearReads()
{
    QMutexLocker lock(&m_mutex);
    m_reads.clear();
}

bool FakeTermoHistory::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(parent)
    Q_UNUSED(mode)
    return true;
}

bool FakeTermoHistory::getTermoHistory(const QString &pdvName, int sensorCount, const QDateTime &from,
                                       const QDateTime &to, WemTermoHistory &out)
{
    QMutexLocker lock(&m_mutex);
    out.clear();
    // Logged before the connection check, so refused reads appear too.
    m_reads.append({pdvName, sensorCount, from, to, QThread::currentThread() == QCoreApplication::instance()->thread()});
    if (!m_connected)
        return false;
    const double lower = double(from.toSecsSinceEpoch());
    const double upper = double(to.toSecsSinceEpoch());
    for (int s = 0; s < sensorCount && s < m_series.size(); ++s) {
        QVector<QPointF> points;
        for (const QPointF &point : m_series.at(s))
            if (point.x() >= lower && point.x() <= upper)
                points.append(point);
        // Appended even when empty, so a position in the result stays the sensor's position.
        out.append(points);
    }
    return true;
}

std::shared_ptr<TermoHistoryGate> FakeTermoHistory::historyGate()
{
    return m_gateOn ? m_gate : nullptr;
}
