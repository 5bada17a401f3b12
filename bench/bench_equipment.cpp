// One refresh tick of the equipment of a large plant: MCHB machines (five tags each:
// four read, one only looked up) and MDTA sensors (three read) on the fake tag provider,
// one tag in twenty absent from it. The look-ups happen in the set-up tick; the timed
// tick is the steady state of a running plant: one read per found tag and the queued
// writes. The argument is the number of tags bound; machines and sensors come in equal
// numbers (eight tags per pair).

#include "bench/benchmain.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/wemlink.h"
#include "equipment/eqmchb.h"
#include "equipment/eqmdta.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentunit.h"
#include "tests/support/faketagprovider.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int devicesPerUnit = 20;

struct Plant
{
    FakeTagProvider provider;
    EquipmentGroup group;
    ProcessController controller;
    QList<EqMCHB *> machines;
    int boundTags = 0;
    int absentTags = 0;

    explicit Plant(int tags)
    {
        group.setTagPath("Plant");
        group.setDataProvider(WemLink(&provider));
        const int pairs = tags / 8;
        EquipmentUnit *unit = nullptr;
        int tagNumber = 0;
        auto addTag = [&](const QString &name) {
            ++boundTags;
            // Every twentieth tag is missing from the provider.
            if (tagNumber++ % 20 == 19) {
                ++absentTags;
                return;
            }
            provider.addTag(name, IWemCurrentTag::TagInt, tagNumber % 5);
        };
        for (int i = 0; i < 2 * pairs; ++i) {
            if (i % devicesPerUnit == 0) {
                unit = new EquipmentUnit;
                unit->setObjectName(QStringLiteral("U%1").arg(i / devicesPerUnit));
                group.addChild(unit);
            }
            const QString name = QStringLiteral("D%1").arg(i);
            if (i % 2 == 0) {
                auto *m = new EqMCHB;
                m->setObjectName(name);
                m->setTagName(name);
                unit->addChild(m);
                machines << m;
                for (const char *suffix : {"_Sost", "_Plata", "_Control", "_Blok", "_Channel1"})
                    addTag("Plant.MCHB_" + name + QLatin1String(suffix));
            } else {
                auto *s = new EqMDTA;
                s->setObjectName(name);
                s->setTagName(name);
                unit->addChild(s);
                for (const char *suffix : {"_Sost", "_Value", "_Blok"})
                    addTag("Plant.MDTA_" + name + QLatin1String(suffix));
            }
        }
        group.start(&controller);
        controller.start();
        controller.tick(); // the look-ups
    }
};

void BM_EquipmentRefreshTick(benchmark::State &state)
{
    Plant plant(int(state.range(0)));
    for (auto _ : state) {
        // One machine in a hundred has a command queued, as an operator's click would.
        for (int i = 0; i < plant.machines.size(); i += 100)
            plant.machines[i]->setControlMode(i % 3);
        plant.controller.tick();
        plant.provider.clearWrites();
    }
    state.counters["devices"] = plant.machines.size() * 2;
    state.counters["tags"] = plant.boundTags;
    state.counters["absent"] = plant.absentTags;
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_EquipmentRefreshTick)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerComponentClasses();
    return benchsupport::runBenchmarks(argc, argv);
}
