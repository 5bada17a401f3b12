// The object inspector over a project of 20,000 components: from a change of the tree's
// selection to the inspector shown again (its property page rebuilt, the actions of the
// current component listed, the panel repainted), for one visual and for 500 visuals of
// three classes (labels, value indicators and flow indicators, taken in turn), against
// the property model alone set to the same objects in the same run (the floor). Each
// iteration changes to the other of two selections of the same shape.
//  - BM_InspectorSelection/visuals:N/paint:1 and BM_PropertyModelFloor/N, N = 1 and 500;
//    paint:0, the same without the repaint (the inspector's models and labels alone);
//    BM_SelectionAlone/N, the selection model's own work on the same change, which comes
//    before the inspector's.
//  - BM_FirstHint: the first hint of a class whose help page describes 300 properties
//    (the page read and parsed, the cache cleared before each question).
// Goal: 500 visuals within 1.5 times the floor, one visual under 10 ms; the page under
// 20 ms.
//
//   build-rel/bench/bench_objectinspector --benchmark_min_time=1

#include "app/mainwindow.h"
#include "app/visualproject.h"
#include "bench/benchmain.h"
#include "bench/benchprojects.h"
#include "core/classregistry.h"
#include "core/wemclock.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "propedit/propertyeditormodel.h"
#include "propedit/weminfohints.h"
#include "propedit/wemobjectinspector.h"
#include "visual/visindicflow.h"
#include "visual/visindicvalue.h"
#include "visual/vislabel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const int visualCount = 1000;

// 20 groups of 10 sections of 95 units (19,027 components) and a screen of 1,000 visuals:
// 20,029 components under one tree model and its selection model.
struct Plant
{
    std::unique_ptr<WemProject> project = makeTreeProject(20, 10, 95);
    QList<Component *> visuals;
    CompTreeModel model;
    CompTreeSelectionModel selection{&model};
    int components = 0;

    Plant()
    {
        auto *screens = addNamed<VisualProject>(project.get(), QStringLiteral("Screens"));
        if (!screens)
            qFatal("the screens refuse their project");
        for (int i = 0; i < visualCount; ++i) {
            Component *visual = nullptr;
            const QString name = QStringLiteral("V%1").arg(i);
            switch (i % 3) {
            case 0:
                visual = addNamed<VisLabel>(screens, name);
                break;
            case 1:
                visual = addNamed<VisIndicValue>(screens, name);
                break;
            default:
                visual = addNamed<VisIndicFlow>(screens, name);
                break;
            }
            if (!visual)
                qFatal("a visual refuses the screens");
            visuals.append(visual);
        }
        model.setRoot(project.get());
        components = countComponents(project.get());
    }
    ~Plant() { model.setRoot(nullptr); }

    // Two selections of n visuals of the same classes: the first n, and the n after them.
    QList<Component *> pick(int n, int which) const { return visuals.mid(which * (n == 1 ? 3 : n), n); }
};

// Made on first use, gone before the application object (its visuals hold widgets).
std::unique_ptr<Plant> thePlant;

Plant &plant()
{
    if (!thePlant)
        thePlant = std::make_unique<Plant>();
    return *thePlant;
}

QList<QObject *> asObjects(const QList<Component *> &components)
{
    QList<QObject *> objects;
    for (Component *c : components)
        objects.append(c);
    return objects;
}

// Timed from the tree's report of the new selection (heard before the inspector hears it)
// to the end of the inspector's repaint; the selection model's own work before its report
// is the trigger, not the inspector's (BM_SelectionAlone shows it).
void BM_InspectorSelection(benchmark::State &state)
{
    Plant &p = plant();
    const int n = int(state.range(0));
    const bool paint = state.range(1) != 0;
    const QList<Component *> choices[2] = {p.pick(n, 0), p.pick(n, 1)};
    QElapsedTimer clock;
    QObject::connect(&p.selection, &QItemSelectionModel::selectionChanged, &p.selection, [&clock] { clock.start(); });
    WemObjectInspector inspector(nullptr, nullptr);
    inspector.setProject(p.project.get());
    inspector.setSelectionModel(&p.selection);
    inspector.show();
    QCoreApplication::processEvents();
    int turn = 0;
    for (auto _ : state) {
        const QList<Component *> &chosen = choices[turn++ % 2];
        p.selection.selectComponents(chosen, QItemSelectionModel::ClearAndSelect);
        p.selection.setCurrentComponent(chosen.first(), QItemSelectionModel::NoUpdate);
        if (paint)
            inspector.repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    if (inspector.propertyModel()->objects().size() != n || inspector.inspectedComponent() != choices[(turn + 1) % 2].first())
        state.SkipWithError("the inspector does not show the selection");
    state.counters["components"] = p.components;
    state.counters["rows"] = inspector.propertyModel()->rowCount();
    QObject::disconnect(&p.selection, &QItemSelectionModel::selectionChanged, &p.selection, nullptr);
    p.selection.clear();
}

void BM_SelectionAlone(benchmark::State &state)
{
    Plant &p = plant();
    const int n = int(state.range(0));
    const QList<Component *> choices[2] = {p.pick(n, 0), p.pick(n, 1)};
    int turn = 0;
    for (auto _ : state) {
        const QList<Component *> &chosen = choices[turn++ % 2];
        p.selection.selectComponents(chosen, QItemSelectionModel::ClearAndSelect);
        p.selection.setCurrentComponent(chosen.first(), QItemSelectionModel::NoUpdate);
        benchmark::DoNotOptimize(p.selection.selectedComponents());
    }
    p.selection.clear();
}

void BM_PropertyModelFloor(benchmark::State &state)
{
    Plant &p = plant();
    const int n = int(state.range(0));
    const QList<QObject *> choices[2] = {asObjects(p.pick(n, 0)), asObjects(p.pick(n, 1))};
    PropertyEditorModel model;
    int turn = 0;
    for (auto _ : state) {
        model.setObjects(choices[turn++ % 2]);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.rowCount();
}

void BM_FirstHint(benchmark::State &state)
{
    QTemporaryDir folder;
    QFile page(folder.filePath(QStringLiteral("vislabel.html")));
    if (!page.open(QIODevice::WriteOnly))
        qFatal("cannot write the help page");
    QByteArray text = "<html><body><h1>VisLabel</h1>\n<div class=\"description\">\n";
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("<h2><a name=\"p%1\"></a>Property%1</h2>\n\n<p>Свойство номер %1: что оно "
                               "значит и как его задать.</p>\n")
                    .arg(i)
                    .toUtf8();
    text += "</div></body></html>\n";
    page.write(text);
    page.close();
    helpPath = folder.path() + QLatin1Char('/');
    VisLabel label;
    WemInfoHints hints;
    for (auto _ : state) {
        hints.clearCache();
        benchmark::DoNotOptimize(hints.hintText(&label, QStringLiteral("property150")));
    }
    if (hints.hintText(&label, QStringLiteral("property299")) == QLatin1String("none"))
        state.SkipWithError("the page gave no hint");
    helpPath = QStringLiteral("../wem-help/");
}

} // namespace

BENCHMARK(BM_InspectorSelection)
    ->ArgNames({"visuals", "paint"})
    ->Args({1, 1})
    ->Args({500, 1})
    ->Args({1, 0})
    ->Args({500, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionAlone)->Arg(1)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyModelFloor)->Arg(1)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstHint)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerComponentClasses();
    WemClock::useTestClock();
    const int status = benchsupport::runBenchmarks(argc, argv);
    thePlant.reset();
    return status;
}
