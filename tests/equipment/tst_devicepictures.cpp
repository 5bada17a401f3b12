// The scheme pictures of the gate valve, the diverter valve and the drive: their picture
// files, the picture each device state shows, scaling, clicks, the project check and
// copies.

#include "tests/support/wemtest.h"

#include "app/wemimagebox.h"
#include "core/classregistry.h"
#include "equipment/eqfreqdlt.h"
#include "equipment/eqmchb.h"
#include "equipment/eqzdva.h"
#include "equipment/eqzdvt.h"
#include "equipment/visdlt.h"
#include "equipment/vismachwidget.h"
#include "equipment/viszdva.h"
#include "equipment/viszdvawidget.h"
#include "equipment/viszdvt.h"
#include "tests/support/classlogspy.h"
#include "tests/support/equipmentplant.h"

#include <QPixmapCache>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

namespace {

// Differs from the 64x64, 30x20 and 20x20 sizes used below, so a size check can tell an unscaled
// picture from a scaled one.
const QSize pictureSize(10, 8);

// Picture i of a set is filled with this colour.
QColor pictureColour(int i)
{
    // Red rises by 25 per picture: 20 for picture 0, 220 for picture 8, 245 for picture 9. Picture
    // 10 would need 270, beyond the 0 to 255 range, so a set can hold at most ten pictures.
    return QColor(20 + 25 * i, 100, 200);
}

// Writes the pictures name_<first> .. name_<last> into the images folder.
void writePictures(const QString &name, int first, int last, const QString &format = QStringLiteral("bmp"))
{
    // The file number and the colour number differ when a set starts at 1: zdvt_1.bmp gets colour
    // 0 and zdvt_3.bmp colour 2.
    for (int i = first; i <= last; ++i) {
        const QString file = QStringLiteral("%1%2_%3.%4").arg(imagesPath, name).arg(i).arg(format);
        // The name may carry a sub-folder, as png/zdva does, and QImage::save creates no folders.
        // A failed QVERIFY leaves only this helper, but it still marks the calling test function
        // as failed.
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QImage image(pictureSize, QImage::Format_RGB32);
        image.fill(pictureColour(i - first));
        QVERIFY(image.save(file, format.toLatin1()));
    }
}

// The picture number (0 = the first of the set) that a widget shows, by its colour; -1
// for none of them.
int shownPicture(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return -1;
    // Each picture is one flat colour, so a single pixel identifies it, also after scaling. The
    // comparison is exact, which works because BMP and PNG store the colour without loss.
    const QColor colour = pixmap.toImage().pixelColor(1, 1);
    // The bound is the number of colours pictureColour() can give within the channel range.
    for (int i = 0; i < 10; ++i)
        if (colour == pictureColour(i))
            return i;
    return -1;
}

// Takes the common base, so it serves both VisZDVA and VisZDVT; the drive is read through
// machWidget() instead.
int labelPicture(VisValvePicture &visual)
{
    return shownPicture(visual.valveWidget()->pixmap(Qt::ReturnByValue));
}

// Keeps the order in which problems() reports, so a comparison with a list checks the order and
// the count as well as the texts.
QStringList problemTexts(Component &component, int kind)
{
    QStringList texts;
    for (const ComponentProblem &p : component.problems(kind))
        texts << p.message;
    return texts;
}

// A running plant with gate valve K1, diverter valve K2 and drive K3, and their tags.
struct Plant : EquipmentPlant
{
    // The names given here must match the tag names registered in the constructor, such as
    // Line.ZDVA_K1_Sost for K1.
    EqZDVA *gate = add(new EqZDVA, QStringLiteral("K1"));
    EqZDVT *diverter = add(new EqZDVT, QStringLiteral("K2"));
    EqFreqDlt *drive = add(new EqFreqDlt, QStringLiteral("K3"));

    Plant()
    {
        // Tags start at 0 and exist before bind() calls run(), so each test begins from state 0
        // until it calls set().
        for (const QString &suffix : {"_Sost", "_Control", "_Blok"}) {
            provider.addTag("Line.ZDVA_K1" + suffix, IWemCurrentTag::TagInt, 0);
            provider.addTag("Line.ZDVT_K2" + suffix, IWemCurrentTag::TagInt, 0);
        }
        // The drive's tags have no separator after the device name: Line.K3Reg.R2100.
        for (const QString &suffix : {"Reg.R2100", "Reg.R2101", "Reg.R2000"})
            provider.addTag("Line.K3" + suffix, IWemCurrentTag::TagInt, 0);
    }
    // Binds a picture to a device of the plant (or to nothing) and starts the plant and
    // the picture.
    template<class Visual>
    void bind(Visual &visual, Component *device)
    {
        // Setting the link by property name lets one template serve the valve and drive visuals.
        // The link is in place before the visual starts, and the plant runs last; a null device
        // gives an empty link.
        visual.setProperty("equipment", QVariant::fromValue(WemLink(device)));
        visual.start(&controller);
        run();
    }
    void set(const QString &tag, int value)
    {
        // The value is written first and the tick follows, so the checks after set() see its
        // effect. To have several values arrive in one tick, write the earlier ones with
        // provider.setValue() and only the last with set().
        provider.setValue(tag, value);
        tick();
    }
};

} // namespace

// Works by colour: initTestCase() writes picture sets in which every number has its own colour, a
// test links a visual to a device of a Plant and sets tags, and the colour read back from the
// widget tells which picture is shown. Visuals without a link, with the wrong device or with a
// missing file are covered the same way or by their problem texts and log lines.
class TestDevicePictures : public QObject
{
    Q_OBJECT
private:
    // Holds the generated pictures for the whole run and removes them when the test object is
    // destroyed.
    QTemporaryDir m_images;
    // Numbers the empty folders across data rows, so no two rows share a path.
    int m_emptyFolders = 0;

private slots:
    void initTestCase()
    {
        // Needed before createComponent(), which builds the visuals from their class names.
        registerComponentClasses();
        QVERIFY(m_images.isValid());
        // The trailing slash is required, since file names are appended to imagesPath directly.
        imagesPath = m_images.path() + "/";
        writePictures("zdva", 0, 8);
        writePictures("png/zdva", 0, 8, "png");
        writePictures("zdvt", 1, 3);
        writePictures("dlt", 1, 4);
    }
    void init()
    {
        // QPixmap keeps files it has loaded in this cache, so clearing it stops one test or data
        // row from being served pictures loaded by another.
        QPixmapCache::clear();
        WemClock::useTestClock();
        // Undoes the change made by the missing-picture test; otherwise its empty folders would
        // nest and later tests would find no pictures.
        imagesPath = m_images.path() + "/";
    }

    // --- Pictures of every device visual ---

    void onlyNamedPicturesThatAreMissingAreLogged_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("unnamed");
        QTest::addColumn<QVariant>("named");
        QTest::addColumn<QString>("namedFile");
        // The file expected in the log is the first of the set, so its number depends on the
        // class: 0 for the gate valve and the bunker, 1 for the diverter, drive, machine and
        // trolley, none for the machine image.
        QTest::newRow("gate valve") << "VisZDVA" << "imageName" << QVariant(QString()) << QVariant("gone")
                                    << "gone_0.bmp";
        QTest::newRow("diverter valve") << "VisZDVT" << "imageName" << QVariant(QString()) << QVariant("gone")
                                        << "gone_1.bmp";
        QTest::newRow("drive") << "VisDLT" << "imageName" << QVariant(QString()) << QVariant("gone") << "gone_1.bmp";
        QTest::newRow("machine") << "VisMCHA" << "imageName" << QVariant(QString()) << QVariant("gone")
                                 << "gone_1.bmp";
        QTest::newRow("bunker") << "VisBunker" << "imageName" << QVariant(QString()) << QVariant("gone")
                                << "gone_0.bmp";
        QTest::newRow("trolley") << "VisTelega" << "imageName" << QVariant(QString()) << QVariant("gone")
                                 << "gone_1.bmp";
        QTest::newRow("machine image") << "VisMchImage" << "imageName" << QVariant(QString()) << QVariant("gone")
                                       << "gone.bmp";
        // This class takes a list of number=file entries, so its unnamed case is an entry with a
        // number alone rather than an empty string.
        QTest::newRow("dynamic picture, a number without a name")
            << "VisDynamicPic" << "imagesNames" << QVariant(QStringList{"1"}) << QVariant(QStringList{"1=gone.bmp"})
            << "gone.bmp";
    }
    void onlyNamedPicturesThatAreMissingAreLogged()
    {
        QFETCH(QString, className);
        QFETCH(QString, property);
        QFETCH(QVariant, unnamed);
        QFETCH(QVariant, named);
        QFETCH(QString, namedFile);
        // An empty folder of its own: a missing file is told once a run, per path.
        imagesPath = QStringLiteral("%1empty%2/").arg(imagesPath).arg(++m_emptyFolders);
        QVERIFY(QDir().mkpath(imagesPath));
        // Created before the component, so that lines logged while it is being built are counted
        // too.
        ClassLogSpy log;

        // Built, and given an empty name as a project file stores it: nothing named yet.
        std::unique_ptr<Component> visual(createComponent(className.toLatin1().constData()));
        QVERIFY(visual);
        QVERIFY(visual->setProperty(property.toLatin1().constData(), unnamed));
        // Counted before the real name is set, and without a path, so a complaint about any file
        // at all would show up here.
        const int unnamedLines = log.count(QStringLiteral("не загружена"));
        // A named picture that is missing is still told, with its path.
        QVERIFY(visual->setProperty(property.toLatin1().constData(), named));
        const int namedLines = log.count(QStringLiteral("не загружена"), imagesPath + namedFile);
        QCOMPARE(unnamedLines, 0);
        // Exactly one line is expected for the first file: none would hide the missing picture,
        // two would repeat the message for one path.
        QCOMPARE(namedLines, 1);
    }

    // --- Gate valve ---

    void gateValveFileNames_data()
    {
        QTest::addColumn<QString>("imageName");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("bitmaps") << "zdva" << "zdva_0.bmp" << "zdva_8.bmp";
        // The folder part decides the extension: png/zdva gives .png files, while a name without a
        // folder gives .bmp.
        QTest::newRow("sub-folder is the format") << "png/zdva" << "png/zdva_0.png" << "png/zdva_8.png";
        // The text before the slash is empty here, so no format can be taken from it and the names
        // stay .bmp.
        QTest::newRow("leading slash is no sub-folder") << "/zdva" << "/zdva_0.bmp" << "/zdva_8.bmp";
    }
    void gateValveFileNames()
    {
        QFETCH(QString, imageName);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const QStringList names = VisZDVA::pictureFileNames(imageName);
        QCOMPARE(names.size(), 9);
        QCOMPARE(names.first(), first);
        QCOMPARE(names.last(), last);
    }

    void gateValveShowsThePictureOfItsState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("picture");
        // For the nine valid codes the picture number equals the state.
        for (int state = 0; state <= 8; ++state)
            QTest::addRow("%d", state) << state << state;
        // Codes the valve cannot have show the address-error picture.
        QTest::newRow("-1") << -1 << 8;
        QTest::newRow("9") << 9 << 8;
        // 130 is a valid moving code for the diverter valve below, but the gate valve has no such
        // state and falls back to picture 8.
        QTest::newRow("130") << 130 << 8;
        QTest::newRow("255") << 255 << 8;
    }
    void gateValveShowsThePictureOfItsState()
    {
        QFETCH(int, state);
        QFETCH(int, picture);
        Plant plant;
        VisZDVA visual;
        visual.setImageName("zdva");
        plant.bind(visual, plant.gate);
        plant.set("Line.ZDVA_K1_Sost", state);
        // Checks the index the visual reports and then the picture really on the widget, since
        // either could be right without the other.
        QCOMPARE(visual.shownIndex(), picture);
        QCOMPARE(labelPicture(visual), picture);
        // No image size was set, so the widget takes the picture's own size.
        QCOMPARE(visual.widget()->size(), pictureSize);
    }

    void gateValvePicturesOfASubFolder()
    {
        Plant plant;
        VisZDVA visual;
        visual.setImageName("png/zdva");
        plant.bind(visual, plant.gate);
        plant.set("Line.ZDVA_K1_Sost", 6);
        // Only the .png files exist in that folder, so picture 6 appears only if the extension was
        // derived from the folder name.
        QCOMPARE(labelPicture(visual), 6);
    }

    void withoutAGateValveTheAddressErrorShows_data()
    {
        QTest::addColumn<QString>("linked");
        QTest::newRow("no link") << "";
        QTest::newRow("a diverter valve") << "K2";
    }
    void withoutAGateValveTheAddressErrorShows()
    {
        QFETCH(QString, linked);
        Plant plant;
        VisZDVA visual;
        visual.setImageName("zdva");
        // Devices are found by object name; K2 exists in the plant but is of the wrong class, so
        // the link is filled and gateValve() is still null.
        plant.bind(visual, linked.isEmpty() ? nullptr : plant.unit->findChild<Component *>(linked));
        QVERIFY(!visual.gateValve());
        plant.tick();
        QCOMPARE(labelPicture(visual), 8);
        QCOMPARE(problemTexts(visual, 0), QStringList{"не указан DataProvider"});
        QCOMPARE(problemTexts(visual, 2), QStringList{"не указан DataProvider"});
        // Kinds 0 and 2 report the missing valve while kind 1 stays silent, so the kind passed to
        // problems() matters.
        QVERIFY(problemTexts(visual, 1).isEmpty());
    }

    void boundGateValveHasNoProblem()
    {
        Plant plant;
        VisZDVA visual;
        // Checked on the link as it stands, before any start (as the editor does).
        visual.setEquipment(WemLink(plant.gate));
        QVERIFY(problemTexts(visual, 0).isEmpty());
    }

    void newSizeOrNameShowsTheCurrentStateAgain()
    {
        Plant plant;
        VisZDVA visual;
        visual.setImageName("zdva");
        plant.bind(visual, plant.gate);
        plant.set("Line.ZDVA_K1_Sost", 6);
        // No tick follows the size and name changes here: the visual must redraw state 6 by
        // itself, not wait for the next tag value.
        visual.setImageSize(QSize(30, 20));
        QCOMPARE(visual.widget()->size(), QSize(30, 20));
        QCOMPARE(visual.valveWidget()->pixmap(Qt::ReturnByValue).size(), QSize(30, 20));
        QCOMPARE(labelPicture(visual), 6);
        visual.setImageName("png/zdva");
        QCOMPARE(labelPicture(visual), 6);
        // A zero size switches scaling off again, and the widget returns to the 10x8 of the file.
        visual.setImageSize(QSize(0, 0));
        QCOMPARE(visual.widget()->size(), pictureSize);
        QCOMPARE(labelPicture(visual), 6);
    }

    void clickReportsActivated()
    {
        VisZDVA visual;
        QSignalSpy activated(&visual, &VisBase::activated);
        // Neither a link nor a picture is set, so the click has to be reported without them.
        QTest::mouseClick(visual.widget(), Qt::LeftButton);
        QCOMPARE(activated.size(), 1);
    }

    void gateValveCopy()
    {
        Plant plant;
        VisZDVA visual;
        visual.setImageName("zdva");
        visual.setImageSize(QSize(20, 20));
        visual.setEquipment(WemLink(plant.gate));
        visual.setPos(QPoint(7, 9));
        VisZDVA copy;
        visual.copyContentTo(&copy);
        QCOMPARE(copy.imageName(), QString("zdva"));
        QCOMPARE(copy.imageSize(), QSize(20, 20));
        // The copy links to the same device object; the device itself is not duplicated.
        QCOMPARE(copy.equipment().object(), plant.gate);
        QCOMPARE(copy.pos(), QPoint(7, 9));
        // Neither the copy nor the plant was started, so the copy shows picture 0, which also
        // proves its files were loaded.
        QCOMPARE(labelPicture(copy), 0);
    }

    // --- Diverter valve ---

    void diverterPictureOfItsDirection_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("picture");
        // Picture numbers count from 0, so 1 means zdvt_2.bmp. A moving state is the target
        // direction plus 128: 130 is 128 + 2 and matches direction 2, while 129 is 128 + 1 and
        // does not.
        QTest::newRow("stands in it") << 2 << 2 << 1;
        QTest::newRow("moves towards it") << 2 << 130 << 2;
        QTest::newRow("stands elsewhere") << 2 << 1 << 0;
        QTest::newRow("moves elsewhere") << 2 << 129 << 0;
        QTest::newRow("middle") << 2 << 0 << 0;
        // Direction 0 is a direction like the others: state 0 then counts as standing in it.
        QTest::newRow("the middle's picture") << 0 << 0 << 1;
    }
    void diverterPictureOfItsDirection()
    {
        QFETCH(int, direction);
        QFETCH(int, state);
        QFETCH(int, picture);
        // The static mapping is checked alone first, then the same row runs through tag, valve and
        // widget, which separates a wrong mapping from a wrong update.
        QCOMPARE(VisZDVT::pictureIndex(state, direction), picture);
        Plant plant;
        VisZDVT visual;
        visual.setImageName("zdvt");
        visual.setDirection(direction);
        plant.bind(visual, plant.diverter);
        plant.set("Line.ZDVT_K2_Sost", state);
        QCOMPARE(labelPicture(visual), picture);
    }

    void diverterPicturesAreAlwaysBitmaps()
    {
        // Unlike the gate valve, the diverter takes no format from the sub-folder, so png/zdvt
        // still gives .bmp names.
        QCOMPARE(VisZDVT::pictureFileNames("png/zdvt"),
                 (QStringList{"png/zdvt_1.bmp", "png/zdvt_2.bmp", "png/zdvt_3.bmp"}));
    }

    void diverterWithoutValve()
    {
        Plant plant;
        VisZDVT visual;
        visual.setImageName("zdvt");
        visual.setDirection(1);
        plant.bind(visual, plant.gate);
        plant.tick();
        // Without a diverter valve the first picture shows, the one for standing elsewhere; the
        // gate valve falls back to its last picture instead.
        QCOMPARE(labelPicture(visual), 0);
        QCOMPARE(problemTexts(visual, 0), QStringList{"нет DataProvider"});
    }

    void diverterCopyTakesTheDirection()
    {
        VisZDVT visual;
        visual.setDirection(3);
        visual.setImageName("zdvt");
        VisZDVT copy;
        visual.copyContentTo(&copy);
        QCOMPARE(copy.direction(), 3);
        QCOMPARE(copy.imageName(), QString("zdvt"));
    }

    // --- Drive ---

    void drivePictureFollowsTheRunState_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("picture");
        // Any non-zero fault gives picture 2 whatever the status. Without a fault, statuses 1 and
        // 3 give picture 1, and 0 and 2 give picture 0.
        QTest::newRow("stopped") << 0 << 0 << 0;
        QTest::newRow("running") << 3 << 0 << 1;
        QTest::newRow("stopping counts as running") << 1 << 0 << 1;
        QTest::newRow("waiting is stopped") << 2 << 0 << 0;
        QTest::newRow("fault while running") << 3 << 5 << 2;
        QTest::newRow("fault code outside the table") << 0 << 43 << 2;
    }
    void drivePictureFollowsTheRunState()
    {
        QFETCH(int, status);
        QFETCH(int, fault);
        QFETCH(int, picture);
        Plant plant;
        VisDLT visual;
        visual.setImageName("dlt");
        plant.bind(visual, plant.drive);
        // Written without a tick, so that status and fault reach the drive together in the tick
        // made by set() below.
        plant.provider.setValue("Line.K3Reg.R2101", status);
        plant.set("Line.K3Reg.R2100", fault);
        // No panel is open: the picture follows the drive all the same.
        QCOMPARE(shownPicture(visual.machWidget()->pixmap()), picture);
    }

    void driveWithoutDriveShowsTheStoppedPicture_data()
    {
        QTest::addColumn<QString>("linked");
        QTest::newRow("no link") << "";
        QTest::newRow("a machine") << "M1";
    }
    void driveWithoutDriveShowsTheStoppedPicture()
    {
        QFETCH(QString, linked);
        Plant plant;
        auto *machine = plant.add(new EqMCHB, QStringLiteral("M1"));
        VisDLT visual;
        visual.setImageName("dlt");
        // The row's text only chooses between no link and the machine; M1 is added to the plant in
        // both rows.
        plant.bind(visual, linked.isEmpty() ? nullptr : machine);
        QVERIFY(!visual.drive());
        plant.tick();
        QCOMPARE(shownPicture(visual.machWidget()->pixmap()), 0);
        // The character after VFD is U+201A, a low quotation mark that looks like a comma, hence
        // the escape.
        QCOMPARE(problemTexts(visual, 0), QStringList{QStringLiteral("VFD\u201A DataProvider")});
        QCOMPARE(problemTexts(visual, 2).size(), 1);
    }

    void drivePicturesAndSize()
    {
        QCOMPARE(VisDLT::pictureFileNames("png/dlt"),
                 (QStringList{"png/dlt_1.bmp", "png/dlt_2.bmp", "png/dlt_3.bmp", "png/dlt_4.bmp"}));
        // Built by class name through the registry rather than directly; the cast proves that the
        // name yields a VisDLT, and the unique_ptr keeps ownership.
        std::unique_ptr<Component> created(createComponent("VisDLT"));
        auto *visual = qobject_cast<VisDLT *>(created.get());
        QVERIFY(visual);
        visual->setAutoSize(false);
        // With automatic sizing off and no picture named, the visual has its default size; once
        // sizing is on, naming a picture changes it to 10x8.
        QCOMPARE(visual->size(), QSize(64, 64));
        visual->setAutoSize(true);
        visual->setImageName("dlt");
        QCOMPARE(visual->size(), pictureSize);
        // One side 0 is no size: the picture shows unscaled.
        visual->setImageSize(QSize(0, 10));
        QCOMPARE(visual->machWidget()->pixmap().size(), pictureSize);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included below for
// its slots to be found and run.
WEM_TEST_MAIN(TestDevicePictures)
#include "tst_devicepictures.moc"
