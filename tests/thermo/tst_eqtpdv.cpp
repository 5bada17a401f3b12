// The thermo-suspension device reads its sensors, age and error flag like a suspension
// device and its state, value and blocking tags through the device protocol; its column
// paints each cell by the rules of temperature, range, error flag and age.

#include "tests/support/equipmentplant.h"
#include "tests/support/wemtest.h"

#include "app/wemunit.h"
#include "core/classregistry.h"
#include "core/wemclock.h"
#include "thermo/colorschemitem.h"
#include "thermo/eqtpdv.h"
#include "thermo/vistpdv.h"
#include "thermo/vistpdvwidget.h"

#include <QMouseEvent>
#include <QSignalSpy>

namespace {

// Joins tag and message with "|" so that a whole list compares in one QCOMPARE, order included. A
// problem without a tag starts with the bar, as in "|не указан DataProvider".
QStringList tpdvProblemTags(const QList<ComponentProblem> &problems)
{
    QStringList tags;
    for (const ComponentProblem &problem : problems)
        tags << problem.tag + QLatin1Char('|') + problem.message;
    return tags;
}

// A plant with one thermo-suspension "K1" (tag base "Line.K1") of `sensors` sensors;
// the provider serves the sensors of `served` (raw values 100 + 10 * i), the age, the
// error flag and the device tags, each unless left out.
struct TpdvPlant : EquipmentPlant
{
    // The base is constructed before the members, so its add() can already be called here.
    // `visual` follows, and is destroyed before the base part of the plant.
    EqTPDV *device = add(new EqTPDV);
    VisTPdv visual;

    // `sensors` and `served` are independent: served below sensors leaves the last sensor tags
    // missing, served above it offers tags the device has no sensor for.
    explicit TpdvPlant(int sensors = 6, int served = 6, const QStringList &leftOut = {}, bool withProvider = true)
    {
        // The tags below still go into `provider`, but the group no longer links to it, so the
        // device has nothing to read them from.
        if (!withProvider)
            group.setDataProvider(WemLink());
        device->setSensorCount(sensors);
        for (int i = 0; i < served; ++i)
            provider.addTag(QStringLiteral("Line.K1.T%1").arg(i), IWemCurrentTag::TagInt, 100 + 10 * i);
        // The error flag hangs under "Line.SYSTEM", not under the device's own "Line.K1", and the
        // three device tags join the tag base with "_" instead of a dot.
        const QList<QPair<QString, int>> others{{"Line.K1.Time", 5},   {"Line.SYSTEM.ErrorFlag", 0},
                                                {"Line.K1_Sost", 2},   {"Line.K1_Value", 17},
                                                {"Line.K1_Blok", 0}};
        // `leftOut` takes full tag names and is looked up for these five tags; a sensor is left
        // out through `served`.
        for (const auto &tag : others) {
            if (!leftOut.contains(tag.first))
                provider.addTag(tag.first, IWemCurrentTag::TagInt, tag.second);
        }
        // The device is linked before start(), and run() comes last, when tags, sensor count and
        // column are in place. No refresh has happened yet: a test calls tick() for that.
        visual.setEquipment(WemLink(device));
        // With 122 rows the six cells are (122 - 2) / 6 = 20 rows high, so the boundaries fall on
        // 0, 20, 40 and so on, without rounding.
        visual.setSize(QSize(40, 122));
        visual.start(&controller);
        run();
    }
};

// The colour in the middle of a cell's upper part, clear of text and diagonals.
QColor tpdvCellFill(const QImage &image, int cell, int cells)
{
    // The column's own boundary formula: in an image 122 high, cell 1 of 6 starts at 120 * 1 / 6 =
    // 20 and is sampled at row 22, two below the black boundary line.
    const int top = (image.height() - 2) * cell / cells;
    return QColor(image.pixel(image.width() / 2, top + 2));
}

// Whether the cell's two diagonals cross in its middle.
bool tpdvCellCrossed(const QImage &image, int cell, int cells)
{
    const int top = (image.height() - 2) * cell / cells;
    const int bottom = (image.height() - 2) * (cell + 1) / cells;
    const QColor fill = tpdvCellFill(image, cell, cells);
    // A short-circuited cell is filled black, so its middle is black without any diagonals; the
    // check of the fill keeps it from counting as crossed.
    return fill != QColor(Qt::black) && QColor(image.pixel(image.width() / 2, (top + bottom) / 2)) == QColor(Qt::black);
}

// Whether a pixel of the cell's inside is near the colour (the text's, which differs from
// the fill).
bool tpdvCellHas(const QImage &image, int cell, int cells, const QColor &color)
{
    const int top = (image.height() - 2) * cell / cells;
    const int bottom = (image.height() - 2) * (cell + 1) / cells;
    // The margins keep the black boundary lines out of the search, where they would pass for black
    // text. Cell 0 of an image 122 high is searched from row 2 to row 18.
    for (int y = top + 2; y < bottom - 1; ++y) {
        for (int x = 2; x < image.width() - 3; ++x) {
            // Glyph edges are smoothed: near the colour counts.
            const QColor pixel(image.pixel(x, y));
            // The three channel differences are summed. The fills that are tested for text lie far
            // beyond the limit: white against (0, 118, 236) gives 255 + 137 + 19 = 411, so a plain
            // fill can't pass for text.
            if (qAbs(pixel.red() - color.red()) + qAbs(pixel.green() - color.green())
                    + qAbs(pixel.blue() - color.blue())
                < 120)
                return true;
        }
    }
    return false;
}

// grab() renders the widget without it being shown on a screen, so the pixel tests need no visible
// window.
QImage tpdvPaint(QWidget *widget)
{
    return widget->grab().toImage();
}

} // namespace

// The first half drives the device through TpdvPlant: change the provider, call tick(), then look
// at bindings, values and writes. The second half checks the column, partly as a bare
// VisTPdvWidget with values set by hand and partly through VisTPdv fed by the device. Raw sensor
// values are tenths of a degree throughout.
class TestEqTPDV : public QObject
{
    Q_OBJECT
private slots:
    // The registry must be filled before the tests that look a class up by name with
    // findComponentClass().
    void initTestCase() { registerComponentClasses(); }
    void init() { WemClock::useTestClock(); }
    // Qt Test calls this after a failed test as well, so the test clock doesn't stay in force
    // behind it.
    void cleanup() { WemClock::useRealClock(); }

    // --- The device ---

    void deviceReadsItsTags()
    {
        TpdvPlant p;
        QVERIFY(findComponentClass("EqTPDV"));
        p.tick();
        QCOMPARE(p.device->tagBase(), QStringLiteral("Line.K1"));
        QCOMPARE(p.device->sensorBinding(0)->value, 100);
        QCOMPARE(p.device->sensorBinding(5)->value, 150);
        // Six sensors have the indices 0 to 5; the first index past them gives null instead of a
        // binding, so callers must check.
        QVERIFY(!p.device->sensorBinding(6));
        QCOMPARE(p.device->ageBinding().value, 5);
        QCOMPARE(p.device->errorBinding().value, 0);
        QCOMPARE(p.device->stateBinding().value, 2);
        QCOMPARE(p.device->valueBinding().value, 17);
        QVERIFY(p.device->problems(0).isEmpty());
    }

    void sensorValuesStayInsideTheArray_data()
    {
        QTest::addColumn<int>("sensors");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("result");
        // `written` is the whole part of the buffer that the call may change; its length also
        // tells the test where the untouched guards begin.
        QTest::addColumn<QVector<float>>("written");
        QTest::newRow("as many as the device has") << 3 << 3 << 1 << QVector<float>{100, 110, 120};
        QTest::newRow("fewer asked than the device has") << 6 << 2 << 1 << QVector<float>{100, 110};
        // The call fills what the caller asked for, not what the device has: two real values, then
        // -10000 twice, which the column paints as out of range.
        QTest::newRow("more asked: fillers") << 2 << 4 << 1 << QVector<float>{100, 110, -10000, -10000};
        // A count of zero or less returns 0 and writes nothing, which differs from the -1 given
        // while a sensor tag is missing.
        QTest::newRow("none asked") << 6 << 0 << 0 << QVector<float>{};
        QTest::newRow("negative count") << 6 << -3 << 0 << QVector<float>{};
    }

    void sensorValuesStayInsideTheArray()
    {
        QFETCH(int, sensors);
        QFETCH(int, count);
        QFETCH(int, result);
        QFETCH(QVector<float>, written);
        TpdvPlant p(sensors);
        p.tick();
        // Guards after the caller's part must survive.
        QVector<float> buffer(qMax(count, 0) + 4, 777.0f);
        // The buffer is four longer than asked. For "more asked" it has 8 entries: 100, 110 and
        // two fillers, then four times 777, where any overrun would show.
        QCOMPARE(p.device->sensorValues(count, buffer.data()), result);
        QCOMPARE(buffer.mid(0, written.size()), written);
        QCOMPARE(buffer.mid(written.size()), QVector<float>(buffer.size() - written.size(), 777.0f));
        // A null buffer is refused with 0 even though the count is valid and the sensors are
        // bound.
        QCOMPARE(p.device->sensorValues(3, nullptr), 0);
    }

    void sensorValuesRefusedWhileATagIsMissing()
    {
        // Six sensors with five served: T5 is the missing one.
        TpdvPlant p(6, 5);
        QVector<float> buffer(6, 777.0f);
        // Before the first refresh nothing was found.
        QCOMPARE(p.device->sensorValues(6, buffer.data()), -1);
        p.tick();
        QCOMPARE(p.device->sensorValues(6, buffer.data()), -1);
        // The refusal is all or nothing: five sensors were found, yet none of their values reached
        // the buffer, so a caller keeps what it had.
        QCOMPARE(buffer, QVector<float>(6, 777.0f));
        // Sought again at every refresh.
        p.provider.addTag(QStringLiteral("Line.K1.T5"), IWemCurrentTag::TagInt, 42);
        p.tick();
        QCOMPARE(p.device->sensorValues(6, buffer.data()), 1);
        QCOMPARE(buffer.last(), 42.0f);

        // A device that was never started answers like one with a missing tag.
        EqTPDV idle;
        QCOMPARE(idle.sensorValues(6, buffer.data()), -1);
    }

    void blockingGoesThroughTheDeviceProtocol()
    {
        TpdvPlant p;
        p.tick();
        QVERIFY(!p.device->isBlocked());
        p.provider.setValue(QStringLiteral("Line.K1_Blok"), 1);
        // A value set in the provider reaches the binding at the next refresh, not at once.
        p.tick();
        QVERIFY(p.device->isBlocked());

        // Queued, then written after the read of the next refresh, once.
        p.device->sendBlock(0);
        QVERIFY(p.provider.writesTo(QStringLiteral("Line.K1_Blok")).isEmpty());
        p.tick();
        QCOMPARE(p.provider.writesTo(QStringLiteral("Line.K1_Blok")), QList<int>{0});
        p.tick();
        // A second refresh adds no further entry, so the queue was emptied by the first write.
        QCOMPARE(p.provider.writesTo(QStringLiteral("Line.K1_Blok")), QList<int>{0});

        // A provider that is not ready: the bindings reset, the queued write dropped.
        p.device->sendBlock(1);
        p.provider.setReady(false);
        p.tick();
        // While the provider is not ready the device reads as not blocked, although the tag still
        // holds 1.
        QVERIFY(!p.device->isBlocked());
        p.provider.setReady(true);
        p.tick();
        QCOMPARE(p.provider.writesTo(QStringLiteral("Line.K1_Blok")), QList<int>{0});
        // The tag still reads 1 after the write of 0: the test provider records writes without
        // changing the value. The list above is unchanged, so this 1 comes from setValue(), not
        // from the dropped sendBlock(1).
        QVERIFY(p.device->isBlocked());
    }

    void lostDeviceTagsAreReported()
    {
        // The sensors, the age and the error flag give no rows; the device tags do, in
        // the order state, value, blocking.
        TpdvPlant p(6, 3, {"Line.K1_Sost", "Line.K1_Blok", "Line.K1.Time", "Line.SYSTEM.ErrorFlag"});
        // Before the first refresh nothing has been sought, so nothing counts as lost yet.
        QVERIFY(p.device->problems(0).isEmpty());
        p.tick();
        // The value tag is served and so has no row. T3 to T5, the age and the error flag are
        // missing too, yet give none.
        const QStringList lost{"Line.K1_Sost|Тэг потерян", "Line.K1_Blok|Тэг потерян"};
        QCOMPARE(tpdvProblemTags(p.device->problems(0)), lost);
        QCOMPARE(tpdvProblemTags(p.device->problems(3)), lost);
        // The lost tags show for the arguments 0 and 3 but not for 2; the missing provider in the
        // next test is the reverse for 2 and 3.
        QVERIFY(p.device->problems(2).isEmpty());
        // A write to a lost tag never goes out.
        p.device->sendBlock(1);
        p.tick();
        QVERIFY(p.provider.writes().isEmpty());
    }

    void withoutProviderEverythingResets()
    {
        TpdvPlant p(6, 6, {}, false);
        p.tick();
        QCOMPARE(tpdvProblemTags(p.device->problems(2)), QStringList{"|не указан DataProvider"});
        QVERIFY(p.device->problems(3).isEmpty());
        // A negative index marks a binding that is tied to no tag.
        QVERIFY(p.device->ageBinding().index < 0);
        QVERIFY(p.device->errorBinding().index < 0);
        QVERIFY(p.device->stateBinding().index < 0);
        // The column: age and flag unknown, every cell red and crossed out.
        const QImage image = tpdvPaint(p.visual.widget());
        for (int cell = 0; cell < 6; ++cell) {
            // An unknown age alone would paint white and an out-of-range value yellow; red shows
            // that the unknown error flag goes before both.
            QCOMPARE(tpdvCellFill(image, cell, 6), QColor(Qt::red));
            QVERIFY(tpdvCellCrossed(image, cell, 6));
        }
    }

    void deviceCopiesItsSettings()
    {
        EqTPDV device;
        device.setSensorCount(4);
        device.setTagName(QStringLiteral("P7"));
        EqTPDV copy;
        device.copyContentTo(&copy);
        QCOMPARE(copy.sensorCount(), 4);
        QCOMPARE(copy.tagName(), QStringLiteral("P7"));
        // Nothing here sets the type, so Termo5 is what a new device starts with.
        QCOMPARE(copy.pdvType(), EqTPDV::Termo5);
    }

    // --- The column ---

    void cellTexts_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<float>("precision");
        QTest::addColumn<QString>("text");
        // The column cuts off toward zero: 21.5 becomes 21, padded to three characters, and -15.9
        // in the next row becomes -15, not -16.
        QTest::newRow("truncated toward zero") << 215 << 1.0f << " 21";
        QTest::newRow("negative truncated toward zero") << -159 << 1.0f << "-15";
        QTest::newRow("below -15") << -160 << 1.0f << "-16";
        // The two ends of the scale replace the number by a word: -50.0 reads as a short circuit,
        // 120.0 and above as an open circuit.
        QTest::newRow("short circuit") << -500 << 1.0f << "КЗ";
        QTest::newRow("open circuit at 120") << 1200 << 1.0f << "ОБР";
        QTest::newRow("open circuit above") << 1201 << 1.0f << "ОБР";
        QTest::newRow("half step") << 215 << 0.5f << "21.5";
        // 21.7 / 0.5 = 43.4, cut to 43 steps, gives 21.5. The step also sets the decimals: one for
        // 0.5, two for 0.05.
        QTest::newRow("half step truncates") << 217 << 0.5f << "21.5";
        QTest::newRow("fine step") << 217 << 0.05f << "21.70";
        // Without a positive step the value is rounded to a whole number instead of cut: 21.7
        // gives 22 here, and 21.4 in the next row gives 21.
        QTest::newRow("no step") << 217 << 0.0f << " 22";
        QTest::newRow("negative step") << 214 << -1.0f << " 21";
    }

    void cellTexts()
    {
        QFETCH(int, raw);
        QFETCH(float, precision);
        QFETCH(QString, text);
        QCOMPARE(VisTPdvWidget::cellText(raw / 10.0f, precision), text);
    }

    void cellsPaintByTheirRules_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("errorFlag");
        QTest::addColumn<int>("age");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<bool>("crossed");
        QTest::addColumn<QColor>("text");
        // A default QColor is invalid, and isValid() in the test then skips the search for text.
        const QColor none; // no text to look for
        QTest::newRow("temperature") << 215 << 0 << 0 << QColor(255, 227, 34) << false << QColor(Qt::black);
        QTest::newRow("white text below -15") << -160 << 0 << 0 << QColor(0, 118, 236) << false << QColor(Qt::white);
        QTest::newRow("short circuit") << -500 << 0 << 0 << QColor(Qt::black) << false << QColor(Qt::white);
        QTest::newRow("open circuit on the white top step") << 1200 << 0 << 0 << QColor(Qt::white) << false
                                                            << QColor(Qt::black);
        QTest::newRow("above the scale") << 1201 << 0 << 0 << QColor(Qt::white) << false << QColor(Qt::black);
        QTest::newRow("out of range") << 10000 << 0 << 0 << QColor(Qt::yellow) << true << none;
        // The error flag goes before the range: the same cell without the flag would be yellow.
        QTest::newRow("out of range with the flag") << -10000 << 1 << 0 << QColor(Qt::red) << true << none;
        QTest::newRow("error flag") << 215 << 1 << 0 << QColor(Qt::red) << true << none;
        QTest::newRow("flag unknown") << 215 << -1 << 0 << QColor(Qt::red) << true << none;
        // No fresh time is set in this test, so 1800 is the widget's default, and the limit itself
        // still counts as fresh.
        QTest::newRow("age at the limit is fresh") << 215 << 0 << 1800 << QColor(255, 227, 34) << false
                                                   << QColor(Qt::black);
        // A stale cell loses its colour but keeps its text and is not crossed out. An unknown age,
        // -1, is treated the same way.
        QTest::newRow("stale") << 215 << 0 << 1801 << QColor(Qt::white) << false << QColor(Qt::black);
        QTest::newRow("age unknown") << 215 << 0 << -1 << QColor(Qt::white) << false << QColor(Qt::black);
    }

    void cellsPaintByTheirRules()
    {
        QFETCH(int, raw);
        QFETCH(int, errorFlag);
        QFETCH(int, age);
        QFETCH(QColor, fill);
        QFETCH(bool, crossed);
        QFETCH(QColor, text);
        VisTPdvWidget widget;
        widget.resize(40, 122);
        // The count comes before the writes through valueData(), so that six entries are there to
        // be written.
        widget.setSensorCount(6);
        for (int i = 0; i < 6; ++i)
            widget.valueData()[i] = float(raw);
        widget.setErrorFlag(errorFlag);
        widget.setAge(age);
        const QImage image = tpdvPaint(&widget);
        for (int cell = 0; cell < 6; ++cell) {
            QCOMPARE(tpdvCellFill(image, cell, 6), fill);
            QCOMPARE(tpdvCellCrossed(image, cell, 6), crossed);
            if (text.isValid())
                QVERIFY(tpdvCellHas(image, cell, 6, text));
        }
    }

    void scaleHasAWhiteTop()
    {
        VisTPdvWidget widget;
        QCOMPARE(widget.scale().size(), 21);
        QCOMPARE(widget.scale().first()->bound(), -50.0f);
        QCOMPARE(widget.scale().last()->bound(), 120.0f);
        QCOMPARE(widget.scale().last()->color(), QColor(255, 255, 255));
        QCOMPARE(widget.scaleColor(-15.0f), QColor(0, 118, 236)); // ties to the lower step
        // No step lies between 70 and the top one at 120, so 70.5 already takes the white.
        QCOMPARE(widget.scaleColor(70.5f), QColor(Qt::white));
        QVERIFY(!ColorSchemItem().color().isValid());
    }

    void cellBoundariesOfTheDefaultColumn()
    {
        VisTPdvWidget widget;
        QCOMPARE(widget.size(), QSize(20, 50));
        QCOMPARE(widget.sensorCount(), 6);
        // Every cell starts out of range: yellow, crossed out.
        const QImage image = tpdvPaint(&widget);
        // (50 - 2) / 6 = 8 rows a cell puts the boundaries on 0, 8 and so on to 48; row 49, left
        // over below the last cell, is black too.
        for (int row : {0, 8, 16, 24, 32, 40, 48, 49})
            QCOMPARE(QColor(image.pixel(10, row)), QColor(Qt::black));
        // Rows next to a boundary are used because the diagonals are still near the sides there;
        // in the middle of a cell they would cross column 10.
        for (int row : {1, 7, 9, 15, 41, 47})
            QCOMPARE(QColor(image.pixel(10, row)), QColor(Qt::yellow));
    }

    void visualShowsTheDeviceTopDown()
    {
        TpdvPlant p;
        const QImage before = tpdvPaint(p.visual.widget());
        QCOMPARE(tpdvCellFill(before, 0, 6), QColor(Qt::yellow));
        p.tick();
        // The values stay in sensor order, sensor 0 first; the reversal to top-down happens in the
        // painting.
        QCOMPARE(p.visual.columnWidget()->values(), (QVector<float>{100, 110, 120, 130, 140, 150}));
        const QImage image = tpdvPaint(p.visual.widget());
        // Sensor 5 (15.0) on top: the step of 15; sensor 0 (10.0) at the bottom: of 10.
        QCOMPARE(tpdvCellFill(image, 0, 6), QColor(145, 255, 145));
        QCOMPARE(tpdvCellFill(image, 5, 6), QColor(0, 240, 0));
    }

    void visualWithMoreCellsThanSensors()
    {
        TpdvPlant p(4, 4);
        p.tick();
        QCOMPARE(p.visual.columnWidget()->values(), (QVector<float>{100, 110, 120, 130, -10000, -10000}));
        const QImage image = tpdvPaint(p.visual.widget());
        // Sensors 4 and 5 don't exist and their fillers are painted on top; cell 2 is sensor 3
        // with its real 13.0.
        for (int cell : {0, 1}) {
            QCOMPARE(tpdvCellFill(image, cell, 6), QColor(Qt::yellow));
            QVERIFY(tpdvCellCrossed(image, cell, 6));
        }
        QVERIFY(!tpdvCellCrossed(image, 2, 6));
    }

    void deviceWithMoreSensorsThanCells()
    {
        // The column takes its six cells' worth; the device's seventh and eighth stay out.
        TpdvPlant p(8, 8);
        p.tick();
        QCOMPARE(p.visual.columnWidget()->values(), (QVector<float>{100, 110, 120, 130, 140, 150}));
    }

    // A count changed while the work runs counts from the next start; the column keeps
    // following the sensors bound at this one.
    void sensorCountChangedWhileRunningKeepsTheColumnLive_data()
    {
        QTest::addColumn<int>("changedTo");
        QTest::newRow("more") << 6;
        QTest::newRow("fewer") << 2;
    }
    void sensorCountChangedWhileRunningKeepsTheColumnLive()
    {
        QFETCH(int, changedTo);
        // Six tags are served for four sensors, so that in the "more" row T4 and T5 would be found
        // if the new count took effect at once.
        TpdvPlant p(4, 6);
        p.tick();
        p.device->setSensorCount(changedTo);
        p.provider.setValue(QStringLiteral("Line.K1.T0"), 55);
        p.tick();
        // The changed T0 proves that the column is still live; the four bound sensors and two
        // fillers are the same for both rows.
        QCOMPARE(p.visual.columnWidget()->values(), (QVector<float>{55, 110, 120, 130, -10000, -10000}));
    }

    void visualKeepsItsValuesWhileASensorIsMissing()
    {
        TpdvPlant p(6, 5, {"Line.K1.Time"});
        // A value the provider never serves, set before the refresh, so that an overwrite would
        // show.
        p.visual.columnWidget()->valueData()[0] = 215;
        p.tick();
        // Age and flag are taken over; the values stay.
        QCOMPARE(p.visual.columnWidget()->age(), -1);
        QCOMPARE(p.visual.columnWidget()->errorFlag(), 0);
        QCOMPARE(p.visual.columnWidget()->values().first(), 215.0f);
    }

    void visualSettings()
    {
        VisTPdv visual;
        QVERIFY(findComponentClass("VisTPdv"));
        visual.setSensorCount(0);
        // A count below one is raised to one, so the column always has a cell.
        QCOMPARE(visual.sensorCount(), 1);
        visual.setSensorCount(-4);
        QCOMPARE(visual.columnWidget()->values(), QVector<float>{10000});
        WemUnit unit;
        QVERIFY(visual.canBeChildOf(&unit, 0));
        VisTPdv other;
        QVERIFY(!visual.canBeChildOf(&other, 0));
        QVERIFY(visual.problems(0).isEmpty());

        EqTPDV device;
        visual.setSensorCount(4);
        visual.setFreshTime(60);
        visual.setPrecision(0.5f);
        visual.setSize(QSize(30, 80));
        visual.setPos(QPoint(7, 9));
        visual.setEquipment(WemLink(&device));
        VisTPdv copy;
        visual.copyContentTo(&copy);
        QCOMPARE(copy.sensorCount(), 4);
        QCOMPARE(copy.freshTime(), 60);
        QCOMPARE(copy.precision(), 0.5f);
        QCOMPARE(copy.size(), QSize(30, 80));
        QCOMPARE(copy.pos(), QPoint(7, 9));
        // The copy links to the same device; the device itself is not copied.
        QCOMPARE(copy.equipment().object(), &device);

        // A link to anything but a thermo-suspension gives no device.
        ProcessController controller;
        copy.setEquipment(WemLink(&other));
        copy.start(&controller);
        QVERIFY(!copy.device());
        copy.refreshState();
        // Refreshing without a device leaves the four cells at their starting value of 10000.
        QCOMPARE(copy.columnWidget()->values(), QVector<float>(4, 10000));
    }

    void clickEmitsShowOptionsAndActivated()
    {
        VisTPdv visual;
        QSignalSpy options(&visual, &VisTPdv::showOptions);
        QSignalSpy activated(&visual, &VisBase::activated);
        // The click goes to the inner widget while both signals are watched on the component, so
        // this covers the forwarding too.
        QTest::mouseClick(visual.widget(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(options.count(), 1);
        QCOMPARE(activated.count(), 1);
    }
};

// The tests create and grab widgets, so the application object this macro sets up must exist
// first.
QTEST_MAIN(TestEqTPDV)
#include "tst_eqtpdv.moc"
