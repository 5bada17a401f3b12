#pragma once

#include <QDateTime>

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

    // Test control.
    static void useTestClock(const QDateTime &start = QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
    static void useRealClock();
    static bool isTestClock();
    // Moves the test clock on by ms, firing every timer that falls due on the way in
    // the order of its due time. Does nothing on the real clock.
    static void advance(qint64 ms);
    // Sets the test clock to a later date and time (timers fire on the way).
    static void advanceTo(const QDateTime &when);

private:
    friend class WemTimer;
    static void attach(WemTimer *timer);
    static void detach(WemTimer *timer);
};
