#include "providers/comm/providerthread.h"

#include "core/wemclock.h"

#include <QMutexLocker>

ProviderThread::ProviderThread(QObject *parent)
    : QThread(parent)
{
}

ProviderThread::~ProviderThread()
{
    // By now a subclass's steps are gone; its destructor should have stopped the thread.
    stopAndWait();
}

int ProviderThread::currentState() const
{
    QMutexLocker lock(&stateMutex);
    return state;
}

void ProviderThread::requestConnect()
{
    setState(Connecting);
}

void ProviderThread::requestDisconnect()
{
    setState(Disconnecting);
}

bool ProviderThread::startWork()
{
    bool ending;
    {
        QMutexLocker lock(&stateMutex);
        ending = leaving;
    }
    if (ending)
        wait();
    if (isRunning())
        return false;
    {
        QMutexLocker lock(&stateMutex);
        leaving = false;
    }
    start(QThread::InheritPriority);
    return true;
}

void ProviderThread::stopAndWait()
{
    if (!isRunning())
        return;
    requestDisconnect();
    stopping = true;
    WemClock::wakeWaiters();
    wait();
    stopping = false;
}

void ProviderThread::setState(int to)
{
    QMutexLocker lock(&stateMutex);
    state = to;
    stateTime = WemClock::elapsedMs();
    ++stateSerial;
}

bool ProviderThread::changeState(int to)
{
    QMutexLocker lock(&stateMutex);
    return changeStateLocked(actedOn, to);
}

bool ProviderThread::changeStateIf(quint64 seen, int to)
{
    QMutexLocker lock(&stateMutex);
    return changeStateLocked(seen, to);
}

bool ProviderThread::changeStateLocked(quint64 seen, int to)
{
    if (stateSerial != seen)
        return false;
    state = to;
    stateTime = WemClock::elapsedMs();
    actedOn = ++stateSerial;
    return true;
}

qint64 ProviderThread::stateAgeAt(qint64 ms) const
{
    QMutexLocker lock(&stateMutex);
    return stateTime < 0 ? 0 : ms - stateTime;
}

void ProviderThread::run()
{
    ready = false;
    runStarted();
    qint64 cycleStart = WemClock::elapsedMs();
    for (;;) {
        int current;
        quint64 seen;
        {
            QMutexLocker lock(&stateMutex);
            current = state;
            seen = actedOn = stateSerial;
        }
        // Each outcome below applies only if the state is still the one acted on: neither
        // the GUI thread nor the step itself has changed it meanwhile.
        switch (current) {
        case Working:
            if (!workStep())
                changeStateIf(seen, Waiting);
            break;
        case Connecting: {
            const bool connected = connectStep();
            changeStateIf(seen, connected ? Working : Waiting);
            break;
        }
        case Waiting:
            ready = false;
            waitStep();
            // The age as of the cycle's start: how long this cycle's teardown took does
            // not decide whether the reconnection comes now or a cycle later.
            if (stateAgeAt(cycleStart) > reconnectMs)
                changeStateIf(seen, Connecting);
            break;
        case Disconnecting:
            ready = false;
            disconnectStep();
            changeStateIf(seen, Stopped);
            break;
        default:
            break;
        }
        {
            QMutexLocker lock(&stateMutex);
            if (state == Stopped) {
                leaving = true;
                break;
            }
        }
        // Measured from the start of the cycle, so a long step only delays the next one.
        WemClock::waitUntilMs(cycleStart + cycleMs, &stopping);
        cycleStart = WemClock::elapsedMs();
    }
    runFinished();
}
