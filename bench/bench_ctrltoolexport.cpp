// The export to the controller tool of 2,000 and 4,000 units with a machine and three
// sensors each, against the floor: the same three files' bytes written through
// QSaveFile alone. The composition without the writes is shown beside them.
//
//   build-rel/bench/bench_ctrltoolexport --benchmark_min_time=1

#include "bench/benchmain.h"
#include "core/cp1251.h"
#include "editor/export/ctrltoolexport.h"
#include "equipment/eqmchb.h"
#include "equipment/eqmdta.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"

#include <QApplication>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// Each unit gets one machine and three sensors, so 2,000 units make 8,000 devices. The devices
// have the same object names in every unit; only the unit's own name, title and tag root carry its
// number.
std::unique_ptr<EquipmentProject> makePlant(int units)
{
    auto root = std::make_unique<EquipmentProject>();
    root->setObjectName(QStringLiteral("Equipment"));
    root->setTagPath(QStringLiteral("Plant"));
    for (int u = 0; u < units; ++u) {
        auto *unit = new EquipmentUnit;
        unit->setObjectName(QStringLiteral("U%1").arg(u));
        unit->setTitle(QStringLiteral("Нория%1").arg(u));
        unit->setTagRoot(QStringLiteral("N%1").arg(u));
        root->addChild(unit);
        auto *machine = new EqMCHB;
        machine->setObjectName(QStringLiteral("M"));
        // Set by name through the meta-object system: a misspelt name would still compile and only
        // add a dynamic property, leaving the device without its title or tag name.
        machine->setProperty("title", QStringLiteral("Привод"));
        machine->setProperty("tagName", QStringLiteral("^M"));
        unit->addChild(machine);
        for (int s = 0; s < 3; ++s) {
            auto *sensor = new EqMDTA;
            sensor->setObjectName(QStringLiteral("S%1").arg(s));
            sensor->setProperty("title", QStringLiteral("Датчик %1").arg(s));
            sensor->setProperty("tagName", QStringLiteral("^S%1").arg(s));
            unit->addChild(sensor);
        }
    }
    return root;
}

// Builds a plant on the first request for its size and keeps it, because the framework may call a
// benchmark function several times and all three benchmarks use the same two sizes. The map owns
// the plant; callers only borrow the pointer.
EquipmentProject *plant(int units)
{
    static std::map<int, std::unique_ptr<EquipmentProject>> plants;
    auto &made = plants[units];
    // For a new size the look-up above has just inserted an empty pointer, which marks the plant
    // as not yet built.
    if (!made)
        made = makePlant(units);
    return made.get();
}

void BM_Export(benchmark::State &state)
{
    EquipmentProject *root = plant(int(state.range(0)));
    QTemporaryDir out;
    for (auto _ : state) {
        QString why;
        if (!exportToCtrlTool(out.path(), QStringLiteral("plant"), root, &why))
            state.SkipWithError(qPrintable(why));
    }
    state.counters["devices"] = double(state.range(0) * 4);
}

void BM_ComposeOnly(benchmark::State &state)
{
    EquipmentProject *root = plant(int(state.range(0)));
    for (auto _ : state) {
        CtrlToolFiles files;
        if (!composeCtrlToolFiles(root, files))
            state.SkipWithError("compose failed");
        benchmark::DoNotOptimize(files.module.size());
    }
}

// The floor: the finished texts' bytes written as three files.
void BM_FloorWriteBytes(benchmark::State &state)
{
    CtrlToolFiles files;
    if (!composeCtrlToolFiles(plant(int(state.range(0))), files))
        qFatal("compose failed");
    // Composed and converted before the loop, so that only the file writing is timed.
    const QByteArray bytes[] = {toCp1251(files.messageLog), toCp1251(files.module), toCp1251(files.filterTree)};
    QTemporaryDir out;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            QSaveFile file(out.filePath(QStringLiteral("plant.%1").arg(k)));
            // commit renames a temporary file to the final name, so the floor includes the cost of
            // replacing a file as a whole. A short write counts as a failure.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes[k]) != bytes[k].size() || !file.commit())
                state.SkipWithError("write failed");
        }
    }
    state.counters["bytes"] = double(bytes[0].size() + bytes[1].size() + bytes[2].size());
}

} // namespace

BENCHMARK(BM_Export)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeOnly)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorWriteBytes)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which is when Qt reads it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
