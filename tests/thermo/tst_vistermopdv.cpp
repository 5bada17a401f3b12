// The suspension column paints a module's suspension in the scale's colours, the last
// sensor on top, and shows "no source" wherever there is nothing to read.

#include "tests/support/equipmentplant.h"
#include "tests/support/wemtest.h"

#include "app/wemunit.h"
#include "core/classregistry.h"
#include "core/wemclock.h"
#include "thermo/eqtermombst5.h"
#include "thermo/eqtermosk.h"
#include "thermo/termoformat.h"
#include "thermo/termovalue.h"
#include "thermo/vistermopdv.h"
#include "thermo/vistermopdvwidget.h"

#include <QSignalSpy>

namespace {

// A silo with one version-5 module "TA": suspension p's sensor s reads 100 * p + 10 * s
// tenths; the visual shows suspension `index`.
struct TermoPdvPlant
{
    // The plant comes first because members are built in the order declared: the silo's
    // initialiser already calls it, and on destruction the visual goes before it.
    EquipmentPlant plant;
    EqTermoSK *silo = plant.addToFolder(new EqTermoSK, QStringLiteral("S1"));
    EqTermoMbST5 *module = new EqTermoMbST5;
    VisTermoPdv visual;

    // Runs the plant but does not tick it, so a test can still look at the column before its first
    // refresh. With bind false the visual is started with no equipment linked.
    explicit TermoPdvPlant(int index, bool bind = true)
    {
        module->setObjectName(QStringLiteral("A"));
        module->setTagPath(QStringLiteral("TA"));
        module->setNames({QStringLiteral("П1"), QStringLiteral("П2")});
        // A QVERIFY here would only leave the constructor and let the test go on with a half-built
        // plant; qFatal ends the run.
        if (!silo->addChild(module))
            qFatal("TermoPdvPlant: the module does not fit in the silo");
        for (int p = 0; p < EqTermoMbST5::suspensionCount; ++p) {
            // Suspension 1, sensor 5 becomes tag TA.PDV1.T5 with 100 + 50 = 150 tenths, which the
            // column shows as 15.0.
            for (int s = 0; s < EqTermoMbST5::sensorsPerSuspension; ++s)
                plant.provider.addTag(QStringLiteral("TA.PDV%1.T%2").arg(p).arg(s), IWemCurrentTag::TagInt,
                                      100 * p + 10 * s);
            plant.provider.addTag(QStringLiteral("TA.PDV%1.Time").arg(p), IWemCurrentTag::TagInt, 0);
        }
        plant.provider.addTag(QStringLiteral("TA.SYSTEM.ErrorFlag"), IWemCurrentTag::TagInt, 0);
        if (bind)
            visual.setEquipment(WemLink(module));
        visual.setIndex(index);
        // 121 is 6 * 20 + 1, so cell i starts at row 20 * i, as termoPdvFill expects, and the last
        // row lies outside the cells.
        visual.setSize(QSize(40, 121));
        visual.start(&plant.controller);
        plant.run();
    }
};

// Cell i from the top of a column of n cells of height c: its fill beside the text.
QColor termoPdvFill(const QImage &image, int cell, int cellHeight)
{
    // Three pixels in from the left and from the cell's top clears the outline. Cell 5 of height
    // 20 is sampled at row 103.
    return QColor(image.pixel(3, cell * cellHeight + 3));
}

} // namespace

class TestVisTermoPdv : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerComponentClasses(); }
    // Qt Test calls init and cleanup around every test function and every data row, so the real
    // clock is back even after a failed check.
    void init() { WemClock::useTestClock(); }
    void cleanup() { WemClock::useRealClock(); }

    void showsTheSuspensionTopDown()
    {
        TermoPdvPlant p(1);
        p.plant.tick();
        QCOMPARE(p.visual.module(), p.module);
        // The values run from sensor 0 upwards, while the cells are painted from the last sensor
        // down: cell 0 shows values()[5].
        QCOMPARE(p.visual.columnWidget()->values(), (QVector<float>{10, 11, 12, 13, 14, 15}));
        // (121 - 1) / 6 = 20 pixels a cell: sensor 5 (15.0) on top, sensor 0 (10.0) below.
        const QImage image = p.visual.widget()->grab().toImage();
        QCOMPARE(termoPdvFill(image, 0, 20), termoScaleColor(15.0f));
        QCOMPARE(termoPdvFill(image, 5, 20), termoScaleColor(10.0f));
        // The two checks above take their expected colour from termoScaleColor itself; this
        // literal pins the scale at one point.
        QCOMPARE(termoScaleColor(15.0f), QColor(145, 255, 145));
    }

    void nothingToReadShowsNoSource_data()
    {
        QTest::addColumn<bool>("bind");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<float>("value");
        // Without a tick nothing has been read, so even a bound module with a valid index gives
        // NoSource.
        QTest::newRow("before the first refresh") << true << 0 << false << TermoValue::NoSource;
        QTest::newRow("without a module") << false << 0 << true << TermoValue::NoSource;
        QTest::newRow("negative index") << true << -1 << true << TermoValue::NoSuspension;
        // A module has 12 suspensions, numbered 0 to 11, so 12 is the first index past the end.
        QTest::newRow("index beyond the module") << true << 12 << true << TermoValue::NoSuspension;
    }

    void nothingToReadShowsNoSource()
    {
        QFETCH(bool, bind);
        QFETCH(int, index);
        QFETCH(bool, refresh);
        QFETCH(float, value);
        TermoPdvPlant p(index, bind);
        if (refresh)
            p.plant.tick();
        QCOMPARE(p.visual.columnWidget()->values(), QVector<float>(6, value));
        QString text;
        QColor textColor, backColor;
        // Only backColor is used below. Taking it from the formatter ties the painted fill to the
        // code's own format rather than to a fixed colour.
        formatTemperature(value, 1.0f, text, textColor, backColor);
        const QImage image = p.visual.widget()->grab().toImage();
        for (int cell = 0; cell < 6; ++cell)
            QCOMPARE(termoPdvFill(image, cell, 20), backColor);
    }

    void workStopForgetsTheModuleAndKeepsTheValues()
    {
        TermoPdvPlant p(0);
        p.plant.tick();
        p.visual.workStop();
        QVERIFY(!p.visual.module());
        // Sensor 1 of suspension 0 reads 10 tenths, so 1.0 is the value from the tick before the
        // stop, not a NoSource code.
        QCOMPARE(p.visual.columnWidget()->values().at(1), 1.0f);
    }

    void defaultColumnGeometry()
    {
        VisTermoPdvWidget widget;
        QCOMPARE(widget.size(), QSize(20, 50));
        widget.setValue(0, 21.0f);
        widget.setValue(6, 99.0f); // beyond the cells: ignored
        const QImage image = widget.grab().toImage();
        const QColor background = widget.palette().color(QPalette::Window);
        // (50 - 1) / 6 = 8: outlines on rows 0, 7, 8, ... 47; rows 48 and 49 untouched, as
        // the last column.
        for (int row : {0, 7, 8, 15, 40, 47})
            QCOMPARE(QColor(image.pixel(2, row)), QColor(Qt::black));
        for (int row : {48, 49})
            QCOMPARE(QColor(image.pixel(2, row)), background);
        // Row 20 lies inside the third cell, rows 16 to 23, away from the horizontal outlines, so
        // black at column 18 can only be the right-hand side line.
        QCOMPARE(QColor(image.pixel(19, 20)), background);
        QCOMPARE(QColor(image.pixel(18, 20)), QColor(Qt::black));
        // Sensor 0 is the lowest cell, rows 40 to 47; column 1 is just inside its left outline.
        QCOMPARE(QColor(image.pixel(1, 45)), termoScaleColor(21.0f));
    }

    void tooSmallAColumnPaintsNothing()
    {
        VisTermoPdvWidget widget;
        // (5 - 1) / 6 is 0, so a cell has no height. The corner pixel would be black if even one
        // outline were drawn.
        widget.resize(20, 5);
        const QImage image = widget.grab().toImage();
        QCOMPARE(QColor(image.pixel(0, 0)), widget.palette().color(QPalette::Window));
    }

    void settings()
    {
        VisTermoPdv visual;
        QVERIFY(findComponentClass("VisTermoPdv"));
        visual.setSensorCount(0);
        QCOMPARE(visual.sensorCount(), 1);
        visual.setSensorCount(-2);
        // A count below 1 is raised to 1, and the values shrink with it to a single NoSource.
        QCOMPARE(visual.columnWidget()->values(), QVector<float>{TermoValue::NoSource});

        QSignalSpy changed(&visual, &VisTermoPdv::indexChanged);
        visual.setIndex(0);
        // The index is 0 from the start, so setting 0 again changes nothing and must not signal.
        QCOMPARE(changed.count(), 0);
        visual.setIndex(3);
        QCOMPARE(changed.count(), 1);

        WemUnit unit;
        QVERIFY(visual.canBeChildOf(&unit, 0));
        QVERIFY(!visual.canBeChildOf(nullptr, 0));
        QVERIFY(visual.problems(0).isEmpty());

        EqTermoMbST5 module;
        visual.setSensorCount(4);
        visual.setPrecision(0.5f);
        visual.setFreshTime(90);
        visual.setSize(QSize(30, 70));
        visual.setPos(QPoint(4, 5));
        visual.setEquipment(WemLink(&module));
        VisTermoPdv copy;
        // The spy is attached before the copying, so it sees the copy's index go from 0 to 3 as
        // exactly one change.
        QSignalSpy copied(&copy, &VisTermoPdv::indexChanged);
        visual.copyContentTo(&copy);
        QCOMPARE(copy.sensorCount(), 4);
        QCOMPARE(copy.precision(), 0.5f);
        QCOMPARE(copy.freshTime(), 90);
        QCOMPARE(copy.size(), QSize(30, 70));
        QCOMPARE(copy.pos(), QPoint(4, 5));
        // The copied link leads to the same module object; the equipment itself is not duplicated.
        QCOMPARE(copy.equipment().object(), &module);
        QCOMPARE(copy.index(), 3);
        QCOMPARE(copied.count(), 1);

        QSignalSpy options(&visual, &VisTermoPdv::showOptions);
        QSignalSpy activated(&visual, &VisBase::activated);
        // A click is a press and a release; together they must give each signal once.
        QTest::mouseClick(visual.widget(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(options.count(), 1);
        QCOMPARE(activated.count(), 1);
    }
};

QTEST_MAIN(TestVisTermoPdv)
#include "tst_vistermopdv.moc"
