#pragma once

#include <QMutex>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>

class QSerialPort;

// The thread on which a service screen talks to modules on a port of its own, so that a
// silent module stalls the screen and never the program. Jobs run one at a time in the
// order they were posted, each with the thread's port (null while none is open); a job's
// result reaches its callback on the receiver's thread, and not at all once the receiver
// is gone. The port is created, used and released on the thread.
class SerialBenchThread : public QThread
{
    Q_OBJECT
public:
    using Job = std::function<bool(QSerialPort *port)>;
    using Done = std::function<void(bool result)>;

    explicit SerialBenchThread(QObject *parent = nullptr);
    // Interrupts a running job and waits for the thread to end.
    ~SerialBenchThread() override;

    // Queues a job; done gets its result on the receiver's thread.
    void post(Job job, QObject *receiver, Done done);
    // Runs a job and waits for it: for quick steps (opening and closing the port) while
    // nothing else is queued.
    bool runAndWait(Job job);
    // Opens the named port on the thread (an open one is closed first); the reason of a
    // failure in *error.
    bool openPort(const QString &name, QString *error = nullptr);
    void closePort();
    // A job is queued or running.
    bool isBusy() const;
    // Cuts a running job short (its waits end at once), drops the queued ones and waits
    // until the thread is idle again. The port stays as it is.
    void cancelJobs();
    // Jobs finished so far; tests wait for it to move.
    int jobsDone() const { return m_done; }

private:
    void run() override;

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_idle;
    QQueue<std::function<void()>> m_jobs;
    bool m_running = false; // a job runs now
    bool m_quit = false;
    std::atomic_bool m_interrupt{false};
    std::atomic_int m_done{0};
    QSerialPort *m_port = nullptr; // thread only
};
