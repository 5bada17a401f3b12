// One poll cycle of a serial line on a pseudo-terminal against the module simulator:
// lines of 1, 8 and 16 DIO modules, a thermometry line with both thermometry modules,
// and the cost of one silent module. The floor of a cycle is its bytes both ways at 9600
// baud, 10 bits a byte; the program's own time is the cycle less the protocol's pauses
// (the pty itself takes no time on the wire). Real clock.

#include "bench/benchmain.h"
#include "core/wemclock.h"
#include "providers/comm/comportmodule.h"
#include "providers/comm/comportthread.h"
#include "providers/comm/cpmdio4.h"
#include "providers/comm/cpmtermo5.h"
#include "providers/comm/cpmtermomln.h"
#include "providers/comm/serialline.h"
#include "tools/modulesim/modulesim.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>

#include <memory>
#include <vector>

namespace {

struct BenchLine
{
    ModuleSim sim;
    std::unique_ptr<QSerialPort> port;
    std::vector<std::unique_ptr<ComPortModule>> modules;
    QList<ComPortModule *> list;

    bool open(const QString &config)
    {
        QString error;
        if (!sim.parseConfig(config, &error) || !sim.start(&error))
            return false;
        port.reset(SerialLine::open(sim.slavePath("line")));
        return port != nullptr;
    }
    void add(ComPortModule *m, int address, int timeOut = 1000)
    {
        m->setAdress(uint(address));
        m->setTimeOut(timeOut);
        modules.emplace_back(m);
        list.append(m);
    }
};

void runCycles(benchmark::State &state, BenchLine &line)
{
    ComPortThread::pollModules(line.list, line.port.get(), false); // warm up
    double floorMs = 0, ownMs = 0;
    for (auto _ : state) {
        const qint64 sentBefore = line.sim.received("line").size();
        const qint64 answeredBefore = line.sim.sentBytes("line");
        const qint64 pausedBefore = SerialLine::pausedMs();
        QElapsedTimer timer;
        timer.start();
        ComPortThread::pollModules(line.list, line.port.get(), false);
        const double ms = timer.nsecsElapsed() / 1e6;
        const qint64 bytes = line.sim.received("line").size() - sentBefore + line.sim.sentBytes("line") - answeredBefore;
        const double paused = double(SerialLine::pausedMs() - pausedBefore);
        state.SetIterationTime(ms / 1000.0);
        floorMs += bytes * 10.0 * 1000.0 / 9600.0;
        ownMs += ms - paused;
    }
    const double n = double(state.iterations());
    state.counters["floor_ms"] = floorMs / n;
    state.counters["own_ms"] = ownMs / n;
    state.counters["own_of_floor_pct"] = 100.0 * ownMs / floorMs;
}

void BM_DiscreteLine(benchmark::State &state)
{
    const int count = int(state.range(0));
    BenchLine line;
    QString config = QStringLiteral("line line\n");
    for (int a = 1; a <= count; ++a)
        config += QStringLiteral("dio %1\n").arg(a);
    if (!line.open(config)) {
        state.SkipWithError("no simulator");
        return;
    }
    for (int a = 1; a <= count; ++a)
        line.add(new CpmDIO4, a);
    runCycles(state, line);
}

void BM_ThermometryLine(benchmark::State &state)
{
    BenchLine line;
    if (!line.open(QStringLiteral("line line\nst5 1 temp 15\nmln 2 sensor 0 28FF000000000001 12.5 "
                                  "sensor 0 28FF000000000002 13.0\n"))) {
        state.SkipWithError("no simulator");
        return;
    }
    line.add(new CpmTermo5, 1);
    auto *mln = new CpmTermoMLN;
    mln->setSens00({"28FF000000000001", "28FF000000000002"});
    mln->start(nullptr);
    line.add(mln, 2);
    runCycles(state, line);
}

// A silent DIO module, with a short answer wait and with the modules' default: three tries
// of timeOut, with the 50 ms pause before the first and after every failed one.
void BM_SilentModule(benchmark::State &state)
{
    const int timeOut = int(state.range(0));
    BenchLine line;
    if (!line.open(QStringLiteral("line line\ndio 1\n"))) {
        state.SkipWithError("no simulator");
        return;
    }
    QString reply;
    line.sim.command(QStringLiteral("silent line 1 on"), &reply);
    line.add(new CpmDIO4, 1, timeOut);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ComPortThread::pollModules(line.list, line.port.get(), false);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}

} // namespace

BENCHMARK(BM_DiscreteLine)->Arg(1)->Arg(8)->Arg(16)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThermometryLine)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SilentModule)->Arg(100)->Arg(1000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    WemClock::useRealClock();
    return benchsupport::runBenchmarks(argc, argv);
}
