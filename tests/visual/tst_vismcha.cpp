/*
 * Checks a widget that shows one of four pictures according to the run state of a linked machine.
 * Image files in plain colours are written to a temporary folder once, so one pixel read from the
 * painted widget tells which picture is up. Tests of the running picture build a small plant,
 * write the state into a tag, let the clock tick and the event loop turn, then read index, colour
 * and size. The others use a bare picture or, for the parent and problem checks, one created by
 * class name. The global images path and pixmap cache are shared, which is why the cache is
 * emptied before each test.
 */
#include "tests/support/wemtest.h"

#include "app/visualproject.h"
#include "app/wemimagebox.h"
#include "app/wemunit.h"
#include "core/classregistry.h"
#include "core/wemaction.h"
#include "core/wemclock.h"
#include "equipment/vismachwidget.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/testequipment.h"
#include "visual/vismcha.h"
#include "visual/vismchlabel.h"
#include "visual/vismdta.h"

#include <QPixmapCache>

#include <memory>

namespace {

// Tag that the fixture creates with a starting value and that later steps overwrite; both must use
// the same name for a new state to reach the machine.
const QString sost = QStringLiteral("Line.TEST_K1_Sost");

// The colours of the test pictures, state picture 1 to 4 of each set.
const QList<QColor> pumpColours = {QColor(0, 0, 255), QColor(0, 200, 0), QColor(255, 0, 0), QColor(255, 0, 255)};
// No colour occurs twice across the three sets, so a single pixel identifies the picture name as
// well as the state.
const QList<QColor> fanColours = {QColor(0, 0, 120), QColor(0, 90, 0), QColor(120, 0, 0), QColor(120, 0, 120)};
const QList<QColor> pngColours = {QColor(255, 255, 0), QColor(200, 200, 200), QColor(90, 60, 30), QColor(30, 60, 90)};
// Sides differ, so a swap of width and height would show up in the size checks.
const QSize pictureSize(8, 6);

// grab() renders the widget and thereby sends it a paint event, so a paint count must be read
// before this is called. Pixel (2, 2) still lies inside the smallest picture used, the one scaled
// to 4x4.
QColor shownColour(VisMCHA &visual)
{
    return QColor(visual.widget()->grab().toImage().pixel(2, 2));
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    // The widget must already exist here; a filter object that is destroyed first drops out of the
    // widget by itself.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // False passes the event on, so the widget still paints itself while being counted.
        return false;
    }
};

// A machine picture bound to a test machine of a running plant, its widget shown on a
// page; the machine's run state is the value of its "_Sost" tag.
struct MachinePicture : EquipmentPlant
{
    // Initialised before the constructor body runs, so the machine already belongs to the plant
    // when the picture is linked to it.
    TestMachine *machine = add(new TestMachine);
    QWidget page;
    // Declared after the page and therefore destroyed before it, while the widget's parent still
    // exists.
    VisMCHA visual;
    std::unique_ptr<PaintCounter> paints;

    // The state is the tag's value from the start. With bind false the picture has no link at all,
    // although machine and tag exist.
    explicit MachinePicture(int state = 0, bool bind = true)
    {
        // The tag has to exist with its value before run() sets the plant going.
        provider.addTag(sost, IWemCurrentTag::TagInt, state);
        visual.setImageName("pump");
        if (bind)
            visual.setEquipment(WemLink(machine));
        // Parented before the page is shown: showing a page shows the children it has, while a
        // child added afterwards would stay hidden and get no paint events.
        visual.widget()->setParent(&page);
        page.resize(100, 100);
        page.show();
        // Counting begins after the page is shown and before the picture is started.
        paints = std::make_unique<PaintCounter>(visual.widget());
        visual.start(&controller);
        run();
    }
    // The next refresh shows the new state; the page is painted.
    void setState(int state)
    {
        provider.setValue(sost, state);
        tick();
        // A widget's update() only queues a paint event. Turning the event loop here delivers it,
        // so the counter is up to date when setState() returns.
        QCoreApplication::processEvents();
    }
    QColor colour() { return shownColour(visual); }
};

// The four state pictures of a picture name, in the images folder.
void writePictures(const QString &base, const QString &format, const QList<QColor> &colours)
{
    for (int i = 0; i < 4; ++i) {
        // With base "png/pump", format "png" and i = 1 this gives png/pump_2.png below the images
        // path: file numbers start at 1, colour indexes at 0.
        const QString file = QStringLiteral("%1%2_%3.%4").arg(imagesPath, base).arg(i + 1).arg(format);
        // The base may contain a folder that does not exist yet. A failing QVERIFY leaves only
        // this helper, with the calling test already marked as failed.
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QImage image(pictureSize, QImage::Format_RGB32);
        image.fill(colours.at(i));
        QVERIFY(image.save(file, format.toLatin1()));
    }
}

} // namespace

// Each test slot may have a partner ending in _data; Qt Test runs the slot once per row of it, and
// QFETCH picks up the columns by name.
class TestVisMCHA : public QObject
{
    Q_OBJECT
private:
    // Lives as long as the test object, so the files stay available to all tests and are removed
    // with it.
    QTemporaryDir m_images;

private slots:
    void initTestCase()
    {
        // Needed for the tests that create their components by class name.
        registerComponentClasses();
        QVERIFY(m_images.isValid());
        // File names are appended directly to this path, hence the closing slash.
        imagesPath = m_images.path() + "/";
        writePictures("pump", "bmp", pumpColours);
        writePictures("fan", "bmp", fanColours);
        writePictures("png/pump", "png", pngColours);
    }
    // The pictures are cached by name: every test loads its own.
    void init() { QPixmapCache::clear(); }

    // --- Picture names ---

    void pictureFileNames_data()
    {
        QTest::addColumn<QString>("imageName");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("plain name") << "pump" << QStringList{"pump_1.bmp", "pump_2.bmp", "pump_3.bmp", "pump_4.bmp"};
        // The text before the first slash serves both as folder and as file extension.
        QTest::newRow("sub-folder is the format")
            << "png/pump" << QStringList{"png/pump_1.png", "png/pump_2.png", "png/pump_3.png", "png/pump_4.png"};
        QTest::newRow("first slash decides") << "gif/a/b" << QStringList{"gif/a/b_1.gif", "gif/a/b_2.gif", "gif/a/b_3.gif", "gif/a/b_4.gif"};
        // The first slash is at position 0 and leaves no folder name, so the extension falls back
        // to bmp.
        QTest::newRow("leading slash is no sub-folder")
            << "/pump" << QStringList{"/pump_1.bmp", "/pump_2.bmp", "/pump_3.bmp", "/pump_4.bmp"};
        // Even an empty name gives four file names. None of them is ever written, so a new picture
        // has only the placeholder to show.
        QTest::newRow("empty") << "" << QStringList{"_1.bmp", "_2.bmp", "_3.bmp", "_4.bmp"};
    }

    void pictureFileNames()
    {
        QFETCH(QString, imageName);
        QFETCH(QStringList, files);
        // The list is built from the name alone; no gif files exist, yet their names are expected.
        QCOMPARE(VisMCHA::pictureFileNames(imageName), files);
    }

    void constructionShowsThePlaceholderOfTheEmptyName()
    {
        VisMCHA visual;
        // -1 means that no state has been shown yet, as distinct from 0, the stopped picture.
        QCOMPARE(visual.shownIndex(), -1);
        QCOMPARE(visual.machWidget()->storedSize(), QSize(100, 100));
        QVERIFY(visual.autoSize());
        // QPixmap has no comparison of its own, so the contents are compared as images.
        QCOMPARE(visual.machWidget()->pixmap().toImage(), WemImageBox::badImage().toImage());
        // The stored size counts only with autoSize off; until then the size follows the picture.
        visual.setAutoSize(false);
        QCOMPARE(visual.size(), QSize(100, 100));
    }

    void namesLoadTheirPictures_data()
    {
        QTest::addColumn<QString>("imageName");
        QTest::addColumn<QColor>("first");
        QTest::newRow("bmp") << "pump" << pumpColours.at(0);
        QTest::newRow("png in its folder") << "png/pump" << pngColours.at(0);
    }

    void namesLoadTheirPictures()
    {
        QFETCH(QString, imageName);
        QFETCH(QColor, first);
        VisMCHA visual;
        visual.setImageName(imageName);
        QCOMPARE(visual.imageName(), imageName);
        // autoSize is on by default, so the widget takes the 8x6 of the loaded file.
        QCOMPARE(visual.size(), pictureSize);
        QCOMPARE(shownColour(visual), first);
    }

    void missingPictureShowsThePlaceholder()
    {
        // A set of its own, because one file is removed from it and the shared sets must stay
        // complete.
        writePictures("bmp/mix", "bmp", pumpColours);
        QVERIFY(QFile::remove(imagesPath + "bmp/mix_2.bmp"));
        MachinePicture plant(0);
        plant.visual.setImageName("bmp/mix");
        plant.tick();
        QCOMPARE(plant.colour(), pumpColours.at(0));
        plant.setState(1);
        // State 1 needs picture 2, the removed file. The states before and after it show that the
        // other pictures of the set still load.
        QCOMPARE(plant.visual.machWidget()->pixmap().toImage(), WemImageBox::badImage().toImage());
        plant.setState(3);
        QCOMPARE(plant.colour(), pumpColours.at(3));
    }

    // --- The state on the screen ---

    void runStateChoosesThePicture_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("picture");
        // Pictures are numbered from 1 like the files, while pictureIndex() and shownIndex() count
        // from 0. State 3 therefore gives picture 4, index 3.
        QTest::newRow("0 stopped") << 0 << 1;
        QTest::newRow("1 running") << 1 << 2;
        QTest::newRow("2 alarm") << 2 << 3;
        QTest::newRow("3 transitional") << 3 << 4;
        // States other than 0, 1 and 3 share the alarm picture, including negative and large
        // values.
        QTest::newRow("4 fault") << 4 << 3;
        QTest::newRow("5 other") << 5 << 3;
        QTest::newRow("negative") << -1 << 3;
        QTest::newRow("large") << 99 << 3;
    }

    void runStateChoosesThePicture()
    {
        QFETCH(int, state);
        QFETCH(int, picture);
        QCOMPARE(VisMCHA::pictureIndex(state), picture - 1);
        // Starts in a state other than the tested one, so that setState() is a real change: state
        // 0 starts from 1, all others from 0.
        MachinePicture plant(state == 0 ? 1 : 0);
        plant.tick();
        plant.setState(state);
        QCOMPARE(plant.visual.shownIndex(), picture - 1);
        QCOMPARE(plant.colour(), pumpColours.at(picture - 1));
    }

    void repaintsOnlyWhenThePictureChanges()
    {
        MachinePicture plant(0);
        // States 2, 4 and 5 all map to picture 3. Going from 0 to 2 changes the picture and
        // repaints; going on to 4 and 5 does not.
        const QList<int> states = {0, 2, 4, 5};
        const QList<int> pictures = {1, 3, 3, 3};
        QList<bool> repainted;
        for (int i = 0; i < states.size(); ++i) {
            // Taken anew in each round, because colour() at the end of the previous round has
            // added a paint.
            const int before = plant.paints->count;
            plant.setState(states.at(i));
            repainted << (plant.paints->count > before);
            QCOMPARE(plant.colour(), pumpColours.at(pictures.at(i) - 1)); // a paint of its own
        }
        QCOMPARE(repainted, (QList<bool>{true, true, false, false}));
    }

    void withoutMachineTheAlarmPictureShows_data()
    {
        QTest::addColumn<bool>("linkToSensor");
        QTest::newRow("no link") << false;
        QTest::newRow("link to a sensor") << true;
    }

    void withoutMachineTheAlarmPictureShows()
    {
        QFETCH(bool, linkToSensor);
        // The tag says 1, running, so index 2 can't come from the tag by accident: a state that
        // was read would give index 1.
        MachinePicture plant(1, false);
        if (linkToSensor) {
            plant.visual.setEquipment(WemLink(plant.add(new TestSensor, "S1")));
            // The fixture started the picture before this link was set, so it is started again
            // with the sensor in place.
            plant.visual.start(nullptr);
        }
        QVERIFY(!plant.visual.machine());
        plant.tick();
        QCOMPARE(plant.visual.shownIndex(), 2);
        QCOMPARE(plant.colour(), pumpColours.at(2));
    }

    void stopKeepsTheMachine()
    {
        MachinePicture plant(1);
        plant.tick();
        plant.visual.workStop();
        QCOMPARE(plant.visual.machine(), plant.machine);
        plant.provider.setValue(sost, 3);
        plant.tick(); // the machine reads it
        // Called by hand, so the check does not depend on whether a stopped picture still follows
        // the clock.
        plant.visual.refreshState();
        QCOMPARE(plant.colour(), pumpColours.at(3));
    }

    // A new name or scale while the machine runs keeps the running picture: the refresh
    // repaints only on a change of state, so a stopped picture would stay until then.
    void newPicturesKeepTheStateShown_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QSize>("size");
        // State 1 shows index 1, so the second fan colour is expected; the first would mean a fall
        // back to the stopped picture.
        QTest::newRow("imageName") << "imageName" << fanColours.at(1) << pictureSize;
        QTest::newRow("imageSize") << "imageSize" << pumpColours.at(1) << QSize(16, 12);
    }

    void newPicturesKeepTheStateShown()
    {
        QFETCH(QString, write);
        QFETCH(QColor, colour);
        QFETCH(QSize, size);
        MachinePicture plant(1);
        plant.setState(1);
        QCOMPARE(plant.colour(), pumpColours.at(1));
        if (write == "imageName")
            QVERIFY(plant.visual.setProperty("imageName", "fan"));
        else
            QVERIFY(plant.visual.setProperty("imageSize", QSize(16, 12)));
        // No tick lies between the write and these checks, so the write itself has to put the
        // right picture up.
        QCOMPARE(plant.visual.shownIndex(), 1);
        QCOMPARE(plant.colour(), colour);
        QCOMPARE(plant.visual.size(), size);
        // Writes the same state again: a refresh without a change must leave the new picture
        // alone.
        plant.setState(1);
        QCOMPARE(plant.colour(), colour);
    }

    void beforeTheFirstRefreshNewPicturesShowTheStoppedOne()
    {
        VisMCHA visual;
        visual.setImageName("fan");
        // shownIndex() is still -1 here, which is no valid picture, so the first one stands in for
        // it.
        QCOMPARE(shownColour(visual), fanColours.at(0));
        visual.setImageSize(QSize(4, 4));
        QCOMPARE(visual.size(), QSize(4, 4));
        QCOMPARE(shownColour(visual), fanColours.at(0));
    }

    void imageSizeScalesEveryPicture()
    {
        MachinePicture plant(0);
        // Set while picture 1 is up, then checked on picture 4: the scale belongs to the whole
        // set. 8x6 becomes exactly 20x10, so proportions are not kept.
        plant.visual.setImageSize(QSize(20, 10));
        plant.setState(3);
        QCOMPARE(plant.visual.machWidget()->pixmap().size(), QSize(20, 10));
        QCOMPARE(plant.visual.size(), QSize(20, 10));
        QCOMPARE(plant.colour(), pumpColours.at(3));
        // A zero size turns scaling off, and the current picture returns to 8x6 at once, without a
        // tick.
        plant.visual.setImageSize(QSize(0, 0));
        QCOMPARE(plant.visual.size(), pictureSize);
        QCOMPARE(plant.colour(), pumpColours.at(3));
    }

    void imageSizeWithoutBothSidesLeavesThePictureUnscaled_data()
    {
        QTest::addColumn<QSize>("imageSize");
        // Scaling needs both sides above zero; a single usable side is not taken as a hint to
        // scale in proportion.
        QTest::newRow("no width") << QSize(0, 10);
        QTest::newRow("no height") << QSize(20, 0);
        QTest::newRow("negative width") << QSize(-1, 10);
    }

    void imageSizeWithoutBothSidesLeavesThePictureUnscaled()
    {
        QFETCH(QSize, imageSize);
        MachinePicture plant(0);
        plant.visual.setImageSize(imageSize);
        plant.setState(3);
        // The property keeps the value as written, although it has no effect on the picture.
        QCOMPARE(plant.visual.imageSize(), imageSize);
        QCOMPARE(plant.visual.machWidget()->pixmap().size(), pictureSize);
        QCOMPARE(plant.visual.size(), pictureSize);
        QCOMPARE(plant.colour(), pumpColours.at(3));
    }

    // --- Stored properties, copy, actions, clicks ---

    void geometryLivesInTheWidget()
    {
        VisMCHA visual;
        visual.setImageName("pump");
        // setProperty() returns true only for a declared property, so these lines also prove that
        // the names exist for storing.
        QVERIFY(visual.setProperty("zeroPoint", QPoint(2, 3)));
        // Written while autoSize is on: 30x40 goes into the stored size, while reading "size"
        // still gives the picture's 8x6 until autoSize is switched off.
        QVERIFY(visual.setProperty("size", QSize(30, 40)));
        QVERIFY(visual.setProperty("pos", QPoint(5, 6)));
        QCOMPARE(visual.machWidget()->zeroPoint(), QPoint(2, 3));
        QCOMPARE(visual.machWidget()->storedSize(), QSize(30, 40));
        QCOMPARE(visual.property("size").toSize(), pictureSize); // autoSize on
        QVERIFY(visual.setProperty("autoSize", false));
        QCOMPARE(visual.property("size").toSize(), QSize(30, 40));
        QCOMPARE(visual.property("pos").toPoint(), QPoint(5, 6));
        QCOMPARE(visual.property("zeroPoint").toPoint(), QPoint(2, 3));
    }

    void copyTakesPicturesGeometryAndLink()
    {
        EquipmentPlant plant;
        auto *machine = plant.add(new TestMachine);
        VisMCHA source;
        // With autoSize off the target must report the copied 30x40 and not the size of its 16x12
        // picture.
        source.setAutoSize(false);
        source.setSize(QSize(30, 40));
        source.setImageName("fan");
        source.setImageSize(QSize(16, 12));
        source.setZeroPoint(QPoint(2, 3));
        source.setPos(QPoint(7, 8));
        source.setEquipment(WemLink(machine));
        VisMCHA target;
        source.copyContentTo(&target);
        QVERIFY(!target.autoSize());
        QCOMPARE(target.size(), QSize(30, 40));
        QCOMPARE(target.imageName(), QString("fan"));
        QCOMPARE(target.imageSize(), QSize(16, 12));
        // The copy has to load and scale the pictures too, not just take over the name and the
        // size.
        QCOMPARE(target.machWidget()->pixmap().size(), QSize(16, 12));
        QCOMPARE(target.zeroPoint(), QPoint(2, 3));
        QCOMPARE(target.pos(), QPoint(7, 8));
        // The link is copied, not the machine: both pictures point to the same object.
        QCOMPARE(target.equipment().object(), machine);
        QCOMPARE(QColor(target.machWidget()->pixmap().toImage().pixel(0, 0)), fanColours.at(0));
    }

    void acceptsEveryActionItDoesNotHold()
    {
        VisMCHA visual;
        VisMCHA other;
        // Signal and receiver are the same for all actions made here, so the slot alone decides
        // whether two are equal.
        auto makeAction = [&](const QString &slot) {
            auto *action = new WemAction;
            action->setSignal("activated()");
            action->setSlot(slot);
            action->setReceiver(&other);
            return action;
        };
        std::unique_ptr<WemAction> first(makeAction("refreshState()"));
        QVERIFY(visual.canAddAction(first.get()));
        QCOMPARE(visual.addAction(first.get()), first.get());
        // The picture owns the action from here on; leaving it in the smart pointer too would
        // delete it twice.
        WemAction *held = first.release();
        std::unique_ptr<WemAction> same(makeAction("refreshState()"));
        // A different object with the same signal, slot and receiver counts as already held.
        QVERIFY(!visual.canAddAction(same.get()));
        std::unique_ptr<WemAction> otherSlot(makeAction("showMe()"));
        QVERIFY(visual.canAddAction(otherSlot.get()));
        QCOMPARE(visual.action(0), held);
    }

    void releaseActivates()
    {
        VisMCHA visual;
        visual.setImageName("pump");
        QSignalSpy activated(&visual, &VisBase::activated);
        QSignalSpy options(&visual, &VisMCHA::showOptions);
        // A release with no press before it is enough to activate; the left button must not ask
        // for the options.
        QTest::mouseRelease(visual.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QCOMPARE(activated.count(), 1);
        QCOMPARE(options.count(), 0);
    }

    // --- What the three unit pictures share ---

    void picturesLiveOnlyInUnits_data()
    {
        QTest::addColumn<QString>("className");
        QTest::newRow("VisMCHA") << "VisMCHA";
        QTest::newRow("VisMdta") << "VisMdta";
        QTest::newRow("VisMchLabel") << "VisMchLabel";
    }

    void picturesLiveOnlyInUnits()
    {
        QFETCH(QString, className);
        std::unique_ptr<Component> visual(createComponent(className.toLatin1()));
        QVERIFY(visual);
        WemUnit unit;
        VisualProject project;
        EquipmentUnit equipmentUnit;
        // Of the parents tried, only a WemUnit is accepted; the two other kinds and a null parent
        // are refused.
        QVERIFY(visual->canBeChildOf(&unit, 0));
        QVERIFY(!visual->canBeChildOf(&project, 0));
        QVERIFY(!visual->canBeChildOf(&equipmentUnit, 0));
        QVERIFY(!visual->canBeChildOf(nullptr, 0));
        QCOMPARE(unit.addChild(visual.get()), visual.get());
        visual.release(); // the unit owns it now
    }

    // The project check resolves the link itself: a project that never ran is checked
    // for what it links, not reported wholesale.
    void problemsWithoutProvider_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("reported");
        for (const QString &cls : {QStringLiteral("VisMCHA"), QStringLiteral("VisMdta")}) {
            // Keeps the bytes alive that constData() points to while the row titles are formatted.
            const QByteArray c = cls.toLatin1();
            // Kinds 0 and 2 report a missing link; kinds 1 and 3 give an empty list for the very
            // same picture.
            QTest::addRow("%s: no link", c.constData()) << cls << "none" << 0 << true;
            QTest::addRow("%s: no link, provider check", c.constData()) << cls << "none" << 2 << true;
            QTest::addRow("%s: no link, other kinds", c.constData()) << cls << "none" << 1 << false;
            QTest::addRow("%s: no link, tag check", c.constData()) << cls << "none" << 3 << false;
            QTest::addRow("%s: device with provider, never started", c.constData()) << cls << "device" << 0 << false;
            QTest::addRow("%s: device with provider, provider check", c.constData()) << cls << "device" << 2 << false;
            QTest::addRow("%s: device without provider", c.constData()) << cls << "orphan" << 0 << true;
            QTest::addRow("%s: device of the other kind", c.constData()) << cls << "wrong" << 0 << true;
            QTest::addRow("%s: device gone", c.constData()) << cls << "gone" << 2 << true;
        }
    }

    void problemsWithoutProvider()
    {
        QFETCH(QString, className);
        QFETCH(QString, link);
        QFETCH(int, kind);
        QFETCH(bool, reported);
        // VisMCHA needs a machine and VisMdta a sensor, so "device" and "wrong" swap types with
        // the class under test.
        const bool machinePicture = className == "VisMCHA";
        EquipmentPlant plant;
        // The two branches have unrelated pointer types; casting one to the base gives the
        // expression a common type.
        EqBase *device = machinePicture ? static_cast<EqBase *>(new TestMachine) : new TestSensor;
        EqBase *wrong = machinePicture ? static_cast<EqBase *>(new TestSensor) : new TestMachine;
        plant.add(device, "D1");
        plant.add(wrong, "W1");
        // Stands apart from the plant and is given no provider, so its device has the right kind
        // but nothing to read from.
        EquipmentUnit lonelyUnit;
        EqBase *orphan = machinePicture ? static_cast<EqBase *>(new TestMachine) : new TestSensor;
        orphan->setObjectName("O1");
        QVERIFY(lonelyUnit.addChild(orphan));
        // Gets no parent, so deleting it is up to this test.
        auto *gone = machinePicture ? static_cast<EqBase *>(new TestMachine) : new TestSensor;

        WemUnit unit;
        unit.setObjectName("Unit");
        Component *visual = unit.addChild(createComponent(className.toLatin1()));
        QVERIFY(visual);
        visual->setObjectName("Pic");
        const QMap<QString, EqBase *> targets{{"device", device}, {"orphan", orphan}, {"wrong", wrong}, {"gone", gone}};
        if (link != "none")
            QVERIFY(visual->setProperty("equipment", QVariant::fromValue(WemLink(targets.value(link)))));
        // Deleted only after the link was set, so in the "gone" row the link outlives its target.
        // In the other rows this is plain cleanup.
        delete gone;

        const QList<ComponentProblem> problems = visual->problems(kind);
        if (!reported) {
            QVERIFY(problems.isEmpty());
            return;
        }
        QCOMPARE(problems.size(), 1);
        // The path is built from the object names set above, unit first.
        QCOMPARE(problems.at(0).component, QString("Unit/Pic"));
        QCOMPARE(problems.at(0).tag, QString());
        // The text is the same whether the link is missing, of the wrong kind, dead or without a
        // provider.
        QCOMPARE(problems.at(0).message, QString("не указан DataProvider"));
        QCOMPARE(problems.at(0).details, QString());
    }
};

// Supplies main(). The moc output is included below because a class with Q_OBJECT defined in a
// source file needs its generated code in the same file.
WEM_TEST_MAIN(TestVisMCHA)
#include "tst_vismcha.moc"
