/*
 * Builds a complete project tree in memory, runs it on the project's own controller and judges the
 * result by the pixels it paints. Each test makes its own MimicScreen, starts it and calls
 * showMe() on the unit so that the nested page is in front. It then changes a tag or a device
 * flag, advances the test clock to let a refresh run, and grabs the project widget. The expected
 * colours of the machine are read from the picture files under imagesPath, which initTestCase()
 * sets before any other test runs.
 */
#include "tests/support/wemtest.h"

#include "app/visualproject.h"
#include "app/visualprojectwidget.h"
#include "app/wemimagebox.h"
#include "app/wemproject.h"
#include "app/wemunit.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"
#include "tests/support/faketagprovider.h"
#include "tests/support/testequipment.h"
#include "visual/vislayoutpage.h"
#include "visual/vismcha.h"
#include "visual/vismchlabel.h"
#include "visual/vismdta.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"

#include <QDir>
#include <QPixmapCache>
#include <QPointer>
#include <QTabWidget>

// A whole running screen as an operator meets it: a project root with its equipment on
// the fake provider and its screens - a tab set whose second page lays out an inner tab
// set, on whose page a unit shows a conveyor, a sensor and the unit's label - drawn with
// the program's own rendered picture set. The picture visuals are tested one by one
// elsewhere; here they run together in the real tree, refreshed by the project's own
// controller.
namespace {

// The raw pointers are handed to the tree by addChild(), so the destructor deletes the root alone.
// The provider is a plain member: it goes after the destructor's body has run, and so outlives the
// equipment linked to it.
struct MimicScreen
{
    FakeTagProvider provider;
    QPointer<WemProject> root = new WemProject;
    EquipmentProject *equipment = new EquipmentProject;
    EquipmentUnit *unit = new EquipmentUnit;
    TestMachine *machine = new TestMachine;
    TestSensor *sensor = new TestSensor;
    VisualProject *screens = new VisualProject;
    VisTabs *outer = new VisTabs;
    VisTabPage *firstPage = new VisTabPage;
    VisLayoutPage *layout = new VisLayoutPage;
    VisTabs *inner = new VisTabs;
    VisTabPage *deepPage = new VisTabPage;
    WemUnit *unitVisual = new WemUnit;
    VisMCHA *conveyor = new VisMCHA;
    VisMdta *probe = new VisMdta;
    VisMchLabel *label = new VisMchLabel;

    MimicScreen()
    {
        root->setFileName(QDir(wemtest::workDir()).filePath(QStringLiteral("mimic.xml")));
        equipment->setObjectName(QStringLiteral("Equipment"));
        equipment->setTagPath(QStringLiteral("Line"));
        equipment->setDataProvider(WemLink(&provider));
        unit->setObjectName(QStringLiteral("U1"));
        machine->setObjectName(QStringLiteral("M1"));
        machine->setProperty("tagName", QStringLiteral("M1"));
        sensor->setObjectName(QStringLiteral("S1"));
        sensor->setProperty("tagName", QStringLiteral("S1"));
        // The tag names carry the equipment's tag path "Line" and each device's tagName.
        // setMachineState() and setSensorState() repeat these strings, so they must change
        // together. The machine starts in state 0 and the sensor in state 1.
        provider.addTag(QStringLiteral("Line.TEST_M1_Sost"), IWemCurrentTag::TagInt, 0);
        provider.addTag(QStringLiteral("Line.TESTS_S1_Sost"), IWemCurrentTag::TagInt, 1);

        screens->setObjectName(QStringLiteral("Screens"));
        outer->setObjectName(QStringLiteral("Tabs"));
        firstPage->setObjectName(QStringLiteral("Intake"));
        firstPage->setTitle(QStringLiteral("Приёмка"));
        layout->setObjectName(QStringLiteral("Line"));
        layout->setTitle(QStringLiteral("Линия"));
        inner->setObjectName(QStringLiteral("LineTabs"));
        deepPage->setObjectName(QStringLiteral("Conveyors"));
        deepPage->setTitle(QStringLiteral("Транспортёры"));
        unitVisual->setObjectName(QStringLiteral("U1"));
        unitVisual->setEquipment(WemLink(unit));
        conveyor->setObjectName(QStringLiteral("M1"));
        conveyor->setEquipment(WemLink(machine));
        conveyor->setImageName(QStringLiteral("conveyor"));
        probe->setObjectName(QStringLiteral("S1"));
        probe->setEquipment(WemLink(sensor));
        probe->setStyle(VisMdta::Ellipse);
        probe->setSize(QSize(16, 16));
        label->setObjectName(QStringLiteral("L1"));
        label->setText(QStringLiteral("Т-1"));

        // The chain goes from parent to child and stops at the first refusal, so nothing is added
        // below a node that was itself turned away.
        const bool placed = root->addChild(equipment) && equipment->addChild(unit) && unit->addChild(machine)
            && unit->addChild(sensor) && root->addChild(screens) && screens->addChild(outer)
            && outer->addChild(firstPage) && outer->addChild(layout) && layout->addChild(inner)
            && inner->addChild(deepPage) && deepPage->addChild(unitVisual) && unitVisual->addChild(conveyor)
            && unitVisual->addChild(probe) && unitVisual->addChild(label);
        // A check macro would only return from the constructor and let the test go on with half a
        // tree; qFatal ends the run instead.
        if (!placed)
            qFatal("MimicScreen: the tree does not fit together");
        // The tests map their sample points through the widgets, so a visual can be moved here
        // without touching them, as long as the points stay uncovered and inside the 640 by 400
        // screen.
        unitVisual->setPos(QPoint(20, 20));
        conveyor->setPos(QPoint(40, 60));
        probe->setPos(QPoint(220, 68));
        label->setPos(QPoint(40, 30));
        screens->setProperty("size", QSize(640, 400));
    }
    ~MimicScreen()
    {
        // The controller is stopped while the whole tree still exists; deleting the root comes
        // after. The QPointer makes both steps harmless if the root has already gone.
        if (root && root->controller()->isRunning())
            root->workStop();
        delete root;
        // Objects released with deleteLater() are destroyed now, while the provider is still
        // alive, and not in the middle of the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void start() { root->start(nullptr); }
    void setMachineState(int state) { provider.setValue(QStringLiteral("Line.TEST_M1_Sost"), state); }
    void setSensorState(int state) { provider.setValue(QStringLiteral("Line.TESTS_S1_Sost"), state); }
    // grab() paints the widget and its children into a pixmap, so the window need not be uncovered
    // on a display. Widget coordinates serve as pixel coordinates as long as the device pixel
    // ratio is 1.
    QImage screen() const { return screens->projectWidget()->grab().toImage(); }
    // A point of a visual's widget in the window's coordinates.
    QPoint inWindow(VisBase *visual, QPoint local) const
    {
        return visual->widget()->mapTo(screens->projectWidget(), local);
    }
};

// The colour of the rendered picture file at a point.
QColor pictureColour(const QString &file, QPoint at)
{
    // A file that cannot be loaded gives an invalid colour, which the caller has to check before
    // comparing.
    QImage image(imagesPath + file);
    return image.isNull() ? QColor() : image.pixelColor(at);
}

} // namespace

class TestMimicScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        imagesPath = QStringLiteral(WEM_IMAGES_DIR "/");
        // A failure here makes Qt Test skip the remaining tests. Only the first picture is looked
        // for; another one missing shows up as an invalid colour in its own data row.
        QVERIFY2(QFile::exists(imagesPath + QStringLiteral("conveyor_1.bmp")), "the picture set is rendered");
    }
    // Runs before each data row too, so a pixmap cached by an earlier screen cannot stand in for
    // one this screen should load.
    void init() { QPixmapCache::clear(); }

    void showMeBringsTheDeepPageForward()
    {
        MimicScreen mimic;
        mimic.start();
        auto *outerTabs = qobject_cast<QTabWidget *>(mimic.outer->widget());
        auto *innerTabs = qobject_cast<QTabWidget *>(mimic.inner->widget());
        QVERIFY(outerTabs && innerTabs);
        // The page without the unit must be in front first, or the change to index 1 below would
        // prove nothing.
        QCOMPARE(outerTabs->currentIndex(), 0);

        mimic.unitVisual->showMe();

        QCOMPARE(outerTabs->currentIndex(), 1);
        QCOMPARE(innerTabs->currentIndex(), 0);
        // A widget counts as visible only when its ancestors are shown too, so this covers both
        // tab sets at once.
        QVERIFY(mimic.conveyor->widget()->isVisible());
        // The unit's own widget stays hidden while its conveyor is visible, so the conveyor's
        // widget cannot lie inside it.
        QVERIFY(!mimic.unitVisual->widget()->isVisible());
    }

    // States 0 to 3 use the picture numbered one higher, as state 1 shows conveyor_2.bmp. State 4
    // leaves that pattern and shares conveyor_3.bmp with the alarm.
    void machineStepsThroughItsPictures_data()
    {
        QTest::addColumn<int>("runState");
        QTest::addColumn<QString>("file");
        QTest::newRow("stopped") << 0 << "conveyor_1.bmp";
        QTest::newRow("running") << 1 << "conveyor_2.bmp";
        QTest::newRow("alarm") << 2 << "conveyor_3.bmp";
        QTest::newRow("transitional") << 3 << "conveyor_4.bmp";
        QTest::newRow("no link") << 4 << "conveyor_3.bmp";
    }
    void machineStepsThroughItsPictures()
    {
        QFETCH(int, runState);
        QFETCH(QString, file);
        MimicScreen mimic;
        mimic.start();
        mimic.unitVisual->showMe();
        mimic.setMachineState(runState);
        // Setting the tag changes the provider only; the picture follows when the advancing clock
        // lets the controller refresh.
        WemClock::advance(1000);

        // The belt's body, in the middle of the picture, has the state's colour.
        const QPoint body(80, 16);
        const QColor expected = pictureColour(file, body);
        QVERIFY(expected.isValid());
        // The same local point is used in the file and in the widget, so the picture has to be
        // drawn unscaled from the widget's top left corner.
        QCOMPARE(mimic.screen().pixelColor(mimic.inWindow(mimic.conveyor, body)), expected);
    }

    void sensorBlinksWhileTransitional()
    {
        MimicScreen mimic;
        mimic.start();
        mimic.unitVisual->showMe();
        mimic.setSensorState(3);
        WemClock::advance(1000);
        const QPoint centre = mimic.inWindow(mimic.probe, QPoint(7, 7));
        QList<QColor> seen;
        // Four samples half a second apart must show both colours, and the first two must differ,
        // so each phase has to be short enough for neighbouring samples to see the change.
        for (int i = 0; i < 4; ++i) {
            seen << mimic.screen().pixelColor(centre);
            WemClock::advance(500);
        }
        QVERIFY(seen.contains(QColor(Qt::red)));
        QVERIFY(seen.contains(QColor(Qt::yellow)));
        QVERIFY(seen[0] != seen[1]);

        mimic.setSensorState(1);
        WemClock::advance(1000);
        // One yellow sample could be a phase of the blinking. The second, half a second later,
        // would then be red, so the pair shows that the blinking has ended.
        const QColor steady = mimic.screen().pixelColor(centre);
        WemClock::advance(500);
        QCOMPARE(steady, QColor(Qt::yellow));
        QCOMPARE(mimic.screen().pixelColor(centre), steady);
    }

    void labelFramesTheBlockedUnit()
    {
        MimicScreen mimic;
        mimic.start();
        mimic.unitVisual->showMe();
        // The flag is set on the device itself and not through a tag. The label is given no
        // equipment here; it stands under the unit's visual, whose unit holds the machine.
        mimic.machine->blocked = true;
        WemClock::advance(1000);
        // The blocked frame is the yellow inner one, two pixels in.
        QCOMPARE(mimic.screen().pixelColor(mimic.inWindow(mimic.label, QPoint(2, 5))), QColor(Qt::yellow));

        mimic.machine->blocked = false;
        WemClock::advance(1000);
        QVERIFY(mimic.screen().pixelColor(mimic.inWindow(mimic.label, QPoint(2, 5))) != QColor(Qt::yellow));
    }

    // Run with WEM_SCREENSHOT=<file.png> to look at the screen as an operator sees it.
    void screenshotOnRequest()
    {
        const QString file = qEnvironmentVariable("WEM_SCREENSHOT");
        if (file.isEmpty())
            QSKIP("WEM_SCREENSHOT names no file");
        MimicScreen mimic;
        mimic.start();
        mimic.unitVisual->showMe();
        mimic.setMachineState(1);
        mimic.setSensorState(3);
        WemClock::advance(1000);
        // The image format follows the file's suffix, so an unknown suffix or a path that cannot
        // be written fails the test.
        QVERIFY(mimic.screen().save(file));
    }
};

WEM_TEST_MAIN(TestMimicScreen)
#include "tst_mimicscreen.moc"
