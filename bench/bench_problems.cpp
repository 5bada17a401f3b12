// The problems page of the administration dialog over a project of 2,000 units whose
// 5,000 machines have no provider, so each reports one problem.
//
// BM_ProblemsPage: one "Обновить": the page asks every component and fills its table
// again (its cells there from the last gathering).
// BM_ProblemsPageFirst: the first gathering of a page just built (every cell made).
// BM_ProblemsWalk: the floor, the same problems(0) walk over the tree in a bare loop.
//
//   build-rel/bench/bench_problems --benchmark_min_time=2

#include "admin/visaecompsproblwdg.h"
#include "app/wemproject.h"
#include "bench/benchmain.h"
#include "core/classregistry.h"
#include "equipment/eqmchb.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"

#include <QApplication>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int unitCount = 2000;
const int machineCount = 5000;
const int unitsPerGroup = 100;

// The project, made once.
WemProject *project()
{
    static std::unique_ptr<WemProject> made;
    if (made)
        return made.get();
    made = std::make_unique<WemProject>();
    made->setObjectName(QStringLiteral("Plant"));
    auto *equipment = new EquipmentProject;
    equipment->setObjectName(QStringLiteral("Equipment"));
    made->addChild(equipment);
    EquipmentGroup *group = nullptr;
    int machines = 0;
    for (int u = 0; u < unitCount; ++u) {
        if (u % unitsPerGroup == 0) {
            group = new EquipmentGroup;
            group->setObjectName(QStringLiteral("Line%1").arg(u / unitsPerGroup));
            equipment->addChild(group);
        }
        auto *unit = new EquipmentUnit;
        unit->setObjectName(QStringLiteral("U%1").arg(u));
        group->addChild(unit);
        // 5,000 machines over 2,000 units: two or three each.
        const int here = (machineCount - machines) / (unitCount - u);
        for (int m = 0; m < here; ++m, ++machines) {
            auto *machine = new EqMCHB;
            machine->setObjectName(QStringLiteral("K%1").arg(m));
            machine->setProperty("tagName", machine->objectName());
            unit->addChild(machine);
        }
    }
    return made.get();
}

void walk(Component *root, QList<ComponentProblem> &found)
{
    for (int i = 0; i < root->childCount(); ++i) {
        Component *child = root->child(i);
        found.append(child->problems(0));
        walk(child, found);
    }
}

void BM_ProblemsWalk(benchmark::State &state)
{
    WemProject *root = project();
    int rows = 0;
    for (auto _ : state) {
        QList<ComponentProblem> found;
        walk(root, found);
        rows = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["problems"] = rows;
}

void BM_ProblemsPage(benchmark::State &state)
{
    WemProject *root = project();
    VisAECompsProblwdg page;
    page.setup(root, nullptr);
    page.resize(1000, 700);
    page.show();
    QCoreApplication::processEvents();
    for (auto _ : state)
        page.loadProblems();
    state.counters["rows"] = page.table()->rowCount();
}

void BM_ProblemsPageFirst(benchmark::State &state)
{
    WemProject *root = project();
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<VisAECompsProblwdg>();
        page->setup(root, nullptr);
        page->resize(1000, 700);
        state.ResumeTiming();
        page->loadProblems();
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_ProblemsWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ProblemsPage)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ProblemsPageFirst)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerComponentClasses();
    return benchsupport::runBenchmarks(argc, argv);
}
