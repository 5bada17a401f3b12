// The unit control panel of a unit of 20 devices (12 MCHB machines and 8 MDTA sensors,
// interleaved) on the fake tag provider, with the program's own sub-panels.
//  - BM_UnitPanelFirstOpening: a click on the unit's picture in a fresh panel: the panel
//    and its 20 sub-panels are built, bound, laid out and painted.
//  - BM_UnitPanelReopening: a click that switches the open panel between two such units:
//    the sub-panels are reused and re-bound.
//  - BM_UnitPanelRefresh: one 500 ms refresh tick of the open panel (every sub-panel reads
//    its device), and the repaint of what changed.

#include "app/visualproject.h"
#include "app/visualprojectwidget.h"
#include "app/wemunit.h"
#include "bench/benchmain.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemlink.h"
#include "core/wemuser.h"
#include "equipment/eqmchb.h"
#include "equipment/eqmdta.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentunit.h"
#include "tests/support/faketagprovider.h"
#include "tests/support/testvisuals.h"
#include "visual/viseditorsgroup.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"
#include "visual/visuniteditor.h"

#include <QApplication>
#include <QFrame>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int devicesPerUnit = 20;

struct PanelPlant
{
    QTemporaryDir work;
    FakeTagProvider provider;
    ProcessController controller;
    EquipmentGroup group;
    VisualProject *screens = new VisualProject;
    VisTabPage *page = nullptr;
    VisEditorsGroup *editors = new VisEditorsGroup;
    VisUnitEditor *editor = new VisUnitEditor;
    QList<TestSubUnit *> pictures;

    PanelPlant()
    {
        QDir::setCurrent(work.path());
        controller.setUp(work.filePath("p.project.ini"), work.filePath("p.admin.ini"), nullptr);
        group.setObjectName("Plant");
        group.setTagPath("Line");
        group.setDataProvider(WemLink(&provider));
        auto *tabs = new VisTabs;
        page = new VisTabPage;
        screens->addChild(tabs);
        tabs->addChild(page);
        screens->addChild(editors);
        editors->addChild(editor);
        editor->setVisOwner(WemLink(page));
        screens->setProperty("size", QSize(1200, 800));
        for (int u = 0; u < 2; ++u)
            addUnit(u);
        group.start(&controller);
        editors->start(&controller);
        screens->user()->setClassic(QStringLiteral("op"), 7, {});
        screens->projectWidget()->show();
        QApplication::processEvents();
    }
    ~PanelPlant()
    {
        delete screens;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void addUnit(int u)
    {
        auto *unit = new EquipmentUnit;
        unit->setObjectName(QStringLiteral("U%1").arg(u));
        unit->setTitle(QStringLiteral("Агрегат %1").arg(u));
        group.addChild(unit);
        for (int d = 0; d < devicesPerUnit; ++d) {
            const QString name = QStringLiteral("D%1_%2").arg(u).arg(d);
            EqBase *device = (d % 5 == 1 || d % 5 == 3) ? static_cast<EqBase *>(new EqMDTA) : new EqMCHB;
            device->setObjectName(name);
            device->setProperty("tagName", name);
            unit->addChild(device);
            const QString prefix = qobject_cast<EqMCHB *>(device) ? QStringLiteral("Line.MCHB_") : QStringLiteral("Line.MDTA_");
            provider.addTag(prefix + name + QStringLiteral("_Sost"), IWemCurrentTag::TagInt, d % 3);
        }
        auto *visual = new WemUnit;
        visual->setEquipment(WemLink(unit));
        page->addChild(visual);
        auto *picture = new TestSubUnit;
        visual->addChild(picture);
        picture->setPos(QPoint(100 + 50 * u, 100));
        pictures << picture;
    }

    void open(int u)
    {
        emit pictures.at(u)->activated();
        QApplication::processEvents(); // layout and paint
    }
};

void BM_UnitPanelFirstOpening(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto plant = std::make_unique<PanelPlant>();
        state.ResumeTiming();
        plant->open(0);
        state.PauseTiming();
        if (plant->editor->shownSubPanels().size() != devicesPerUnit)
            state.SkipWithError("the panel does not show every device");
        plant.reset();
        state.ResumeTiming();
    }
}

void BM_UnitPanelReopening(benchmark::State &state)
{
    PanelPlant plant;
    plant.open(0);
    plant.open(1);
    int u = 0;
    for (auto _ : state) {
        plant.open(u);
        u = 1 - u;
    }
}

void BM_UnitPanelRefresh(benchmark::State &state)
{
    PanelPlant plant;
    plant.open(0);
    int tick = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A third of the devices change state between ticks.
        for (int d = tick % 3; d < devicesPerUnit; d += 3) {
            const QString name = QStringLiteral("D0_%1").arg(d);
            plant.provider.setValue(QStringLiteral("Line.MCHB_") + name + QStringLiteral("_Sost"), tick % 9);
            plant.provider.setValue(QStringLiteral("Line.MDTA_") + name + QStringLiteral("_Sost"), tick % 5);
        }
        // The plant's own refresh (the controller's, once a second) reads the tags.
        Component *unit = plant.group.child(0);
        for (int i = 0; i < unit->childCount(); ++i)
            QMetaObject::invokeMethod(unit->child(i), "refreshState");
        ++tick;
        state.ResumeTiming();
        WemClock::advance(500);
        QApplication::processEvents();
    }
}

} // namespace

BENCHMARK(BM_UnitPanelFirstOpening)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnitPanelReopening)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnitPanelRefresh)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WemClock::useTestClock();
    return benchsupport::runBenchmarks(argc, argv);
}
