/*
 * Checks the regulator display from tag to pixel: values written to a data provider pass through a
 * running EqTRM20x into a VisTRM20x, whose panel shows a number on a state colour.
 * RegulatorDisplay sets up that chain, and the tests change tags, let the plant tick and then
 * compare the reported colour, the grabbed background and the number. The order matters, since a
 * new tag value or setting is seen only after a tick. The remaining tests need no running plant:
 * they cover digit brightness and contrast, stored properties, copying, problem reports and the
 * mouse release.
 */
#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "tests/support/equipmentplant.h"
#include "visual/lcdpanel.h"
#include "visual/vistrm20x.h"

#include <QLCDNumber>

namespace {

const QString pv1 = QStringLiteral("Line.K1LvoP.PV1");
const QString pv2 = QStringLiteral("Line.K1LvoP.PV2");
const QString errorFlag = QStringLiteral("Line.K1SYSTEM.ErrorFlag");
// The two limits are tags as well, so the regulator reads them from the provider like the points.
// The fixture gives it their names through setVOverName and setVBellowName.
const QString maxTag = QStringLiteral("Line.K1Max");
const QString minTag = QStringLiteral("Line.K1Min");

// The share of a widget's pixels that are (nearly) the colour.
double share(QWidget *widget, const QColor &colour)
{
    // The widget must have a size, because its pixel count is the divisor below. A pixel counts
    // when every channel differs by less than 40, which takes in most smoothed edges: for white a
    // channel of 216 still passes (255 - 216 = 39), 215 does not.
    const QImage image = widget->grab().toImage();
    int hits = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40
                && qAbs(c.blue() - colour.blue()) < 40)
                ++hits;
        }
    }
    return double(hits) / (image.width() * image.height());
}

// A regulator display bound to a running regulator: points 1 and 2, limits 10 (min) and
// 100 (max), no error. The regulator finds its tags at the first refresh and reads them
// from the second.
struct RegulatorDisplay : EquipmentPlant
{
    // Members are set up after the EquipmentPlant base, so add() already has a plant to work on.
    // They are destroyed before it, so the display goes while the plant's provider and controller
    // still exist.
    EqTRM20x *regulator = add(new EqTRM20x);
    VisTRM20x visual;

    explicit RegulatorDisplay(int needPoint = 1, bool bind = true)
    {
        // Of the five tags only the two limits are named to the regulator here. Names and tags
        // must both be in place before run(), as the regulator looks its tags up at the first
        // refresh.
        regulator->setVOverName(maxTag);
        regulator->setVBellowName(minTag);
        provider.addTag(pv1, IWemCurrentTag::TagInt, 50);
        provider.addTag(pv2, IWemCurrentTag::TagInt, 60);
        provider.addTag(errorFlag, IWemCurrentTag::TagInt, 0);
        provider.addTag(maxTag, IWemCurrentTag::TagInt, 100);
        provider.addTag(minTag, IWemCurrentTag::TagInt, 10);
        visual.setNeedPoint(needPoint);
        // With bind false the display starts without a regulator, which lets a test check the
        // unbound state or set its own values before linking.
        if (bind)
            visual.setEquipment(WemLink(regulator));
        visual.setSize(QSize(120, 60));
        visual.start(&controller);
        run();
        tick(2);
    }
    // Writes the tag and ticks once. One tick carries the value through the regulator to the
    // display, so a test can compare straight after this call.
    void set(const QString &tag, int value)
    {
        provider.setValue(tag, value);
        tick();
    }
    QLCDNumber *number() { return visual.panel()->number(); }
    // Samples one pixel near the corner of the number, where the background is expected rather
    // than a digit segment.
    QColor background() { return QColor(number()->grab().toImage().pixel(3, 3)); }
};

} // namespace

// A slot whose name ends in _data supplies the rows for the slot of the same name without it. The
// names and types in addColumn must match the QFETCH lines, or the test aborts.
class TestVisTRM20x : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerComponentClasses(); }

    // --- The state colour and the number ---

    void colourAndNumberFollowTheChosenPoint_data()
    {
        QTest::addColumn<int>("needPoint");
        QTest::addColumn<int>("point1");
        QTest::addColumn<int>("point2");
        QTest::addColumn<int>("error");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("shown");

        // none is a default-constructed, invalid QColor: it stands for "no state colour", which
        // the panel paints black.
        const QColor green(Qt::green), magenta(Qt::magenta), blue(Qt::blue), none;
        QTest::newRow("working inside the limits") << 1 << 50 << 60 << 0 << green << 50;
        // The limits are not symmetric: the maximum itself already counts as over, the minimum
        // still as inside. With limits 10 and 100, 100 gives magenta, 10 gives green and 9 gives
        // blue.
        QTest::newRow("at the maximum") << 1 << 100 << 60 << 0 << magenta << 100;
        QTest::newRow("above the maximum") << 1 << 130 << 60 << 0 << magenta << 130;
        QTest::newRow("at the minimum is inside") << 1 << 10 << 60 << 0 << green << 10;
        QTest::newRow("below the minimum") << 1 << 9 << 60 << 0 << blue << 9;
        // The points differ in state on purpose. Point 1 at 150 would give magenta and 150, so
        // green and 60 prove that both colour and number come from point 2.
        QTest::newRow("point 2 inside while point 1 is over") << 2 << 150 << 60 << 0 << green << 60;
        QTest::newRow("point 2 below") << 2 << 50 << 3 << 0 << blue << 3;
        QTest::newRow("point 2 over") << 2 << 50 << 100 << 0 << magenta << 100;
        QTest::newRow("any point but 1 is point 2") << 0 << 50 << 5 << 0 << blue << 5;
        // The error indication gives no state colour and stops the numbers; a limit rule
        // still applies to the last values read.
        QTest::newRow("error inside the limits") << 1 << 50 << 60 << 1 << none << 123;
        QTest::newRow("error above the maximum") << 1 << 200 << 60 << 1 << magenta << 123;
    }

    void colourAndNumberFollowTheChosenPoint()
    {
        QFETCH(int, needPoint);
        QFETCH(int, point1);
        QFETCH(int, point2);
        QFETCH(int, error);
        QFETCH(QColor, colour);
        QFETCH(int, shown);

        // Left unbound so that the display has not yet shown any value. In the error rows the
        // number must therefore still be the initial 123, not a point read earlier.
        RegulatorDisplay plant(needPoint, false);
        // The values go straight to the provider without a tick between them, so the display never
        // sees a half-changed row.
        plant.provider.setValue(pv1, point1);
        plant.provider.setValue(pv2, point2);
        plant.provider.setValue(errorFlag, error);
        plant.visual.setEquipment(WemLink(plant.regulator));
        // The display was first started without a link, so it is started again now that it has a
        // regulator to follow.
        plant.visual.start(nullptr);
        plant.tick();

        QCOMPARE(plant.visual.shownColour(), colour);
        QCOMPARE(plant.background(), colour.isValid() ? colour : QColor(Qt::black));
        QCOMPARE(plant.number()->intValue(), shown);
    }

    void theNumberFollowsEveryRefreshAndHoldsOnError()
    {
        RegulatorDisplay plant;
        QCOMPARE(plant.number()->intValue(), 50);
        plant.set(pv1, 77);
        QCOMPARE(plant.number()->intValue(), 77);

        plant.set(errorFlag, 1);
        // The point changes while the error is on: the number must stay at 77, the last one shown
        // before the error.
        plant.set(pv1, 88);
        QCOMPARE(plant.number()->intValue(), 77);
        QVERIFY(!plant.visual.shownColour().isValid());

        // Only the flag changes here, yet 88 appears. The value that arrived during the error is
        // picked up without point 1 having to change again.
        plant.set(errorFlag, 0);
        QCOMPARE(plant.number()->intValue(), 88);
        QCOMPARE(plant.visual.shownColour(), QColor(Qt::green));
    }

    void theNumberIsTheValueOverTheDivisor()
    {
        RegulatorDisplay plant;
        // 257 over 10 is shown as 25, cut and not rounded to 26. The colour also goes by the
        // divided value, against undivided limits: about 25 lies between 10 and 100 and is green,
        // while the raw 257 would be magenta.
        plant.regulator->setIDecPnt(10);
        plant.set(pv1, 257);
        QCOMPARE(plant.number()->intValue(), 25);
        QCOMPARE(plant.visual.shownColour(), QColor(Qt::green));
    }

    void colourRulesTakeTheConfiguredColours()
    {
        RegulatorDisplay plant;
        plant.visual.setColorOk(QColor("#102030"));
        plant.visual.setColorOver(QColor("#405060"));
        // New colours reach the panel at the next refresh, hence the tick before the comparison.
        plant.tick();
        QCOMPARE(plant.background(), QColor("#102030"));
        plant.set(pv1, 500);
        QCOMPARE(plant.background(), QColor("#405060"));
    }

    void withoutRegulatorThePanelTurnsBlackAndKeepsItsNumber()
    {
        RegulatorDisplay plant(1, false);
        QVERIFY(!plant.visual.regulator());
        QVERIFY(!plant.visual.shownColour().isValid());
        QCOMPARE(plant.background(), QColor(Qt::black));
        // 123 is the number the panel starts with, so nothing has been written to it.
        QCOMPARE(plant.number()->intValue(), 123);
    }

    // A restart that follows the other point must not leave the number on both signals:
    // the second point would then overwrite the first at every refresh.
    void aRestartFollowsOnlyTheNewPoint()
    {
        RegulatorDisplay plant(2);
        QCOMPARE(plant.number()->intValue(), 60);
        plant.visual.workStop();
        plant.visual.setNeedPoint(1);
        plant.visual.start(nullptr);
        plant.tick();
        // Point 2 still holds 60, so a number left on its signal would show 60 here.
        QCOMPARE(plant.number()->intValue(), 50);
    }

    // --- Digit brightness ---

    void brightness_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("brightness");
        // The rows run from 0 for black to 15 for white. The pure colours differ widely, green 13
        // against blue 4, so the channels do not weigh the same.
        QTest::newRow("green") << QColor(Qt::green) << 13;
        QTest::newRow("blue") << QColor(Qt::blue) << 4;
        QTest::newRow("magenta") << QColor(Qt::magenta) << 8;
        QTest::newRow("red") << QColor(Qt::red) << 7;
        QTest::newRow("white") << QColor(Qt::white) << 15;
        QTest::newRow("black") << QColor(Qt::black) << 0;
        QTest::newRow("invalid counts as black") << QColor() << 0;
        QTest::newRow("grey 12 of 15") << QColor(150, 150, 150) << 12;
    }

    void brightness()
    {
        QFETCH(QColor, colour);
        QFETCH(int, brightness);
        QCOMPARE(VisTRM20x::brightness(colour), brightness);
    }

    void digitsAreLightOnDarkAndDarkOnLight_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("lightDigits");
        // Green at 13 gets dark digits and the grey at 12 light ones. Together these two rows fix
        // DarkBrightness at 12, with the threshold itself still counted as dark.
        QTest::newRow("green (13): dark digits") << QColor(Qt::green) << false;
        QTest::newRow("white: dark digits") << QColor(Qt::white) << false;
        QTest::newRow("blue: light digits") << QColor(Qt::blue) << true;
        QTest::newRow("magenta: light digits") << QColor(Qt::magenta) << true;
        QTest::newRow("grey 12: light digits") << QColor(150, 150, 150) << true;
        QTest::newRow("invalid is black: light digits") << QColor() << true;
    }

    void digitsAreLightOnDarkAndDarkOnLight()
    {
        QFETCH(QColor, colour);
        QFETCH(bool, lightDigits);
        LCDPanel panel;
        panel.resize(120, 60);
        panel.updateValue(888);
        // The second argument asks for light digits. The caller decides this from the brightness;
        // the panel only applies it.
        panel.setColour(colour, VisTRM20x::brightness(colour) <= VisTRM20x::DarkBrightness);
        QCOMPARE(panel.number()->styleSheet(),
                 QStringLiteral("background-color: %1;").arg(colour.isValid() ? colour.name() : "#000000"));

        const QColor background = colour.isValid() ? colour : QColor(Qt::black);
        QCOMPARE(QColor(panel.number()->grab().toImage().pixel(2, 2)), background);
        const double white = share(panel.number(), Qt::white);
        const double black = share(panel.number(), Qt::black);
        // Three eights light up a good part of the number.
        if (lightDigits) {
            QVERIFY2(white > 0.05, qPrintable(QString::number(white)));
            // The opposite digit colour must be practically absent, under 1 percent. A black
            // background is exempt because it would itself be counted as black; the branch below
            // exempts white likewise.
            QVERIFY(background == QColor(Qt::black) || black < 0.01);
        } else {
            QVERIFY2(black > 0.05, qPrintable(QString::number(black)));
            QVERIFY(background == QColor(Qt::white) || white < 0.01);
        }
    }

    // --- Properties, copy, check, clicks ---

    void defaultsAndStoredProperties()
    {
        VisTRM20x visual;
        QCOMPARE(visual.size(), QSize(64, 64));
        QCOMPARE(visual.colorOk(), QColor(Qt::green));
        QCOMPARE(visual.colorNoCon(), QColor(Qt::red));
        QCOMPARE(visual.colorOver(), QColor(Qt::magenta));
        QCOMPARE(visual.colorBelow(), QColor(Qt::blue));
        QCOMPARE(visual.needPoint(), 1);
        QCOMPARE(visual.panel()->number()->intValue(), 123);
        QCOMPARE(visual.panel()->number()->segmentStyle(), QLCDNumber::Flat);

        // setProperty succeeds for a declared property even when the value is not kept, so only
        // reading it back shows that autoSize stays false.
        QVERIFY(visual.setProperty("autoSize", true));
        QCOMPARE(visual.property("autoSize").toBool(), false);
        QVERIFY(visual.setProperty("imageSize", QSize(30, 40)));
        QCOMPARE(visual.property("imageSize").toSize(), QSize(30, 40));
        QVERIFY(visual.setProperty("size", QSize(90, 45)));
        QCOMPARE(visual.widget()->size(), QSize(90, 45));
        QVERIFY(visual.setProperty("pos", QPoint(5, 6)));
        QCOMPARE(visual.widget()->pos(), QPoint(5, 6));
        QVERIFY(visual.setProperty("decimalPnt", 2));
        QCOMPARE(visual.property("decimalPnt").toInt(), 2);
    }

    void copyTakesSizeImageSizeAndLinkOnly()
    {
        EquipmentPlant plant;
        auto *regulator = plant.add(new EqTRM20x);
        VisTRM20x source;
        source.setSize(QSize(90, 45));
        source.setImageSize(QSize(7, 8));
        source.setEquipment(WemLink(regulator));
        source.setPos(QPoint(3, 4));
        source.setColorOk(Qt::gray);
        source.setNeedPoint(2);
        source.setDecimalPnt(3);
        VisTRM20x target;
        // The position comes across too. Colour, point and decimalPnt were all changed in the
        // source, so finding the defaults in the target proves they are not copied.
        source.copyContentTo(&target);
        QCOMPARE(target.size(), QSize(90, 45));
        QCOMPARE(target.imageSize(), QSize(7, 8));
        QCOMPARE(target.equipment().object(), regulator);
        QCOMPARE(target.pos(), QPoint(3, 4));
        QCOMPARE(target.colorOk(), QColor(Qt::green));
        QCOMPARE(target.needPoint(), 1);
        QCOMPARE(target.decimalPnt(), 0);
    }

    void problemsWhenTheLinkNamesNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("link"); // 0 empty, 1 a living regulator, 2 a regulator gone
        QTest::addColumn<bool>("reported");
        for (int kind : {0, 1, 2, 3}) {
            // Only kinds 0 and 2 look at the link. For them an empty link and one whose regulator
            // was deleted are reported alike; kinds 1 and 3 report nothing in any of the three
            // link states.
            const bool checked = kind == 0 || kind == 2;
            QTest::addRow("kind %d, empty link", kind) << kind << 0 << checked;
            QTest::addRow("kind %d, regulator", kind) << kind << 1 << false;
            QTest::addRow("kind %d, regulator gone", kind) << kind << 2 << checked;
        }
    }

    void problemsWhenTheLinkNamesNothing()
    {
        QFETCH(int, kind);
        QFETCH(int, link);
        QFETCH(bool, reported);
        EquipmentPlant plant;
        VisTRM20x visual;
        visual.setObjectName("T1");
        if (link > 0) {
            auto *regulator = plant.add(new EqTRM20x);
            visual.setEquipment(WemLink(regulator));
            // Deleted after linking, so the link has to notice by itself that its object is gone.
            if (link == 2)
                delete regulator;
        }
        const QList<ComponentProblem> problems = visual.problems(kind);
        QCOMPARE(problems.size(), reported ? 1 : 0);
        if (reported) {
            QCOMPARE(problems.first().component, visual.fullName());
            QVERIFY(problems.first().tag.isEmpty());
            QCOMPARE(problems.first().message, QStringLiteral("TRM20x‚ DataProvider"));
            QVERIFY(problems.first().details.isEmpty());
        }
    }

    void releaseActivates()
    {
        VisTRM20x visual;
        QSignalSpy activated(&visual, &VisBase::activated);
        QSignalSpy options(&visual, &VisTRM20x::showOptions);
        // A release without a press before it is enough to activate, exactly once, and it must not
        // ask for the options.
        QTest::mouseRelease(visual.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QCOMPARE(activated.count(), 1);
        QCOMPARE(options.count(), 0);
    }
};

WEM_TEST_MAIN(TestVisTRM20x)
#include "tst_vistrm20x.moc"
