/*
 * Runs queued jobs on one worker thread that owns the serial port. Callers enqueue under m_mutex
 * and wake run, which starts on the first job and then sleeps between jobs. Results return either
 * as a queued call to the receiver or, in runAndWait, through a semaphore. The m_interrupt flag,
 * handed to SerialLine, is what ends a running job's waits early.
 */
#include "providers/comm/serialbenchthread.h"

#include "core/wemclock.h"
#include "providers/comm/serialline.h"

#include <QMutexLocker>
#include <QPointer>
#include <QSemaphore>
#include <QSerialPort>

SerialBenchThread::SerialBenchThread(QObject *parent)
    : QThread(parent)
{
}

SerialBenchThread::~SerialBenchThread()
{
    {
        QMutexLocker lock(&m_mutex);
        m_quit = true;
        m_jobs.clear();
        m_wake.wakeAll();
    }
    // Raised after m_quit, so that the loop finds the quit request as soon as the interrupted job
    // returns.
    m_interrupt = true;
    WemClock::wakeWaiters();
    wait();
}

void SerialBenchThread::post(Job job, QObject *receiver, Done done)
{
    QPointer<QObject> target(receiver);
    QMutexLocker lock(&m_mutex);
    m_jobs.enqueue([this, job, target, done] {
        // m_port is read when the job runs, so a job queued behind an opening one gets the new
        // port.
        const bool result = job(m_port);
        if (target && done)
            QMetaObject::invokeMethod(
                target.data(), [done, result] { done(result); }, Qt::QueuedConnection);
    });
    if (!isRunning()) {
        m_quit = false;
        start();
    }
    m_wake.wakeAll();
}

bool SerialBenchThread::runAndWait(Job job)
{
    QSemaphore finished;
    bool result = false;
    {
        QMutexLocker lock(&m_mutex);
        // Capturing locals by reference works because the caller blocks until the release. A job
        // must not call this itself: it would wait for its own thread.
        m_jobs.enqueue([this, job, &finished, &result] {
            result = job(m_port);
            finished.release();
        });
        if (!isRunning()) {
            m_quit = false;
            start();
        }
        m_wake.wakeAll();
    }
    finished.acquire();
    return result;
}

bool SerialBenchThread::openPort(const QString &name, QString *error)
{
    QString reason;
    const bool ok = runAndWait([this, name, &reason](QSerialPort *) {
        delete m_port;
        m_port = SerialLine::open(name, &reason);
        return m_port != nullptr;
    });
    if (error)
        *error = reason;
    return ok;
}

void SerialBenchThread::closePort()
{
    // Otherwise the thread would be started just to close nothing.
    if (!isRunning())
        return;
    runAndWait([this](QSerialPort *) {
        delete m_port;
        m_port = nullptr;
        return true;
    });
}

bool SerialBenchThread::isBusy() const
{
    QMutexLocker lock(&m_mutex);
    return m_running || !m_jobs.isEmpty();
}

void SerialBenchThread::cancelJobs()
{
    QMutexLocker lock(&m_mutex);
    m_jobs.clear();
    m_interrupt = true;
    WemClock::wakeWaiters();
    // The wait gives up m_mutex so that run can finish the job; the flag is lowered only
    // afterwards, or the job's later waits would run their full length.
    while (m_running)
        m_idle.wait(&m_mutex);
    m_interrupt = false;
}

void SerialBenchThread::run()
{
    SerialLine::setInterrupt(&m_interrupt);
    QMutexLocker lock(&m_mutex);
    for (;;) {
        while (m_jobs.isEmpty() && !m_quit)
            m_wake.wait(&m_mutex);
        if (m_quit)
            break;
        const std::function<void()> job = m_jobs.dequeue();
        // Set under the same lock as the dequeue, so isBusy sees no gap between queued and
        // running.
        m_running = true;
        lock.unlock();
        job();
        ++m_done;
        lock.relock();
        m_running = false;
        m_idle.wakeAll();
    }
    m_running = false;
    m_idle.wakeAll();
    lock.unlock();
    delete m_port;
    m_port = nullptr;
    SerialLine::setInterrupt(nullptr);
}
