// The dynamic picture: its numbered pictures from the images folder, the one shown by
// the variable or by the script, the fallback, sizes, the click, the copy and the
// project file.

#include "tests/support/wemtest.h"

#include "app/wemimagebox.h"
#include "core/classregistry.h"
#include "core/componentfilexml.h"
#include "tests/support/indicatorscreen.h"
#include "visual/visdynamicpic.h"

#include <QImage>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Pictures of one colour each, "<name>.bmp" of the size, in a folder made the images
// folder for the test.
struct ImagesFolder
{
    // The folder and its files are deleted with this object, so declare it before the pictures in
    // a test: locals go in reverse order, and the folder then outlives them.
    QTemporaryDir dir;
    // Taken by the member initialiser, which runs before the constructor body overwrites
    // imagesPath, so the destructor can put the old value back.
    QString previous = imagesPath;

    ImagesFolder()
    {
        imagesPath = dir.path() + QLatin1Char('/');
        // The pixmap cache is shared by the whole process. Tests reuse names such as red.bmp with
        // other sizes, so it is emptied on entry and on exit to keep one test's pixmaps out of the
        // next.
        QPixmapCache::clear();
    }
    ~ImagesFolder()
    {
        imagesPath = previous;
        QPixmapCache::clear();
    }
    void add(const QString &name, const QColor &color, const QSize &size = QSize(10, 10))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        // BMP keeps the colours exact, which the later comparisons with == rely on. A failed save
        // marks the test as failed but returns only from add(), so the calling test runs on.
        QVERIFY(image.save(dir.filePath(name), "BMP"));
    }
};

// The colour in the middle of the picture shown.
QColor shownColor(VisDynamicPic *pic)
{
    // Reads the picture held by the widget, not a rendering of it, so the zero point and the
    // widget's size have no influence here.
    const QImage image = pic->picWidget()->picture().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Compares size and pixels with the shared bad picture, so a fallback scaled to another size would
// not count.
bool showsFallback(VisDynamicPic *pic)
{
    return pic->picWidget()->picture().toImage() == WemImageBox::badImage().toImage();
}

} // namespace

// Each test slot builds its own pictures and folder, so the tests do not depend on their order. A
// slot ending in _data supplies the rows for the slot of the same name.
class TestVisDynamicPic : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, so the component classes are registered by the time the
    // project file test reads a page back.
    void initTestCase() { registerComponentClasses(); }

    void startsWithTheFallback()
    {
        VisDynamicPic pic;
        QVERIFY(showsFallback(&pic));
        QCOMPARE(pic.varIndex(), 0);
        QVERIFY(pic.autoSize());
        // With automatic sizing on from the start, the widget already takes the size of the
        // fallback.
        QCOMPARE(pic.widget()->size(), WemImageBox::badImage().size());
    }

    void loadsTheNumberedPictures_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QList<int>>("numbers");
        // An invalid colour in this column stands for the fallback; the test branches on
        // isValid().
        QTest::addColumn<QColor>("first");
        QTest::newRow("three in order") << QStringList{"0=red.bmp", "1=green.bmp", "2=blue.bmp"}
                                        << QList<int>{0, 1, 2} << QColor(Qt::red);
        QTest::newRow("smallest number shown first") << QStringList{"5=blue.bmp", "3=green.bmp"}
                                                     << QList<int>{3, 5} << QColor(Qt::green);
        // The entry "x=green.bmp" has no readable number and counts as 0. It comes after
        // "0=red.bmp", so it takes that place: one number remains and green is shown.
        QTest::newRow("no number is 0 and replaces 0") << QStringList{"0=red.bmp", "x=green.bmp"}
                                                       << QList<int>{0} << QColor(Qt::green);
        // Only the first = separates the number from the name: "1=a=b.bmp" is number 1 with the
        // file a=b.bmp, the yellow one.
        QTest::newRow("further = stay in the name") << QStringList{"1=a=b.bmp"} << QList<int>{1} << QColor(Qt::yellow);
        // The refused entry keeps its number with the bad picture instead of being dropped. 0
        // therefore stays the smallest number, and the fallback is shown rather than green.
        QTest::newRow("a name out of the folder is the bad picture")
            << QStringList{"0=../red.bmp", "1=green.bmp"} << QList<int>{0, 1} << QColor();
        QTest::newRow("a missing file is the bad picture") << QStringList{"0=none.bmp"} << QList<int>{0} << QColor();
        // The sign belongs to the number, so -1 sorts before 0 and blue comes first.
        QTest::newRow("negative numbers") << QStringList{"-1=blue.bmp", "0=red.bmp"} << QList<int>{-1, 0}
                                          << QColor(Qt::blue);
    }
    void loadsTheNumberedPictures()
    {
        QFETCH(QStringList, entries);
        QFETCH(QList<int>, numbers);
        QFETCH(QColor, first);
        ImagesFolder images;
        images.add("red.bmp", Qt::red);
        images.add("green.bmp", Qt::green);
        images.add("blue.bmp", Qt::blue);
        images.add("a=b.bmp", Qt::yellow);
        VisDynamicPic pic;
        pic.setImagesNames(entries);
        // The numbers are expected in ascending order, whatever the order of the entries; the
        // first of them is the picture shown before any variable or script has chosen.
        QCOMPARE(pic.pictureNumbers(), numbers);
        if (first.isValid())
            QCOMPARE(shownColor(&pic), first);
        else
            QVERIFY(showsFallback(&pic));
    }

    void showsThePictureOfTheVariable_data()
    {
        QTest::addColumn<int>("varIndex");
        QTest::addColumn<int>("value");
        QTest::addColumn<QColor>("color"); // invalid: the fallback
        QTest::newRow("0") << 0 << 0 << QColor(Qt::red);
        QTest::newRow("2") << 0 << 2 << QColor(Qt::blue);
        QTest::newRow("3 has no picture") << 0 << 3 << QColor();
        // The value 1 is put in variable 4, so green appears only if the index is followed; the
        // picture number is the variable's value, not its index.
        QTest::newRow("another variable") << 4 << 1 << QColor(Qt::green);
    }
    void showsThePictureOfTheVariable()
    {
        QFETCH(int, varIndex);
        QFETCH(int, value);
        QFETCH(QColor, color);
        ImagesFolder images;
        images.add("red.bmp", Qt::red);
        images.add("green.bmp", Qt::green);
        images.add("blue.bmp", Qt::blue);
        IndicatorScreen screen;
        auto *pic = screen.add(new VisDynamicPic, "P1");
        pic->setImagesNames({"0=red.bmp", "1=green.bmp", "2=blue.bmp"});
        pic->setEqVarSet(WemLink(screen.vars));
        pic->setVarIndex(varIndex);
        // Set before run(), so that the first check sees the value under test and not a change
        // made later.
        screen.setVar(varIndex, value);
        screen.run();
        if (color.isValid())
            QCOMPARE(shownColor(pic), color);
        else
            QVERIFY(showsFallback(pic));
        // The next value shows at the next refresh.
        screen.setVar(varIndex, 1);
        IndicatorScreen::tick();
        // For the row with value 3 this also proves that the fallback is not final: a number that
        // has a picture brings the picture back.
        QCOMPARE(shownColor(pic), QColor(Qt::green));
    }

    // The script asks for picture 1, red, yet green stays: without a variable set neither the
    // script nor the variable changes the picture. Green is shown because 0 is the smallest
    // number, although it is listed second.
    void withoutAVariableSetNothingChanges()
    {
        ImagesFolder images;
        images.add("red.bmp", Qt::red);
        images.add("green.bmp", Qt::green);
        IndicatorScreen screen;
        auto *pic = screen.add(new VisDynamicPic, "P1");
        pic->setImagesNames({"1=red.bmp", "0=green.bmp"});
        pic->setScript({"obj.showPicture(1);"});
        screen.run();
        QCOMPARE(shownColor(pic), QColor(Qt::green));
        // Reading without a set gives 0, and the write below must simply return.
        QCOMPARE(pic->getVar(0).toInt(), 0);
        pic->setVar(0, 5); // nothing to write to
    }

    void theScriptChooses()
    {
        ImagesFolder images;
        images.add("red.bmp", Qt::red);
        images.add("green.bmp", Qt::green);
        images.add("blue.bmp", Qt::blue);
        IndicatorScreen screen;
        auto *pic = screen.add(new VisDynamicPic, "P1");
        pic->setImagesNames({"0=red.bmp", "1=green.bmp", "2=blue.bmp"});
        pic->setEqVarSet(WemLink(screen.vars));
        // Picture 2 while variable 1 is above 10, else picture 1; variable 0 is ignored.
        pic->setScript({"if (obj.getVar(1) > 10)", "  obj.showPicture(2);", "else", "  obj.showPicture(1);"});
        // Without a script the value 0 would show red, so green proves that the script decides.
        // Variable 1 is still unset here and must read as not above 10.
        screen.setVar(0, 0);
        screen.run();
        QCOMPARE(shownColor(pic), QColor(Qt::green));
        // The value 2 would select blue if variable 0 were still followed beside the script.
        screen.setVar(0, 2);
        IndicatorScreen::tick();
        QCOMPARE(shownColor(pic), QColor(Qt::green));
        screen.setVar(1, 11);
        IndicatorScreen::tick();
        QCOMPARE(shownColor(pic), QColor(Qt::blue));
    }

    void theScriptWritesVariables()
    {
        IndicatorScreen screen;
        auto *pic = screen.add(new VisDynamicPic, "P1");
        pic->setEqVarSet(WemLink(screen.vars));
        // The sum must be numeric: 41 + 1 gives 42, whereas a value handed over as text would be
        // joined to "411".
        pic->setScript({"obj.setVar(3, obj.getVar(2) + 1);"});
        screen.setVar(2, 41);
        screen.run();
        IndicatorScreen::tick();
        // Looks for 42 anywhere among the writes, because the script may have run more than once
        // by now.
        QVERIFY(screen.plant.provider.writesTo("Line.V3").contains(42));
    }

    // What a script hands to setVar reaches the plant as the number it means; a text
    // that is no number writes nothing (the plain conversion made it 0).
    void aScriptWritesOnlyNumbers_data()
    {
        // This is script source, pasted unchanged into the call: 12.7 arrives as a number, '12.7'
        // in quotes as a text.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QList<int>>("written");
        // Rounded to the nearest whole number; cutting off the fraction would write 12.
        QTest::newRow("number, rounded") << "12.7" << QList<int>{13};
        QTest::newRow("text with a point") << "'12.7'" << QList<int>{13};
        QTest::newRow("text with a comma") << "'12,7'" << QList<int>{13};
        QTest::newRow("whole text with blanks") << "' -40 '" << QList<int>{-40};
        QTest::newRow("letters") << "'abc'" << QList<int>{};
        QTest::newRow("empty text") << "''" << QList<int>{};
        QTest::newRow("number and letters") << "'12abc'" << QList<int>{};
    }
    void aScriptWritesOnlyNumbers()
    {
        QFETCH(QString, value);
        QFETCH(QList<int>, written);
        IndicatorScreen screen;
        auto *pic = screen.add(new VisDynamicPic, "P1");
        pic->setEqVarSet(WemLink(screen.vars));
        pic->setScript({QStringLiteral("obj.setVar(3, %1);").arg(value)});
        screen.run();
        IndicatorScreen::tick();
        // Takes at most the first write, as repeated runs may write again. An empty list stays
        // empty under mid(), so the rows that expect nothing fail on any write at all.
        QCOMPARE(screen.plant.provider.writesTo("Line.V3").mid(0, 1), written);
    }

    void sizing_data()
    {
        QTest::addColumn<bool>("autoSize");
        // An image size of 0 by 0 means unscaled: the 12 by 8 file keeps its size.
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<QSize>("pictureSize");
        QTest::addColumn<QSize>("widgetSize");
        QTest::newRow("auto: the picture's size") << true << QSize(0, 0) << QSize(12, 8) << QSize(12, 8);
        QTest::newRow("auto, scaled") << true << QSize(30, 20) << QSize(30, 20) << QSize(30, 20);
        QTest::newRow("stored size") << false << QSize(0, 0) << QSize(12, 8) << QSize(50, 40);
        QTest::newRow("stored size, scaled") << false << QSize(5, 5) << QSize(5, 5) << QSize(50, 40);
    }
    void sizing()
    {
        QFETCH(bool, autoSize);
        QFETCH(QSize, imageSize);
        QFETCH(QSize, pictureSize);
        QFETCH(QSize, widgetSize);
        ImagesFolder images;
        images.add("red.bmp", Qt::red, QSize(12, 8));
        VisDynamicPic pic;
        // The stored size counts only with automatic sizing off; in the automatic rows the widget
        // must leave 50 by 40 and follow the picture.
        pic.setSize(QSize(50, 40));
        pic.setAutoSize(autoSize);
        pic.setImagesNames({"0=red.bmp"});
        // Set after the names, so the pictures already loaded have to take on the new size.
        pic.setImageSize(imageSize);
        QCOMPARE(pic.picWidget()->picture().size(), pictureSize);
        QCOMPARE(pic.size(), widgetSize);
    }

    void pictureIsDrawnAtTheZeroPoint()
    {
        ImagesFolder images;
        images.add("red.bmp", Qt::red, QSize(10, 10));
        VisDynamicPic pic;
        pic.setAutoSize(false);
        pic.setSize(QSize(20, 20));
        pic.setImagesNames({"0=red.bmp"});
        // The 10 by 10 picture would cover x 15 to 24 and y 5 to 14; the 20 pixel wide widget cuts
        // it off after x 19. The four pixels checked below lie just inside and just outside these
        // edges.
        pic.setZeroPoint(QPoint(15, 5));
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::black);
        // DrawChildren without DrawWindowBackground leaves the pixels beside the picture
        // untouched, so they keep the black of the fill.
        pic.widget()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(image.pixelColor(14, 10), QColor(Qt::black));
        QCOMPARE(image.pixelColor(15, 5), QColor(Qt::red));
        QCOMPARE(image.pixelColor(19, 14), QColor(Qt::red));
        QCOMPARE(image.pixelColor(16, 15), QColor(Qt::black));
    }

    void newImageSizeShowsTheFirstPicture()
    {
        ImagesFolder images;
        images.add("red.bmp", Qt::red);
        images.add("green.bmp", Qt::green);
        VisDynamicPic pic;
        pic.setImagesNames({"0=red.bmp", "1=green.bmp"});
        pic.showPicture(1);
        QCOMPARE(shownColor(&pic), QColor(Qt::green));
        // A new image size also drops the choice made by showPicture(1) and goes back to the
        // smallest number, here 0.
        pic.setImageSize(QSize(4, 4));
        QCOMPARE(shownColor(&pic), QColor(Qt::red));
        QCOMPARE(pic.picWidget()->picture().size(), QSize(4, 4));
    }

    void clickIsActivated()
    {
        VisDynamicPic pic;
        QSignalSpy activated(&pic, &VisBase::activated);
        QTest::mouseDClick(pic.widget(), Qt::LeftButton);
        QTest::mouseRelease(pic.widget(), Qt::LeftButton);
        // The double click and the release after it count as one activation together, not as two.
        QCOMPARE(activated.count(), 1);
    }

    void copyTakesWhatTheStationCopies()
    {
        ImagesFolder images;
        images.add("red.bmp", Qt::red);
        // Declared before both pictures, so the set outlives the links they hold to it.
        EqVarSet set;
        VisDynamicPic pic;
        pic.setPos(QPoint(4, 5));
        pic.setAutoSize(false);
        pic.setSize(QSize(33, 22));
        pic.setImagesNames({"0=red.bmp"});
        pic.setEqVarSet(WemLink(&set));
        pic.setVarIndex(3);
        pic.setScript({"obj.showPicture(0);"});
        pic.setImageSize(QSize(5, 5));
        pic.setZeroPoint(QPoint(2, 2));
        VisDynamicPic copy;
        pic.copyContentTo(&copy);
        QCOMPARE(copy.pos(), QPoint(4, 5));
        // The stored size is compared, not the actual one: the copy sizes itself automatically, so
        // its widget follows the 10 by 10 picture.
        QCOMPARE(copy.picWidget()->storedSize(), QSize(33, 22));
        QCOMPARE(copy.imagesNames(), QStringList{"0=red.bmp"});
        QCOMPARE(shownColor(&copy), QColor(Qt::red));
        QCOMPARE(copy.eqVarSet().object(), &set);
        QCOMPARE(copy.varIndex(), 3);
        QCOMPARE(copy.script(), pic.script());
        // Automatic sizing, image size and zero point are not copied. The source has other values
        // for all three, while the copy still has its defaults.
        QVERIFY(copy.autoSize());
        QCOMPARE(copy.imageSize(), QSize(0, 0));
        QCOMPARE(copy.zeroPoint(), QPoint(0, 0));
    }

    void pictureSurvivesTheProjectFile()
    {
        ImagesFolder images;
        images.add("red.bmp", Qt::red);
        images.add("green.bmp", Qt::green);
        IndicatorScreen screen;
        auto *pic = screen.add(new VisDynamicPic, "P1");
        // Listed out of order on purpose: the names must come back in the order written, while the
        // picture numbers come back sorted as 0, 1.
        pic->setImagesNames({"1=green.bmp", "0=red.bmp"});
        pic->setVarIndex(2);
        pic->setAutoSize(false);
        pic->setImageSize(QSize(6, 6));
        pic->setZeroPoint(QPoint(1, 2));
        pic->setScript({"obj.showPicture(1);"});
        {
            ComponentFileXml writer;
            QVERIFY(writer.save(QStringLiteral("page.xml"), screen.page, -1));
        }
        VisPanel read;
        {
            ComponentFileXml reader;
            QVERIFY(reader.load(QStringLiteral("page.xml"), &read));
            // Links are resolved in a step of their own after load(), once the components of the
            // page exist.
            reader.resolveLinks();
        }
        auto *back = qobject_cast<VisDynamicPic *>(read.child(0));
        // The cast gives null if the child is missing or of another class; stopping here keeps the
        // lines below from using a null pointer.
        QVERIFY(back);
        QCOMPARE(back->imagesNames(), pic->imagesNames());
        QCOMPARE(back->pictureNumbers(), (QList<int>{0, 1}));
        QCOMPARE(back->varIndex(), 2);
        QVERIFY(!back->autoSize());
        QCOMPARE(back->imageSize(), QSize(6, 6));
        QCOMPARE(back->zeroPoint(), QPoint(1, 2));
        QCOMPARE(back->script(), pic->script());
    }
};

WEM_TEST_MAIN(TestVisDynamicPic)
#include "tst_visdynamicpic.moc"
