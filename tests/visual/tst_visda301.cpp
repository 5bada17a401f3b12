/*
 * Checks the DA301 display by its texts, its geometry and the pixels it paints. MoistenerDisplay
 * supplies the running case: set() writes the tags and ticks once, after which the values have
 * passed from the provider through the moistener to the display widget. Tests of fonts, sizes,
 * copying and clicks need no running plant and use a bare visual or widget.
 */
#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "tests/support/equipmentplant.h"
#include "visual/visda301.h"
#include "visual/visda301widget.h"

namespace {

// The grab paints the widget even when it is not on screen. Building the colour from the pixel
// value drops the alpha channel, so the result compares directly with opaque colours.
QColor pixel(QWidget *widget, const QPoint &at)
{
    return QColor(widget->grab().toImage().pixel(at));
}

// A moistener display bound to a running moistener whose tags lie under "Line".
struct MoistenerDisplay : EquipmentPlant
{
    EqDA301 *moistener = add(new EqDA301);
    VisDA301 visual;

    // The tags exist with value 0 before anything starts, and the link is set before the visual
    // starts. The closing tick lets a test begin from a state that has been read once.
    explicit MoistenerDisplay(bool bind = true)
    {
        for (const char *name : {"Alarm", "RequiredDampness", "WaterFlow"})
            provider.addTag(QStringLiteral("Line.") + QLatin1String(name), IWemCurrentTag::TagInt, 0);
        // Without the link the plant runs all the same and its tags still change, so a test can
        // show that the display takes nothing from them.
        if (bind)
            visual.setEquipment(WemLink(moistener));
        visual.setSize(QSize(200, 80));
        visual.start(&controller);
        run();
        tick();
    }
    // The three values are written before a single tick, so the display gets them together and
    // never shows a mix of old and new ones.
    void set(int dampness, int flow, int alarm)
    {
        provider.setValue(QStringLiteral("Line.RequiredDampness"), dampness);
        provider.setValue(QStringLiteral("Line.WaterFlow"), flow);
        provider.setValue(QStringLiteral("Line.Alarm"), alarm);
        tick();
    }
    VisDA301Widget *display() { return visual.displayWidget(); }
    // Inside a box, clear of its outline and of its centred number.
    QColor boxFill(int box) { return pixel(display(), display()->boxRect(box).topLeft() + QPoint(2, 2)); }
};

} // namespace

class TestVisDA301 : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the other slots, so the classes are registered when the first plant is
    // built.
    void initTestCase() { registerComponentClasses(); }

    void refreshShowsDampnessFlowAndAlarm_data()
    {
        QTest::addColumn<int>("dampness");
        QTest::addColumn<int>("flow");
        QTest::addColumn<int>("alarm");
        QTest::addColumn<QString>("dampnessText");
        QTest::addColumn<QString>("flowText");
        QTest::addColumn<QColor>("fill");
        const QColor normal("#eeeeee"), red(Qt::red);
        // Dampness is counted in tenths, so 123 reads as 12.3, while the flow of 4500 is shown as
        // it is.
        QTest::newRow("tenths of a percent") << 123 << 4500 << 0 << "12.3" << "4500" << normal;
        QTest::newRow("alarm turns both boxes red") << 123 << 4500 << 1 << "12.3" << "4500" << red;
        // The alarm is a word and not a flag: -3 counts as well as 1. The dampness of 5 also shows
        // the leading zero in 0.5.
        QTest::newRow("any alarm word is an alarm") << 5 << 0 << -3 << "0.5" << "0" << red;
        QTest::newRow("negative values") << -15 << -20 << 0 << "-1.5" << "-20" << normal;
    }

    void refreshShowsDampnessFlowAndAlarm()
    {
        QFETCH(int, dampness);
        QFETCH(int, flow);
        QFETCH(int, alarm);
        QFETCH(QString, dampnessText);
        QFETCH(QString, flowText);
        QFETCH(QColor, fill);
        MoistenerDisplay plant;
        plant.set(dampness, flow, alarm);
        QCOMPARE(plant.display()->dampnessText(), dampnessText);
        QCOMPARE(plant.display()->waterFlowText(), flowText);
        // The alarm belongs to the whole display, so both boxes are checked for the same fill.
        QCOMPARE(plant.boxFill(0), fill);
        QCOMPARE(plant.boxFill(1), fill);
        // The outline is black; the space right of the boxes is the units' (not filled).
        const QRect box = plant.display()->boxRect(1);
        QCOMPARE(pixel(plant.display(), box.topLeft()), QColor(Qt::black));
        QVERIFY(pixel(plant.display(), QPoint(box.right() + 8, box.top() + 1)) != fill);
    }

    void boxesAreSizedByTheFontAndStacked()
    {
        VisDA301 visual;
        QFont font = visual.font();
        font.setPixelSize(20);
        visual.setFont(font);
        // Wide enough for the widest number and its unit.
        visual.setSize(QSize(300, 100));
        // The box is as large as the bounding rectangle of this sample number in the chosen font.
        // The second box follows after a gap of 2: with a text height of 20 it would start at 22.
        const QRect text = QFontMetrics(font).boundingRect("0000000.0");
        const QRect upper = visual.displayWidget()->boxRect(0);
        const QRect lower = visual.displayWidget()->boxRect(1);
        QCOMPARE(upper, QRect(0, 0, text.width(), text.height()));
        QCOMPARE(lower, QRect(0, text.height() + 2, text.width(), text.height()));
        QVERIFY(visual.property("font").value<QFont>().pixelSize() == 20);
    }

    // The unit beside each box stays inside the display, at the default size too.
    void unitsFitBesideTheBoxes_data()
    {
        // A pixel size of 0 means that the font is left as it is.
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("boxesTakeTheText");
        QTest::newRow("default font, default size") << 0 << QSize(100, 100) << false;
        QTest::newRow("13 px, default size") << 13 << QSize(100, 100) << false;
        QTest::newRow("20 px, default size") << 20 << QSize(100, 100) << false;
        QTest::newRow("20 px, room enough") << 20 << QSize(300, 100) << true;
    }

    void unitsFitBesideTheBoxes()
    {
        QFETCH(int, pixelSize);
        QFETCH(QSize, size);
        QFETCH(bool, boxesTakeTheText);
        VisDA301 visual;
        if (pixelSize > 0) {
            QFont font = visual.font();
            font.setPixelSize(pixelSize);
            visual.setFont(font);
        }
        // Checked after the font is set: a larger font must not change the size of the display.
        QCOMPARE(visual.size(), QSize(100, 100));
        visual.setSize(size);
        VisDA301Widget *display = visual.displayWidget();
        const QFontMetrics metrics(display->font());
        for (int box = 0; box < 2; ++box) {
            const QRect rect = display->boxRect(box);
            const QString unit = box == 0 ? QStringLiteral("%") : QStringLiteral("л/ч");
            // QRect::right() is the last column inside, so 1 is added to get past the box and 2
            // more for the gap. A box 60 wide from column 0 ends at 59, and its unit starts at 62.
            QVERIFY2(rect.right() + 1 + 2 + metrics.horizontalAdvance(unit) <= size.width(),
                     qPrintable(QStringLiteral("box ends at %1").arg(rect.right())));
            QVERIFY(rect.width() > 0);
            // Where space is short the box gives way to the unit, so its exact width is compared
            // only in the row with room enough.
            if (boxesTakeTheText)
                QCOMPARE(rect.width(), metrics.boundingRect(QStringLiteral("0000000.0")).width());
        }
    }

    void unitsAreWrittenInWhiteBesideTheBoxes()
    {
        VisDA301Widget widget;
        QFont font = widget.font();
        font.setPixelSize(24);
        widget.setFont(font);
        widget.setSize(300, 80);
        // The dark blue background sets the units apart: white pixels to the right of the box can
        // then come only from the text.
        QPalette pal = widget.palette();
        pal.setColor(QPalette::Window, Qt::darkBlue);
        widget.setPalette(pal);
        widget.setAutoFillBackground(true);
        const QImage image = widget.grab().toImage();
        const QRect unitArea = widget.boxRect(0).translated(widget.boxRect(0).width() + 2, 0);
        int white = 0;
        for (int y = unitArea.top(); y <= unitArea.bottom(); ++y) {
            // Each comparison adds 0 or 1. Smoothed letter edges are not pure white, so a single
            // fully white pixel is enough.
            for (int x = unitArea.left(); x < unitArea.left() + 20; ++x)
                white += QColor(image.pixel(x, y)) == QColor(Qt::white);
        }
        QVERIFY(white > 0);
    }

    void withoutMoistenerTheDisplayKeepsItsValues()
    {
        MoistenerDisplay plant(false);
        // The tags carry an alarm and real values, yet the display must stay at its zeros and its
        // normal fill.
        plant.set(123, 4500, 1);
        QVERIFY(!plant.visual.moistener());
        QCOMPARE(plant.display()->requiredDampness(), 0);
        QCOMPARE(plant.display()->alarm(), 0);
        QCOMPARE(plant.boxFill(0), QColor("#eeeeee"));
    }

    void stopReleasesTheMoistener()
    {
        MoistenerDisplay plant;
        plant.set(50, 100, 0);
        plant.visual.workStop();
        QVERIFY(!plant.visual.moistener());
        // Only the visual was stopped, so the tags really change here. Even an explicit refresh
        // then leaves the last values, 50 and 100, on the display.
        plant.set(70, 200, 1);
        plant.visual.refreshState();
        QCOMPARE(plant.display()->requiredDampness(), 50);
        QCOMPARE(plant.display()->waterFlow(), 100);
    }

    void sizes()
    {
        VisDA301Widget widget;
        QCOMPARE(widget.size(), QSize(80, 50));
        // The maximum of 10 by 10 would clamp the new size. setSize() has to lift it, which the
        // maximum checked below confirms.
        widget.setMaximumSize(10, 10);
        widget.setSize(120, 90);
        QCOMPARE(widget.size(), QSize(120, 90));
        QCOMPARE(widget.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

        VisDA301 visual;
        QCOMPARE(visual.size(), QSize(100, 100));
        // setProperty() returns true only for a declared property, so this also covers access by
        // name.
        QVERIFY(visual.setProperty("size", QSize(150, 70)));
        QCOMPARE(visual.widget()->size(), QSize(150, 70));
        QVERIFY(visual.setProperty("pos", QPoint(8, 9)));
        QCOMPARE(visual.widget()->pos(), QPoint(8, 9));
    }

    void copyTakesSizeFontAndLink()
    {
        EquipmentPlant plant;
        auto *moistener = plant.add(new EqDA301);
        VisDA301 source;
        source.setSize(QSize(150, 70));
        QFont font = source.font();
        font.setPixelSize(17);
        source.setFont(font);
        source.setEquipment(WemLink(moistener));
        source.setPos(QPoint(4, 5));
        VisDA301 target;
        source.copyContentTo(&target);
        QCOMPARE(target.size(), QSize(150, 70));
        QCOMPARE(target.font().pixelSize(), 17);
        // The copy points to the same moistener, which is not duplicated along with the visual.
        QCOMPARE(target.equipment().object(), moistener);
        QCOMPARE(target.pos(), QPoint(4, 5));
    }

    void noProblemsEvenWithoutALink()
    {
        VisDA301 visual;
        for (int kind = 0; kind < 4; ++kind)
            QVERIFY(visual.problems(kind).isEmpty());
    }

    void releaseActivates()
    {
        VisDA301 visual;
        QSignalSpy activated(&visual, &VisBase::activated);
        // A release without a press before it is enough to report the activation.
        QTest::mouseRelease(visual.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QCOMPARE(activated.count(), 1);
    }
};

WEM_TEST_MAIN(TestVisDA301)
#include "tst_visda301.moc"
