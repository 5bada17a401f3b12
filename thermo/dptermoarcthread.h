#pragma once

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QVector>

#include <atomic>
#include <functional>

class DpTermoDB;
class EqTermoSK;

// The archiver's thread: after the start delay, and then once per period, stores the
// readings of every suspension of its silos into the thermometry database, each cycle
// stamped with its time cut to the minute. Waits on WemClock, so tests drive it with the
// virtual clock.
//
// The database and the silos are handed over while the thread does not run; the silos
// are read under EqTermoMB::readingsLock(), the stores made outside it. The stores go
// through what the database shares with them (DpTermoDB::archiveStore), never through the
// provider, which may go while a store waits for its server. A run counts as a worker
// (WorkerThreads) from begin until it has ended: the end of the program waits for it a
// bounded time, as for any worker inside the database client.
class DpTermoArcThread : public QThread
{
    Q_OBJECT
public:
    enum State {
        Ended = 0,
        StartRequested = 1,
        Running = 2,
        StopRequested = 3,
    };
    // Shorter periods would store the same minute again and again.
    static constexpr int minPeriod = 60;

    explicit DpTermoArcThread(QObject *parent = nullptr);
    ~DpTermoArcThread() override;

    int state() const;
    // Open: a start request, then the thread. A run told to stop that has not ended yet
    // (a store waits on its database) is not waited for: that thread starts anew once
    // it comes back.
    void begin();
    // Close: a stop request; returns once the thread has ended (between two suspensions
    // at the latest, or when a store waiting on its database comes back).
    void end();
    // The stop request alone; the thread ends between two suspensions.
    void requestStop();
    // Waits up to ms (real time) for the thread to end; true once it has.
    bool waitEnded(int ms);

    // Stores into that database from the next run on; none: the thread stores nothing.
    void setDatabase(DpTermoDB *database);
    void setSilos(const QList<EqTermoSK *> &silos) { m_silos = silos; }
    QList<EqTermoSK *> silos() const { return m_silos; }

    int startDelay() const { return m_startDelay; }
    void setStartDelay(int seconds) { m_startDelay = seconds; }
    int period() const { return m_period; }
    void setPeriod(int seconds) { m_period = seconds; }
    int recordCount() const { return m_recordCount; }
    void setRecordCount(int rows) { m_recordCount = rows; }

    // Cycles finished since construction (with or without a database).
    int cycleCount() const { return m_cycles; }
    // When the running thread stores next; invalid before it has decided.
    QDateTime nextDue() const;
    // The time of the cycle after one at t (minute-cut): t + period, but periods that
    // divide an hour or are whole hours keep to their grid counted from midnight.
    static QDateTime nextCycleTime(const QDateTime &t, int period);

protected:
    void run() override;

private:
    // The thread was told to stop or to start anew.
    bool leaveRequested() const;
    // One run: from its start delay on, until told to stop or to start anew.
    void runCycles();
    void runCycle(const QDateTime &t);

    mutable QMutex m_mutex;
    int m_state = Ended;
    QDateTime m_next;
    std::atomic_bool m_stop{false};
    std::function<bool(const QDateTime &, const QString &, const QVector<float> &, int)> m_store;
    QList<EqTermoSK *> m_silos;
    std::atomic_int m_startDelay{300};
    std::atomic_int m_period{1800};
    std::atomic_int m_recordCount{1000};
    std::atomic_int m_cycles{0};
};
