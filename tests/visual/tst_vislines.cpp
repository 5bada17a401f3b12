// The line figures of the mimic pages and the route line's colour by the state of its
// variable set: the pixels drawn, the style, the refresh, the click, the copy, the
// placement and the project file.

#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "core/componentfilexml.h"
#include "tests/support/indicatorscreen.h"
#include "visual/visrouteline.h"
#include "visual/vissimpleline.h"

#include <QImage>
#include <QSignalSpy>
#include <memory>

namespace {

// The colour a route line has at work unless another is set; defaultsAreThoseOfTheStation compares
// it with workColor().
const QColor workGreen(107, 255, 51);
const QColor black(0, 0, 0);
const QColor white(255, 255, 255);

// The widget as drawn on black.
QImage drawnLine(QWidget *widget)
{
    // The format has no alpha channel, so the pixels read back can be compared exactly with plain
    // colours.
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(black);
    // DrawChildren without DrawWindowBackground keeps the widget's own background out of the
    // picture unless auto fill is on, so undrawn pixels stay black. backgroundFillsWhenAsked
    // depends on this difference.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The points of the image in the colour.
QList<QPoint> pointsOf(const QImage &image, const QColor &color)
{
    // Scanning row by row gives the points ordered by y and then x, the same order that
    // segmentPoints sorts into, so the two lists can be compared directly.
    QList<QPoint> points;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color)
                points << QPoint(x, y);
    return points;
}

// The points of the segments, end points included (horizontal or vertical ones).
QList<QPoint> segmentPoints(const QList<QLine> &lines)
{
    QList<QPoint> points;
    for (const QLine &line : lines) {
        // The longer extent is the number of steps, and the loop takes both ends: the segment from
        // (0, 0) to (0, 10) has 10 steps and 11 points. A segment of no length gives its one
        // point.
        const int steps = qMax(qAbs(line.dx()), qAbs(line.dy()));
        // One pixel per step in the direction of the line, or 0 across it. This holds for
        // horizontal and vertical segments; a slanted one would not end at its second point.
        const int sx = line.dx() == 0 ? 0 : (line.dx() > 0 ? 1 : -1);
        const int sy = line.dy() == 0 ? 0 : (line.dy() > 0 ? 1 : -1);
        for (int i = 0; i <= steps; ++i) {
            const QPoint p(line.x1() + sx * i, line.y1() + sy * i);
            // Segments of a figure meet at corners, such as (0, 10) in the step, and a pixel of
            // the image is found just once.
            if (!points.contains(p))
                points << p;
        }
    }
    // Puts the points in the order of pointsOf(), whatever the order of the segments in the row.
    std::sort(points.begin(), points.end(), [](const QPoint &a, const QPoint &b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    return points;
}

} // namespace

class TestVisLines : public QObject
{
    Q_OBJECT
private slots:
    // The project file test has lines rebuilt from a saved page, which needs their classes to be
    // known to the registry.
    void initTestCase() { registerComponentClasses(); }

    void simpleLineDrawsItsFigure_data()
    {
        // The option is a set of flags. As the rows show, 3 stands for the left and right edges,
        // 12 for top and bottom, and 15 for the whole frame.
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("centerH");
        QTest::addColumn<int>("centerV");
        // The expected segments in widget coordinates, both ends included. The last pixel is one
        // less than the size, hence 39 and 29.
        QTest::addColumn<QList<QLine>>("lines");
        // A 40 x 30 widget: W' 39, H' 29.
        QTest::newRow("frame") << 15 << 0 << 0
                               << QList<QLine>{{0, 0, 0, 29}, {39, 0, 39, 29}, {0, 0, 39, 0}, {0, 29, 39, 29}};
        // With both side edges and a positive centre of 10 the figure is a step: the left edge
        // runs down to y 10, a line crosses there, and the right edge goes on from it to the
        // bottom.
        QTest::newRow("step down at 10") << 3 << 0 << 10
                                         << QList<QLine>{{0, 0, 0, 10}, {0, 10, 39, 10}, {39, 10, 39, 29}};
        // The sign chooses the direction and the absolute value the place: the crossing is again
        // at y 10, but the left edge is now the lower part and the right edge the upper one.
        QTest::newRow("step mirrored at -10") << 3 << 0 << -10
                                              << QList<QLine>{{0, 10, 0, 29}, {0, 10, 39, 10}, {39, 0, 39, 10}};
        // The same idea turned by a quarter: the top edge runs to x 15, a vertical line goes down
        // there, and the bottom edge continues to the right.
        QTest::newRow("top and bottom split at 15") << 12 << 15 << 0
                                                    << QList<QLine>{{0, 0, 15, 0}, {15, 0, 15, 29}, {15, 29, 39, 29}};
        // Mirrored by the sign: top edge from x 15 to the right, bottom edge from the left up to x
        // 15.
        QTest::newRow("top and bottom split at -15") << 12 << -15 << 0
                                                     << QList<QLine>{{15, 0, 39, 0}, {15, 0, 15, 29}, {0, 29, 15, 29}};
        // Without edges a centre other than 0 still draws its line over the full height or width,
        // here at x 5 and y 7.
        QTest::newRow("centre lines whatever the option") << 0 << 5 << 7
                                                          << QList<QLine>{{5, 0, 5, 29}, {0, 7, 39, 7}};
        // A centre of 0 means no centre line, not a line along the border at 0.
        QTest::newRow("nothing") << 0 << 0 << 0 << QList<QLine>{};
    }
    void simpleLineDrawsItsFigure()
    {
        QFETCH(int, option);
        QFETCH(int, centerH);
        QFETCH(int, centerV);
        QFETCH(QList<QLine>, lines);
        VisSimpleLine line;
        line.setSize(QSize(40, 30));
        line.setOption(option);
        line.setCenterH(centerH);
        line.setCenterV(centerV);
        // The white pixels must equal the expected points exactly, so a stray pixel fails as much
        // as a missing one. The line keeps its default white colour and width 1, which this
        // comparison needs.
        QCOMPARE(pointsOf(drawnLine(line.widget()), white), segmentPoints(lines));
    }

    void diagonalsGoCornerToCorner()
    {
        VisSimpleLine line;
        line.setSize(QSize(20, 20));
        line.setOption(VisSimpleLine::LeftToRight | VisSimpleLine::RightToLeft);
        line.setLineColor(Qt::red);
        const QImage image = drawnLine(line.widget());
        // In a 20 x 20 widget the diagonals are y = x and y = 19 - x, so at x 5 they pass through
        // 5 and 14. The corners are included at both ends.
        for (const QPoint &p : {QPoint(0, 0), QPoint(19, 19), QPoint(0, 19), QPoint(19, 0), QPoint(5, 5), QPoint(5, 14)})
            QCOMPARE(image.pixelColor(p), QColor(Qt::red));
        // Lies on the top edge and off both diagonals: setting the diagonal flags alone must
        // replace the default frame, not add to it.
        QCOMPARE(image.pixelColor(10, 0), black);
    }

    void routeLineHasNoVerticalCentreLine()
    {
        VisRouteLine line;
        line.setSize(QSize(40, 30));
        line.setOption(VisRouteLine::Top | VisRouteLine::Bottom);
        // On a simple line the sign of the centre would matter for a step. Here -10 just gives a
        // full horizontal line at y 10, and the edges are not split.
        line.setCenterV(-10);
        // The top and bottom edges whole, and the horizontal centre line.
        QCOMPARE(pointsOf(drawnLine(line.widget()), white),
                 segmentPoints({{0, 0, 39, 0}, {0, 10, 39, 10}, {0, 29, 39, 29}}));
    }

    void defaultsAreThoseOfTheStation()
    {
        VisSimpleLine simple;
        QCOMPARE(simple.size(), QSize(20, 20));
        // All four edges, so a line placed without further settings shows as a frame.
        QCOMPARE(int(simple.option()), 15);
        QCOMPARE(simple.lineColor(), white);
        QCOMPARE(simple.style(), Qt::SolidLine);
        QCOMPARE(simple.lineWidth(), 1);
        QVERIFY(!simple.autoFillBackground());
        VisRouteLine route;
        QCOMPARE(route.size(), QSize(20, 20));
        QCOMPARE(int(route.option()), 15);
        QCOMPARE(route.workColor(), workGreen);
        QCOMPARE(route.normColor(), white);
        // The current colour starts as the normal one, before a refresh has looked at the
        // variables.
        QCOMPARE(route.lineColor(), white);
        // Work is 1 and normal 0 for both variables. Since a missing variable reads as 0, an
        // unlinked line keeps its normal colour with these defaults.
        QCOMPARE(route.iStateWork1(), 1);
        QCOMPARE(route.iStateWork2(), 1);
        QCOMPARE(route.iStateNorm1(), 0);
        QCOMPARE(route.iStateNorm2(), 0);
    }

    void styleOutOfRangeIsSolid_data()
    {
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("style");
        QTest::newRow("dash") << int(Qt::DashLine) << int(Qt::DashLine);
        // Qt's pen styles from 0 (no pen) to 5 (dash dot dot) are kept as written.
        QTest::newRow("dash dot dot") << 5 << 5;
        // The value 6 is a style of Qt as well, but a custom dash needs a pattern of its own, so
        // it falls back to solid like a number outside the enumeration.
        QTest::newRow("custom dash") << 6 << int(Qt::SolidLine);
        QTest::newRow("seven") << 7 << int(Qt::SolidLine);
        QTest::newRow("none stays none") << 0 << 0;
    }
    void styleOutOfRangeIsSolid()
    {
        QFETCH(int, written);
        QFETCH(int, style);
        VisSimpleLine simple;
        // Goes through the property system with a bare int, the way a value can arrive without the
        // enumeration's check. setProperty() returns false for a property the class does not
        // declare.
        QVERIFY(simple.setProperty("style", written));
        QCOMPARE(int(simple.style()), style);
        VisRouteLine route;
        // The route line gets the same number through its setter, so the limit is checked on both
        // paths.
        route.setStyle(Qt::PenStyle(written));
        QCOMPARE(int(route.style()), style);
    }

    void widthAndColourReachThePen()
    {
        VisSimpleLine line;
        line.setSize(QSize(20, 20));
        line.setOption(VisSimpleLine::Top);
        line.setLineWidth(3);
        line.setLineColor(Qt::yellow);
        const QImage image = drawnLine(line.widget());
        // A pen of width 3 along y 0 has its middle on the edge, so part of it falls outside the
        // widget. Rows 0 and 1 are coloured and row 3 is clear.
        QCOMPARE(image.pixelColor(10, 0), QColor(Qt::yellow));
        QCOMPARE(image.pixelColor(10, 1), QColor(Qt::yellow));
        QCOMPARE(image.pixelColor(10, 3), black);
    }

    void backgroundFillsWhenAsked()
    {
        VisSimpleLine line;
        line.setSize(QSize(20, 20));
        // No edges and the default centres of 0 leave nothing drawn, so the pixel in the middle
        // shows the background alone.
        line.setOption(0);
        line.setBackgroundColor(Qt::blue);
        // The colour is needed in the three palette groups, or the background would change when
        // the window loses focus or the widget is disabled.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(line.widget()->palette().color(group, QPalette::Window), QColor(Qt::blue));
        // Setting the colour does not paint it; that takes the auto fill flag as well.
        QCOMPARE(drawnLine(line.widget()).pixelColor(10, 10), black);
        line.setAutoFillBackground(true);
        QCOMPARE(drawnLine(line.widget()).pixelColor(10, 10), QColor(Qt::blue));
    }

    void routeLineFollowsItsVariables_data()
    {
        QTest::addColumn<int>("var0");
        QTest::addColumn<int>("var1");
        QTest::addColumn<int>("work1");
        QTest::addColumn<int>("work2");
        QTest::addColumn<QColor>("color");
        // The line shows its work colour when V0 equals the first work value and V1 the second.
        // One mismatch is enough for the normal colour.
        QTest::newRow("both at work") << 1 << 1 << 1 << 1 << workGreen;
        // The value 2 is neither the work value 1 nor the normal value 0, and the line still falls
        // back to the normal colour.
        QTest::newRow("first differs") << 2 << 1 << 1 << 1 << white;
        QTest::newRow("second differs") << 1 << 0 << 1 << 1 << white;
        // The two variables are compared with their own work values, 3 with V0 and 7 with V1, so
        // the pair need not be equal.
        QTest::newRow("other work values") << 3 << 7 << 3 << 7 << workGreen;
        QTest::newRow("idle with the defaults") << 0 << 0 << 1 << 1 << white;
    }
    void routeLineFollowsItsVariables()
    {
        QFETCH(int, var0);
        QFETCH(int, var1);
        QFETCH(int, work1);
        QFETCH(int, work2);
        QFETCH(QColor, color);
        IndicatorScreen screen;
        auto *line = screen.add(new VisRouteLine, "R1");
        line->setWemLink(WemLink(screen.vars));
        line->setStateWork1(work1);
        line->setStateWork2(work2);
        screen.setVar(0, var0);
        screen.setVar(1, var1);
        screen.run();
        QCOMPARE(line->lineColor(), color);
        // A pixel of the left edge of the default 20 x 20 frame: the colour has to reach the
        // drawing, not just the property.
        QCOMPARE(drawnLine(line->widget()).pixelColor(0, 10), color);
    }

    void routeLineChangesAtTheNextRefresh()
    {
        IndicatorScreen screen;
        auto *line = screen.add(new VisRouteLine, "R1");
        line->setWemLink(WemLink(screen.vars));
        line->setWorkColor(Qt::magenta);
        line->setNormColor(Qt::gray);
        screen.run();
        QCOMPARE(line->lineColor(), QColor(Qt::gray));
        screen.setVar(0, 1);
        screen.setVar(1, 1);
        // Changing the variables does not touch the line by itself. The colour is worked out at
        // the refresh, so before tick() it is still the old one.
        QCOMPARE(line->lineColor(), QColor(Qt::gray));
        IndicatorScreen::tick();
        QCOMPARE(line->lineColor(), QColor(Qt::magenta));
        // V0 remains at its work value; the change of V1 alone takes the work colour away.
        screen.setVar(1, 2);
        IndicatorScreen::tick();
        QCOMPARE(line->lineColor(), QColor(Qt::gray));
        QCOMPARE(line->getVar(1).toInt(), 2);
    }

    void routeLineWithoutASet_data()
    {
        QTest::addColumn<bool>("linkOther");
        QTest::addColumn<int>("work");
        QTest::addColumn<QColor>("color");
        QTest::newRow("defaults: normal colour") << false << 1 << white;
        // Without a set both variables read as 0. That equals work values of 0, so the line shows
        // its work colour even though nothing is linked.
        QTest::newRow("work values 0: work colour") << false << 0 << workGreen;
        QTest::newRow("linked to no variable set") << true << 0 << workGreen;
    }
    void routeLineWithoutASet()
    {
        QFETCH(bool, linkOther);
        QFETCH(int, work);
        QFETCH(QColor, color);
        IndicatorScreen screen;
        auto *line = screen.add(new VisRouteLine, "R1");
        // An object that is no variable set is treated like a missing link: the readings are 0 as
        // well.
        if (linkOther)
            line->setWemLink(WemLink(screen.params));
        line->setStateWork1(work);
        line->setStateWork2(work);
        // The variables of the screen hold 1, but the line has no link to their set. A line that
        // found them anyway would read 1 in getVar(0) and show the other colour in all three rows.
        screen.setVar(0, 1);
        screen.setVar(1, 1);
        screen.run();
        QCOMPARE(line->lineColor(), color);
        QCOMPARE(line->getVar(0).toInt(), 0);
    }

    void getVarOutsideTheSetIsZero_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("value");
        QTest::newRow("inside") << 5 << 9;
        // The last variable of the screen's set has index 5. An index beyond it, or a negative
        // one, yields 0 instead of an access outside the set.
        QTest::newRow("past the end") << 6 << 0;
        QTest::newRow("negative") << -1 << 0;
    }
    void getVarOutsideTheSetIsZero()
    {
        QFETCH(int, index);
        QFETCH(int, value);
        IndicatorScreen screen;
        auto *line = screen.add(new VisRouteLine, "R1");
        line->setWemLink(WemLink(screen.vars));
        screen.setVar(5, 9);
        screen.run();
        QCOMPARE(line->getVar(index).toInt(), value);
    }

    void routeLineClickIsActivated()
    {
        VisRouteLine route;
        QSignalSpy activated(&route, &VisBase::activated);
        // A release without a press before it is enough: the signal is tied to the mouse button
        // going up.
        QTest::mouseRelease(route.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(activated.count(), 1);
    }

    void copiesTakeTheirFigure()
    {
        VisSimpleLine simple;
        // The values are chosen away from the defaults, so a property that the copy leaves out
        // shows as a difference.
        simple.setPos(QPoint(3, 4));
        simple.setSize(QSize(50, 60));
        simple.setLineWidth(2);
        simple.setCenterH(11);
        simple.setCenterV(-12);
        simple.setOption(VisSimpleLine::Left | VisSimpleLine::RightToLeft);
        simple.setStyle(Qt::DotLine);
        simple.setLineColor(Qt::red);
        simple.setBackgroundColor(Qt::blue);
        simple.setAutoFillBackground(true);
        VisSimpleLine simpleCopy;
        simple.copyContentTo(&simpleCopy);
        QCOMPARE(simpleCopy.pos(), QPoint(3, 4));
        QCOMPARE(simpleCopy.size(), QSize(50, 60));
        QCOMPARE(simpleCopy.lineWidth(), 2);
        QCOMPARE(simpleCopy.centerH(), 0); // not copied
        // Unlike centerH, the vertical centre is copied, and its sign with it, so a mirrored step
        // stays mirrored.
        QCOMPARE(simpleCopy.centerV(), -12);
        QCOMPARE(simpleCopy.option(), simple.option());
        QCOMPARE(simpleCopy.style(), Qt::DotLine);
        QCOMPARE(simpleCopy.lineColor(), QColor(Qt::red));
        QCOMPARE(simpleCopy.backgroundColor(), QColor(Qt::blue));
        QVERIFY(simpleCopy.autoFillBackground());

        // Declared before both route lines and so destroyed after them, as the lines refer to it
        // through their links.
        EqVarSet set;
        VisRouteLine route;
        route.setWemLink(WemLink(&set));
        route.setPos(QPoint(7, 8));
        route.setSize(QSize(30, 10));
        route.setCenterV(5);
        route.setOption(VisRouteLine::Bottom);
        route.setWorkColor(Qt::cyan);
        route.setNormColor(Qt::darkGray);
        // Four different numbers, so that two state values exchanged in the copy would be noticed.
        route.setStateNorm1(4);
        route.setStateNorm2(5);
        route.setStateWork1(6);
        route.setStateWork2(7);
        VisRouteLine routeCopy;
        route.copyContentTo(&routeCopy);
        QCOMPARE(routeCopy.wemLink().object(), &set);
        QCOMPARE(routeCopy.pos(), QPoint(7, 8));
        QCOMPARE(routeCopy.size(), QSize(30, 10));
        QCOMPARE(routeCopy.centerV(), 5);
        QCOMPARE(int(routeCopy.option()), int(VisRouteLine::Bottom));
        QCOMPARE(routeCopy.workColor(), QColor(Qt::cyan));
        QCOMPARE(routeCopy.normColor(), QColor(Qt::darkGray));
        QCOMPARE(routeCopy.iStateNorm1(), 4);
        QCOMPARE(routeCopy.iStateNorm2(), 5);
        QCOMPARE(routeCopy.iStateWork1(), 6);
        QCOMPARE(routeCopy.iStateWork2(), 7);
    }

    void linesSurviveTheProjectFile()
    {
        IndicatorScreen screen;
        auto *route = screen.add(new VisRouteLine, "R1");
        route->setWemLink(WemLink(screen.vars));
        // A combination other than the default 15, with a diagonal in it, shows that the whole set
        // of flags is stored and not just the four edges.
        route->setOption(VisRouteLine::Left | VisRouteLine::Bottom | VisRouteLine::LeftToRight);
        route->setStyle(Qt::DashLine);
        route->setStateWork1(3);
        route->setWorkColor(Qt::cyan);
        auto *simple = screen.add(new VisSimpleLine, "S1");
        simple->setCenterH(-4);
        simple->setOption(VisSimpleLine::Right | VisSimpleLine::Top);
        {
            // The writer lives in a block of its own and is gone before the file is read, so the
            // reader works from what is in the file alone.
            ComponentFileXml writer;
            QVERIFY(writer.save(QStringLiteral("page.xml"), screen.page, -1));
        }
        VisPanel read;
        {
            ComponentFileXml reader;
            QVERIFY(reader.load(QStringLiteral("page.xml"), &read));
            // Comes after the load, when the components that a link may point to have been
            // created.
            reader.resolveLinks();
        }
        QCOMPARE(read.childCount(), 2);
        // The children come back in the order in which they were added to the page, the route line
        // first. qobject_cast gives null if the class is not the expected one, which the check
        // below catches before the pointers are used.
        auto *routeBack = qobject_cast<VisRouteLine *>(read.child(0));
        auto *simpleBack = qobject_cast<VisSimpleLine *>(read.child(1));
        QVERIFY(routeBack && simpleBack);
        QCOMPARE(int(routeBack->option()), int(route->option()));
        QCOMPARE(routeBack->style(), Qt::DashLine);
        QCOMPARE(routeBack->iStateWork1(), 3);
        QCOMPARE(routeBack->workColor(), QColor(Qt::cyan));
        // The project file keeps centerH, sign included, although copyContentTo() leaves it out.
        QCOMPARE(simpleBack->centerH(), -4);
        QCOMPARE(int(simpleBack->option()), int(simple->option()));
    }
};

WEM_TEST_MAIN(TestVisLines)
#include "tst_vislines.moc"
