// The KvBus client against the simulator on loopback, at plant scale: 20,000 tags, 2,000
// of them changing every cycle, tag-set check on. Measures one exchange step (wall and
// processor time of the protocol thread), how long the GUI thread waits for a value under
// the value lock, and how many cycles an operator write takes to reach the server.
//
// BM_KvBusLockHold looks at the lock from the other side: how long the protocol thread
// keeps readers out. A reader that never pauses is blocked for as long as the holder
// keeps the lock from the moment the reader arrives, so its longest blocked read is the
// longest hold (plus the wake-up). BM_KvBusApplyUnderLock times the work the step does
// under the lock, applying one change frame to the list, on its own, with such a reader.
//
// The loopback benchmarks run on the real clock, one 500 ms cycle per iteration.

#include "bench/benchmain.h"
#include "bench/benchsupport.h"
#include "core/wemclock.h"
#include "providers/comm/kvbuscommands.h"
#include "providers/comm/kvbustag.h"
#include "providers/comm/kvbusthread.h"
#include "providers/comm/kvbusvalue.h"
#include "tools/kvbussim/kvbussimserver.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace benchsupport;

namespace {

constexpr int tagCount = 20000;
constexpr int changesPerCycle = 2000;

using TimedKvBusThread = TimedThread<KvBusThread>;

// The simulator serving the table, and the client connected to it with the list loaded.
// False, with the benchmark skipped, when that fails.
bool bringUp(benchmark::State &state, KvBusSimServer &sim, TimedKvBusThread &thread)
{
    WemClock::useRealClock();
    sim.generateTags(tagCount);
    sim.setChangesPerCycle(changesPerCycle);
    const int port = sim.start(0);
    if (port < 0) {
        state.SkipWithError("the simulator cannot listen");
        return false;
    }
    thread.connectTo(QStringLiteral("127.0.0.1"), port, QStringLiteral("*"), true);
    thread.startWork();
    while (thread.currentState() == ProviderThread::Connecting)
        QThread::msleep(1);
    if (!thread.isReady() || thread.tagCount() != tagCount) {
        state.SkipWithError("the client did not load the tag list");
        return false;
    }
    return true;
}

void BM_KvBusCycle(benchmark::State &state)
{
    KvBusSimServer sim;
    TimedKvBusThread thread;
    if (!bringUp(state, sim, thread))
        return;

    ReadLatencies reads;
    std::vector<int> writeCycles;
    int written = 0;
    unsigned seed = 12345;
    for (auto _ : state) {
        // An operator write each cycle, to a different tag.
        const int writeIndex = (written * 7919) % tagCount;
        const qint64 summariesAtWrite = sim.requestCount(3);
        thread.writeTag(writeIndex, KvBusValue::fromInt(-1 - written));
        ++written;

        const bool stepped = refreshUntilStep(thread.steps, tagCount, &seed, &reads, [&](int index) {
            KvBusValue v;
            thread.tagValue(index, &v);
            benchmark::DoNotOptimize(v);
        });
        if (!stepped) {
            state.SkipWithError("no working step within 10 s");
            return;
        }
        for (const KvBusSimServer::Write &w : sim.writes()) {
            if (w.name == QStringLiteral("TAG%1").arg(writeIndex, 5, 10, QLatin1Char('0'))) {
                writeCycles.push_back(static_cast<int>(w.summaryCount - summariesAtWrite) + 1);
                break;
            }
        }
        sim.clearWrites();
        setIterationTimeFromLastStep(state, thread);
    }

    reportSteps(state, thread);
    reads.report(state);
    state.counters["write_cycles_max"] =
        writeCycles.empty() ? -1.0 : *std::max_element(writeCycles.begin(), writeCycles.end());
    state.counters["writes_seen"] = static_cast<double>(writeCycles.size());
    state.counters["fault"] = thread.lastFault().isEmpty() ? 0.0 : 1.0;
}

void BM_KvBusLockHold(benchmark::State &state)
{
    KvBusSimServer sim;
    TimedKvBusThread thread;
    if (!bringUp(state, sim, thread))
        return;

    // The reader that never pauses: per step, the longest read during which it blocked.
    std::atomic_bool stop{false};
    QMutex probeMutex;
    double blockedUsThisStep = 0.0;
    double blockedUsMax = 0.0;
    long blockedReads = 0;
    long probeReads = 0;
    std::thread probe([&] {
        unsigned index = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            index = (index + 7919) % tagCount;
            const ThreadSwitches before = threadSwitches();
            const auto t0 = std::chrono::steady_clock::now();
            KvBusValue v;
            thread.tagValue(static_cast<int>(index), &v);
            const auto t1 = std::chrono::steady_clock::now();
            const ThreadSwitches after = threadSwitches();
            benchmark::DoNotOptimize(v);
            QMutexLocker lock(&probeMutex);
            ++probeReads;
            // Blocked, and not taken off the processor while running: the hold plus the
            // wake-up.
            if (after.voluntary != before.voluntary && after.involuntary == before.involuntary) {
                ++blockedReads;
                blockedUsThisStep =
                    std::max(blockedUsThisStep, std::chrono::duration<double, std::micro>(t1 - t0).count());
            }
        }
    });

    std::vector<double> perStep;
    // How long the protocol thread waited for a processor in the step with the longest hold.
    double holderQueuedMs = 0.0;
    for (auto _ : state) {
        const int before = thread.steps;
        const auto start = std::chrono::steady_clock::now();
        while (thread.steps == before && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
            QThread::msleep(2);
        if (thread.steps == before) {
            state.SkipWithError("no working step within 10 s");
            break;
        }
        QMutexLocker lock(&probeMutex);
        perStep.push_back(blockedUsThisStep);
        if (blockedUsThisStep > blockedUsMax) {
            blockedUsMax = blockedUsThisStep;
            QMutexLocker times(&thread.timesMutex);
            holderQueuedMs = thread.runQueueMs.back();
        }
        blockedUsThisStep = 0.0;
        lock.unlock();
        setIterationTimeFromLastStep(state, thread);
    }
    stop = true;
    probe.join();

    reportSteps(state, thread);
    state.counters["hold_us_max"] = blockedUsMax;
    state.counters["hold_us_p50"] = percentile(perStep, 0.5);
    state.counters["hold_max_step_queued_ms"] = holderQueuedMs;
    state.counters["probe_reads"] = static_cast<double>(probeReads);
    state.counters["probe_reads_blocked"] = static_cast<double>(blockedReads);
    state.counters["fault"] = thread.lastFault().isEmpty() ? 0.0 : 1.0;
}

// One change frame as the simulator sends it at this load (2,000 consecutive values, which
// fit one frame), applied to the 20,000-tag list under the value lock, the way the step
// applies it; the frames rotate through the table as the simulator's changes do. A reader
// that never pauses reads the tags meanwhile, the way the GUI thread's accessor does: how
// much longer than the hold it stays blocked is the wake-up, for comparison with the
// blocked reads of BM_KvBusLockHold.
void BM_KvBusApplyUnderLock(benchmark::State &state)
{
    QMutex valueMutex;
    KvBusTagList tags;
    tags.reserve(tagCount);
    for (int i = 0; i < tagCount; ++i)
        tags.append(KvBusTag::createTag(KvBusTag::ttINT, QStringLiteral("TAG%1").arg(i, 5, 10, QLatin1Char('0')),
                                        &valueMutex));
    std::vector<KvBusChanges> frames(tagCount / changesPerCycle);
    for (size_t f = 0; f < frames.size(); ++f) {
        frames[f].first = static_cast<int>(f) * changesPerCycle;
        for (int k = 0; k < changesPerCycle; ++k)
            frames[f].values.append({frames[f].first + k, KvBusValue::fromInt(k)});
    }

    std::atomic_bool stop{false};
    std::vector<double> blockedUs;
    std::thread reader([&] {
        int index = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            index = (index + 7919) % tagCount;
            const ThreadSwitches before = threadSwitches();
            const auto t0 = std::chrono::steady_clock::now();
            KvBusValue v;
            {
                QMutexLocker lock(&valueMutex);
                v = tags.at(index)->value();
            }
            const auto t1 = std::chrono::steady_clock::now();
            const ThreadSwitches after = threadSwitches();
            benchmark::DoNotOptimize(v);
            if (after.voluntary != before.voluntary && after.involuntary == before.involuntary)
                blockedUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
    });

    std::vector<double> us;
    size_t f = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        {
            QMutexLocker lock(&valueMutex);
            frames[f].applyTo(tags);
        }
        const auto t1 = std::chrono::steady_clock::now();
        f = (f + 1) % frames.size();
        const double d = std::chrono::duration<double>(t1 - t0).count();
        us.push_back(d * 1e6);
        state.SetIterationTime(d);
        // A pause as between two cycles, so that the reader is spinning when the lock is taken.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop = true;
    reader.join();

    state.counters["hold_us_max"] = us.empty() ? 0.0 : *std::max_element(us.begin(), us.end());
    state.counters["hold_us_p50"] = percentile(us, 0.5);
    state.counters["reader_blocked_us_max"] =
        blockedUs.empty() ? 0.0 : *std::max_element(blockedUs.begin(), blockedUs.end());
    state.counters["reader_blocked_us_p50"] = percentile(blockedUs, 0.5);
    state.counters["reader_blocked"] = static_cast<double>(blockedUs.size());
    qDeleteAll(tags);
}

} // namespace

BENCHMARK(BM_KvBusCycle)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KvBusLockHold)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KvBusApplyUnderLock)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
