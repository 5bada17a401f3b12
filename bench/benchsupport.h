#pragma once

// What the live-value client benchmarks share: the protocol thread with its working step
// timed, the GUI thread's refresh with every read timed, and the counters both report.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace benchsupport {

// Runs the GUI thread's event loop until done() or limitMs passed; false on the limit. The
// loop sleeps while it has nothing to do, as a station's does: a busy loop would take a
// processor from the threads that it waits for, and on a loaded machine the scheduler
// would take it away in turn, which a stall meter counts as the GUI thread's stall.
template<class Done>
bool runEventsUntil(Done done, int limitMs = 60000)
{
    QElapsedTimer limit;
    limit.start();
    // Wakes the loop now and then to look at the condition and the limit.
    QTimer wake;
    wake.start(1);
    while (!done()) {
        if (limit.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The folder in which a benchmark keeps its data: WEM_BENCH_DATA, or the given name in the
// working folder; made when missing.
inline QString benchDataFolder(const QString &defaultName)
{
    const QString folder = qEnvironmentVariable("WEM_BENCH_DATA", defaultName);
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

inline double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    return v[i];
}

// Context switches of the calling thread so far: voluntary ones (it blocked, on a lock for
// instance) and involuntary ones (the scheduler took the processor away).
struct ThreadSwitches
{
    long voluntary = 0;
    long involuntary = 0;
};

inline ThreadSwitches threadSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_nvcsw, usage.ru_nivcsw};
}

// How long the calling thread has waited, runnable, for a processor so far (the scheduler's
// own account); 0 where the kernel keeps none.
inline double runQueueWaitMs()
{
    std::FILE *f = std::fopen("/proc/thread-self/schedstat", "r");
    if (!f)
        return 0.0;
    unsigned long long running = 0, waiting = 0;
    const int got = std::fscanf(f, "%llu %llu", &running, &waiting);
    std::fclose(f);
    return got == 2 ? static_cast<double>(waiting) / 1e6 : 0.0;
}

// A protocol thread (KvBusThread, TnSvrThread) with its working step timed: wall and
// processor time of every step, in the order they ran, and how long the step waited for a
// processor (counted outside the timed part).
template<class Base>
class TimedThread : public Base
{
public:
    // The timed step uses the members below: run must be over before they go.
    ~TimedThread() override { this->stopAndWait(); }

    std::atomic_int steps{0};
    QMutex timesMutex;
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
    std::vector<double> runQueueMs;

protected:
    bool workStep() override
    {
        const double queued = runQueueWaitMs();
        const auto start = std::chrono::steady_clock::now();
        const double cpu = threadCpuMs();
        const bool ok = Base::workStep();
        const double cpuUsed = threadCpuMs() - cpu;
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double queuedInStep = runQueueWaitMs() - queued;
        {
            QMutexLocker lock(&timesMutex);
            wallMs.push_back(wall);
            cpuMs.push_back(cpuUsed);
            runQueueMs.push_back(queuedInStep);
        }
        ++steps;
        return ok;
    }
};

// The GUI thread's reads, each timed, and for the slow ones why they were slow: a read that
// blocked on the way waited for the value lock; one that only lost the processor was
// descheduled. The switch counts are taken outside the timed part.
class ReadLatencies
{
public:
    static constexpr double slowUs = 1000.0;

    ReadLatencies() { m_us.reserve(1 << 20); }

    // A refresh is timed as a batch as well: how long the reading thread waited for a
    // processor during it, which for a batch with a slow read is that read's share.
    void beginBatch()
    {
        m_batchQueuedMs = runQueueWaitMs();
        m_slowestInBatch = false;
    }
    void endBatch()
    {
        if (m_slowestInBatch)
            m_slowestQueuedMs = runQueueWaitMs() - m_batchQueuedMs;
    }

    template<class Read>
    void time(Read read)
    {
        const ThreadSwitches before = threadSwitches();
        const auto t0 = std::chrono::steady_clock::now();
        read();
        const auto t1 = std::chrono::steady_clock::now();
        const ThreadSwitches after = threadSwitches();
        const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        m_us.push_back(us);
        const bool blocked = after.voluntary != before.voluntary;
        const bool preempted = after.involuntary != before.involuntary;
        if (blocked) {
            ++m_blocked;
            m_blockedMaxUs = std::max(m_blockedMaxUs, us);
        }
        if (us > m_maxUs) {
            m_maxUs = us;
            m_slowestInBatch = true;
        }
        if (us > slowUs) {
            ++m_slow;
            if (blocked)
                ++m_slowBlocked;
            else if (preempted)
                ++m_slowPreempted;
        }
    }

    void report(benchmark::State &state) const
    {
        state.counters["read_us_max"] = m_us.empty() ? 0.0 : *std::max_element(m_us.begin(), m_us.end());
        state.counters["read_us_p99"] = percentile(m_us, 0.99);
        state.counters["reads"] = static_cast<double>(m_us.size());
        state.counters["reads_blocked"] = static_cast<double>(m_blocked);
        state.counters["reads_over_1ms"] = static_cast<double>(m_slow);
        // Of those: waited for the lock (blocked), or only lost the processor.
        state.counters["reads_over_1ms_blocked"] = static_cast<double>(m_slowBlocked);
        state.counters["reads_over_1ms_preempted"] = static_cast<double>(m_slowPreempted);
        // The longest read that had to wait for the lock, whatever else delayed it.
        state.counters["read_blocked_us_max"] = m_blockedMaxUs;
        // Of the slowest read, the part the reader spent waiting for a processor once it
        // could go on (its batch's, to be exact).
        state.counters["read_max_queued_us"] = m_slowestQueuedMs * 1000.0;
    }

private:
    std::vector<double> m_us;
    long m_blocked = 0;
    long m_slow = 0;
    long m_slowBlocked = 0;
    long m_slowPreempted = 0;
    double m_blockedMaxUs = 0.0;
    double m_maxUs = 0.0;
    double m_batchQueuedMs = 0.0;
    bool m_slowestInBatch = false;
    double m_slowestQueuedMs = 0.0;
};

// The GUI thread while the protocol thread works: a refresh of 200 reads of random tags
// every 2 ms, until the thread has finished its next working step. False when no step
// came within 10 s.
template<class Read>
bool refreshUntilStep(const std::atomic_int &steps, int tagCount, unsigned *seed, ReadLatencies *reads, Read read)
{
    const int before = steps;
    const auto start = std::chrono::steady_clock::now();
    while (steps == before) {
        reads->beginBatch();
        for (int k = 0; k < 200; ++k) {
            *seed = *seed * 1103515245u + 12345u;
            const int index = static_cast<int>((*seed >> 8) % static_cast<unsigned>(tagCount));
            reads->time([&] { read(index); });
        }
        reads->endBatch();
        QThread::msleep(2);
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10))
            return false;
    }
    return true;
}

// Median and largest wall and processor time of the steps from `first` on.
template<class Thread>
void reportSteps(benchmark::State &state, Thread &thread, size_t first = 0)
{
    QMutexLocker lock(&thread.timesMutex);
    const std::vector<double> wall(thread.wallMs.begin() + static_cast<long>(std::min(first, thread.wallMs.size())),
                                   thread.wallMs.end());
    const std::vector<double> cpu(thread.cpuMs.begin() + static_cast<long>(std::min(first, thread.cpuMs.size())),
                                  thread.cpuMs.end());
    const std::vector<double> queued(
        thread.runQueueMs.begin() + static_cast<long>(std::min(first, thread.runQueueMs.size())), thread.runQueueMs.end());
    state.counters["step_wall_ms_max"] = wall.empty() ? 0.0 : *std::max_element(wall.begin(), wall.end());
    state.counters["step_wall_ms_p50"] = percentile(wall, 0.5);
    state.counters["step_cpu_ms_max"] = cpu.empty() ? 0.0 : *std::max_element(cpu.begin(), cpu.end());
    state.counters["step_cpu_ms_p50"] = percentile(cpu, 0.5);
    // The longest the protocol thread waited for a processor within one step.
    state.counters["step_queued_ms_max"] = queued.empty() ? 0.0 : *std::max_element(queued.begin(), queued.end());
}

// The wall time of the step that just ended, as the iteration's time.
template<class Thread>
void setIterationTimeFromLastStep(benchmark::State &state, Thread &thread)
{
    QMutexLocker lock(&thread.timesMutex);
    state.SetIterationTime(thread.wallMs.back() / 1000.0);
}

} // namespace benchsupport
