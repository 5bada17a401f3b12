// Valves, drives and trolleys on the fake tag provider.
//  - BM_ValvePlantTick: one refresh tick of 500 gate valves, 200 diverter valves, 100
//    drives and 50 trolleys (3, 3, 10 and 10 tags), one tag in twenty absent from the
//    provider (and, for comparison, none); the look-ups happen in the set-up tick, so the
//    timed tick is the steady state: one read per found tag, the queued writes, and the
//    drives' and trolleys' check of their absent tags, which they ask the provider for
//    again only once its tag list has changed.
//  - BM_ValvePlantReadFloor: as many reads by index as the tick makes, in a bare loop:
//    the floor the tick is measured against.
//  - BM_ValveUnitPanelRefresh: one 500 ms refresh of a unit panel of 20 valve and drive
//    sub-panels (gate valves, diverter valves and drives in turn), and the repaint of
//    what changed.

#include "app/visualproject.h"
#include "app/visualprojectwidget.h"
#include "app/wemunit.h"
#include "bench/benchmain.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemlink.h"
#include "core/wemuser.h"
#include "equipment/eqfreqdlt.h"
#include "equipment/eqtelega.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentunit.h"
#include "equipment/eqzdva.h"
#include "equipment/eqzdvt.h"
#include "tests/support/faketagprovider.h"
#include "tests/support/testvisuals.h"
#include "visual/viseditorsgroup.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"
#include "visual/visuniteditor.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QStringList valveSuffixes{"_Sost", "_Control", "_Blok"};
const QStringList driveSuffixes{"SYSTEM.NetAddr", "Reg.R2103", "Reg.R2104", "Reg.R210A", "Reg.R2109",
                                "Reg.R2100",      "Reg.R2101", "Reg.R2002", "Reg.R2001", "Reg.R2000"};
const QStringList trolleySuffixes{"ReqPos", "ReqZdv", "Error", "Alarm", "CurPos",
                                  "LastPos", "Sost", "Sensors", "CurZdv", "SYSTEM.ErrorFlag"};

// The plant; every twentieth tag is left out of the provider.
struct ValvePlant
{
    FakeTagProvider provider;
    EquipmentGroup group;
    ProcessController controller;
    QList<EqZDVA *> gates;
    QList<EqFreqDlt *> drives;
    QList<EqTelega *> trolleys;
    QList<int> foundIndexes;
    int tagNumber = 0;
    int absentTags = 0;
    EquipmentUnit *unit = nullptr;
    int devices = 0;
    int absentEvery;

    // One tag in `absentEvery` is left out of the provider; 0: none.
    explicit ValvePlant(int absentEvery = 20)
        : absentEvery(absentEvery)
    {
        group.setTagPath("Plant");
        group.setDataProvider(WemLink(&provider));
        for (int i = 0; i < 500; ++i)
            gates << add<EqZDVA>(QStringLiteral("Plant.ZDVA_Z%1").arg(i), QStringLiteral("Z%1").arg(i), valveSuffixes);
        for (int i = 0; i < 200; ++i)
            add<EqZDVT>(QStringLiteral("Plant.ZDVT_P%1").arg(i), QStringLiteral("P%1").arg(i), valveSuffixes);
        for (int i = 0; i < 100; ++i)
            drives << add<EqFreqDlt>(QStringLiteral("Plant.D%1.").arg(i), QStringLiteral("D%1.").arg(i), driveSuffixes);
        for (int i = 0; i < 50; ++i)
            trolleys << add<EqTelega>(QStringLiteral("Plant.T%1.").arg(i), QStringLiteral("T%1.").arg(i),
                                      trolleySuffixes);
        group.start(&controller);
        controller.start();
        controller.tick(); // the look-ups
        controller.tick(); // the drives' network addresses are read from the second tick on
    }

    template<class Device>
    Device *add(const QString &base, const QString &tagName, const QStringList &suffixes)
    {
        if (devices++ % 20 == 0) {
            unit = new EquipmentUnit;
            unit->setObjectName(QStringLiteral("U%1").arg(devices));
            group.addChild(unit);
        }
        auto *device = new Device;
        device->setObjectName(tagName);
        device->setTagName(tagName);
        unit->addChild(device);
        for (const QString &suffix : suffixes) {
            if (absentEvery > 0 && tagNumber++ % absentEvery == absentEvery - 1) {
                ++absentTags;
                continue;
            }
            foundIndexes << provider.addTag(base + suffix, IWemCurrentTag::TagInt, tagNumber % 7);
        }
        return device;
    }

    // The operators' clicks of a second: one device in a hundred gets a command.
    void queueCommands()
    {
        for (int i = 0; i < gates.size(); i += 100)
            gates[i]->setControlMode(i % 4);
        drives.first()->commandRun();
        trolleys.first()->setReqPos(2);
    }
};

void BM_ValvePlantTick(benchmark::State &state)
{
    ValvePlant plant(int(state.range(0)));
    plant.provider.resetCounters();
    for (auto _ : state) {
        plant.queueCommands();
        plant.controller.tick();
        plant.provider.clearWrites();
    }
    state.counters["lookups_per_tick"] = double(plant.provider.lookupCount()) / double(state.iterations());
    state.counters["devices"] = plant.devices;
    state.counters["reads"] = plant.foundIndexes.size();
    state.counters["absent"] = plant.absentTags;
}

void BM_ValvePlantReadFloor(benchmark::State &state)
{
    ValvePlant plant(int(state.range(0)));
    IWemCurrentTag *tags = &plant.provider;
    for (auto _ : state) {
        int sum = 0;
        for (int index : qAsConst(plant.foundIndexes))
            sum += tags->readValue(index);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["reads"] = plant.foundIndexes.size();
}

// The unit panel on a page of the screens, with one unit of 20 valves and drives.
struct ValvePanel
{
    QTemporaryDir work;
    FakeTagProvider provider;
    ProcessController controller;
    EquipmentGroup group;
    EquipmentUnit *unit = new EquipmentUnit;
    VisualProject *screens = new VisualProject;
    VisTabPage *page = new VisTabPage;
    VisEditorsGroup *editors = new VisEditorsGroup;
    VisUnitEditor *editor = new VisUnitEditor;
    TestSubUnit *picture = new TestSubUnit;
    QStringList sostTags;

    ValvePanel()
    {
        QDir::setCurrent(work.path());
        controller.setUp(work.filePath("p.project.ini"), work.filePath("p.admin.ini"), nullptr);
        group.setTagPath("Line");
        group.setDataProvider(WemLink(&provider));
        group.addChild(unit);
        for (int d = 0; d < 20; ++d) {
            const QString name = QStringLiteral("V%1").arg(d);
            EquipmentSubUnit *device = nullptr;
            QString base;
            if (d % 3 == 0) {
                device = new EqZDVA;
                base = "Line.ZDVA_" + name;
            } else if (d % 3 == 1) {
                auto *diverter = new EqZDVT;
                diverter->setDirectionNames({"Нория", "Силос"});
                device = diverter;
                base = "Line.ZDVT_" + name;
            } else {
                device = new EqFreqDlt;
                base = "Line." + name + ".";
            }
            device->setObjectName(name);
            device->setTagName(d % 3 == 2 ? name + "." : name);
            unit->addChild(device);
            const QStringList &suffixes = d % 3 == 2 ? driveSuffixes : valveSuffixes;
            for (const QString &suffix : suffixes)
                provider.addTag(base + suffix, IWemCurrentTag::TagInt, 0);
            sostTags << base + (d % 3 == 2 ? "Reg.R2101" : "_Sost");
        }
        auto *tabs = new VisTabs;
        screens->addChild(tabs);
        tabs->addChild(page);
        screens->addChild(editors);
        editors->addChild(editor);
        editor->setVisOwner(WemLink(page));
        screens->setProperty("size", QSize(1200, 900));
        auto *visual = new WemUnit;
        visual->setEquipment(WemLink(unit));
        page->addChild(visual);
        visual->addChild(picture);
        picture->setPos(QPoint(100, 100));
        group.start(&controller);
        editors->start(&controller);
        screens->user()->setClassic(QStringLiteral("op"), 7, {});
        screens->projectWidget()->show();
        QApplication::processEvents();
        emit picture->activated();
        QApplication::processEvents();
    }
    ~ValvePanel()
    {
        delete screens;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

void BM_ValveUnitPanelRefresh(benchmark::State &state)
{
    ValvePanel panel;
    if (panel.editor->shownSubPanels().size() != 20)
        state.SkipWithError("the panel does not show every device");
    int tick = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A third of the devices change state between ticks; the diverters move.
        for (int d = tick % 3; d < panel.sostTags.size(); d += 3)
            panel.provider.setValue(panel.sostTags.at(d), d % 3 == 1 ? 0x81 + tick % 2 : tick % 9);
        for (int i = 0; i < panel.unit->childCount(); ++i)
            QMetaObject::invokeMethod(panel.unit->child(i), "refreshState");
        ++tick;
        state.ResumeTiming();
        WemClock::advance(500);
        QApplication::processEvents();
    }
}

} // namespace

// The argument: one tag in that many is absent (20: 5 %; 0: none).
BENCHMARK(BM_ValvePlantTick)->Arg(20)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValvePlantReadFloor)->Arg(20)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValveUnitPanelRefresh)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerComponentClasses();
    WemClock::useTestClock();
    return benchsupport::runBenchmarks(argc, argv);
}
