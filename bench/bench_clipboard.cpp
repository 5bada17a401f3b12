// Components between projects through the system clipboard: 2,000 components with 2,000
// links, half of them between the copied components, copied through the box copy wizard
// and pasted with "Применить" for each of them (the links resolved after the last),
// against the clipboard XML alone: writing the same components, and reading them with
// the paste's link table.
//
//   build-rel/bench/bench_clipboard --benchmark_min_time=1

#include "bench/benchmain.h"
#include "core/classregistry.h"
#include "core/componentclipboardxml.h"
#include "core/pastelinktable.h"
#include "core/wemclock.h"
#include "core/wemmodal.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "editor/projecteditor.h"
#include "editor/wizards/boxpastewizard.h"
#include "tests/support/testallproperties.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <benchmark/benchmark.h>

namespace {

// Passed to the writer and to the reader alike; both sides have to name the same box.
const QString box = QStringLiteral("WEM_OBJECTS_BOX");
constexpr int copiedCount = 2000;

// Project { Copied { C0 ... C1999 }, Outside { O0 ... O999 } }: an even Ci links to
// another copied component, an odd one to a component outside the copy.
struct Source
{
    TestComponent project;
    TestComponent *copied = new TestComponent;
    TestComponent *outside = new TestComponent;
    QList<Component *> components;

    Source()
    {
        project.setObjectName(QStringLiteral("Project"));
        copied->setObjectName(QStringLiteral("Copied"));
        outside->setObjectName(QStringLiteral("Outside"));
        project.addChild(copied);
        project.addChild(outside);
        // Kept by index so that the linking loop can find O(i / 2) without searching the tree.
        QList<Component *> targets;
        for (int i = 0; i < copiedCount / 2; ++i) {
            auto *target = new TestComponent;
            target->setObjectName(QStringLiteral("O%1").arg(i));
            outside->addChild(target);
            targets << target;
        }
        for (int i = 0; i < copiedCount; ++i) {
            auto *component = new TestAllProperties;
            component->setObjectName(QStringLiteral("C%1").arg(i));
            copied->addChild(component);
            components << component;
        }
        // A separate pass, because a link may point forward: C0 links to C7, which does not exist
        // yet while C0 is being made.
        for (int i = 0; i < copiedCount; ++i) {
            auto *component = static_cast<TestAllProperties *>(components.at(i));
            // Even i: C0 links to C7, and C1998 wraps round to C5, as 2005 % 2000 = 5. Odd i: C1
            // links to O0 and C1999 to O999, so each outside component is the target of exactly
            // one link.
            Component *target = i % 2 == 0 ? components.at((i + 7) % copiedCount) : targets.at(i / 2);
            component->setLink(WemLink(target));
        }
    }
};

// The target project: its own Outside { O0 ... } for the links that leave the copy, and
// an empty Pasted.
struct Target
{
    TestComponent project;
    TestComponent *pasted = new TestComponent;
    CompTreeModel model;
    // Takes the address of model, so it must stay declared after it: members are constructed in
    // the order of declaration.
    CompTreeSelectionModel selection{&model};

    Target()
    {
        // The project, Outside and the O names repeat those of Source, so that a link leaving the
        // copy finds a component of the same full name here. A changed name leaves links
        // unresolved and fails the check in BM_PasteThroughWizard.
        project.setObjectName(QStringLiteral("Project"));
        auto *outside = new TestComponent;
        outside->setObjectName(QStringLiteral("Outside"));
        project.addChild(outside);
        for (int i = 0; i < copiedCount / 2; ++i) {
            auto *target = new TestComponent;
            target->setObjectName(QStringLiteral("O%1").arg(i));
            outside->addChild(target);
        }
        pasted->setObjectName(QStringLiteral("Pasted"));
        project.addChild(pasted);
        // Set after the tree is complete and before the current component, which is looked up in
        // this model.
        model.setRoot(&project);
        // NoUpdate makes Pasted the current component without selecting it; the paste is expected
        // to put its components under it.
        selection.setCurrentComponent(pasted, QItemSelectionModel::NoUpdate);
    }
};

// Also prepares the input of the two reading benchmarks, so they measure against exactly what
// BM_WriteClipboardXml writes.
QString clipboardText(const QList<Component *> &components)
{
    QString text;
    ComponentClipboardXml().writeComponents(components, box, text);
    return text;
}

void BM_WriteClipboardXml(benchmark::State &state)
{
    Source source;
    for (auto _ : state)
        benchmark::DoNotOptimize(clipboardText(source.components).size());
    state.counters["components"] = copiedCount;
}

void BM_CopyThroughWizard(benchmark::State &state)
{
    Source source;
    CompTreeModel model;
    model.setRoot(&source.project);
    CompTreeSelectionModel selection(&model);
    selection.selectComponents(source.components, QItemSelectionModel::ClearAndSelect);
    // Answers the wizard in place of the user, accepting it at once; without an answerer the loop
    // would wait for somebody to press a button.
    WemModal::setAnswerer([](QDialog *) { return int(QDialog::Accepted); });
    for (auto _ : state)
        ProjectEditor::copyToClipboard(&model, &selection);
    WemModal::setAnswerer(nullptr);
    // C1999 is the last component of the copy, so finding its full name shows that the text
    // reaches the end of the list. The clipboard holds the result of the last iteration.
    if (!QGuiApplication::clipboard()->text().contains(QStringLiteral("fullName=\"Project/Copied/C1999\"")))
        state.SkipWithError("the copy is not on the clipboard");
    state.counters["components"] = copiedCount;
}

void BM_ReadWithLinkTable(benchmark::State &state)
{
    // The temporary Source lives until the end of this statement, long enough for the component
    // pointers; the text does not depend on it afterwards.
    const QByteArray text = clipboardText(Source().components).toUtf8();
    for (auto _ : state) {
        ComponentClipboardXml reader;
        QList<Component *> pasted;
        PasteLinkTable table;
        if (!reader.beginRead(text, box) || !reader.readComponents(pasted, &table))
            state.SkipWithError("read failed");
        state.PauseTiming();
        // The components read here are put into no project, so they are deleted by hand, with the
        // timer paused to keep that out of the figure.
        qDeleteAll(pasted);
        state.ResumeTiming();
    }
    state.counters["components"] = copiedCount;
}

void BM_PasteThroughWizard(benchmark::State &state)
{
    const QString text = clipboardText(Source().components);
    // Put on the clipboard once, and every round pastes the same text.
    QGuiApplication::clipboard()->setText(text);
    int linked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new project for each round: pasting again into the old one would add to the 2,000
        // components already there and spoil the count of links. It is on the heap so that it can
        // be destroyed while the timer is paused.
        auto target = std::make_unique<Target>();
        state.ResumeTiming();
        WemModal::setAnswerer([](QDialog *dialog) {
            auto *wizard = qobject_cast<BoxPasteWizard *>(dialog);
            // Clicks until the wizard disables its button, which happens when nothing is left to
            // paste. For another kind of dialog the cast gives null and the loop is skipped.
            while (wizard && wizard->applyButton()->isEnabled())
                wizard->applyButton()->click();
            // The clicks have already done the pasting, so the dialog is closed as rejected and
            // not accepted once more.
            return int(QDialog::Rejected);
        });
        ProjectEditor::pasteFromClipboard(&target->model, &target->selection);
        state.PauseTiming();
        WemModal::setAnswerer(nullptr);
        // Counted afresh in each round, so the check after the loop judges the last round alone.
        linked = 0;
        // Adds 1 for each pasted component whose link leads to an object; 2,000 means that both
        // the inner links and those to Outside were resolved.
        for (int i = 0; i < target->pasted->childCount(); ++i)
            linked += target->pasted->child(i)->property("link").value<WemLink>().object() != nullptr;
        target.reset();
        state.ResumeTiming();
    }
    if (linked != copiedCount)
        state.SkipWithError("links left unresolved");
    state.counters["components"] = copiedCount;
}

} // namespace

BENCHMARK(BM_WriteClipboardXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyThroughWizard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWithLinkTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteThroughWizard)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Set before QApplication is constructed, since the platform plugin is chosen there; offscreen
    // lets the widgets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Done before the benchmarks run, because the reading ones create test components out of the
    // XML text.
    registerTestClasses();
    WemClock::useTestClock();
    return benchsupport::runBenchmarks(argc, argv);
}
