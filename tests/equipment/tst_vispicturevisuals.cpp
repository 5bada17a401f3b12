/*
 * Exercises three picture and label components of an equipment unit by painting their widgets into
 * an image and reading single pixels. Before each test or data row init() points the global
 * imagesPath at a fresh folder, clears the pixmap cache and empties the collected log. The test
 * then writes its picture files there, sets names and sizes on a component, and compares both the
 * stored properties and the painted result. The label tests additionally run an equipment plant,
 * so that the blocked state of a machine reaches the label through the unit it is linked to.
 */
#include "tests/support/wemtest.h"

#include "app/wemimagebox.h"
#include "app/wemunit.h"
#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/wemlink.h"
#include "equipment/equipmentunit.h"
#include "equipment/vismachlabelwidget.h"
#include "equipment/vismachwidget.h"
#include "equipment/vismchimage.h"
#include "equipment/vissvgsu.h"
#include "equipment/viszdvtlabel.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/testequipment.h"

#include <QFile>
#include <QPixmapCache>
#include <QSignalSpy>

namespace {

// Stands for "nothing painted here". The pictures written by these tests do not use black, so a
// black pixel means a transparent or uncovered spot.
const QColor background(Qt::black);

// Only DrawChildren is passed: without DrawWindowBackground the widget's own background is not
// painted first, and spots it leaves open keep the black fill.
QImage rendered(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(background);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Counts exact matches only; a pixel blended at the edge of a letter or a line is not counted.
// Callers therefore ask for "more than 0" or exactly 0 when text and frames are involved.
int countColour(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                ++count;
    return count;
}

// A 4 x 4 picture in one colour, its top left pixel in the transparent key colour.
void writePicture(const QString &name, const QColor &colour, const char *format = "BMP")
{
    // The name is relative to imagesPath and may contain sub-folders, which are created. Only
    // pixel (0, 0) has the key colour, so one look at that corner tells whether transparency
    // works, and any other pixel shows the colour.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    image.setPixelColor(0, 0, WemImageBox::keyColour());
    const QString path = imagesPath + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY2(image.save(path, format), qPrintable(path));
}

// A square picture: the left half red, the right half blue, in a 10 x 10 view box.
const char *twoHalvesSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 10 10'>"
    "<rect x='0' y='0' width='5' height='10' fill='#ff0000'/>"
    "<rect x='5' y='0' width='5' height='10' fill='#0000ff'/>"
    "</svg>";

// Takes a full path, unlike writePicture(), because one test has to place a file outside
// imagesPath.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), qint64(data.size()));
}

} // namespace

class TestVisPictureVisuals : public QObject
{
    Q_OBJECT
private:
    // The folder under which init() creates one picture folder per test and data row; the log
    // folder lies beside them.
    QString m_root;
    QStringList m_log;

private slots:
    void initTestCase()
    {
        m_root = wemtest::workDir();
        initClassLogger(m_root + "/logs/");
        // The log entries reach m_log through the saveToLog signal. The sender is registered at
        // warning level because the tests of refused SVG names look for its warnings there.
        classLogger()->addSender("VisSvgSU", WarningMessage);
        connect(classLogger(), &ClassLogger::saveToLog, this, [this](const QString &entry) { m_log << entry; });
    }

    void init()
    {
        // Every test has a picture folder of its own; the cache keeps bare names.
        QPixmapCache::clear();
        // For the test svgIsStretchedOverTheWidget with the row "square" the folder is
        // "svgIsStretchedOverTheWidget_square/". A test without data has no tag and ends in "_/".
        // Blanks in a tag become underscores.
        imagesPath = m_root + "/" + QTest::currentTestFunction() + "_"
                     + (QTest::currentDataTag() ? QString(QTest::currentDataTag()).replace(' ', '_') : QString())
                     + "/";
        QDir().mkpath(imagesPath);
        // init() also runs for each data row, so a warning found in m_log comes from the row being
        // tested.
        m_log.clear();
    }

    void visualsAreRegisteredAndBelongInAUnit()
    {
        registerComponentClasses();
        for (const char *name : {"VisMchImage", "VisSvgSU", "VisZDVTLabel"})
            QVERIFY2(findComponentClass(name), name);

        // canBeChildOf() just asks and moves nothing, so all of these can live on the stack.
        // EquipmentUnit is the tempting wrong parent: it is the equipment a WemUnit links to, not
        // a place for visuals.
        WemUnit unit;
        EquipmentUnit notAUnit;
        VisMchImage image;
        VisSvgSU svg;
        VisZDVTLabel label;
        for (VisSubUnit *visual : QList<VisSubUnit *>{&image, &svg, &label}) {
            QVERIFY(visual->canBeChildOf(&unit, 0));
            QVERIFY(!visual->canBeChildOf(&notAUnit, 0));
            QVERIFY(!visual->canBeChildOf(nullptr, 0));
        }
    }

    // --- VisMchImage ---

    void imageNameRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "valve" << "valve" << "valve.bmp";
        QTest::newRow("with extension") << "valve.bmp" << "valve" << "valve.bmp";
        // Without a folder in front, ".bmp" is taken out wherever it occurs and then added once to
        // form the file name. That is why a doubled extension vanishes completely and "a.bmpx"
        // turns into "ax".
        QTest::newRow("extension twice") << "valve.bmp.bmp" << "valve" << "valve.bmp";
        QTest::newRow("inside the name") << "a.bmpx" << "ax" << "ax.bmp";
        // The removal is case-sensitive: ".BMP" stays part of the name and the file gets a second
        // extension.
        QTest::newRow("capitals stay") << "VALVE.BMP" << "VALVE.BMP" << "VALVE.BMP.bmp";
        QTest::newRow("sub-folder jpg") << "jpg/valve" << "jpg/valve" << "jpg/valve.jpg";
        QTest::newRow("sub-folder png") << "png/zdv" << "png/zdv" << "png/zdv.png";
        // With a folder in front the first folder name gives the extension and the rest is left
        // alone, so ".bmp" survives here and ".jpg" is appended. In "png/units/zdv" it is likewise
        // "png" that counts, not "units".
        QTest::newRow("sub-folder keeps .bmp") << "jpg/valve.bmp" << "jpg/valve.bmp" << "jpg/valve.bmp.jpg";
        QTest::newRow("deeper folders") << "png/units/zdv" << "png/units/zdv" << "png/units/zdv.png";
        // A slash in first position encloses no folder name, so the plain rule applies: ".bmp" is
        // removed and added again.
        QTest::newRow("slash first only") << "/valve.bmp" << "/valve" << "/valve.bmp";
        QTest::newRow("empty") << "" << "" << ".bmp";
    }

    void imageNameRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, kept);
        QFETCH(QString, file);
        // pictureFileName() returns the file and hands the cleaned name back through the pointer.
        // The same cleaned name must come out of the setter, which the second half checks.
        QString stored;
        QCOMPARE(VisMchImage::pictureFileName(name, &stored), file);
        QCOMPARE(stored, kept);

        VisMchImage image;
        image.setImageName(name);
        QCOMPARE(image.imageName(), kept);
    }

    void imageLoadsThePictureFileOfItsName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("bitmap") << "valve" << "valve.bmp" << QByteArray("BMP");
        QTest::newRow("bitmap with extension") << "valve.bmp" << "valve.bmp" << QByteArray("BMP");
        QTest::newRow("png sub-folder") << "png/zdv" << "png/zdv.png" << QByteArray("PNG");
    }

    void imageLoadsThePictureFileOfItsName()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(QByteArray, format);
        writePicture(file, Qt::red, format.constData());

        VisMchImage image;
        image.setImageName(name);
        QCOMPARE(image.picture().size(), QSize(4, 4));
        // No size was set, so the widget takes the 4 x 4 of the picture, and pixel (3, 3) is the
        // last one in it.
        VisMachWidget *widget = image.machWidget();
        QCOMPARE(widget->size(), QSize(4, 4));
        const QImage shown = rendered(widget);
        QCOMPARE(shown.pixelColor(3, 3), QColor(Qt::red));
        // The key colour is see-through.
        QCOMPARE(shown.pixelColor(0, 0), background);
    }

    void jpegPictureOfASubFolderName()
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QDir().mkpath(imagesPath + "jpg");
        QVERIFY(picture.save(imagesPath + "jpg/valve.jpg", "JPG"));

        VisMchImage image;
        image.setImageName("jpg/valve");
        QCOMPARE(image.imageName(), QString("jpg/valve"));
        QCOMPARE(image.machWidget()->size(), QSize(8, 8));
        // JPEG is lossy, so the colour is checked within limits instead of exactly, and in the
        // middle of the picture.
        const QColor shown = rendered(image.machWidget()).pixelColor(4, 4);
        QVERIFY2(shown.blue() > 200 && shown.red() < 50 && shown.green() < 50, qPrintable(shown.name()));
    }

    void missingPictureShowsThePlaceholder()
    {
        VisMchImage image;
        image.setImageName("absent");
        QCOMPARE(image.imageName(), QString("absent"));
        // The name of the absent file is kept, so the project does not lose it; what changes is
        // the picture, and with it the automatic size of the widget.
        const QPixmap bad = WemImageBox::badImage();
        QCOMPARE(image.machWidget()->pixmap().toImage(), bad.toImage());
        QCOMPARE(image.machWidget()->size(), bad.size());
    }

    void imageSizeScalesThePicture()
    {
        writePicture("pump.bmp", Qt::green);
        VisMchImage image;
        QCOMPARE(image.imageSize(), QSize(0, 0));
        image.setImageName("pump");
        // The picture of 4 x 4 becomes 12 x 8, and because autoSize is on, the component's size
        // follows the scaled picture, not the loaded one.
        image.setImageSize(QSize(12, 8));
        QCOMPARE(image.imageSize(), QSize(12, 8));
        QCOMPARE(image.machWidget()->pixmap().size(), QSize(12, 8));
        QCOMPARE(image.size(), QSize(12, 8));
        const QImage shown = rendered(image.machWidget());
        // (11, 7) is the last pixel of the scaled picture. Exact colours here and next to the key
        // block below require scaling without smoothing, since blended edge pixels would be
        // neither transparent nor pure green.
        QCOMPARE(shown.pixelColor(11, 7), QColor(Qt::green));
        // Scaled threefold across and twofold down, the key pixel covers 3 x 2.
        QCOMPARE(shown.pixelColor(2, 1), background);
        QCOMPARE(shown.pixelColor(3, 2), QColor(Qt::green));
        // The loaded picture stays as it was; (0, 0) gives it back unscaled.
        QCOMPARE(image.picture().size(), QSize(4, 4));
        image.setImageSize(QSize(0, 0));
        QCOMPARE(image.size(), QSize(4, 4));
        // Set before the name, the size applies to the picture loaded later.
        VisMchImage second;
        second.setImageSize(QSize(6, 6));
        second.setImageName("pump");
        QCOMPARE(second.size(), QSize(6, 6));
    }

    void imageSizeWithoutBothSidesLeavesThePictureUnscaled_data()
    {
        QTest::addColumn<QSize>("imageSize");
        // Scaling needs both sides to be positive. A size that fails this is still stored and read
        // back unchanged; it just has no effect on the picture.
        QTest::newRow("no width") << QSize(0, 8);
        QTest::newRow("no height") << QSize(12, 0);
        QTest::newRow("negative height") << QSize(12, -3);
    }

    void imageSizeWithoutBothSidesLeavesThePictureUnscaled()
    {
        QFETCH(QSize, imageSize);
        writePicture("pump.bmp", Qt::green);
        VisMchImage image;
        image.setImageName("pump");
        image.setImageSize(imageSize);
        QCOMPARE(image.imageSize(), imageSize);
        QCOMPARE(image.machWidget()->pixmap().size(), QSize(4, 4));
        QCOMPARE(image.size(), QSize(4, 4));
        QCOMPARE(rendered(image.machWidget()).pixelColor(3, 3), QColor(Qt::green));
    }

    void imageGeometryLivesInTheWidget()
    {
        writePicture("hopper.bmp", Qt::yellow);
        VisMchImage image;
        image.setImageName("hopper");
        // While autoSize is on, size() reports the picture's size; the stored size comes into view
        // when it is switched off.
        QVERIFY(image.autoSize());
        QCOMPARE(image.size(), QSize(4, 4));
        // The stored size is 100 x 100 until someone writes one.
        image.setAutoSize(false);
        QCOMPARE(image.size(), QSize(100, 100));
        image.setSize(QSize(20, 10));
        QCOMPARE(image.size(), QSize(20, 10));
        QCOMPARE(image.machWidget()->storedSize(), QSize(20, 10));
        // The zero point is where the picture's top left corner is painted. With (6, 3) and a 4 x
        // 4 picture, columns 6 to 9 and rows 3 to 6 are covered, so (9, 6) is its last pixel while
        // (5, 6) and (10, 6) lie just beside it.
        image.setZeroPoint(QPoint(6, 3));
        QCOMPARE(image.zeroPoint(), QPoint(6, 3));
        QCOMPARE(image.machWidget()->zeroPoint(), QPoint(6, 3));
        const QImage shown = rendered(image.machWidget());
        QCOMPARE(shown.pixelColor(9, 6), QColor(Qt::yellow));
        QCOMPARE(shown.pixelColor(6, 3), background); // the key pixel
        QCOMPARE(shown.pixelColor(5, 6), background);
        QCOMPARE(shown.pixelColor(10, 6), background);
        image.setPos(QPoint(30, 40));
        QCOMPARE(image.pos(), QPoint(30, 40));
        QCOMPARE(image.machWidget()->pos(), QPoint(30, 40));
        // Back to automatic: the picture's size, whatever is stored.
        image.setAutoSize(true);
        QCOMPARE(image.size(), QSize(4, 4));
        // The stored properties reach the widget by name too (the project reader's way).
        QVERIFY(image.setProperty("autoSize", false));
        // setProperty() returns true only for a declared property, so a misspelt or missing one
        // fails here. autoSize had to go off first, otherwise reading the size would give the
        // picture's 4 x 4 and not 7 x 9.
        QVERIFY(image.setProperty("size", QSize(7, 9)));
        QCOMPARE(image.property("size").toSize(), QSize(7, 9));
    }

    void imageCopyTakesGeometryAndPicture()
    {
        writePicture("belt.bmp", Qt::magenta);
        VisMchImage source;
        // Every value differs from its default, so a property forgotten in the copy shows up in
        // the comparisons below.
        source.setImageName("belt.bmp");
        source.setAutoSize(false);
        source.setSize(QSize(30, 20));
        source.setImageSize(QSize(8, 8));
        source.setZeroPoint(QPoint(2, 3));
        source.setPos(QPoint(11, 12));

        VisMchImage target;
        source.copyContentTo(&target);
        QCOMPARE(target.imageName(), QString("belt"));
        QCOMPARE(target.imageSize(), QSize(8, 8));
        QCOMPARE(target.zeroPoint(), QPoint(2, 3));
        QVERIFY(!target.autoSize());
        QCOMPARE(target.size(), QSize(30, 20));
        QCOMPARE(target.pos(), QPoint(11, 12));
        QCOMPARE(target.machWidget()->pixmap().size(), QSize(8, 8));
        // The picture scaled to 8 x 8 and painted from (2, 3) covers columns 2 to 9 and rows 3 to
        // 10, so (9, 10) is its last pixel. It proves name, image size and zero point together.
        QCOMPARE(rendered(target.machWidget()).pixelColor(9, 10), QColor(Qt::magenta));

        // The stored size copied is the current one: with autoSize on, the picture's.
        source.setAutoSize(true);
        // The source still stores 30 x 20, but with autoSize on its current size is the 8 x 8 of
        // the scaled picture, and that is what the target finds once its own autoSize is off.
        VisMchImage autoTarget;
        source.copyContentTo(&autoTarget);
        QVERIFY(autoTarget.autoSize());
        autoTarget.setAutoSize(false);
        QCOMPARE(autoTarget.size(), QSize(8, 8));

        // Into another sub-unit class only the position goes.
        VisSvgSU other;
        source.copyContentTo(&other);
        QCOMPARE(other.pos(), QPoint(11, 12));
        QVERIFY(other.imageName().isEmpty());
    }

    void clicksBecomeActivated()
    {
        VisMchImage image;
        // No picture is loaded, so the stored 100 x 100 is used to make sure that the click at (2,
        // 2) falls inside the widget. The SVG gets 10 x 10 for the same reason.
        image.setAutoSize(false);
        VisSvgSU svg;
        svg.setSize(QSize(10, 10));
        VisZDVTLabel label;
        const QList<QPair<VisBase *, QWidget *>> visuals{{&image, image.machWidget()},
                                                          {&svg, svg.svgWidget()},
                                                          {&label, label.labelWidget()}};
        for (const auto &visual : visuals) {
            QCOMPARE(visual.first->widget(), visual.second);
            // The widgets have no Qt parent yet, so the events go straight to them. Only a release
            // is sent, without a press: the release alone has to emit activated(), and exactly
            // once.
            QVERIFY(!visual.second->parent());
            QSignalSpy activated(visual.first, &VisBase::activated);
            QTest::mouseRelease(visual.second, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
            QCOMPARE(activated.count(), 1);
        }
    }

    void refreshOfAPictureChangesNothing()
    {
        writePicture("silo.bmp", Qt::red);
        VisMchImage image;
        image.setImageName("silo");
        // Painted before and after refreshState() and compared as whole images, so a change of a
        // single pixel would be noticed.
        const QImage before = rendered(image.machWidget());
        image.refreshState();
        QCOMPARE(rendered(image.machWidget()), before);
    }

    // --- VisSvgSU ---

    void svgIsStretchedOverTheWidget_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("square") << QSize(20, 20);
        QTest::newRow("wide") << QSize(60, 10);
        QTest::newRow("tall") << QSize(8, 40);
    }

    void svgIsStretchedOverTheWidget()
    {
        QFETCH(QSize, size);
        writeFile(imagesPath + "vector/halves.svg", twoHalvesSvg);
        VisSvgSU svg;
        // The size is set before the name here. The picture must fill whatever size the widget
        // has, even though its own view box is square.
        svg.setSize(size);
        QCOMPARE(svg.size(), size);
        svg.setImageName("vector/halves.svg");
        QCOMPARE(svg.imageName(), QString("vector/halves.svg"));
        QVERIFY(svg.svgWidget()->hasPicture());

        const QImage shown = rendered(svg.svgWidget());
        // For 60 x 10 the columns read are 0 and 29 in red, 31 and 59 in blue; column 30, right at
        // the seam, is left out. A picture fitted with its proportions kept would cover just the
        // middle 10 columns and leave column 0 black.
        const int w = size.width();
        const int h = size.height();
        // Left half red, right half blue, over the whole height: stretched, not fitted.
        for (int y : {0, h / 2, h - 1}) {
            QCOMPARE(shown.pixelColor(0, y), QColor(Qt::red));
            QCOMPARE(shown.pixelColor(w / 2 - 1, y), QColor(Qt::red));
            QCOMPARE(shown.pixelColor(w / 2 + 1, y), QColor(Qt::blue));
            QCOMPARE(shown.pixelColor(w - 1, y), QColor(Qt::blue));
        }
    }

    void svgNameLeavingTheImagesFolderIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent folder") << "../outside.svg";
        // Starts inside the images folder, yet resolves to the same file as the row above. A check
        // of the first characters alone would let it through.
        QTest::newRow("down and further up") << "vector/../../outside.svg";
        // A marker and not a path: the data function runs before init() has set the folder for the
        // row, so the test puts the real absolute path in its place.
        QTest::newRow("absolute") << "OUTSIDE";
    }

    void svgNameLeavingTheImagesFolderIsRefused()
    {
        QFETCH(QString, name);
        // A readable picture waits just outside the images folder.
        const QString outside = QDir::cleanPath(imagesPath + "../outside.svg");
        // The file exists and holds a valid picture, so an empty widget can only come from the
        // refusal and not from a failed load.
        writeFile(outside, twoHalvesSvg);
        if (name == "OUTSIDE")
            name = outside;

        VisSvgSU svg;
        svg.setSize(QSize(10, 10));
        svg.setImageName(name);
        // The name is the project's and is kept; the picture is not shown.
        QCOMPARE(svg.imageName(), name);
        QVERIFY(!svg.svgWidget()->hasPicture());
        // 10 x 10 gives 100 pixels, and all of them must still be background.
        QCOMPARE(countColour(rendered(svg.svgWidget()), background), 100);
        QVERIFY(!m_log.filter("SVG picture name refused").isEmpty());
    }

    void svgThatCannotBeLoadedShowsNothing()
    {
        writeFile(imagesPath + "halves.svg", twoHalvesSvg);
        writeFile(imagesPath + "broken.svg", "<svg this is not");
        VisSvgSU svg;
        svg.setSize(QSize(10, 10));
        svg.setImageName("halves.svg");
        QVERIFY(svg.svgWidget()->hasPicture());
        // A later name that fails takes the old picture away.
        for (const QString &name : {QString("absent.svg"), QString("broken.svg"), QString()}) {
            // The good picture is loaded again before each failing name; otherwise the second and
            // third rounds would start empty and prove nothing about removing the old one.
            svg.setImageName("halves.svg");
            svg.setImageName(name);
            QVERIFY2(!svg.svgWidget()->hasPicture(), qPrintable(name));
            QCOMPARE(countColour(rendered(svg.svgWidget()), background), 100);
        }
        // No warning for these: the name itself was fine.
        QVERIFY(m_log.filter("SVG picture name refused").isEmpty());
    }

    void svgCopyTakesSizeAndName()
    {
        writeFile(imagesPath + "halves.svg", twoHalvesSvg);
        VisSvgSU source;
        source.setSize(QSize(24, 12));
        source.setImageName("halves.svg");
        source.setPos(QPoint(5, 6));
        VisSvgSU target;
        source.copyContentTo(&target);
        QCOMPARE(target.size(), QSize(24, 12));
        QCOMPARE(target.imageName(), QString("halves.svg"));
        QCOMPARE(target.pos(), QPoint(5, 6));
        // In a width of 24 the colours meet at column 12, so column 20 lies in the blue half. The
        // target must have loaded the picture itself and not just taken over the name.
        QCOMPARE(rendered(target.svgWidget()).pixelColor(20, 6), QColor(Qt::blue));

        // Into another class only the position.
        VisMchImage other;
        source.copyContentTo(&other);
        QCOMPARE(other.pos(), QPoint(5, 6));
        QVERIFY(other.imageName().isEmpty());
    }

    // --- VisZDVTLabel ---

    void zdvtLabelDefaultsAndProperties()
    {
        VisZDVTLabel label;
        VisMachLabelWidget *widget = label.labelWidget();
        // The label starts without the manual mark and with "?" as its text, so a label nobody has
        // named is still visible.
        QVERIFY(!widget->manualMark);
        QCOMPARE(label.text(), QString("?"));
        label.setText("ZD-7");
        QCOMPARE(widget->text(), QString("ZD-7"));
        QFont font = label.font();
        // The font is changed after the text, so the widget has to measure again at that point; a
        // width kept from the earlier font would fail the comparison below.
        font.setPixelSize(20);
        label.setFont(font);
        QCOMPARE(widget->font().pixelSize(), 20);
        QCOMPARE(label.property("font").value<QFont>().pixelSize(), 20);
        // The widget measured the new text in the new font.
        QCOMPARE(widget->textWidth(), QFontMetrics(font).horizontalAdvance("ZD-7"));
        label.setPos(QPoint(3, 4));
        QCOMPARE(label.pos(), QPoint(3, 4));
        QCOMPARE(widget->pos(), QPoint(3, 4));
    }

    void zdvtLabelFramesItselfWhileTheUnitIsBlocked()
    {
        EquipmentPlant plant;
        // The chain is machine, plant unit, WemUnit link, label. The label finds the equipment
        // unit through its parent, so the link and addChild() must both be in place before
        // start().
        auto *machine = plant.add(new TestMachine);
        WemUnit wemUnit;
        wemUnit.setEquipment(WemLink(plant.unit));
        auto *label = new VisZDVTLabel;
        QVERIFY(wemUnit.addChild(label));
        label->setText("ZD-1");

        // Through the controller's cycle, as at run time.
        plant.group.start(&plant.controller);
        label->start(&plant.controller);
        plant.controller.start();
        // The unit is already known after the start and before the first tick.
        QCOMPARE(label->unit(), plant.unit);

        // Setting the flag alone changes nothing on screen; the tick carries it to the label,
        // which then paints its frame in yellow.
        machine->blocked = true;
        plant.tick();
        QVERIFY(label->labelWidget()->blockedMark);
        QImage shown = rendered(label->labelWidget());
        QVERIFY(countColour(shown, Qt::yellow) > 0);
        QCOMPARE(countColour(shown, Qt::cyan), 0);

        machine->blocked = false;
        // Manual control is not this label's business.
        machine->manual = true;
        // One tick handles both changes: the yellow frame must go and the manual flag must not
        // bring a cyan one. White pixels confirm that the text is still painted, so the two zeros
        // do not come from an empty image.
        plant.tick();
        QVERIFY(!label->labelWidget()->blockedMark);
        shown = rendered(label->labelWidget());
        QCOMPARE(countColour(shown, Qt::yellow), 0);
        QCOMPARE(countColour(shown, Qt::cyan), 0);
        QVERIFY(countColour(shown, Qt::white) > 0);
        // The label was started with this controller, so the cycle is stopped before the label is
        // deleted.
        plant.controller.stop();
        delete label;
    }

    void zdvtLabelWithoutAnEquipmentUnitNeverFrames_data()
    {
        QTest::addColumn<int>("setup");
        // Setup 0 leaves the label without a parent, 1 gives it a unit with no link, 2 links the
        // machine itself instead of an equipment unit, and 3 links a unit that is deleted before
        // the label starts.
        QTest::newRow("no WemUnit parent") << 0;
        QTest::newRow("unit links nothing") << 1;
        QTest::newRow("unit links a device") << 2;
        QTest::newRow("linked unit is gone") << 3;
    }

    void zdvtLabelWithoutAnEquipmentUnitNeverFrames()
    {
        QFETCH(int, setup);
        EquipmentPlant plant;
        auto *machine = plant.add(new TestMachine);
        // The machine is blocked in each row, so a label that wrongly took its state from there
        // would show a frame.
        machine->blocked = true;
        WemUnit wemUnit;
        auto *gone = new EquipmentUnit;
        if (setup == 2)
            wemUnit.setEquipment(WemLink(machine));
        if (setup == 3)
            wemUnit.setEquipment(WemLink(gone));
        // Deleted after the link was made and before the start: the link must then lead to nothing
        // instead of to freed memory. In the other setups the object was never linked and is
        // simply released.
        delete gone;
        auto *label = new VisZDVTLabel;
        if (setup != 0)
            QVERIFY(wemUnit.addChild(label));

        // Started without a controller, so no cycle drives the label and refreshState() has to be
        // called by hand. Both must cope with a unit that is null.
        label->start(nullptr);
        QVERIFY(!label->unit());
        label->refreshState();
        QVERIFY(!label->labelWidget()->blockedMark);
        QCOMPARE(countColour(rendered(label->labelWidget()), Qt::yellow), 0);
        delete label;
    }

    void zdvtLabelCopyTakesTheTextOnly()
    {
        VisZDVTLabel source;
        source.setText("ZD-9");
        QFont big = source.font();
        big.setPixelSize(25);
        source.setFont(big);
        source.setPos(QPoint(7, 8));
        VisZDVTLabel target;
        // The target's own font size is noted before the copy, so the test does not depend on what
        // the default is. The copy brings the text and the position but must leave this size
        // alone, although the source uses 25.
        const int targetPixelSize = target.font().pixelSize();
        source.copyContentTo(&target);
        QCOMPARE(target.text(), QString("ZD-9"));
        QCOMPARE(target.pos(), QPoint(7, 8));
        QCOMPARE(target.font().pixelSize(), targetPixelSize);
    }
};

WEM_TEST_MAIN(TestVisPictureVisuals)
#include "tst_vispicturevisuals.moc"
