/*
 * Serves tag history from memory, to direct calls and to reader objects that may work on other
 * threads. Both paths end in one State, which keeps the points, the log of reads and the hold flag
 * under a single mutex. The provider and its readers share ownership of that State, so a reader
 * can outlive the provider. A test can hold the readers' reads, see how many wait and release
 * them; direct reads do not wait.
 */
#include "tests/support/faketaghistory.h"

#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

struct FakeTagHistory::State
{
    mutable QMutex mutex;
    QWaitCondition released;
    QMap<QString, QVector<TagHistoryPoint>> points;
    QList<Read> reads;
    bool held = false;
    bool failing = false;
    int waiting = 0;

    bool read(const QString &tag, const QDateTime &from, const QDateTime &to, QVector<TagHistoryPoint> &values,
              bool direct)
    {
        QMutexLocker lock(&mutex);
        // Logged before the wait, so a test can see a read that is still held.
        reads.append(Read{tag, from, to, direct});
        if (!direct) {
            ++waiting;
            // Waiting gives up the mutex, which lets release() take it; the loop tests the flag
            // again because a thread can wake without cause or after a new hold().
            while (held)
                released.wait(&mutex);
            --waiting;
        }
        // Failure and points are looked up after the wait, so what the test changes during a hold
        // applies to the held read.
        values.clear();
        if (failing)
            return false;
        // Both ends count, cut to whole seconds: a range from 10.9 to 12.2 becomes 10 to 12, so a
        // point at 12 passes and one at 12.1 does not.
        const double lower = seconds(from);
        const double upper = seconds(to);
        for (const TagHistoryPoint &point : points.value(tag))
            if (point.x() >= lower && point.x() <= upper)
                values.append(point);
        return true;
    }
};

namespace {

class FakeTagHistoryReader : public TagHistoryReader
{
public:
    explicit FakeTagHistoryReader(std::shared_ptr<FakeTagHistory::State> state)
        : m_state(std::move(state))
    {
    }
    bool read(const QString &tagName, const QDateTime &from, const QDateTime &to,
              QVector<TagHistoryPoint> &values) override
    {
        return m_state->read(tagName, from, to, values, false);
    }

private:
    std::shared_ptr<FakeTagHistory::State> m_state;
};

} // namespace

FakeTagHistory::FakeTagHistory(QObject *parent)
    : WemDataProvider(parent)
    , m_state(std::make_shared<State>())
{
}

FakeTagHistory::~FakeTagHistory()
{
    // A held reader must not outwait the test.
    release();
}

void FakeTagHistory::setPoints(const QString &tag, const QVector<TagHistoryPoint> &points)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->points.insert(tag, points);
}

void FakeTagHistory::setActive(bool active)
{
    m_active = active;
}

void FakeTagHistory::setWorkerReads(bool on)
{
    m_workerReads = on;
}

void FakeTagHistory::setFailing(bool failing)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->failing = failing;
}

void FakeTagHistory::hold()
{
    QMutexLocker lock(&m_state->mutex);
    m_state->held = true;
}

void FakeTagHistory::release()
{
    QMutexLocker lock(&m_state->mutex);
    m_state->held = false;
    // Wakes all of them, as several readers may be waiting on the one flag.
    m_state->released.wakeAll();
}

int FakeTagHistory::heldReads() const
{
    QMutexLocker lock(&m_state->mutex);
    // Can stay above zero shortly after release(), until the woken readers have the mutex back.
    return m_state->waiting;
}

QList<FakeTagHistory::Read> FakeTagHistory::reads() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->reads;
}

int FakeTagHistory::readCount() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->reads.size();
}

void FakeTagHistory::clearReads()
{
    QMutexLocker lock(&m_state->mutex);
    m_state->reads.clear();
}

bool FakeTagHistory::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(parent)
    Q_UNUSED(mode)
    return true;
}

bool FakeTagHistory::getTagHistory(const QString &tagName, const QDateTime &from, const QDateTime &to,
                                   QVector<TagHistoryPoint> &values)
{
    return m_state->read(tagName, from, to, values, true);
}

bool FakeTagHistory::isActive()
{
    return m_active;
}

std::shared_ptr<TagHistoryReader> FakeTagHistory::historyReader()
{
    if (!m_workerReads)
        return nullptr;
    ++m_readersMade;
    return std::make_shared<FakeTagHistoryReader>(m_state);
}

double FakeTagHistory::seconds(const QDateTime &time)
{
    return double(time.toSecsSinceEpoch());
}
