// The service phase of a login with 20 service programs (/bin/true).
//  - BM_ServicePhase: from the controller's first tick of a login (the refresh that starts
//    every unit) to the last program's QProcess::started; counter "stallMs" is the GUI
//    thread's longest stall meanwhile.
//  - BM_ServicePhaseFloor: 20 bare QProcess::start calls timed to their last started.
//  - BM_IdleLoopStall: the stall counter of an idle loop, the machine's share of it.
// Goal: within 1.5 times the floor; no stall over 50 ms.

#include "bench/benchmain.h"
#include "bench/benchsupport.h"

#include "admin/processes/cserviceunit.h"
#include "admin/processes/servicesgroup.h"
#include "admin/processes/winprocess.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "tests/support/fakeprocessclient.h"
#include "tests/support/stallmeter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const int unitCount = 20;
const QString program = QStringLiteral("/bin/true");

// Runs the event loop until done() or 10 s passed.
template<class Done>
void spin(Done done)
{
    benchsupport::runEventsUntil(done, 10000);
}

void BM_ServicePhase(benchmark::State &state)
{
    double worstStall = 0;
    for (auto _ : state) {
        ProcessController controller;
        FakeProcessClient client;
        client.active = true;
        controller.addClient(&client);
        ServicesGroup group;
        group.setRoleForPC(ServicesGroup::enmBPCTillSomeEnd);
        std::vector<CServiceUnit *> units;
        int started = 0;
        for (int i = 0; i < unitCount; ++i) {
            auto *unit = new CServiceUnit;
            unit->setObjectName(QStringLiteral("U%1").arg(i));
            // Distinct paths to the same program: one entry and one program each.
            unit->setAppName(QStringLiteral("/bin/") + QStringLiteral("./").repeated(i) + QStringLiteral("true"));
            unit->setParams({QString::number(i)});
            group.addChild(unit);
            units.push_back(unit);
        }
        group.start(&controller);
        for (CServiceUnit *unit : units)
            QObject::connect(unit->program()->process(), &QProcess::started, [&started] { ++started; });
        StallMeter meter;
        QElapsedTimer timer;
        timer.start();
        controller.tick();
        spin([&] { return started == unitCount; });
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        worstStall = std::max(worstStall, double(meter.longestMs()));
        meter.stop();
        spin([&] {
            return std::all_of(units.begin(), units.end(),
                               [](CServiceUnit *u) { return u->program()->process()->state() == QProcess::NotRunning; });
        });
        if (started != unitCount)
            state.SkipWithError("not every program started");
    }
    state.counters["stallMs"] = worstStall;
}

void BM_ServicePhaseFloor(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> processes;
        int started = 0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < unitCount; ++i) {
            processes.emplace_back(new QProcess);
            QObject::connect(processes.back().get(), &QProcess::started, [&started] { ++started; });
            processes.back()->start(program, {QString::number(i)});
        }
        spin([&] { return started == unitCount; });
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        for (auto &process : processes)
            process->waitForFinished(5000);
    }
}

// The GUI thread's longest stall while its loop has nothing to do for half a second: what
// the machine's load alone makes of the stall counter.
void BM_IdleLoopStall(benchmark::State &state)
{
    double worstStall = 0;
    for (auto _ : state) {
        StallMeter meter;
        QElapsedTimer timer;
        timer.start();
        benchsupport::runEventsUntil([&] { return timer.elapsed() >= 500; });
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        worstStall = std::max(worstStall, double(meter.longestMs()));
        meter.stop();
    }
    state.counters["stallMs"] = worstStall;
}

} // namespace

BENCHMARK(BM_IdleLoopStall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ServicePhase)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServicePhaseFloor)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WemClock::useTestClock();
    return benchsupport::runBenchmarks(argc, argv);
}
