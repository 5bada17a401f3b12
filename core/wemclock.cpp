#include "core/wemclock.h"
#include "core/wemtimer.h"
#include "core/workerthreads.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

namespace {

struct ClockState
{
    QMutex mutex;
    QWaitCondition moved;  // the test clock moved, or a waiter was asked to wake
    bool test = false;
    QDateTime testStart;
    qint64 testMs = 0;  // virtual milliseconds since testStart
    QList<WemTimer *> timers;
    QList<qint64> waits;  // the deadlines of the threads waiting on the test clock
    QElapsedTimer real;
    ClockState() { real.start(); }
};

ClockState &state()
{
    static ClockState s;
    return s;
}

std::atomic<int> eventLoopSleepCount{0};

// A wait on the test clock, listed while it lasts; made and ended under the state's lock.
class TestWait
{
public:
    TestWait(ClockState &s, bool test, qint64 deadline)
        : m_state(s)
        , m_listed(test)
        , m_deadline(deadline)
    {
        if (m_listed)
            m_state.waits.append(m_deadline);
    }
    ~TestWait()
    {
        if (m_listed)
            m_state.waits.removeOne(m_deadline);
    }
    TestWait(const TestWait &) = delete;
    TestWait &operator=(const TestWait &) = delete;

private:
    ClockState &m_state;
    const bool m_listed;
    const qint64 m_deadline;
};

} // namespace

QDateTime WemClock::now()
{
    ClockState &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.test)
        return s.testStart.addMSecs(s.testMs);
    return QDateTime::currentDateTime();
}

qint64 WemClock::elapsedMs()
{
    ClockState &s = state();
    QMutexLocker lock(&s.mutex);
    return s.test ? s.testMs : s.real.elapsed();
}

void WemClock::sleepMs(int ms)
{
    if (ms <= 0)
        return;
    if (WorkerThreads::onEventLoopThread())
        ++eventLoopSleepCount;
    if (isTestClock()) {
        advance(ms);
        return;
    }
    QThread::msleep(static_cast<unsigned long>(ms));
}

int WemClock::eventLoopSleeps()
{
    return eventLoopSleepCount.load();
}

bool WemClock::waitMs(int ms, const std::atomic_bool *interrupt)
{
    ClockState &s = state();
    const auto interrupted = [interrupt] { return interrupt && interrupt->load(); };
    QMutexLocker lock(&s.mutex);
    if (!s.test) {
        QElapsedTimer waited;
        waited.start();
        while (!interrupted()) {
            const qint64 left = ms - waited.elapsed();
            if (left <= 0)
                return true;
            s.moved.wait(&s.mutex, static_cast<unsigned long>(qMin<qint64>(left, 10)));
            if (s.test)  // switched to the test clock meanwhile: stop waiting on the real one
                return true;
        }
        return false;
    }
    const qint64 deadline = s.testMs + ms;
    const TestWait waiting(s, true, deadline);
    while (s.test && s.testMs < deadline) {
        if (interrupted())
            return false;
        // A bounded wait, so that an interrupt set without wakeWaiters is still seen.
        s.moved.wait(&s.mutex, 20);
    }
    return !interrupted();
}

bool WemClock::waitUntilMs(qint64 deadlineMs, const std::atomic_bool *interrupt)
{
    ClockState &s = state();
    const auto interrupted = [interrupt] { return interrupt && interrupt->load(); };
    QMutexLocker lock(&s.mutex);
    const bool test = s.test;
    const TestWait waiting(s, test, deadlineMs);
    for (;;) {
        if (interrupted())
            return false;
        const qint64 now = test ? s.testMs : s.real.elapsed();
        if (now >= deadlineMs)
            return true;
        // Bounded, so that an interrupt set without wakeWaiters is still seen.
        s.moved.wait(&s.mutex, static_cast<unsigned long>(test ? 20 : qMin<qint64>(deadlineMs - now, 10)));
        if (s.test != test)  // the clock was switched: the deadline means nothing on the other
            return true;
    }
}

void WemClock::wakeWaiters()
{
    ClockState &s = state();
    QMutexLocker lock(&s.mutex);
    s.moved.wakeAll();
}

void WemClock::useTestClock(const QDateTime &start)
{
    ClockState &s = state();
    QMutexLocker lock(&s.mutex);
    s.test = true;
    s.testStart = start;
    s.testMs = 0;
}

void WemClock::useRealClock()
{
    ClockState &s = state();
    QMutexLocker lock(&s.mutex);
    s.test = false;
    s.moved.wakeAll();
}

bool WemClock::isTestClock()
{
    ClockState &s = state();
    QMutexLocker lock(&s.mutex);
    return s.test;
}

void WemClock::advance(qint64 ms)
{
    ClockState &s = state();
    qint64 target;
    {
        QMutexLocker lock(&s.mutex);
        if (!s.test || ms < 0)
            return;
        target = s.testMs + ms;
    }
    // Fire due timers one at a time: a handler may start, stop or delete timers,
    // or move the clock itself (a nested sleep), so the list is looked at afresh
    // after every call.
    for (;;) {
        WemTimer *next = nullptr;
        {
            QMutexLocker lock(&s.mutex);
            for (WemTimer *t : qAsConst(s.timers)) {
                if (!t->m_active || t->m_due > target)
                    continue;
                if (!next || t->m_due < next->m_due
                    || (t->m_due == next->m_due && t->m_serial < next->m_serial))
                    next = t;
            }
            if (!next) {
                if (s.testMs < target)
                    s.testMs = target;
                s.moved.wakeAll();
                return;
            }
            if (next->m_due > s.testMs)
                s.testMs = next->m_due;
            s.moved.wakeAll();
        }
        next->fire();
    }
}

int WemClock::waitsAhead()
{
    ClockState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.test)
        return 0;
    int ahead = 0;
    for (const qint64 deadline : qAsConst(s.waits)) {
        if (deadline > s.testMs)
            ++ahead;
    }
    return ahead;
}

void WemClock::advanceTo(const QDateTime &when)
{
    const QDateTime current = now();
    if (when > current)
        advance(current.msecsTo(when));
}

void WemClock::attach(WemTimer *timer)
{
    ClockState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.timers.contains(timer))
        s.timers.append(timer);
}

void WemClock::detach(WemTimer *timer)
{
    ClockState &s = state();
    QMutexLocker lock(&s.mutex);
    s.timers.removeAll(timer);
}
