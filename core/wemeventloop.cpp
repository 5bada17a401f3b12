/*
 * Turns the event loop with user input held back, once or until a timer runs out.
 */
#include "core/wemeventloop.h"

#include "core/wemclock.h"
#include "core/wemtimer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>

WemEventLoop::~WemEventLoop()
{
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

void WemEventLoop::turn()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WemEventLoop::turnOrSleep()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void WemEventLoop::pauseMs(int ms, int stepMs)
{
    // No child of anything: what runs in the turns may delete whoever paused.
    WemTimer due;
    due.setSingleShot(true);
    // A negative span counts as 0.
    due.start(qMax(ms, 0));
    const bool testClock = WemClock::isTestClock();
    while (due.isActive()) {
        if (testClock) {
            turn();
            // At least 1 ms, as a zero step would never bring the timer due. With ms 25 and stepMs
            // 10, the third step fires it.
            WemClock::advance(qMax(stepMs, 1));
        } else {
            turnOrSleep();
        }
    }
}
