/*
 * Checks a sensor symbol on a plant picture: the colours it paints for each state, its blinking,
 * the outline each style gives, and how its properties, copy and mouse release behave. State tests
 * mostly go through SensorPicture, which puts a value on a tag, ticks the plant so that the sensor
 * reads it and the symbol refreshes, and then compares pixels grabbed from the widget. Blink order
 * and simple shapes are tested on a bare VisMdtaWidget without a plant. Blinking follows
 * WemClock::advance(), so half periods pass without real waiting.
 */
#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "core/wemclock.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/testequipment.h"
#include "visual/vismdta.h"
#include "visual/vismdtawidget.h"

namespace {

const QString sost = QStringLiteral("Line.TESTS_K1_Sost");

// Every call renders the widget afresh, even if it was never shown, so two calls around a clock
// step see two blink phases. QColor built from a raw pixel drops the alpha, which lets the result
// compare equal to a plain Qt colour.
QColor pixel(QWidget *widget, int x, int y)
{
    return QColor(widget->grab().toImage().pixel(x, y));
}

// A sensor symbol bound to a test sensor of a running plant; the sensor's state is the
// value of its "_Sost" tag.
struct SensorPicture : EquipmentPlant
{
    // Declared before the symbol: members are destroyed in reverse order, so the symbol goes
    // before the plant base it is linked into.
    TestSensor *sensor = add(new TestSensor);
    VisMdta visual;

    // With bind false the symbol starts without any link while the plant still holds the sensor.
    // Tag, link and size are all in place before start() and run().
    explicit SensorPicture(int state = 0, bool bind = true)
    {
        provider.addTag(sost, IWemCurrentTag::TagInt, state);
        if (bind)
            visual.setEquipment(WemLink(sensor));
        visual.setSize(QSize(20, 20));
        visual.start(&controller);
        run();
    }
    // The next refresh shows the new state.
    void setState(int state)
    {
        provider.setValue(sost, state);
        tick();
    }
    QWidget *widget() { return visual.widget(); }
    // On the 20x20 symbol (10, 10) is well inside the shape, while (0, 10) touches the left edge
    // halfway down, where both a rectangle and an ellipse have their outline.
    QColor fill() { return pixel(widget(), 10, 10); }
    QColor outline() { return pixel(widget(), 0, 10); }
};

} // namespace

class TestVisMdta : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerComponentClasses(); }

    // --- The state on the screen ---

    void stateColoursAndBlinking_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QColor>("fillOff");
        QTest::addColumn<QColor>("outlineOff");
        QTest::addColumn<QColor>("fillOn");
        QTest::addColumn<QColor>("outlineOn");
        QTest::addColumn<bool>("blinks");
        const QColor cyan(Qt::cyan), yellow(Qt::yellow), black(Qt::black), red(Qt::red), gray(Qt::darkGray);
        QTest::newRow("0 at rest") << 0 << cyan << black << cyan << black << false;
        QTest::newRow("1 active") << 1 << yellow << black << yellow << black << false;
        QTest::newRow("2 alarm is steady") << 2 << cyan << black << cyan << black << false;
        QTest::newRow("3 signalling alarm blinks the fill") << 3 << yellow << black << red << black << true;
        QTest::newRow("4 fault blinks the outline") << 4 << yellow << black << yellow << gray << true;
        QTest::newRow("5 other") << 5 << black << black << black << black << false;
        // Only the painting falls back to rest: state() still has to report 9, as the test
        // compares it with the row's own number.
        QTest::newRow("unknown as at rest") << 9 << cyan << black << cyan << black << false;
    }

    void stateColoursAndBlinking()
    {
        QFETCH(int, state);
        QFETCH(QColor, fillOff);
        QFETCH(QColor, outlineOff);
        QFETCH(QColor, fillOn);
        QFETCH(QColor, outlineOn);
        QFETCH(bool, blinks);
        SensorPicture plant;
        // The fixture starts at 0 and changes to the row's state afterwards, so a blinking row
        // begins with its "off" colours.
        plant.setState(state);
        QCOMPARE(plant.visual.sensorWidget()->state(), state);
        QCOMPARE(plant.visual.sensorWidget()->isBlinking(), blinks);
        QCOMPARE(plant.fill(), fillOff);
        QCOMPARE(plant.outline(), outlineOff);
        // 500 ms is half a blink period: state 3 goes from yellow to red here and back to yellow
        // after the next step. Steady rows have equal colours in both halves, which proves that
        // time changes nothing for them.
        WemClock::advance(500);
        QCOMPARE(plant.fill(), fillOn);
        QCOMPARE(plant.outline(), outlineOn);
        WemClock::advance(500);
        QCOMPARE(plant.fill(), fillOff);
        QCOMPARE(plant.outline(), outlineOff);
    }

    void blinkStopsAndRestartsKeepingItsPhase()
    {
        VisMdtaWidget w;
        w.resize(20, 20);
        w.setState(3);
        WemClock::advance(300);
        w.setState(3); // the same state again does not restart the timer
        // 300 + 200 ms make up the half period counted from the first setState(3). Had the second
        // call restarted the timer, only 200 ms would have passed and the fill would still be
        // yellow.
        WemClock::advance(200);
        QCOMPARE(pixel(&w, 10, 10), QColor(Qt::red));

        w.setState(1);
        QVERIFY(!w.isBlinking());
        QCOMPARE(pixel(&w, 10, 10), QColor(Qt::yellow));
        WemClock::advance(1000);
        QVERIFY(w.blinkPhase()); // stopping leaves the phase where it was
        QCOMPARE(pixel(&w, 10, 10), QColor(Qt::yellow));

        w.setState(4);
        QVERIFY(w.isBlinking());
        // The phase was left on, so the outline is gray at once, without waiting for a first 500
        // ms.
        QCOMPARE(pixel(&w, 0, 10), QColor(Qt::darkGray));
        w.setState(3); // from one blinking state to the other the timer goes on
        WemClock::advance(500);
        QCOMPARE(pixel(&w, 10, 10), QColor(Qt::yellow));
        QCOMPARE(pixel(&w, 0, 10), QColor(Qt::black));
    }

    void startShowsRestUntilTheFirstRefresh()
    {
        VisMdta visual;
        // A new symbol stands in state 1, which is why the shape tests find a yellow fill without
        // setting a state. start() resets it to 0 even when it gets no controller.
        QCOMPARE(visual.sensorWidget()->state(), 1);
        visual.start(nullptr);
        QCOMPARE(visual.sensorWidget()->state(), 0);
    }

    void withoutSensorTheSymbolKeepsItsState_data()
    {
        QTest::addColumn<bool>("linkToMachine");
        QTest::newRow("no link") << false;
        QTest::newRow("link to a machine") << true;
    }

    void withoutSensorTheSymbolKeepsItsState()
    {
        QFETCH(bool, linkToMachine);
        // The tag holds 1, so a symbol that did reach the sensor would turn yellow; cyan shows
        // that it stayed in the rest state set by start().
        SensorPicture plant(1, false);
        if (linkToMachine) {
            auto *machine = plant.add(new TestMachine, "M1");
            plant.visual.setEquipment(WemLink(machine));
            // The fixture has already started the symbol unlinked, so it is started again now that
            // the machine is linked.
            plant.visual.start(nullptr);
        }
        QVERIFY(!plant.visual.sensor());
        plant.tick(3);
        QCOMPARE(plant.visual.sensorWidget()->state(), 0);
        QCOMPARE(plant.fill(), QColor(Qt::cyan));
    }

    void stopKeepsTheSensor()
    {
        SensorPicture plant(1);
        plant.tick();
        plant.visual.workStop();
        QCOMPARE(plant.visual.sensor(), plant.sensor);
        plant.provider.setValue(sost, 5);
        plant.tick(); // the sensor reads it
        // After workStop() the refresh is called by hand. It still finds the sensor through the
        // kept link, and the yellow of 1 gives way to the black of 5.
        plant.visual.refreshState();
        QCOMPARE(plant.fill(), QColor(Qt::black));
    }

    // --- Shapes ---

    void shapeByStyle_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("cornerFilled");
        QTest::newRow("rectangle") << int(VisMdta::Rectangle) << true;
        QTest::newRow("ellipse") << int(VisMdta::Ellipse) << false;
        QTest::newRow("unknown style draws an ellipse") << 7 << false;
    }

    void shapeByStyle()
    {
        QFETCH(int, style);
        QFETCH(bool, cornerFilled);
        VisMdtaWidget w;
        w.resize(20, 20);
        w.setStyle(style);
        QCOMPARE(pixel(&w, 10, 10), QColor(Qt::yellow));
        // (2, 2) is about 11 pixels from the centre of the 20x20 widget: inside the rectangle, but
        // outside an ellipse of radius 10.
        QCOMPARE(pixel(&w, 2, 2) == QColor(Qt::yellow), cornerFilled);
    }

    void rayStyleGeometry()
    {
        // The circle takes the full height as its diameter, and the rays use the width left over
        // on the right.
        const VisMdtaWidget::RayShape shape = VisMdtaWidget::rayShape(QSize(40, 20));
        QCOMPARE(shape.circle, QRect(0, 0, 20, 20));
        QCOMPARE(shape.rays[0], QLine(25, 10, 38, 10));
        QCOMPARE(shape.rays[1], QLine(25, 8, 38, 0));
        QCOMPARE(shape.rays[2], QLine(25, 12, 38, 19));

        // The painting follows it: a filled circle, a gap, and three black rays.
        VisMdta visual;
        visual.setStyle(VisMdta::EllipseRay);
        visual.setSize(QSize(40, 20));
        const QImage image = visual.widget()->grab().toImage();
        QCOMPARE(QColor(image.pixel(10, 10)), QColor(Qt::yellow));
        QCOMPARE(QColor(image.pixel(0, 10)), QColor(Qt::black));
        QVERIFY(QColor(image.pixel(22, 10)) != QColor(Qt::black));
        QVERIFY(QColor(image.pixel(22, 10)) != QColor(Qt::yellow));
        QCOMPARE(QColor(image.pixel(31, 10)), QColor(Qt::black));
        // The samples at x = 31 are six pixels along the rays. The upper one climbs from 8 to 0
        // over 13 pixels, so it is near y = 4; the lower one drops from 12 to 19 and is near y =
        // 15. At y = 7 lies the space between two rays.
        QCOMPARE(QColor(image.pixel(31, 4)), QColor(Qt::black));
        QCOMPARE(QColor(image.pixel(31, 15)), QColor(Qt::black));
        QVERIFY(QColor(image.pixel(31, 7)) != QColor(Qt::black));
        QVERIFY(QColor(image.pixel(39, 10)) != QColor(Qt::black));
    }

    // --- Stored properties, copy, clicks ---

    void propertiesLiveInTheWidget()
    {
        VisMdta visual;
        QCOMPARE(visual.size(), QSize(10, 10));
        QCOMPARE(visual.style(), VisMdta::Rectangle);
        // setProperty() returns true only for a property declared in the class; a misspelt name
        // would create a dynamic one and return false.
        QVERIFY(visual.setProperty("style", QVariant::fromValue(VisMdta::EllipseRay)));
        QVERIFY(visual.setProperty("size", QSize(40, 20)));
        QVERIFY(visual.setProperty("pos", QPoint(7, 9)));
        QCOMPARE(visual.sensorWidget()->style(), 2);
        QCOMPARE(visual.widget()->size(), QSize(40, 20));
        QCOMPARE(visual.widget()->pos(), QPoint(7, 9));
        QCOMPARE(visual.property("style").value<VisMdta::SensorStyle>(), VisMdta::EllipseRay);
        QCOMPARE(visual.property("pos").toPoint(), QPoint(7, 9));
    }

    void copyTakesSizeStyleAndLink()
    {
        EquipmentPlant plant;
        auto *sensor = plant.add(new TestSensor);
        VisMdta source;
        source.setSize(QSize(40, 20));
        source.setStyle(VisMdta::EllipseRay);
        source.setPos(QPoint(3, 4));
        source.setEquipment(WemLink(sensor));
        VisMdta target;
        source.copyContentTo(&target);
        QCOMPARE(target.size(), QSize(40, 20));
        QCOMPARE(target.style(), VisMdta::EllipseRay);
        QCOMPARE(target.pos(), QPoint(3, 4));
        // The copied link leads to the same sensor object; the sensor itself is not duplicated.
        QCOMPARE(target.equipment().object(), sensor);
    }

    void releaseAsksForOptions()
    {
        VisMdta visual;
        QSignalSpy activated(&visual, &VisBase::activated);
        QSignalSpy options(&visual, &VisMdta::showOptions);
        // No press is sent first, so both signals have to come from the release alone.
        QTest::mouseRelease(visual.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QCOMPARE(activated.count(), 1);
        QCOMPARE(options.count(), 1);
    }
};

// The moc output must be included after the class, because Q_OBJECT is used in a .cpp file.
WEM_TEST_MAIN(TestVisMdta)
#include "tst_vismdta.moc"
