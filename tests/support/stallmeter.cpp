/*
 * A watcher thread posts one ping at a time to the thread that owns the meter and stamps when it
 * went; the event handler there folds the wait into a running maximum. m_pingTaken passes the turn
 * between them: the watcher stamps and posts while it is true, the owning thread sets it true
 * again. longestStallOf puts such a meter around one call, with a further thread that runs the
 * rescue if the call outlasts its time.
 */
#include "tests/support/stallmeter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <chrono>

namespace {

const QEvent::Type PingEvent = static_cast<QEvent::Type>(QEvent::User + 731);

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void raiseTo(std::atomic<qint64> &value, qint64 candidate)
{
    qint64 seen = value.load();
    // A failed exchange reloads seen, so the loop ends once the stored value is at least
    // candidate: with 5 stored, 3 changes nothing.
    while (candidate > seen && !value.compare_exchange_weak(seen, candidate)) {
    }
}

} // namespace

StallMeter::StallMeter(int pingIntervalMs)
{
    m_thread = std::thread([this, pingIntervalMs] { run(pingIntervalMs); });
}

StallMeter::~StallMeter()
{
    // Joined first, so that no ping can be posted after the removal below.
    stop();
    // Pings already posted must not reach a deleted object.
    QCoreApplication::removePostedEvents(this, PingEvent);
}

void StallMeter::stop()
{
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
}

qint64 StallMeter::longestMs() const
{
    qint64 longest = m_longestNs.load();
    if (!m_pingTaken.load())
        longest = std::max(longest, nowNs() - m_pingSentNs.load());
    return longest / 1000000;
}

void StallMeter::reset()
{
    m_longestNs = 0;
    // A ping still waiting counts from here on. The watcher sets the time only of a ping it
    // sends, once the last one was taken, which happens on this thread alone.
    if (!m_pingTaken.load())
        m_pingSentNs = nowNs();
}

void StallMeter::customEvent(QEvent *event)
{
    if (event->type() != PingEvent)
        return;
    raiseTo(m_longestNs, nowNs() - m_pingSentNs.load());
    m_pingTaken = true;
}

void StallMeter::run(int pingIntervalMs)
{
    while (!m_stopping) {
        if (m_pingTaken) {
            // The time first: a reader that sees the ping waiting must see when it went.
            m_pingSentNs = nowNs();
            // Cleared before the post: the event may be taken at once, and a clear after that
            // would wipe out the handler's true, so no ping would ever follow.
            m_pingTaken = false;
            QCoreApplication::postEvent(this, new QEvent(PingEvent));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pingIntervalMs));
    }
}

qint64 StallMeter::timeOf(const std::function<void()> &call)
{
    QElapsedTimer took;
    took.start();
    call();
    return took.elapsed();
}

qint64 StallMeter::longestStallOf(const std::function<void()> &call, const std::function<void()> &rescue,
                                  int rescueMs)
{
    return longestStallOf(call, Meanwhile(), rescue, rescueMs);
}

qint64 StallMeter::longestStallOf(const std::function<void()> &call, const Meanwhile &meanwhile,
                                  const std::function<void()> &rescue, int rescueMs)
{
    std::atomic_bool done{false};
    std::thread rescuer([&] {
        // Sleeps in slices of 10 ms, 200 of them for 2000 ms, so a call that returns early ends
        // the wait early.
        for (int ms = 0; ms < rescueMs && !done; ms += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done)
            rescue();
    });
    qint64 stall = 0;
    {
        StallMeter meter;
        QCoreApplication::processEvents();
        QTimer steps;
        if (meanwhile.step) {
            QObject::connect(&steps, &QTimer::timeout, meanwhile.step);
            steps.start(meanwhile.everyMs);
        }
        call();
        steps.stop();
        QCoreApplication::processEvents();
        stall = meter.longestMs();
    }
    // Set before the join, or the rescuer would sit out its whole span and run the rescue for a
    // call already over.
    done = true;
    rescuer.join();
    return stall;
}
