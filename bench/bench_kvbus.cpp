// The KvBus client against the simulator on loopback, at plant scale: 20,000 tags, 2,000
// of them changing every cycle, tag-set check on. Measures one exchange step (wall and
// processor time of the protocol thread), how long the GUI thread waits for a value under
// the value lock, and how many cycles an operator write takes to reach the server.
//
// Runs on the real clock, one 500 ms cycle per iteration.

#include "core/wemclock.h"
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
#include <ctime>
#include <vector>

namespace {

constexpr int tagCount = 20000;
constexpr int changesPerCycle = 2000;

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The protocol thread with its working step timed.
class TimedKvBusThread : public KvBusThread
{
public:
    ~TimedKvBusThread() override { stopAndWait(); }

    std::atomic_int steps{0};
    QMutex timesMutex;
    std::vector<double> wallMs;
    std::vector<double> cpuMs;

protected:
    bool workStep() override
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = threadCpuMs();
        const bool ok = KvBusThread::workStep();
        const double cpuUsed = threadCpuMs() - cpu;
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        {
            QMutexLocker lock(&timesMutex);
            wallMs.push_back(wall);
            cpuMs.push_back(cpuUsed);
        }
        ++steps;
        return ok;
    }
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    return v[i];
}

void BM_KvBusCycle(benchmark::State &state)
{
    WemClock::useRealClock();
    KvBusSimServer sim;
    sim.generateTags(tagCount);
    sim.setChangesPerCycle(changesPerCycle);
    const int port = sim.start(0);
    if (port < 0) {
        state.SkipWithError("the simulator cannot listen");
        return;
    }
    TimedKvBusThread thread;
    thread.connectTo(QStringLiteral("127.0.0.1"), port, QStringLiteral("*"), true);
    thread.startWork();
    while (thread.currentState() == ProviderThread::Connecting)
        QThread::msleep(1);
    if (!thread.isReady() || thread.tagCount() != tagCount) {
        state.SkipWithError("the client did not load the tag list");
        return;
    }

    std::vector<double> readUs;
    readUs.reserve(1 << 20);
    std::vector<int> writeCycles;
    int written = 0;
    unsigned seed = 12345;
    for (auto _ : state) {
        // An operator write each cycle, to a different tag.
        const int writeIndex = (written * 7919) % tagCount;
        const qint64 summariesAtWrite = sim.requestCount(3);
        thread.writeTag(writeIndex, KvBusValue::fromInt(-1 - written));
        ++written;

        const int before = thread.steps;
        const auto cycleStart = std::chrono::steady_clock::now();
        // The GUI thread meanwhile: a refresh of 200 reads every 2 ms, each read timed.
        while (thread.steps == before) {
            for (int k = 0; k < 200; ++k) {
                seed = seed * 1103515245u + 12345u;
                const int index = static_cast<int>((seed >> 8) % tagCount);
                KvBusValue v;
                const auto t0 = std::chrono::steady_clock::now();
                thread.tagValue(index, &v);
                const auto t1 = std::chrono::steady_clock::now();
                readUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
                benchmark::DoNotOptimize(v);
            }
            QThread::msleep(2);
            if (std::chrono::steady_clock::now() - cycleStart > std::chrono::seconds(10)) {
                state.SkipWithError("no working step within 10 s");
                return;
            }
        }
        for (const KvBusSimServer::Write &w : sim.writes()) {
            if (w.name == QStringLiteral("TAG%1").arg(writeIndex, 5, 10, QLatin1Char('0'))) {
                writeCycles.push_back(static_cast<int>(w.summaryCount - summariesAtWrite) + 1);
                break;
            }
        }
        sim.clearWrites();
        QMutexLocker lock(&thread.timesMutex);
        state.SetIterationTime(thread.wallMs.back() / 1000.0);
    }

    QMutexLocker lock(&thread.timesMutex);
    state.counters["step_wall_ms_max"] = *std::max_element(thread.wallMs.begin(), thread.wallMs.end());
    state.counters["step_wall_ms_p50"] = percentile(thread.wallMs, 0.5);
    state.counters["step_cpu_ms_max"] = *std::max_element(thread.cpuMs.begin(), thread.cpuMs.end());
    state.counters["step_cpu_ms_p50"] = percentile(thread.cpuMs, 0.5);
    state.counters["read_us_max"] = readUs.empty() ? 0.0 : *std::max_element(readUs.begin(), readUs.end());
    state.counters["read_us_p99"] = percentile(readUs, 0.99);
    state.counters["reads"] = static_cast<double>(readUs.size());
    // A read that waits this long was held up by the lock or taken off the processor.
    state.counters["reads_over_1ms"] =
        static_cast<double>(std::count_if(readUs.begin(), readUs.end(), [](double us) { return us > 1000.0; }));
    state.counters["write_cycles_max"] =
        writeCycles.empty() ? -1.0 : *std::max_element(writeCycles.begin(), writeCycles.end());
    state.counters["writes_seen"] = static_cast<double>(writeCycles.size());
    state.counters["fault"] = thread.lastFault().isEmpty() ? 0.0 : 1.0;
}

} // namespace

BENCHMARK(BM_KvBusCycle)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
