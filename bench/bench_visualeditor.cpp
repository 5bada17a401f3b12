// The visual editor and the project check on a generated project: a screen of 2,000
// visuals (1,000 units with a machine picture each) and their equipment (1,000 equipment
// units with a machine each), the machines and units linked to their equipment.
//
// - one mouse-move step dragging 50 selected machine pictures (the hit search of the
//   pressed widget, the moves, the handle refresh) against moving the same 50 widgets
//   with QWidget::move (the floor);
// - one project check against a bare walk that reads every property of every component
//   (the floor);
// - one insert of a unit on the screen with the visual editor and the check open.
//
//   build-rel/bench/bench_visualeditor --benchmark_min_time=1

#include "app/visualproject.h"
#include "bench/benchmain.h"
#include "bench/benchprojects.h"
#include "app/wemproject.h"
#include "app/wemunit.h"
#include "core/classregistry.h"
#include "core/wemlink.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "editor/projectcheck.h"
#include "editor/visualeditor.h"
#include "equipment/eqmchb.h"
#include "tests/support/mousesteps.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"
#include "visual/vismcha.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"

#include <QApplication>
#include <QMetaProperty>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int units = 1000;
const int dragged = 50;

struct Scene
{
    WemProject plant;
    VisTabPage *page = nullptr;
    QList<VisMCHA *> pictures;
    std::unique_ptr<CompTreeModel> model;
    std::unique_ptr<CompTreeSelectionModel> selection;
    std::unique_ptr<VisualEditor> view;
    std::unique_ptr<ProjectCheck> check;

    Scene()
    {
        plant.setObjectName(QStringLiteral("Plant"));
        auto *equipment = addNamed<EquipmentProject>(&plant, QStringLiteral("Equipment"));
        auto *line = addNamed<EquipmentGroup>(equipment, QStringLiteral("Line"));
        auto *screens = addNamed<VisualProject>(&plant, QStringLiteral("Screens"));
        auto *tabs = addNamed<VisTabs>(screens, QStringLiteral("Tabs"));
        page = addNamed<VisTabPage>(tabs, QStringLiteral("Page"));
        if (!equipment || !line || !screens || !tabs || !page)
            qFatal("the benchmark project does not build");
        for (int i = 0; i < units; ++i) {
            auto *eqUnit = addNamed<EquipmentUnit>(line, QStringLiteral("eq_%1").arg(i));
            auto *machine = eqUnit ? addNamed<EqMCHB>(eqUnit, QStringLiteral("M%1").arg(i)) : nullptr;
            auto *unit = addNamed<WemUnit>(page, QStringLiteral("vu_%1").arg(i));
            auto *picture = unit ? addNamed<VisMCHA>(unit, QStringLiteral("mch_%1").arg(i)) : nullptr;
            if (!machine || !picture)
                qFatal("the benchmark project does not build");
            unit->setEquipment(WemLink(eqUnit));
            picture->setEquipment(WemLink(machine));
            picture->widget()->setGeometry((i % 40) * 30, (i / 40) * 30, 24, 24);
            pictures << picture;
        }
        page->widget()->resize(1300, 800);
        model = std::make_unique<CompTreeModel>();
        model->setRoot(&plant);
        selection = std::make_unique<CompTreeSelectionModel>(model.get());
        view = std::make_unique<VisualEditor>();
        view->setSelectionModel(selection.get());
        view->setRoot(screens);
        view->show();
        check = std::make_unique<ProjectCheck>(nullptr, nullptr);
        check->setSelectionModel(selection.get());
        check->show();
        QCoreApplication::processEvents();
    }
    ~Scene()
    {
        check.reset();
        view.reset();
        selection.reset();
        model.reset();
    }
};

std::unique_ptr<Scene> &sceneHolder()
{
    static std::unique_ptr<Scene> s;
    return s;
}

// Made on first use, gone before the application object.
Scene &scene()
{
    if (!sceneHolder())
        sceneHolder() = std::make_unique<Scene>();
    return *sceneHolder();
}

using mousesteps::send;

QList<Component *> draggedPictures(Scene &s)
{
    QList<Component *> chosen;
    for (int i = 0; i < dragged; ++i)
        chosen << s.pictures.at(i * (units / dragged));
    return chosen;
}

void BM_DragStep(benchmark::State &state)
{
    Scene &s = scene();
    const QList<Component *> chosen = draggedPictures(s);
    s.selection->selectComponents(chosen, QItemSelectionModel::ClearAndSelect);
    QWidget *pressed = static_cast<VisMCHA *>(chosen.first())->widget();
    const QPoint start = pressed->mapToGlobal(QPoint(5, 5));
    send(pressed, QEvent::MouseButtonPress, start);
    int step = 0;
    for (auto _ : state) {
        // Back and forth by a grid step, so that every step moves every widget.
        send(pressed, QEvent::MouseMove, start + QPoint(4 * (step % 2 + 1), 4 * (step % 2 + 1)));
        // What the step left to the event loop: the handles' re-placement, the repaint.
        QCoreApplication::sendPostedEvents();
        ++step;
    }
    send(pressed, QEvent::MouseButtonRelease, start);
    state.counters["handle sets"] = s.view->handleSets().size();
    state.counters["visuals"] = 2 * units;
}

void BM_DragFloorWidgetMove(benchmark::State &state)
{
    Scene &s = scene();
    QList<QWidget *> widgets;
    QList<QPoint> origins;
    for (Component *c : draggedPictures(s)) {
        widgets << static_cast<VisMCHA *>(c)->widget();
        origins << widgets.last()->pos();
    }
    int step = 0;
    for (auto _ : state) {
        const QPoint offset(4 * (step % 2 + 1), 4 * (step % 2 + 1));
        for (int i = 0; i < widgets.size(); ++i)
            widgets.at(i)->move(origins.at(i) + offset);
        QCoreApplication::sendPostedEvents();
        ++step;
    }
}

// The check as every change of the tree runs it: the window emptied, then filled anew.
void BM_ProjectCheck(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        s.check->clear();
        s.check->checkProject(&s.plant);
    }
    state.counters["components"] = 4 * units + 6;
}

// The check run again over the tree it filled (its items reused).
void BM_ProjectCheckAgain(benchmark::State &state)
{
    Scene &s = scene();
    s.check->checkProject(&s.plant);
    for (auto _ : state)
        s.check->checkProject(&s.plant);
}

int readEveryProperty(Component *component)
{
    int read = 0;
    const QMetaObject *meta = component->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QVariant value = meta->property(i).read(component);
        read += value.isValid();
    }
    for (int i = 0; i < component->childCount(); ++i)
        read += readEveryProperty(component->child(i));
    return read;
}

void BM_ProjectCheckFloorPropertyWalk(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state)
        benchmark::DoNotOptimize(readEveryProperty(&s.plant));
}

void BM_InsertWithEditorAndCheckOpen(benchmark::State &state)
{
    Scene &s = scene();
    int n = 0;
    for (auto _ : state) {
        auto *unit = new WemUnit;
        unit->setObjectName(QStringLiteral("added_%1").arg(n++));
        if (!s.model->addComponent(unit, s.page))
            state.SkipWithError("insert refused");
        state.PauseTiming();
        s.model->removeComponent(unit);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragFloorWidgetMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProjectCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectCheckAgain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectCheckFloorPropertyWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertWithEditorAndCheckOpen)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerComponentClasses();
    const int status = benchsupport::runBenchmarks(argc, argv);
    sceneHolder().reset();
    return status;
}
