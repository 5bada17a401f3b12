#pragma once

#include "core/wemclock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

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

// The same for threads that work in real time between their waits on the clock: the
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

} // namespace wemtest
