#pragma once

#include "core/wemclock.h"

#include <QCoreApplication>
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

} // namespace wemtest
