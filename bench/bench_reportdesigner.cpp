// The report designer: opening a template of 500 memos in 10 bands (load, tree, first
// paint of the page canvas into an image) against its floor, the same file loaded by
// LSFilter and the same memos painted by RpMemoFix; and two commands on the open
// template, each with its tree check and a repaint of the canvas: paste of a copied memo
// and a move up (or down).
//
//   build-rel/bench/bench_reportdesigner --benchmark_min_time=1

#include "bench/benchmain.h"
#include "reports/designer/reporteditor.h"
#include "reports/designer/reporteditorwidgetpage.h"
#include "reports/designer/reporttreemodel.h"
#include "reports/designer/reporttreeselectionmodel.h"
#include "reports/designer/reportvisualeditor.h"
#include "reports/designer/rmopage.h"
#include "reports/designer/rmoreport.h"
#include "reports/engine/lsfilter.h"
#include "reports/engine/report.h"
#include "reports/engine/reportdrawbox.h"
#include "reports/engine/rpclassfactory.h"
#include "reports/engine/rpmaindata.h"
#include "reports/engine/rpmemo.h"
#include "reports/engine/rpmemofix.h"
#include "reports/engine/rppage.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The benchmarks below look up Band3, Band5, Memo3_7 and Memo5_25 by name, so at least 6 bands and
// 26 memos per band are needed.
const int bands = 10;
const int memosPerBand = 50;

struct TemplateFile
{
    QTemporaryDir dir;
    QString path;
};

// A page tall enough for all ten bands, each with fifty memos in a grid.
const TemplateFile &templateFile()
{
    // The lambda runs once, on the first call, and later calls return the same file. The
    // benchmarks call it before their timed loops, so writing the template is not measured.
    static TemplateFile *file = [] {
        auto *made = new TemplateFile;
        made->path = made->dir.filePath(QStringLiteral("designer.xml"));
        Report report;
        auto *page = new RpPage;
        page->setHeight(40.0);
        report.addChild(page);
        for (int b = 0; b < bands; ++b) {
            auto *band = new RpMainData;
            band->setObjectName(QStringLiteral("Band%1").arg(b));
            band->setHeight(2.0);
            page->addChild(band);
            for (int m = 0; m < memosPerBand; ++m) {
                auto *memo = new RpMemo;
                memo->setObjectName(QStringLiteral("Memo%1_%2").arg(b).arg(m));
                memo->setData({QStringLiteral("[DS.A%1 #n 2]").arg(m)});
                // Ten columns and five rows, by integer division: memo 37 is in column 7, row 3,
                // at (11.9, 1.2). The last row starts at 1.6 and ends at 2.0, exactly the band's
                // height, so changing the memo count or size means changing the height too.
                memo->setPos(QPointF(1.7 * (m % 10), 0.4 * (m / 10)));
                memo->setSize(QSizeF(1.7, 0.4));
                band->addChild(memo);
            }
        }
        LSFilter filter;
        if (!filter.save(made->path, &report))
            qFatal("cannot write the template: %s", qPrintable(LSFilter::errorString()));
        return made;
    }();
    return *file;
}

// Draws the canvas without showing a window. The image is filled first because a new QImage holds
// undefined pixels. Callers pass the result to DoNotOptimize so that the painting cannot be
// dropped as unused.
QImage paintCanvas(ReportEditorWidgetPage *canvas)
{
    QImage image(canvas->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    canvas->render(&image);
    return image;
}

// Looks at direct children only and returns the first match, or null. A null node also gives null,
// so a lookup of a memo inside a band that was not found ends quietly instead of crashing here.
ReportModelObject *childNamed(ReportModelObject *node, const QString &text)
{
    for (int i = 0; node && i < node->childCount(); ++i) {
        if (node->child(i)->displayText() == text)
            return node->child(i);
    }
    return nullptr;
}

void BM_OpenInDesigner(benchmark::State &state)
{
    const QString path = templateFile().path;
    for (auto _ : state) {
        ReportEditor editor;
        if (!editor.loadReport(path))
            state.SkipWithError("the template did not load");
        // Declared after the editor it is given, so it is destroyed first. Both are made and
        // destroyed in every pass, and that time counts.
        ReportVisualEditor visual;
        visual.setEditor(&editor, nullptr);
        const QImage image = paintCanvas(visual.canvas());
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["memos"] = bands * memosPerBand;
}

// The floor: the file read into a report, then every memo painted by the object that
// paints generated pages, at its place on a page-sized image.
void BM_OpenFloor(benchmark::State &state)
{
    const QString path = templateFile().path;
    for (auto _ : state) {
        Report report;
        report.clear();
        RpClassFactory factory;
        LSFilter filter;
        if (!filter.load(path, &report, &factory))
            state.SkipWithError("the template did not load");
        ReportDrawBox *box = report.drawBox();
        RpPage *page = report.pageTemplate();
        QImage image(box->toSize(page->width(), page->height()), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // x and y are the band's origin in pixels. Only y moves from band to band; x stays at the
        // left margin.
        int y = box->toPixels(float(page->marginTop()));
        const int x = box->toPixels(float(page->marginLeft()));
        for (RpMainData *band : page->mainData()) {
            for (RpGraphicObject *object : band->graphicObjects()) {
                // The cast is unchecked and holds because templateFile puts nothing but RpMemo
                // objects into the bands. Another kind of object in the template would need a
                // check here.
                auto *memo = static_cast<RpMemo *>(object);
                RpMemoFix fix;
                fix.setGraphicObject(memo);
                fix.setTextColor(memo->textColor());
                fix.setBackgroundColor(memo->backgroundColor());
                fix.setText(memo->data());
                // A memo's position is relative to its band, so the band's origin is added to it
                // after the conversion to pixels.
                const QPoint at = box->toPoint(memo->pos().x(), memo->pos().y());
                fix.setPos(QPointF(x + at.x(), y + at.y()));
                fix.setSize(QSizeF(box->toSize(memo->size().width(), memo->size().height())));
                const QRectF rect(fix.pos(), fix.size());
                fix.createDrawAreaRect(rect, rect);
                // Saved and restored around each memo, so that a pen, font or clip set while
                // painting one does not carry over to the next.
                painter.save();
                fix.paint(&painter, box);
                painter.restore();
            }
            // The next band starts below this one after a gap of 1.0. Ten bands take 10 * (2.0 +
            // 1.0) = 30 of the page's height of 40. Height and gap are converted separately, so
            // each is turned into whole pixels on its own.
            y += box->toPixels(float(band->height())) + box->toPixels(1.0f);
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["memos"] = bands * memosPerBand;
}

// The open template with its visual editor, as the engineer has it.
struct OpenDesigner
{
    // The editor comes first so that it is destroyed last, after the visual editor that was given
    // it.
    ReportEditor editor;
    ReportVisualEditor visual;

    OpenDesigner()
    {
        editor.loadReport(templateFile().path);
        visual.setEditor(&editor, nullptr);
        // The first paint is done here, so the loops of the command benchmarks time only repaints.
        paintCanvas(visual.canvas());
    }
    ReportModelObject *band(int n) const
    {
        return childNamed(editor.treeModel()->root()->pageNode(), QStringLiteral("Band%1").arg(n));
    }
    void makeCurrent(ReportModelObject *node)
    {
        editor.selectionModel()->setCurrentObject(node, QItemSelectionModel::ClearAndSelect);
    }
};

void BM_PasteCopiedMemo(benchmark::State &state)
{
    OpenDesigner designer;
    designer.makeCurrent(childNamed(designer.band(3), QStringLiteral("Memo3_7")));
    designer.editor.componentCopy();
    ReportModelObject *target = designer.band(5);
    for (auto _ : state) {
        // Needed in every pass: after a paste the current object is the pasted memo, not the band.
        designer.makeCurrent(target);
        designer.editor.componentPaste();
        const QImage image = paintCanvas(designer.visual.canvas());
        benchmark::DoNotOptimize(image.constBits());
        // Taking the pasted memo out again is not timed. It keeps band 5 at its fifty memos;
        // otherwise the tree and the canvas would grow with every pass and later passes would
        // measure a larger template.
        state.PauseTiming();
        ReportModelObject *pasted = designer.editor.currentModelObject();
        if (pasted == target || !designer.editor.treeModel()->removeObject(pasted))
            state.SkipWithError("nothing was pasted");
        delete pasted;
        state.ResumeTiming();
    }
}

// Up and down in turn, so that the memo stays where it started.
void BM_MoveMemoUp(benchmark::State &state)
{
    OpenDesigner designer;
    // Memo 25 of 50 has neighbours on both sides, so neither direction is blocked by the end of
    // the band.
    ReportModelObject *memo = childNamed(designer.band(5), QStringLiteral("Memo5_25"));
    designer.makeCurrent(memo);
    bool up = true;
    for (auto _ : state) {
        if (up)
            designer.editor.componentMoveUp();
        else
            designer.editor.componentMoveDown();
        up = !up;
        const QImage image = paintCanvas(designer.visual.canvas());
        benchmark::DoNotOptimize(image.constBits());
    }
    if (memo->row() < 0)
        state.SkipWithError("the memo left its band");
}

} // namespace

BENCHMARK(BM_OpenInDesigner)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteCopiedMemo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveMemoUp)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
