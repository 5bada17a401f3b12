// The property tree of the editor over a large selection: 500 selected visuals of three
// classes (labels, value indicators and flow indicators, taken in turn).
//  - BM_SelectionRebuild: the model set to the selection (the rows common to the three
//    classes made), against BM_SelectionRebuildFloor, one indexOfProperty per property of
//    the first class and per object: what finding the common rows by name costs at least.
//  - BM_SelectionWrite: one row ("width" of "size") written to all 500 through the model,
//    against BM_SelectionWriteFloor, a bare setProperty loop writing the same sizes.
//  - BM_OneComponent: the model set to one label and the property view repainted, as the
//    editor does on a click on a component.
// Goal: each within 2 times its floor; one component under 5 ms.

#include "bench/benchmain.h"
#include "core/classregistry.h"
#include "core/wemclock.h"
#include "tests/support/propertyview.h"
#include "visual/visindicflow.h"
#include "visual/visindicvalue.h"
#include "visual/vislabel.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const int selectionSize = 500;

struct Selection
{
    std::vector<std::unique_ptr<QObject>> visuals;
    QList<QObject *> objects;

    Selection()
    {
        for (int i = 0; i < selectionSize; ++i) {
            QObject *visual = nullptr;
            switch (i % 3) {
            case 0:
                visual = new VisLabel;
                break;
            case 1:
                visual = new VisIndicValue;
                break;
            default:
                visual = new VisIndicFlow;
                break;
            }
            visual->setObjectName(QStringLiteral("V%1").arg(i));
            visuals.emplace_back(visual);
            objects.append(visual);
        }
    }

    int propertiesPerObject() const
    {
        int sum = 0;
        for (QObject *object : objects)
            sum += object->metaObject()->propertyCount();
        return sum / objects.size();
    }
};

void BM_SelectionRebuild(benchmark::State &state)
{
    Selection selection;
    PropertyEditorModel model;
    for (auto _ : state) {
        model.setObjects(selection.objects);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.rowCount();
    state.counters["properties_per_object"] = selection.propertiesPerObject();
}

void BM_SelectionRebuildFloor(benchmark::State &state)
{
    Selection selection;
    const QMetaObject *first = selection.objects.first()->metaObject();
    for (auto _ : state) {
        int found = 0;
        for (QObject *object : qAsConst(selection.objects))
            for (int i = 0; i < first->propertyCount(); ++i)
                found += object->metaObject()->indexOfProperty(first->property(i).name()) >= 0;
        benchmark::DoNotOptimize(found);
    }
}

void BM_SelectionWrite(benchmark::State &state)
{
    Selection selection;
    PropertyView rows(selection.objects);
    const QModelIndex width = rows.cell("size", "width");
    if (!width.isValid()) {
        state.SkipWithError("no row size/width");
        return;
    }
    int value = 40;
    for (auto _ : state) {
        value = value == 40 ? 41 : 40;
        rows.model.setData(width, value);
    }
    state.counters["objects"] = selection.objects.size();
}

void BM_SelectionWriteFloor(benchmark::State &state)
{
    Selection selection;
    int value = 40;
    for (auto _ : state) {
        value = value == 40 ? 41 : 40;
        for (QObject *object : qAsConst(selection.objects))
            object->setProperty("size", QSize(value, 20));
    }
}

void BM_OneComponent(benchmark::State &state)
{
    Selection selection;
    PropertyView rows({});
    rows.view.resize(400, 800);
    rows.view.show();
    QCoreApplication::processEvents();
    int next = 0;
    for (auto _ : state) {
        rows.model.setObjects({selection.objects.at(next)});
        next = (next + 3) % selectionSize;
        rows.view.viewport()->repaint();
    }
    state.counters["rows"] = rows.model.rowCount();
}

} // namespace

BENCHMARK(BM_SelectionRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionRebuildFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionWriteFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneComponent)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerComponentClasses();
    WemClock::useTestClock();
    return benchsupport::runBenchmarks(argc, argv);
}
