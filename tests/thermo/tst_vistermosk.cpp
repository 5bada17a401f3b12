// The silo visual: how its grid is made from the settings, which cell a click picks
// (silos, stars, corners, axes), what its cells show before and during the work, and
// what it paints.

#include "tests/support/thermosiloplant.h"
#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "thermo/eqtermombst5.h"
#include "thermo/eqtermosk.h"
#include "thermo/termoformat.h"
#include "thermo/termovalue.h"
#include "thermo/vistermosk.h"
#include "visual/viscontainer.h"
#include "visual/vistabpage.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

namespace {

// Three columns of round silos A, B, C in three rows, and the stars between them (S, T;
// those of the last column, U, are never drawn).
const QStringList roundNames{"A0;B0;C0", "A1;B1;C1", "A2; B2 ;C2", "S0;T0;U0", "S1;T1;U1"};

// Applies the five settings through the visual's setters and returns the widget that the visual
// owns. The widget lives only as long as `visual`. Calling it again on the same visual reshapes
// that same widget, so pointers taken earlier stay usable.
VisTermoSKWdg *grid(VisTermoSK &visual, VisTermoSKWdg::SKType type, uint columns, uint rows, QSize cell,
                   const QStringList &names)
{
    visual.setType(type);
    visual.setLineCount(columns);
    visual.setRowCount(rows);
    visual.setBunkSize(cell);
    visual.setBunkName(names);
    return visual.skWidget();
}

// Paints the block straight into an image of the widget's size, so the widget need not be shown.
// The image memory starts undefined, so the white fill comes first; after it, a white pixel means
// that nothing was painted there. The painter is ended before the image is handed out.
QImage paintedBlock(VisTermoSKWdg *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    widget->paintBlock(painter);
    painter.end();
    return image;
}

// Counts exact matches only: a pixel blended by text smoothing has another colour and is left out,
// which is why the tests ask for a handful of text pixels and not for a full count. QRect's
// bottom() and right() are inclusive, so QRect(50, 2, 50, 25) covers x 50 to 99 and y 2 to 26.
int pixelsOf(const QImage &image, const QRect &area, const QColor &colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                ++count;
    return count;
}

// The silo of ThermoSiloPlant and a visual on it.
struct SiloBlock
{
    // Must stay the first member: `controller` is bound to a part of it, and members are built in
    // the order of declaration. The visual, declared later, is also destroyed first, while the
    // silo it links to still exists.
    ThermoSiloPlant thermo;
    VisTermoSK visual;
    ProcessController &controller = thermo.plant.controller;

    explicit SiloBlock(const QStringList &names)
        : thermo(names)
    {
        visual.setEqTermoSK(WemLink(thermo.silo));
    }
    // Starts the visual with the plant; the cycle works when `work` is set.
    void run(bool work)
    {
        // The visual gets the controller before the plant runs, so it is attached for the whole
        // run. Tests set the link and the grid before calling this.
        visual.start(&thermo.plant.controller);
        thermo.run(work);
    }
    bool waitWorking() { return thermo.waitWorking(); }
};

} // namespace

// Each slot builds its own visual, so no setting carries over from one test to the next. The
// geometry tests rest on one raster: cells start at pixel 1, so with 50 pixel cells column c
// covers x from 1 + 50c to 50 + 50c, and the first silo's centre is (26, 26). Cells are addressed
// as (column, entry); in a round block the entries of the silo rows come first and those of the
// star rows after them.
class TestVisTermoSK : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test and every data row, so each one starts on the test clock.
    void init() { WemClock::useTestClock(); }
    void cleanup()
    {
        WemClock::useRealClock();
        // Objects handed to deleteLater() are destroyed here, so none of them lives on into the
        // next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void aNewVisualIsARoundBlockOfTwelveByThree()
    {
        VisTermoSK visual;
        QCOMPARE(visual.type(), VisTermoSKWdg::Round);
        QCOMPARE(visual.lineCount(), 12u);
        QCOMPARE(visual.rowCount(), 3u);
        QCOMPARE(visual.bunkSize(), QSize(50, 50));
        QCOMPARE(visual.precision(), 1.0f);
        // A round block has one entry per silo row and one per gap between rows: 3 + 2 = 5.
        QCOMPARE(visual.skWidget()->entryCount(), 5);
        QCOMPARE(visual.widget(), visual.skWidget());
        // The widget is 3 pixels larger than the cells in each direction, here 603 by 153.
        QCOMPARE(visual.skWidget()->size(), QSize(12 * 50 + 3, 3 * 50 + 3));
        QVERIFY(visual.skWidget()->selectedName().isEmpty());
        // Nothing has been read: no source, not a temperature of 0.
        QCOMPARE(visual.skWidget()->cellValue(0, 0), TermoValue::NoSource);
        // The enumeration is stored by name in the project file.
        QVERIFY(visual.setProperty("type", QStringLiteral("Square")));
        QCOMPARE(visual.type(), VisTermoSKWdg::Square);
        // The way back: the enumerator must also turn the number into its key, or the name could
        // be read but not written.
        QCOMPARE(QString::fromLatin1(visual.metaObject()
                                         ->property(visual.metaObject()->indexOfProperty("type"))
                                         .enumerator()
                                         .valueToKey(visual.type())),
                 QStringLiteral("Square"));
    }

    void namesComeFromOneTextPerEntryAndOneSectionPerColumn()
    {
        VisTermoSK visual;
        // The fifth text has one section only, so entry 4 exists but its second column has no
        // name.
        VisTermoSKWdg *w = grid(visual, VisTermoSKWdg::Round, 3, 3, {50, 50}, roundNames.mid(0, 4) << "S1");
        QCOMPARE(w->entryCount(), 5);
        QCOMPARE(w->nameAt(0, 0), QStringLiteral("A0"));
        QCOMPARE(w->nameAt(1, 2), QStringLiteral("B2"));
        QCOMPARE(w->nameAt(2, 3), QStringLiteral("U0"));
        // Fewer sections than columns, fewer texts than entries, outside the tables.
        QCOMPARE(w->nameAt(1, 4), QString());
        // Shortening the list leaves the grid as it is: the entries without a text now answer with
        // an empty name instead of keeping the old one.
        visual.setBunkName({"A0;B0;C0"});
        QCOMPARE(w->nameAt(2, 0), QStringLiteral("C0"));
        QCOMPARE(w->nameAt(0, 1), QString());
        QCOMPARE(w->nameAt(3, 0), QString());
        QCOMPARE(w->nameAt(0, -1), QString());
        // Square blocks have no stars, so entries equal rows. The next check reads `w`, fetched
        // before the change: the widget is resized, not replaced.
        QCOMPARE(grid(visual, VisTermoSKWdg::Square, 3, 3, {40, 30}, roundNames)->entryCount(), 3);
        QCOMPARE(w->size(), QSize(3 * 40 + 3, 3 * 30 + 3));
    }

    void settersSignalOnlyAChange()
    {
        VisTermoSK visual;
        QSignalSpy rows(&visual, &VisTermoSK::rowCountChanged);
        QSignalSpy names(&visual, &VisTermoSK::bunkNameChanged);
        QSignalSpy size(&visual, &VisTermoSK::bunkSizeChanged);
        QSignalSpy position(&visual, &VisTermoSK::posChanged);
        QSignalSpy link(&visual, &VisTermoSK::linkTermoSKChanged);
        QSignalSpy precision(&visual, &VisTermoSK::precisionChanged);
        // These four writes repeat the defaults (3 rows, no names, 50 by 50, position 0, 0), so
        // none may signal.
        visual.setRowCount(3);
        visual.setBunkName({});
        visual.setBunkSize({50, 50});
        visual.setPos({0, 0});
        QCOMPARE(rows.count() + names.count() + size.count() + position.count(), 0);
        visual.setRowCount(2);
        visual.setBunkName({"A"});
        // The second write of an equal list must stay silent, hence the single signal expected
        // below.
        visual.setBunkName({"A"});
        visual.setBunkSize({50, 40});
        visual.setPos({7, 9});
        QCOMPARE(rows.count(), 1);
        QCOMPARE(names.count(), 1);
        QCOMPARE(size.count(), 1);
        QCOMPARE(position.count(), 1);
        QCOMPARE(visual.skWidget()->pos(), QPoint(7, 9));
        // These two signal every write.
        visual.setEqTermoSK(WemLink());
        visual.setEqTermoSK(WemLink());
        // 1.0 is already the default precision, yet the write is signalled.
        visual.setPrecision(1.0f);
        QCOMPARE(link.count(), 2);
        QCOMPARE(precision.count(), 1);
        QCOMPARE(precision.at(0).at(0).toFloat(), 1.0f);
    }

    void aBlockThatCannotBeDrawnIsEmpty_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<uint>("columns");
        QTest::addColumn<uint>("rows");
        QTest::addColumn<QSize>("cell");
        QTest::addColumn<QSize>("widgetSize");
        // The size still follows the formula although nothing can be drawn: 3 * 50 + 3 = 153 wide
        // and 0 * 50 + 3 = 3 high. Zero rows are a case of their own for round blocks, since rows
        // plus gaps, 2 * 0 - 1, is no usable count.
        QTest::newRow("round without rows") << int(VisTermoSKWdg::Round) << 3u << 0u << QSize(50, 50) << QSize(153, 3);
        QTest::newRow("square without rows") << int(VisTermoSKWdg::Square) << 3u << 0u << QSize(50, 50) << QSize(153, 3);
        QTest::newRow("no columns") << int(VisTermoSKWdg::Round) << 0u << 3u << QSize(50, 50) << QSize(3, 153);
        QTest::newRow("cell of no width") << int(VisTermoSKWdg::Round) << 3u << 3u << QSize(0, 50) << QSize(3, 153);
        QTest::newRow("cell of no height") << int(VisTermoSKWdg::Square) << 3u << 3u << QSize(50, 0) << QSize(153, 3);
        // A negative width counts as zero: the result is 3, not 3 * -5 + 3 = -12.
        QTest::newRow("negative cell") << int(VisTermoSKWdg::Square) << 3u << 3u << QSize(-5, 50) << QSize(3, 153);
    }

    void aBlockThatCannotBeDrawnIsEmpty()
    {
        QFETCH(int, type);
        QFETCH(uint, columns);
        QFETCH(uint, rows);
        QFETCH(QSize, cell);
        QFETCH(QSize, widgetSize);
        SiloBlock block({"A0"});
        VisTermoSKWdg *w = grid(block.visual, VisTermoSKWdg::SKType(type), columns, rows, cell, roundNames);
        // One unusable dimension empties the whole table, even where the names and the other
        // dimension are valid.
        QCOMPARE(w->entryCount(), 0);
        QCOMPARE(w->size(), widgetSize);
        QCOMPARE(w->nameAtPoint({1, 1}), QString());
        // In several rows this point lies outside the 3 pixel wide or high widget, so the lookup
        // must cope with points beyond it.
        QCOMPARE(w->nameAtPoint({30, 30}), QString());
        block.run(true);
        QVERIFY(block.waitWorking());
        // Nothing to refresh, nothing painted, and a click picks nothing.
        const QImage image = paintedBlock(w);
        QCOMPARE(pixelsOf(image, image.rect(), Qt::white), image.width() * image.height());
        QSignalSpy activated(&block.visual, &VisBase::activated);
        // (1, 1) lies inside even the smallest widget here. The click is still reported as an
        // activation; only the pick stays empty.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(activated.count(), 1);
        QVERIFY(w->selectedName().isEmpty());
    }

    void aLargeGridIsBuiltAndAnAbsurdOneCut()
    {
        VisTermoSK visual;
        VisTermoSKWdg *w = grid(visual, VisTermoSKWdg::Round, 100, 100, {50, 50}, roundNames);
        // 100 silo rows and 99 star rows make 199 entries, numbered 0 to 198.
        QCOMPARE(w->entryCount(), 199);
        QCOMPARE(w->size(), QSize(5003, 5003));
        // The point is in the last column and row, where the grid has a cell but the short name
        // list has no text.
        QCOMPARE(w->nameAtPoint({4990, 4990}), QString());
        // The last valid cell: column 99, entry 198.
        w->setCellValue(99, 198, 21.0f, true);
        QCOMPARE(w->cellValue(99, 198), 21.0f);
        QVERIFY(w->cellFlag(99, 198));
        // Outside the tables: ignored.
        w->setCellValue(100, 0, 5.0f, true);
        w->setCellValue(0, 199, 5.0f, true);
        w->setCellValue(-1, 0, 5.0f, true);
        // An index that was clamped instead of rejected would have put the 5.0 of entry 199 here.
        QCOMPARE(w->cellValue(0, 198), TermoValue::NoSource);
        // The number fits an unsigned int but not a signed one, so it must be cut before it is
        // used as an int.
        visual.setLineCount(4000000000u);
        QCOMPARE(visual.lineCount(), uint(VisTermoSKWdg::maxCount));
    }

    void aClickPicksTheCellByTheRule_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("name");
        const int round = VisTermoSKWdg::Round;
        const int square = VisTermoSKWdg::Square;
        // With 50 pixel cells the silo centres lie at 26, 76 and 126, and the radius is 25.
        QTest::newRow("silo centre") << round << 3 << QPoint(26, 26) << "A0";
        QTest::newRow("silo of the second column") << round << 3 << QPoint(76, 26) << "B0";
        QTest::newRow("trimmed name") << round << 3 << QPoint(76, 126) << "B2";
        // Both offsets from the centre of A0 are 22, which is about 31 pixels away and so outside
        // the circle. The corner points down and right, to the star centred on (51, 51). The next
        // three rows reach the same star from its other silos.
        QTest::newRow("star, from its upper left silo") << round << 3 << QPoint(48, 48) << "S0";
        QTest::newRow("star, from its lower right silo") << round << 3 << QPoint(53, 53) << "S0";
        QTest::newRow("star, from its upper right silo") << round << 3 << QPoint(53, 48) << "S0";
        QTest::newRow("star, from its lower left silo") << round << 3 << QPoint(48, 53) << "S0";
        QTest::newRow("star of the second column") << round << 3 << QPoint(98, 98) << "T1";
        QTest::newRow("outer corner of the block") << round << 3 << QPoint(2, 2) << "";
        // The corner right of the last column would belong to U0, which has a name but is never
        // drawn, so the name must not come out.
        QTest::newRow("the last column has no stars") << round << 3 << QPoint(148, 48) << "";
        QTest::newRow("the last row has no stars") << round << 3 << QPoint(48, 148) << "";
        // x = 76 is exactly the centre line of column B, and y = 51 is the border between two
        // rows. The point is neither left nor right of the centre, so no star can claim it.
        QTest::newRow("vertical axis outside the silo") << round << 3 << QPoint(76, 51) << "";
        QTest::newRow("horizontal axis outside the silo") << round << 3 << QPoint(51, 76) << "";
        QTest::newRow("left of the block") << round << 3 << QPoint(0, 1) << "";
        QTest::newRow("right of the block") << round << 3 << QPoint(152, 10) << "";
        QTest::newRow("below the block") << round << 3 << QPoint(10, 152) << "";
        // The same point gives S0 with three rows. With one row there is no silo below to close
        // the star.
        QTest::newRow("one row: no stars") << round << 1 << QPoint(48, 48) << "";
        QTest::newRow("one row: silo") << round << 1 << QPoint(126, 26) << "C0";
        // A square cell is picked over its whole area, so a corner that would be empty or a star
        // in a round block gives the cell's own name.
        QTest::newRow("square corner") << square << 3 << QPoint(49, 2) << "A0";
        QTest::newRow("square") << square << 3 << QPoint(149, 149) << "C2";
    }

    void aClickPicksTheCellByTheRule()
    {
        QFETCH(int, type);
        QFETCH(int, rows);
        QFETCH(QPoint, point);
        QFETCH(QString, name);
        VisTermoSK visual;
        VisTermoSKWdg *w = grid(visual, VisTermoSKWdg::SKType(type), 3, uint(rows), {50, 50}, roundNames);
        QCOMPARE(w->nameAtPoint(point), name);
        QSignalSpy activated(&visual, &VisBase::activated);
        // Picking A0 first gives the second click something to replace; otherwise an empty result
        // could just be the initial state.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(26, 26));
        QCOMPARE(w->selectedName(), QStringLiteral("A0"));
        // Every click replaces the pick, an empty one too.
        QTest::mouseClick(w, Qt::LeftButton, {}, point);
        QCOMPARE(w->selectedName(), name);
        QCOMPARE(activated.count(), 2);
    }

    void cellsShowNoSourceUntilTheCycleWorks()
    {
        SiloBlock block({"P1", "P2"});
        // The plant has P1 and P2 only; P9 stands for a name without a suspension in the silo.
        VisTermoSKWdg *w = grid(block.visual, VisTermoSKWdg::Square, 3, 1, {50, 50}, {"P1;P2;P9"});
        block.run(false);
        // What a refresh must replace.
        for (int c = 0; c < 3; ++c)
            w->setCellValue(c, 0, 5.0f, true);
        block.thermo.plant.tick(3);
        // Guards the test itself: in the working state the values below would prove nothing.
        QVERIFY(block.controller.state() != ProcessController::Working);
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(w->cellValue(c, 0), TermoValue::NoSource);
            QVERIFY(!w->cellFlag(c, 0));
        }
    }

    void cellsShowTheHighestTemperatureAndItsFlag()
    {
        SiloBlock block({"P1", "P2"});
        VisTermoSKWdg *w = grid(block.visual, VisTermoSKWdg::Square, 3, 1, {50, 50}, {"P1;P2;P9"});
        block.run(true);
        QVERIFY(block.waitWorking());
        // The link is resolved to the silo object once the cycle works; the cells are filled from
        // it.
        QCOMPARE(block.visual.silo(), block.thermo.silo);
        QCOMPARE(w->cellValue(0, 0), 20.0f);
        QVERIFY(!w->cellFlag(0, 0));
        // P2 has an open sensor, as read below, and the cell still shows the highest real
        // temperature, not the error value.
        QCOMPARE(w->cellValue(1, 0), 21.0f);
        QVERIFY(w->cellFlag(1, 0));
        // While the silo is known, an unknown name gives NoSuspension. NoSource is kept for the
        // case where there is no silo at all.
        QCOMPARE(w->cellValue(2, 0), TermoValue::NoSuspension);
        QVERIFY(!w->cellFlag(2, 0));
        QCOMPARE(block.visual.temperature("P2", 3), TermoValue::OpenCircuit);
        QCOMPARE(block.visual.temperature("P2", 0), 21.0f);
        QCOMPARE(block.visual.temperature("P9", 0), TermoValue::NoSuspension);

        // After the work stops the silo is forgotten: no source.
        block.visual.workStop();
        QVERIFY(!block.visual.silo());
        // Without a silo a direct query answers NoSuspension even for P1, while the refreshed cell
        // shows NoSource. The two paths differ, so both are checked.
        QCOMPARE(block.visual.temperature("P1", 0), TermoValue::NoSuspension);
        block.visual.refreshState();
        QCOMPARE(w->cellValue(0, 0), TermoValue::NoSource);
    }

    void aLinkToNoSiloShowsNoSource()
    {
        SiloBlock block({"P1"});
        // Replaces the link made by the constructor with one to an existing object that is not a
        // silo. The link is not empty, yet silo() must stay null while the plant works.
        block.visual.setEqTermoSK(WemLink(block.thermo.module));
        VisTermoSKWdg *w = grid(block.visual, VisTermoSKWdg::Square, 1, 1, {50, 50}, {"P1"});
        block.run(true);
        QVERIFY(block.waitWorking());
        QVERIFY(!block.visual.silo());
        QCOMPARE(w->cellValue(0, 0), TermoValue::NoSource);
    }

    void squareCellsPaintTheScaleAndAFlaggedNameYellowOnRed()
    {
        VisTermoSK visual;
        VisTermoSKWdg *w = grid(visual, VisTermoSKWdg::Square, 2, 1, {100, 100}, {"P1;P2"});
        w->setCellValue(0, 0, 12.0f, false);
        // Same temperature as the first cell, so the flag is the only difference between the two.
        w->setCellValue(1, 0, 12.0f, true);
        const QImage image = paintedBlock(w);
        const QColor green(145, 255, 145);
        QCOMPARE(image.pixelColor(10, 90), green);
        QCOMPARE(image.pixelColor(110, 90), green);
        // The outline: black, 3 pixels wide.
        QCOMPARE(image.pixelColor(1, 50), QColor(Qt::black));
        const QRect nameArea0(50, 2, 50, 25);
        // The first area moved right by one cell width, 100 pixels: the upper right part of the
        // second cell.
        const QRect nameArea1(150, 2, 50, 25);
        QCOMPARE(pixelsOf(image, nameArea0, Qt::red), 0);
        QCOMPARE(pixelsOf(image, nameArea0, Qt::yellow), 0);
        QVERIFY(pixelsOf(image, nameArea1, Qt::red) > 20);
        QVERIFY(pixelsOf(image, nameArea1, Qt::yellow) > 5);
        // The temperature in the middle, in the text colour (black).
        QVERIFY(pixelsOf(image, QRect(30, 40, 40, 20), Qt::black) > 5);
    }

    void roundCellsPaintSilosAndTheStarsBetween()
    {
        VisTermoSK visual;
        // The third text has two empty sections, so the stars have no names.
        VisTermoSKWdg *w = grid(visual, VisTermoSKWdg::Round, 2, 2, {100, 100}, {"A;B", "C;D", ";"});
        for (int c = 0; c < 2; ++c)
            for (int e = 0; e < 2; ++e)
                w->setCellValue(c, e, 12.0f, false);
        // The star shows a short circuit: white text on black.
        w->setCellValue(0, 2, TermoValue::ShortCircuit, false);
        const QImage image = paintedBlock(w);
        QCOMPARE(image.pixelColor(51, 20), QColor(145, 255, 145));
        // Between the four silos: the star.
        QCOMPARE(image.pixelColor(80, 101), QColor(Qt::black));
        QCOMPARE(image.pixelColor(122, 101), QColor(Qt::black));
        // In a corner on the block's edge: nothing is drawn.
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));
        QCOMPARE(image.pixelColor(197, 197), QColor(Qt::white));
    }

    void oneRowOfRoundSilosHasNoStars()
    {
        VisTermoSK visual;
        VisTermoSKWdg *w = grid(visual, VisTermoSKWdg::Round, 3, 1, {100, 100}, {"A;B;C"});
        QCOMPARE(w->entryCount(), 1);
        const QImage image = paintedBlock(w);
        // Where two silos touch, the corners above and below stay empty.
        QCOMPARE(image.pixelColor(101, 5), QColor(Qt::white));
        QCOMPARE(image.pixelColor(101, 97), QColor(Qt::white));
    }

    void thePrecisionRoundsThePaintedText()
    {
        VisTermoSK visual;
        VisTermoSKWdg *w = grid(visual, VisTermoSKWdg::Square, 1, 1, {100, 100}, {"P1"});
        w->setCellValue(0, 0, 20.3f, false);
        const QImage whole = paintedBlock(w);
        // 20.3 in steps of 0.5 is 40.6 steps, rounded to 41, which gives 20.5.
        visual.setPrecision(0.5f);
        QCOMPARE(w->precision(), 0.5f);
        const QImage half = paintedBlock(w);
        // " 20" and "20.5": the texts differ, the cell's colour does not.
        QVERIFY(whole != half);
        QCOMPARE(half.pixelColor(10, 90), whole.pixelColor(10, 90));
        // A precision of 0 cannot serve as a rounding step; the painted result must equal that of
        // 1.0.
        visual.setPrecision(0.0f);
        const QImage itself = paintedBlock(w);
        QCOMPARE(itself, whole);
    }

    void aCopyTakesEverySetting()
    {
        // Declared before both visuals, so it outlives the links that point to it.
        EqTermoSK silo;
        VisTermoSK visual;
        // Every value differs from the default of a new visual, so a setting left out of the copy
        // shows up.
        grid(visual, VisTermoSKWdg::Square, 4, 2, {30, 40}, {"A;B", "C"});
        visual.setPos({10, 20});
        visual.setEqTermoSK(WemLink(&silo));
        visual.setPrecision(0.1f);
        VisTermoSK copy;
        visual.copyContentTo(&copy);
        QCOMPARE(copy.pos(), QPoint(10, 20));
        QCOMPARE(copy.type(), VisTermoSKWdg::Square);
        QCOMPARE(copy.lineCount(), 4u);
        QCOMPARE(copy.rowCount(), 2u);
        QCOMPARE(copy.bunkSize(), QSize(30, 40));
        QCOMPARE(copy.bunkName(), (QStringList{"A;B", "C"}));
        // The copy links to the same silo object; the silo itself is not duplicated.
        QCOMPARE(copy.eqTermoSK().object(), &silo);
        QCOMPARE(copy.precision(), 0.1f);
    }

    void itSitsOnlyOnPagesOfFreeElements()
    {
        VisTermoSK visual;
        VisTabPage page;
        VisContainer structural;
        QVERIFY(visual.canBeChildOf(&page, 0));
        QVERIFY(!visual.canBeChildOf(&structural, 0));
        // A missing parent is refused too.
        QVERIFY(!visual.canBeChildOf(nullptr, 0));
    }
};

// The tests create widgets, so the generated main must set up a QApplication. The moc output is
// included because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestVisTermoSK)
#include "tst_vistermosk.moc"
