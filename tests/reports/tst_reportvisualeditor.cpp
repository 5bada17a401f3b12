// The report visual editor: the page canvas drawn into an image (page size, margin frame,
// stacked bands with captions, memos with their raw text, nothing cut at 1000 pixels),
// the canvas following the tree, and the mouse: click, Ctrl+click, Shift and the rubber
// band.

#include "tests/reports/designertemplate.h"
#include "tests/support/screenfit.h"
#include "tests/support/wemtest.h"

#include "reports/designer/reporteditor.h"
#include "reports/designer/reporteditorwidgetband.h"
#include "reports/designer/reporteditorwidgetmemo.h"
#include "reports/designer/reporteditorwidgetpage.h"
#include "reports/designer/reporttreeselectionmodel.h"
#include "reports/designer/reportvisualeditor.h"
#include "reports/designer/reportvisualeventeditor.h"
#include "reports/designer/rmoband.h"
#include "reports/designer/rmomemo.h"
#include "reports/designer/rmopage.h"
#include "reports/engine/rpmemofix.h"

#include <QImage>
#include <QMouseEvent>
#include <QRubberBand>
#include <QSettings>

using namespace designertest;
using namespace reportbuild;

namespace {

// A controller with its visual editor; the canvas painted once so that the objects have
// their places.
struct Viewing
{
    // Declared before visual, so it is destroyed after it: visual is given a pointer to this
    // controller in the constructor.
    ReportEditor editor;
    ReportVisualEditor visual;
    QImage image;

    // Takes ownership of the report: it is written to view.xml in the current directory, deleted,
    // and loaded again by the controller. Pointers a test kept to the template's objects dangle
    // from here on, so tests reach objects by path through node() or through the canvas.
    explicit Viewing(Report *report)
    {
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("view.xml"));
        LSFilter().save(path, report);
        delete report;
        editor.loadReport(path);
        visual.setEditor(&editor, nullptr);
        paint();
    }
    ReportEditorWidgetPage *canvas() const { return visual.canvas(); }
    ReportModelObject *node(const QString &path) const { return nodeAt(editor.treeModel()->root(), path); }
    void paint()
    {
        image = QImage(canvas()->size(), QImage::Format_RGB32);
        // A new QImage has uninitialised pixels, and the tests compare exact colours, so the
        // background is set before the canvas is rendered over it.
        image.fill(Qt::white);
        canvas()->render(&image);
    }
    // A mouse event straight to the canvas; whether it was consumed before the canvas.
    bool mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, at, canvas()->mapToGlobal(at), button, held, modifiers);
        // The filter is called directly, without the event loop, so an event it does not consume
        // ends here and never reaches the canvas's own handlers.
        return visual.mouseHandler()->eventFilter(canvas(), &event);
    }
    // A click is sent as the release alone, because the handler acts on the release; a left press
    // outside the rubber band mode is passed on, as rightClickPassesOn checks.
    bool click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        return mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    // Searches memos only, so a path to a band or to the page gives (-1, -1), a point outside the
    // canvas. The rectangles come from the last painting.
    QPoint centreOf(const QString &path) const
    {
        for (ReportEditorWidgetBand *band : canvas()->bands()) {
            for (ReportEditorWidgetMemo *memo : band->memos())
                if (memo->modelObject() == node(path))
                    return memo->rect().center();
        }
        return QPoint(-1, -1);
    }
    ReportTreeSelectionModel *selection() const { return editor.selectionModel(); }
};

// At 37 pixels a unit, Body is 74 pixels high, with B over its units 0 to 4 and C over 6 to 10.
// The height of Top decides where Body begins. The caller owns the result and hands it to Viewing.
Report *twoBands(double firstHeight)
{
    auto *report = new Report;
    auto *page = new RpPage;
    page->addChild(band<RpPageHeader>(QStringLiteral("Top"), firstHeight,
                                      {memo(QStringLiteral("A"), QStringLiteral("[Rows.Name]"), {1, 0.2}, {4, 1})}));
    page->addChild(band<RpMainData>(QStringLiteral("Body"), 2.0,
                                    {memo(QStringLiteral("B"), QStringLiteral("b"), {0, 0}, {4, 1}),
                                     memo(QStringLiteral("C"), QStringLiteral("c"), {6, 0}, {4, 1})}));
    report->addChild(page);
    return report;
}

// Both corners are included, so 300 to 400 covers 101 pixels. The frame is dotted, which is why
// callers ask for more than 20 matches and not for a full line.
int darkGrayIn(const QImage &image, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            count += image.pixelColor(x, y) == QColor(Qt::darkGray);
    return count;
}

} // namespace

// Each test except windowFitsAndKeepsItsPlace builds its own Viewing, so no selection, mouse mode
// or tree change carries over from one test or data row to the next.
class TestReportVisualEditor : public QObject
{
    Q_OBJECT
private slots:
    // The page keeps its exact size: 21.0 × 29.7 units are 777 × 1099 pixels; margins of
    // 2 units put the dotted frame 74 pixels in.
    void pageSizeAndMarginFrame()
    {
        Viewing v(twoBands(1.5));
        QCOMPARE(v.canvas()->size(), QSize(777, 1099));
        // Rows 300 to 400 lie below both bands (Body ends at 74 + 93 + 74 = 241), so only the
        // frame can be met there. The check after it shows that the four columns to its left are
        // empty.
        QVERIFY(darkGrayIn(v.image, 74, 300, 74, 400) > 20);
        QCOMPARE(darkGrayIn(v.image, 70, 300, 73, 400), 0);
        // The right margin begins at 777 - 74 = 703, so the frame takes column 702, the last one
        // inside.
        QVERIFY(darkGrayIn(v.image, 702, 300, 702, 400) > 20);
        QCOMPARE(darkGrayIn(v.image, 703, 300, 776, 400), 0);
        // Likewise at the bottom: 1099 - 74 = 1025, and the frame takes row 1024.
        QVERIFY(darkGrayIn(v.image, 300, 1024, 400, 1024) > 20);
        QCOMPARE(darkGrayIn(v.image, 300, 1025, 400, 1098), 0);
    }

    // Bands one under another from the top margin, one unit apart, each with its caption
    // filled light grey just above its top edge.
    void bandsStackedWithCaptions_data()
    {
        QTest::addColumn<double>("firstHeight");
        QTest::addColumn<int>("secondTop");
        // The first band's top plus its height plus the gap of one unit: 1.5 × 37 = 55.5, rounded
        // to 56, and 56 + 37 = 93.
        QTest::newRow("1.5 units") << 1.5 << 74 + 93;
        QTest::newRow("1 unit") << 1.0 << 74 + 74;
    }

    void bandsStackedWithCaptions()
    {
        QFETCH(double, firstHeight);
        QFETCH(int, secondTop);
        Viewing v(twoBands(firstHeight));
        const QList<ReportEditorWidgetBand *> &bands = v.canvas()->bands();
        QCOMPARE(bands.size(), 2);
        QCOMPARE(bands.at(0)->rect().topLeft(), QPoint(74, 74));
        // The page's width less both margins: 777 - 2 × 74 = 629.
        QCOMPARE(bands.at(0)->rect().width(), 629);
        QCOMPARE(bands.at(1)->rect().topLeft(), QPoint(74, secondTop));
        for (ReportEditorWidgetBand *band : bands)
            QCOMPARE(v.image.pixelColor(band->rect().left() + 3, band->rect().top() - 3), QColor(Qt::lightGray));
    }

    void dataBandBetweenItsHeaderAndFooter()
    {
        Viewing v(listing());
        QStringList order;
        for (ReportEditorWidgetBand *band : v.canvas()->bands())
            order << band->modelObject()->displayText();
        // The order of the canvas's band list is compared, not the positions on the page.
        QCOMPARE(order, (QStringList{"PageHeader", "DataHeader", "RowBand", "DataFooter", "PageFooter"}));
    }

    // The canvas shows the template's text as typed, expressions unevaluated.
    void memoShowsRawText()
    {
        Viewing v(twoBands(1.5));
        ReportEditorWidgetMemo *memo = v.canvas()->bands().at(0)->memos().at(0);
        QCOMPARE(memo->memoFix()->text(), QStringList{"[Rows.Name]"});
        // The memo's place is counted from its band's corner at (74, 74): 1 unit is 37 pixels, 0.2
        // units are 7.4 and become 7, and 4 × 1 units make 148 × 37.
        QCOMPARE(memo->rect(), QRect(74 + 37, 74 + 7, 148, 37));
    }

    // Objects below 1000 pixels are drawn, and each object is cut to its own area only.
    void nothingCutAtThousandPixels()
    {
        auto *report = new Report;
        auto *page = new RpPage;
        // The text is empty so that no letter can cover the centre pixel, whose colour is compared
        // below.
        auto *low = memo(QStringLiteral("Low"), QString(), {0, 0}, {4, 1});
        low->setBackgroundColor(Qt::red);
        page->addChild(band<RpPageHeader>(QStringLiteral("Tall"), 24.0,
                                          {memo(QStringLiteral("High"), QStringLiteral("x"), {0, 0}, {4, 1})}));
        page->addChild(band<RpMainData>(QStringLiteral("Below"), 1.0, {low}));
        page->addChild(band<RpPageFooter>(QStringLiteral("Foot"), 0.5));
        report->addChild(page);
        Viewing v(report);
        const QRect lowRect = v.canvas()->bands().at(1)->memos().at(0)->rect();
        // The top margin, 24 units of the band above (24 × 37 = 888) and the gap give 999. With a
        // height of 37 the centre falls on row 1017, past the limit in question.
        QCOMPARE(lowRect.top(), 74 + 888 + 37);
        QVERIFY(lowRect.center().y() > 1000);
        QCOMPARE(v.image.pixelColor(lowRect.center()), QColor(Qt::red));
        const QRect foot = v.canvas()->bands().at(2)->rect();
        // The third band starts at 999 + 37 + 37 = 1073, so its caption is probed at row 1070,
        // still within the page's 1099 rows.
        QCOMPARE(v.image.pixelColor(foot.left() + 3, foot.top() - 3), QColor(Qt::lightGray));
    }

    // A memo added in the tree is drawn at once; a property edit shows after the refresh.
    void canvasFollowsTree()
    {
        Viewing v(twoBands(1.5));
        ReportModelObject *body = v.node("Страница/Body");
        ReportModelObject *added = body->createChild(QStringLiteral("RpMemo"));
        // Creating the child does not yet show it to the model; insertObject puts it into the tree
        // at its report row, and the canvas then has it after B and C, at index 2.
        QVERIFY(v.editor.treeModel()->insertObject(added, body, added->reportRow()));
        QCOMPARE(v.canvas()->bands().at(1)->memos().size(), 3);
        QCOMPARE(v.canvas()->bands().at(1)->memos().at(2)->memoFix()->text(), QStringList{"text"});
        // This writes to the report object behind the model's back, so the model sends no signal;
        // dataChanged is emitted by hand below to make the canvas read the text again.
        qobject_cast<RpMemo *>(added->reportObject())->setData({QStringLiteral("[SUM(Rows.Weight)]")});
        const QModelIndex row = v.editor.treeModel()->indexOfObject(added);
        emit v.editor.treeModel()->dataChanged(row, row);
        QCOMPARE(v.canvas()->bands().at(1)->memos().at(2)->memoFix()->text(), QStringList{"[SUM(Rows.Weight)]"});
    }

    // After the tree is built anew the canvas shows the new page, not a blank one.
    void canvasTakesNewPageAfterRebuild()
    {
        Viewing v(twoBands(1.5));
        // Kept only to compare addresses; it must not be dereferenced once refreshInfo has rebuilt
        // the tree.
        RMOPage *before = v.canvas()->pageObject();
        v.editor.treeModel()->refreshInfo();
        QVERIFY(v.canvas()->pageObject());
        QVERIFY(v.canvas()->pageObject() != before || !before);
        QCOMPARE(v.canvas()->pageObject(), v.editor.treeModel()->root()->pageNode());
        QCOMPARE(v.canvas()->bands().size(), 2);
        // A new report has a page without bands, so band widgets left from the old page would show
        // in the count.
        v.editor.newReport();
        QCOMPARE(v.canvas()->pageObject(), v.editor.treeModel()->root()->pageNode());
        QCOMPARE(v.canvas()->bands().size(), 0);
    }

    void clickSelects()
    {
        Viewing v(twoBands(1.5));
        QVERIFY(v.click(v.centreOf("Страница/Body/B")));
        QCOMPARE(v.selection()->currentObject(), v.node("Страница/Body/B"));
        // A plain click sets the current object and makes it the whole selection.
        QCOMPARE(v.selection()->selectedObjects(), QList<ReportModelObject *>{v.node("Страница/Body/B")});
        // Ctrl+click adds and makes current, then takes out again.
        QVERIFY(v.click(v.centreOf("Страница/Body/C"), Qt::ControlModifier));
        QCOMPARE(v.selection()->currentObject(), v.node("Страница/Body/C"));
        QCOMPARE(v.selection()->selectedObjects().size(), 2);
        QVERIFY(v.click(v.centreOf("Страница/Body/C"), Qt::ControlModifier));
        QVERIFY(!v.selection()->isObjectSelected(v.node("Страница/Body/C")));
        QVERIFY(v.selection()->isObjectSelected(v.node("Страница/Body/B")));
        // Shift+Ctrl is a plain click.
        QVERIFY(v.click(v.centreOf("Страница/Body/C"), Qt::ControlModifier | Qt::ShiftModifier));
        // B was still selected before this click, so its absence shows that the selection was
        // replaced and not extended.
        QCOMPARE(v.selection()->selectedObjects(), QList<ReportModelObject *>{v.node("Страница/Body/C")});
    }

    void clickPlaces_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("selected");
        // Top covers x 74 to 702 and y 74 to 129, and its memo A ends at x 258, so this point
        // meets the band alone.
        QTest::newRow("band outside its memos") << QPoint(600, 80) << "Страница/Top";
        QTest::newRow("white page") << QPoint(400, 900) << "Страница";
        // Two pixels above the band's top edge at 74: the caption is drawn there but does not
        // belong to the band for a click.
        QTest::newRow("caption above a band") << QPoint(80, 72) << "Страница";
    }

    void clickPlaces()
    {
        QFETCH(QPoint, at);
        QFETCH(QString, selected);
        Viewing v(twoBands(1.5));
        QVERIFY(v.click(at));
        QCOMPARE(v.selection()->currentObject(), v.node(selected));
    }

    void rightClickPassesOn()
    {
        Viewing v(twoBands(1.5));
        QVERIFY(!v.mouse(QEvent::MouseButtonRelease, v.centreOf("Страница/Body/B"), Qt::RightButton, Qt::NoButton));
        QVERIFY(!v.mouse(QEvent::MouseButtonPress, v.centreOf("Страница/Body/B"), Qt::LeftButton, Qt::LeftButton));
        // Nothing is current in a fresh Viewing, so a selection made by either event would be seen
        // here.
        QVERIFY(!v.selection()->currentObject());
    }

    // Shift+click starts a band that follows the pointer; the release selects the memos
    // and bands wholly inside it.
    void rubberBandSelectsWhatIsInside()
    {
        Viewing v(twoBands(1.5));
        // Top is selected first for two reasons: the Shift+click must leave it current, and the
        // release must drop it in favour of what the band encloses.
        v.selection()->setCurrentObject(v.node("Страница/Top"), QItemSelectionModel::ClearAndSelect);
        const QRect body = v.canvas()->bands().at(1)->rect();
        // Two pixels outside Body's corner, at (72, 165), so that Body fits wholly inside the
        // drag; Top ends at row 129 and stays out.
        const QPoint start = body.topLeft() - QPoint(2, 2);
        QVERIFY(v.click(start, Qt::ShiftModifier));
        QCOMPARE(v.visual.mouseHandler()->mode(), int(ReportVisualEventEditor::RubberBand));
        QCOMPARE(v.selection()->currentObject(), v.node("Страница/Top"));
        // In the rubber band mode the handler consumes the left press that it passes on in normal
        // mode.
        QVERIFY(v.mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton));
        const QPoint end = body.bottomRight() + QPoint(3, 3);
        QVERIFY(v.mouse(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton));
        // isVisibleTo asks whether the band would be seen if the canvas were, so the test does not
        // have to show the window.
        QVERIFY(v.visual.mouseHandler()->rubberBand()->isVisibleTo(v.canvas()));
        QCOMPARE(v.visual.mouseHandler()->rubberBand()->geometry(), QRect(start, end).normalized());
        // Other events reach the canvas meanwhile.
        QEvent enter(QEvent::Enter);
        QVERIFY(!v.visual.mouseHandler()->eventFilter(v.canvas(), &enter));
        QVERIFY(v.mouse(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton));
        QCOMPARE(v.visual.mouseHandler()->mode(), int(ReportVisualEventEditor::Normal));
        QVERIFY(!v.visual.mouseHandler()->rubberBand()->isVisibleTo(v.canvas()));
        const QList<ReportModelObject *> selected = v.selection()->selectedObjects();
        QCOMPARE(selected.size(), 3);
        QVERIFY(selected.contains(v.node("Страница/Body/B")));
        QVERIFY(selected.contains(v.node("Страница/Body/C")));
        QVERIFY(selected.contains(v.node("Страница/Body")));
        QVERIFY(!v.selection()->isObjectSelected(v.node("Страница/Top")));
    }

    // A second band is its own: a Shift+click followed by no drag, or by one over nothing,
    // selects nothing, whatever the band before it covered.
    void bandWithoutDragSelectsNothing_data()
    {
        // Each row is a different way to end the second band: without moving, without even a
        // press, or with a short drag over empty page.
        QTest::addColumn<QString>("after"); // what follows the second Shift+click
        QTest::newRow("press and release") << "click";
        QTest::newRow("release alone") << "release";
        QTest::newRow("drag over nothing") << "drag";
    }

    void bandWithoutDragSelectsNothing()
    {
        QFETCH(QString, after);
        Viewing v(twoBands(1.5));
        ReportVisualEventEditor *handler = v.visual.mouseHandler();
        const QRect body = v.canvas()->bands().at(1)->rect();
        const QPoint start = body.topLeft() - QPoint(2, 2);
        const QPoint end = body.bottomRight() + QPoint(3, 3);
        QVERIFY(v.click(start, Qt::ShiftModifier));
        QVERIFY(v.mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton));
        QVERIFY(v.mouse(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton));
        QVERIFY(v.mouse(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton));
        // Proves that the first band did cover Body, B and C; otherwise nothing could be left over
        // for the second one to select by mistake.
        QCOMPARE(v.selection()->selectedObjects().size(), 3);

        // A lies outside the first band's area, so a selection taken from that old area could not
        // be confused with this one.
        QVERIFY(v.click(v.centreOf("Страница/Top/A")));
        const QList<ReportModelObject *> picked{v.node("Страница/Top/A")};
        QCOMPARE(v.selection()->selectedObjects(), picked);
        // Far right of the page, where no memo or band lies wholly.
        const QPoint second(v.canvas()->width() - 10, body.bottom() + 40);
        QVERIFY(v.click(second, Qt::ShiftModifier));
        QCOMPARE(handler->mode(), int(ReportVisualEventEditor::RubberBand));
        if (after == QLatin1String("click"))
            QVERIFY(v.mouse(QEvent::MouseButtonPress, second, Qt::LeftButton, Qt::LeftButton));
        if (after == QLatin1String("drag")) {
            QVERIFY(v.mouse(QEvent::MouseButtonPress, second, Qt::LeftButton, Qt::LeftButton));
            QVERIFY(v.mouse(QEvent::MouseMove, second + QPoint(5, 5), Qt::NoButton, Qt::LeftButton));
            // The geometry must start from the second point, not from the corner where the first
            // drag began.
            QCOMPARE(handler->rubberBand()->geometry(), QRect(second, second + QPoint(5, 5)));
        }
        QVERIFY(v.mouse(QEvent::MouseButtonRelease, second, Qt::LeftButton, Qt::NoButton));
        QCOMPARE(handler->mode(), int(ReportVisualEventEditor::Normal));
        QVERIFY(!handler->rubberBand()->isVisibleTo(v.canvas()));
        // A band that encloses nothing leaves the earlier selection and current object as they
        // were; it does not clear them.
        QCOMPARE(v.selection()->selectedObjects(), picked);
        QCOMPARE(v.selection()->currentObject(), v.node("Страница/Top/A"));
    }

    void windowFitsAndKeepsItsPlace()
    {
        QSettings settings(QStringLiteral("visual.ini"), QSettings::IniFormat);
        // The ini file stays in the current directory between runs, and a geometry saved by an
        // earlier run would otherwise replace the default one checked below.
        settings.clear();
        ReportEditor editor;
        editor.newReport();
        {
            ReportVisualEditor visual;
            QCOMPARE(visual.windowTitle(), QStringLiteral("Редактор отчёта"));
            visual.setEditor(&editor, &settings);
            QVERIFY(screenfit::fits(&visual));
            QVERIFY(visual.height() + visual.y() <= 1000);
            visual.setGeometry(QRect(100, 120, 700, 600));
            // The first window is closed and then destroyed at the end of the block, before the
            // second one takes its size from the same settings. The controller outlives both.
            visual.close();
        }
        ReportVisualEditor again;
        again.setEditor(&editor, &settings);
        QCOMPARE(again.size(), QSize(700, 600));
    }
};

WEM_TEST_MAIN(TestReportVisualEditor)
#include "tst_reportvisualeditor.moc"
