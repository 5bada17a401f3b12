// The TnSvr client against the simulator on loopback, at plant scale: 20,000 tags, 2,000
// of them changing every cycle, every reading checked against the server's check text.
// Measures one exchange step (wall and processor time of the protocol thread), how long
// the GUI thread waits for a value under the value lock, and how many cycles an operator
// write takes to reach the server.
//
// The simulator runs on a thread of its own with its event loop, as a server would. The
// first working step of the connection (list, properties, full reading) is reported on
// its own; the step figures are those of the cycles that follow.
//
// Runs on the real clock, one 500 ms cycle per iteration.
//
// Also the tag table's look-up by name, which the devices make at every start and, for a
// tag the list lacks, again once the list has changed: a 20,000-tag table asked for names
// spread over it and for absent ones, each in another case than the list's. Against it,
// the same look-ups as a scan of the names (as the table made them before its index), to
// show what the index is worth; and the index built anew at the first look-up after a
// new list.

#include "bench/benchmain.h"
#include "bench/benchsupport.h"
#include "core/wemclock.h"
#include "providers/comm/tnsvrprotocol.h"
#include "providers/comm/tnsvrthread.h"
#include "tools/tnsvrsim/tnsvrsimserver.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace benchsupport;

namespace {

constexpr int tagCount = 20000;
constexpr int changesPerCycle = 2000;

using TimedTnSvrThread = TimedThread<TnSvrThread>;

// What reached the server, noted on the simulator's thread as the commands come in: the
// value freezes (FIXALL, one per client cycle) and every write with the freezes before it.
struct WireLog
{
    struct Write
    {
        int index = 0;
        int value = 0;
        qint64 freezesBefore = 0;
    };

    QMutex mutex;
    qint64 freezes = 0;
    std::vector<Write> writes;

    void note(const QString &line)
    {
        QMutexLocker lock(&mutex);
        if (line == QLatin1String("FIXALL")) {
            ++freezes;
            return;
        }
        if (!line.startsWith(QLatin1String("WNM ")))
            return;
        const QStringList words = line.split(QLatin1Char(' '));
        Write w;
        if (words.size() == 4 && TnSvrProtocol::parseHex(QStringView(words.at(1)), &w.index)
            && TnSvrProtocol::parseHex(QStringView(words.at(2)), &w.value)) {
            w.freezesBefore = freezes;
            writes.push_back(w);
        }
    }
    qint64 freezeCount()
    {
        QMutexLocker lock(&mutex);
        return freezes;
    }
};

// The simulator on its own thread. Everything it is asked once it runs goes through run,
// which carries the call out on that thread and waits for it.
class SimOnThread
{
public:
    SimOnThread()
    {
        m_thread.start();
        m_home->moveToThread(&m_thread);
    }
    ~SimOnThread()
    {
        run([this] { delete sim; });
        m_thread.quit();
        m_thread.wait();
        delete m_home;
    }

    // Set up the table before start; then only through run.
    TnSvrSimServer *sim = new TnSvrSimServer;

    template<class Call>
    void run(Call call)
    {
        QMetaObject::invokeMethod(m_home, call, Qt::BlockingQueuedConnection);
    }
    void start() { sim->moveToThread(&m_thread); }

private:
    QThread m_thread;
    QObject *m_home = new QObject;
};

void BM_TnSvrCycle(benchmark::State &state)
{
    WemClock::useRealClock();
    WireLog wire; // outlives the simulator, which notes into it
    SimOnThread server;
    {
        QVector<TnSvrSimServer::Tag> tags(tagCount);
        for (int i = 0; i < tagCount; ++i)
            tags[i].name = QStringLiteral("TAG%1").arg(i, 5, 10, QLatin1Char('0'));
        server.sim->setTags(tags);
        server.sim->setChangesPerCycle(changesPerCycle);
        // Runs on the simulator's thread, the moment a command arrives.
        QObject::connect(server.sim, &TnSvrSimServer::commandReceived, server.sim,
                         [&wire](const QString &line) { wire.note(line); }, Qt::DirectConnection);
        server.start();
    }
    int port = 0;
    server.run([&] { port = server.sim->listen(0) ? server.sim->port() : 0; });
    if (port == 0) {
        state.SkipWithError("the simulator cannot listen");
        return;
    }

    TimedTnSvrThread thread;
    thread.connectTo(QStringLiteral("127.0.0.1"), port, QStringLiteral("*"));
    thread.startWork();
    const auto connecting = std::chrono::steady_clock::now();
    // Online once the connection's first step has read the values; counted once it is timed.
    const auto firstStepDone = [&] { return thread.steps > 0 && thread.isOnline(); };
    while (!firstStepDone() && std::chrono::steady_clock::now() - connecting < std::chrono::seconds(30))
        QThread::msleep(1);
    if (!firstStepDone() || thread.tagCount() != tagCount) {
        state.SkipWithError("the client did not build the list and read the values");
        return;
    }
    size_t firstMeasured = 0;
    double connectionStepMs = 0.0;
    {
        QMutexLocker lock(&thread.timesMutex);
        firstMeasured = thread.wallMs.size();
        connectionStepMs = thread.wallMs.empty() ? 0.0 : thread.wallMs.front();
    }

    struct OwnWrite
    {
        int index;
        int value;
        qint64 freezesBefore;
    };
    std::vector<OwnWrite> ownWrites;
    ReadLatencies reads;
    unsigned seed = 12345;
    for (auto _ : state) {
        // An operator write each cycle, to a different tag (tag 0 is never written).
        const int written = static_cast<int>(ownWrites.size());
        const OwnWrite w{1 + (written * 7919) % (tagCount - 1), -1 - written, wire.freezeCount()};
        thread.writeValue(w.index, w.value);
        ownWrites.push_back(w);

        const bool stepped = refreshUntilStep(thread.steps, tagCount, &seed, &reads, [&](int index) {
            benchmark::DoNotOptimize(thread.readValue(index));
        });
        if (!stepped) {
            state.SkipWithError("no working step within 10 s");
            return;
        }
        setIterationTimeFromLastStep(state, thread);
    }
    // The last write may still be on its way.
    const auto settle = std::chrono::steady_clock::now();
    const auto seen = [&] {
        QMutexLocker lock(&wire.mutex);
        return wire.writes.size() >= ownWrites.size();
    };
    while (!seen() && std::chrono::steady_clock::now() - settle < std::chrono::seconds(2))
        QThread::msleep(5);

    // A write that goes out in the step after it was made took one cycle.
    std::vector<int> writeCycles;
    {
        QMutexLocker lock(&wire.mutex);
        for (const OwnWrite &own : ownWrites) {
            for (const WireLog::Write &onWire : wire.writes) {
                if (onWire.index == own.index && onWire.value == own.value) {
                    writeCycles.push_back(static_cast<int>(onWire.freezesBefore - own.freezesBefore) + 1);
                    break;
                }
            }
        }
    }

    reportSteps(state, thread, firstMeasured);
    state.counters["connection_step_ms"] = connectionStepMs;
    reads.report(state);
    state.counters["write_cycles_max"] =
        writeCycles.empty() ? -1.0 : *std::max_element(writeCycles.begin(), writeCycles.end());
    state.counters["writes_seen"] = static_cast<double>(writeCycles.size());
    state.counters["fault"] = thread.lastFault().isEmpty() ? 0.0 : 1.0;
    // Full readings, the connection's first included; any other one followed a check text
    // that disagreed.
    int fullReadings = 0;
    int changePages = 0;
    server.run([&] {
        fullReadings = server.sim->commandCount(QStringLiteral("GETALL 0"));
        changePages = server.sim->commandCount(QStringLiteral("GETCHG"));
    });
    state.counters["full_readings"] = fullReadings;
    // Pages of changed values a cycle; the changes of a cycle fill 20 of them.
    state.counters["change_pages_per_step"] =
        static_cast<double>(changePages) / std::max(1, thread.steps.load() - static_cast<int>(firstMeasured));
}

// A built table of tagCount names, TAG00000 on.
void tnsvrBenchFillTable(TnSvrTagTable &table)
{
    QStringList names;
    names.reserve(tagCount);
    for (int i = 0; i < tagCount; ++i)
        names << QStringLiteral("TAG%1").arg(i, 5, 10, QLatin1Char('0'));
    table.create(tagCount);
    table.storeNames(TnSvrPage::parseNames(
        QStringLiteral("%1#0!%2").arg(TnSvrProtocol::hexText(tagCount), names.join(QLatin1Char(';'))), true, 0,
        tagCount));
    table.setBuilt(true);
}

// What the devices ask for: half present (spread over the list), half absent.
QStringList tnsvrBenchAskedNames()
{
    QStringList asked;
    for (int i = 0; i < 100; ++i) {
        asked << QStringLiteral("tag%1").arg(i * (tagCount / 100) + 7, 5, 10, QLatin1Char('0'));
        asked << QStringLiteral("tag%1.absent").arg(i);
    }
    return asked;
}

void BM_TnSvrTagLookUp(benchmark::State &state)
{
    TnSvrTagTable table;
    tnsvrBenchFillTable(table);
    const QStringList asked = tnsvrBenchAskedNames();
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (const QString &name : asked)
            found += table.tagIndex(name) >= 0 ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    if (found != asked.size() / 2)
        state.SkipWithError("the present names were not all found");
    state.counters["ns_per_lookup"] =
        benchmark::Counter(double(state.iterations()) * asked.size(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["tags"] = tagCount;
}
BENCHMARK(BM_TnSvrTagLookUp);

// The same look-ups as a scan of the list, name by name, ignoring case.
void BM_TnSvrTagLookUpByScan(benchmark::State &state)
{
    TnSvrTagTable table;
    tnsvrBenchFillTable(table);
    const QStringList asked = tnsvrBenchAskedNames();
    QStringList names;
    for (int i = 0; i < table.size(); ++i)
        names << table.tagName(i);
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (const QString &name : asked) {
            for (const QString &listed : qAsConst(names)) {
                if (listed.compare(name, Qt::CaseInsensitive) == 0) {
                    ++found;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
    if (found != asked.size() / 2)
        state.SkipWithError("the present names were not all found");
    state.counters["ns_per_lookup"] =
        benchmark::Counter(double(state.iterations()) * asked.size(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TnSvrTagLookUpByScan)->Unit(benchmark::kMillisecond);

// A new page of names, then the first look-up, which makes the index anew.
void BM_TnSvrTagIndexRebuilt(benchmark::State &state)
{
    TnSvrTagTable table;
    tnsvrBenchFillTable(table);
    const TnSvrPage page = TnSvrPage::parseNames(QStringLiteral("1#0!TAG00000"), true, 0, tagCount);
    for (auto _ : state) {
        state.PauseTiming();
        table.storeNames(page);
        state.ResumeTiming();
        benchmark::DoNotOptimize(table.tagIndex(QStringLiteral("tag19999")));
    }
}
BENCHMARK(BM_TnSvrTagIndexRebuilt)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK(BM_TnSvrCycle)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
