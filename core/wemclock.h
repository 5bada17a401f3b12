#pragma once

#include <QDateTime>

#include <atomic>

class WemTimer;

// The program's one source of time. Everything that waits, blinks or times out asks
// this clock for the time and runs its timers through WemTimer, so that a test can
// switch to a virtual clock and drive every wait with advance() instead of sleeping.
class WemClock
{
public:
    // Current local date and time.
    static QDateTime now();
    // Milliseconds on a monotonic scale (not tied to the wall clock).
    static qint64 elapsedMs();
    // Blocks the caller for at least ms milliseconds; on the test clock the time is
    // moved on instead (due timers fire) and nothing sleeps.
    static void sleepMs(int ms);
    // How often sleepMs has been asked to block the thread that runs the application's
    // event loop, on either clock. The GUI thread never sleeps: a test sees a wait turn
    // the loop by this count staying put, however busy the machine.
    static int eventLoopSleeps();
    // For worker threads: blocks the calling thread for ms milliseconds of clock time,
    // or until *interrupt becomes true (whoever sets it calls wakeWaiters()). On the test
    // clock the thread waits until a test has moved the clock past the deadline.
    // Returns false when interrupted.
    static bool waitMs(int ms, const std::atomic_bool *interrupt = nullptr);
    // The same up to a point of elapsedMs() rather than for a span: a thread that works in
    // cycles takes its deadline from the cycle's start, so a clock moved on by a test
    // before the thread gets here is not waited for a second time.
    static bool waitUntilMs(qint64 deadlineMs, const std::atomic_bool *interrupt = nullptr);
    static void wakeWaiters();

    // Test control.
    static void useTestClock(const QDateTime &start = QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
    static void useRealClock();
    static bool isTestClock();
    // Moves the test clock on by ms, firing every timer that falls due on the way in
    // the order of its due time. Does nothing on the real clock.
    static void advance(qint64 ms);
    // Sets the test clock to a later date and time (timers fire on the way).
    static void advanceTo(const QDateTime &when);
    // Threads that wait on the test clock for a time it has not reached yet. A thread the
    // clock let go counts no more, though it may not have woken yet: a test whose threads
    // work in real time between their waits moves the clock only while they wait.
    static int waitsAhead();

private:
    friend class WemTimer;
    static void attach(WemTimer *timer);
    static void detach(WemTimer *timer);
};
