// The alarm cycle of the message processing on fakes: 5,000 watched tags under 50 rules.
//
// BM_AlarmCyclePass: the steady state of a station with 200 unacknowledged alarms: one
// refresh reads and tests every tag, changes no state and picks the top message.
// BM_AlarmBurst: 1,000 conditions come in one refresh: 1,000 messages are made, the top
// message is picked and the sound started. The set-up of each round (a reset and a
// reload of the rules with every tag idle) is not timed.

#include "bench/benchmain.h"
#include "core/wemclock.h"
#include "tests/messages/alarmstation.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

const int watchedTags = 5000;
const int rules = 50;

struct BenchStation : AlarmStation
{
    BenchStation()
    {
        for (int r = 1; r <= rules; ++r)
            store.addRule(r, QStringLiteral("Правило %1").arg(r), 0, 1, 1);
        for (int n = 0; n < watchedTags; ++n) {
            const QString name = QStringLiteral("Plant.T%1").arg(n);
            store.addTag(n + 1, n % rules + 1, name, QStringLiteral("объект %1").arg(n));
            tags.addTag(name, IWemCurrentTag::TagInt, 0);
        }
        run();
    }
    void setHolding(int count)
    {
        for (int n = 0; n < watchedTags; ++n)
            tags.setValue(n, n < count ? 1 : 0);
    }
};

void BM_AlarmCyclePass(benchmark::State &state)
{
    const int active = int(state.range(0));
    BenchStation s;
    s.setHolding(active);
    s.pass();
    if (s.active().size() != active)
        state.SkipWithError("the alarms did not come");
    for (auto _ : state)
        s.modul.cycleWorks();
    state.counters["tags"] = watchedTags;
    state.counters["active"] = double(s.active().size());
}

void BM_AlarmBurst(benchmark::State &state)
{
    const int burst = int(state.range(0));
    BenchStation s;
    for (auto _ : state) {
        state.PauseTiming();
        s.modul.resetCycle();
        s.setHolding(0);
        s.pass();
        s.setHolding(burst);
        state.ResumeTiming();
        s.modul.cycleWorks();
    }
    if (s.active().size() != burst)
        state.SkipWithError("the burst did not come");
    state.counters["tags"] = watchedTags;
    state.counters["burst"] = burst;
}

} // namespace

BENCHMARK(BM_AlarmCyclePass)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlarmBurst)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WemClock::useTestClock();
    return benchsupport::runBenchmarks(argc, argv);
}
