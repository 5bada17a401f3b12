#pragma once

#include "core/wemclock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <functional>

namespace wemtest {

// Moves the test clock on in small steps until the condition holds, letting the GUI
// thread's events and the threads that wait for the clock (serial lines, the screens'
// exchanges) work between the steps. False when limitMs of test time pass first.
inline bool advanceUntil(const std::function<bool()> &done, qint64 limitMs = 600000, int stepMs = 5)
{
    const qint64 start = WemClock::elapsedMs();
    while (!done()) {
        if (WemClock::elapsedMs() - start > limitMs)
            return false;
        WemClock::advance(stepMs);
        QCoreApplication::processEvents();
        QThread::usleep(300);
    }
    return true;
}

// As advanceUntil, for threads that work in real time between their waits on the clock: the
// clock stands while held() is true, so that such a thread does its work at the time the
// clock let it go, however late it gets a processor on a busy machine. False also when
// the clock stood for holdLimitMs of real time at a stretch.
inline bool advanceUntilHeld(const std::function<bool()> &done, const std::function<bool()> &held,
                             qint64 limitMs = 600000, int stepMs = 5, int holdLimitMs = 60000)
{
    const qint64 start = WemClock::elapsedMs();
    QElapsedTimer standing;
    standing.start();
    while (!done()) {
        if (WemClock::elapsedMs() - start > limitMs)
            return false;
        if (!held()) {
            WemClock::advance(stepMs);
            standing.restart();
        } else if (standing.elapsed() > holdLimitMs) {
            return false;
        }
        QCoreApplication::processEvents();
        QThread::usleep(300);
    }
    return true;
}

// Moves the test clock on by stepMs every paceMs of real time, the event loop turning
// between, until the condition holds; false once limitMs of real time have passed. For
// threads that work in real time between their waits on the clock (a client's exchange,
// a bench's pauses, a writer's retries): a count of steps would end the wait before a
// loaded machine had given them the real time they need.
inline bool paceClockUntil(const std::function<bool()> &done, int stepMs, int paceMs, int limitMs = 30000)
{
    QElapsedTimer real;
    real.start();
    QElapsedTimer pace;
    pace.start();
    while (!done()) {
        if (real.elapsed() > limitMs)
            return false;
        if (pace.elapsed() >= paceMs) {
            WemClock::advance(stepMs);
            pace.restart();
        }
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return true;
}

// For a server that answers what the refreshes ask for: refresh() (a second of the test
// clock and the refresh, as the station gives it) runs with the event loop turning between,
// until done holds; false once limitMs of real time have passed. A refresh gives up on an
// answer after a few seconds of the test clock, so the refreshes come ever further apart
// in real time (from firstPaceMs, doubling, up to 2 s): a count of quick ones would give
// up on a loaded machine's server, and end the wait, before it could answer.
inline bool refreshUntil(const std::function<bool()> &done, const std::function<void()> &refresh,
                         int firstPaceMs = 100, int limitMs = 30000)
{
    QElapsedTimer real;
    real.start();
    int paceMs = firstPaceMs;
    while (!done()) {
        if (real.elapsed() > limitMs)
            return false;
        refresh();
        QElapsedTimer pace;
        pace.start();
        while (!done() && pace.elapsed() < paceMs) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        paceMs = std::min(2 * paceMs, 2000);
    }
    return true;
}

} // namespace wemtest
