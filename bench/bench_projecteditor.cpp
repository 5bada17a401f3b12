// The project editor over a project of 20,000 components: opening it in the project
// inspector and saving it from there, against loadProjectByPages and saveProjectByPages
// alone; selecting 1,000 components by component, against the same selection made from
// indexes held beforehand.
//
//   build-rel/bench/bench_projecteditor --benchmark_min_time=1

#include "bench/benchmain.h"
#include "bench/benchprojects.h"
#include "core/classregistry.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "editor/projectbypages.h"
#include "editor/projecteditor.h"
#include "editor/projectinspector.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The files last only as long as dir, since QTemporaryDir deletes its folder when destroyed;
// mainFile is no use after that.
struct Saved
{
    QTemporaryDir dir;
    QString mainFile;
    int components = 0;
};

// 20 groups of 10 sections of 99 units: 20,027 components, saved once by pages.
Saved *savedProject()
{
    // Built by whichever benchmark asks first and shared by the rest. Each asks before its timed
    // loop, so making and saving the tree is in no measurement. A failed save ends the process, so
    // no caller gets a half-made project.
    static std::unique_ptr<Saved> saved;
    if (saved)
        return saved.get();
    saved.reset(new Saved);
    saved->mainFile = saved->dir.filePath(QStringLiteral("plant.vpr"));
    std::unique_ptr<WemProject> project = makeTreeProject(20, 10, 99);
    saved->components = countComponents(project.get());
    if (!saveProjectByPages(saved->mainFile, project.get()))
        qFatal("cannot save the benchmark project");
    return saved.get();
}

void BM_LoadByPages(benchmark::State &state)
{
    Saved *saved = savedProject();
    for (auto _ : state) {
        auto project = std::make_unique<WemProject>();
        if (!loadProjectByPages(saved->mainFile, project.get()))
            state.SkipWithError("load failed");
    }
    state.counters["components"] = saved->components;
}

// The inspector is destroyed inside the timed loop, just as BM_LoadByPages destroys its project
// there, so both figures include the teardown.
void BM_OpenInInspector(benchmark::State &state)
{
    Saved *saved = savedProject();
    for (auto _ : state) {
        ProjectInspector inspector(nullptr, nullptr, saved->mainFile);
        if (!inspector.project())
            state.SkipWithError("open failed");
    }
    state.counters["components"] = saved->components;
}

void BM_SaveByPages(benchmark::State &state)
{
    Saved *saved = savedProject();
    auto project = std::make_unique<WemProject>();
    if (!loadProjectByPages(saved->mainFile, project.get()))
        qFatal("cannot load the benchmark project");
    // A folder of its own keeps the shared files, which other benchmarks load, as they were. Every
    // pass saves to the same path.
    QTemporaryDir out;
    const QString mainFile = out.filePath(QStringLiteral("plant.vpr"));
    for (auto _ : state)
        if (!saveProjectByPages(mainFile, project.get()))
            state.SkipWithError("save failed");
    state.counters["components"] = saved->components;
}

void BM_SaveFromInspector(benchmark::State &state)
{
    Saved *saved = savedProject();
    // Opened once, outside the loop, so that only saveProjectAs is timed.
    ProjectInspector inspector(nullptr, nullptr, saved->mainFile);
    QTemporaryDir out;
    const QString mainFile = out.filePath(QStringLiteral("plant.vpr"));
    for (auto _ : state)
        if (!inspector.editor()->saveProjectAs(mainFile))
            state.SkipWithError("save failed");
    state.counters["components"] = saved->components;
}

// Every 19th equipment unit of the project up to 1,000: components spread over the whole tree.
QList<Component *> everyNineteenthUnit(Component *root)
{
    QList<Component *> units;
    int n = 0;
    std::function<void(Component *)> walk = [&](Component *c) {
        // n advances only for objects that pass the cast, so other components do not shift the
        // spacing: units 0, 19, 38 and so on are taken. The 1,000th is unit 999 * 19 = 18,981,
        // within the 20 * 10 * 99 = 19,800 of the tree, so the limit is reached.
        if (qobject_cast<EquipmentUnit *>(c) && n++ % 19 == 0 && units.size() < 1000)
            units.append(c);
        for (int i = 0; i < c->childCount(); ++i)
            walk(c->child(i));
    };
    walk(root);
    return units;
}

void BM_SelectByComponent(benchmark::State &state)
{
    Saved *saved = savedProject();
    ProjectEditor editor;
    editor.loadProject(saved->mainFile);
    // These pointers lead into the editor's project, so the editor has to outlive the loop.
    // ClearAndSelect drops the former selection, and each pass ends with the same units selected.
    const QList<Component *> units = everyNineteenthUnit(editor.project());
    for (auto _ : state)
        editor.selectionModel()->selectComponents(units, QItemSelectionModel::ClearAndSelect);
    state.counters["selected"] = units.size();
}

void BM_SelectHeldIndexes(benchmark::State &state)
{
    Saved *saved = savedProject();
    ProjectEditor editor;
    editor.loadProject(saved->mainFile);
    const QList<Component *> units = everyNineteenthUnit(editor.project());
    QList<QPersistentModelIndex> held;
    // The lookup from component to index is paid here, before timing starts; this is what
    // BM_SelectByComponent has to do in every pass.
    for (Component *c : units)
        held.append(componentIndex(editor.model(), c));
    for (auto _ : state) {
        QItemSelection selection;
        // One range per unit, even for neighbours: building the selection is timed too.
        for (const QPersistentModelIndex &index : held)
            selection.select(index, index);
        editor.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    state.counters["selected"] = units.size();
}

} // namespace

BENCHMARK(BM_LoadByPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenInInspector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveByPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFromInspector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectByComponent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectHeldIndexes)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Set before QApplication is constructed, because that is when Qt picks its platform plugin;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerComponentClasses();
    return benchsupport::runBenchmarks(argc, argv);
}
