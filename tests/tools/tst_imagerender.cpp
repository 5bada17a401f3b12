// The picture set of the mimic screens as the build renders it, read the way the program
// reads it, and the renderer's handling of its sources and of failures.

#include "app/wemimagebox.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/specialfile.h"
#include "tests/support/wemtest.h"

#include <QPainter>
#include <QFile>
#include <QPixmapCache>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <memory>

namespace {

// Tests the pictures that the renderer executable makes, in two ways. Some tests take the finished
// set from the folder the build filled, load it through WemImageBox::loadPixmap or as raw bitmaps,
// and check sizes, transparency and differences between states. The others write a source tree to
// a temporary folder or take the real sources, run the executable with runRenderer, and judge the
// exit code, the texts and the files written. initTestCase has to succeed first, since it sets the
// imagesPath used later.
const QStringList machineStates = {QStringLiteral("_1"), QStringLiteral("_2"), QStringLiteral("_3"),
                                   QStringLiteral("_4")};
// qRgb gives alpha 255, and so does QImage::pixel for a bitmap without alpha, which is why this
// value can be compared with such a pixel by a plain ==.
const QRgb keyRgb = qRgb(0, 128, 128);

QString imagesDir()
{
    return QStringLiteral(WEM_IMAGES_DIR "/");
}

// exitCode stays -1 and both texts stay empty unless the program ended normally, so a crash or a
// timeout can't be taken for an expected exit code.
struct RunResult
{
    int exitCode = -1;
    QString output;
    QString errors;
};

// Waits at most 60 seconds for the renderer to end. QProcess gathers both output channels
// meanwhile, so they are read once at the end. If the program still runs at the timeout, the
// destructor of the local QProcess kills it.
RunResult runRenderer(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(IMAGERENDER_PATH), arguments);
    RunResult result;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The bits per pixel in the header of a BMP file; 0 when it is no BMP.
int bmpBitCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The file header of a BMP takes 14 bytes and the bit count stands 14 bytes into the info
    // header after it, at offset 28. 30 bytes therefore just reach its second byte.
    const QByteArray header = file.read(30);
    if (header.size() < 30 || !header.startsWith("BM"))
        return 0;
    // The low byte comes first: 0x18 and 0x00 give 24. Without the casts a byte from 0x80 up could
    // turn negative where char is signed and spoil the result.
    return quint8(header.at(28)) | (quint8(header.at(29)) << 8);
}

// A pixel that an anti-aliased outline left between the picture and the key colour: the
// key's blue and green pulled up over its red. No colour of the set looks like that.
bool isKeyFringe(QRgb pixel)
{
    // The key mixed half and half with grey (128, 128, 128) is (64, 128, 128): 64 + 16 is below
    // 128, a fringe. The green (32, 176, 32) is none, as 48 is not below 32. The key (0, 128, 128)
    // itself meets the condition too, so callers must sort it out first.
    return qRed(pixel) + 16 < qMin(qGreen(pixel), qBlue(pixel));
}

bool nearColour(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 2 && qAbs(qGreen(a) - qGreen(b)) <= 2 && qAbs(qBlue(a) - qBlue(b)) <= 2;
}

// The result of the load goes to ok, which callers check before they read pixels. The conversion
// gives all images one format with an alpha channel, so that pixels of different pictures compare
// directly.
QImage loadThroughImageBox(const QString &name, bool *ok)
{
    QPixmap pixmap;
    *ok = WemImageBox::loadPixmap(name, pixmap);
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// A file of tests/tools/data/imagerender.
QByteArray testData(const QString &name)
{
    // The environment variable WEM_TEST_DATA takes precedence over the folder compiled in. A file
    // that cannot be read gives an empty array, so a caller that depends on the content has to
    // check for that.
    QFile file(qEnvironmentVariable("WEM_TEST_DATA", QStringLiteral(WEM_TEST_DATA_DIR))
               + QStringLiteral("/imagerender/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test finds the private slots by name and runs them in the order declared. A method X_data
// fills the table whose rows X is then run with, one call for each row.
class TestImageRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void machineStatePicturesShareOutlineAndDifferInColour_data();
    void machineStatePicturesShareOutlineAndDifferInColour();
    void plainPictureLoadsWithTransparentBackground_data();
    void plainPictureLoadsWithTransparentBackground();
    void statePicturesOfTheSets_data();
    void statePicturesOfTheSets();
    void setStatesMoveAndHideParts();
    void bitmapsAreTwentyFourBitWithoutKeyFringe();
    void svgPictureIsCopiedAndRenders();
    void templateStatesGetExactColoursAndHardOutline();
    void renderWritesTheWholeSetAndSheet();
    void renderFailureGivesNonZeroExitAndReason_data();
    void renderFailureGivesNonZeroExitAndReason();
    void unusualFilesGiveTheirReason_data();
    void unusualFilesGiveTheirReason();
};

void TestImageRender::initTestCase()
{
    QVERIFY2(QFileInfo::exists(imagesDir()), "the build renders the pictures (target wemimages)");
    imagesPath = imagesDir();
    QPixmapCache::clear();
}

void TestImageRender::machineStatePicturesShareOutlineAndDifferInColour_data()
{
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QSize>("size");
    QTest::newRow("belt conveyor") << "conveyor" << QSize(160, 32);
    QTest::newRow("scraper conveyor") << "scraper" << QSize(160, 32);
    QTest::newRow("bucket elevator") << "noria" << QSize(64, 200);
    QTest::newRow("fan") << "fan" << QSize(56, 56);
    QTest::newRow("separator") << "separator" << QSize(80, 72);
    QTest::newRow("screw conveyor") << "screw" << QSize(140, 28);
    QTest::newRow("drive") << "drive" << QSize(64, 40);
}

// The size check comes before the pixel reads, which keeps the coordinates of the later loops
// inside all four images.
void TestImageRender::machineStatePicturesShareOutlineAndDifferInColour()
{
    QFETCH(QString, machine);
    QFETCH(QSize, size);
    QList<QImage> states;
    for (const QString &suffix : machineStates) {
        bool ok = false;
        const QString name = machine + suffix + QStringLiteral(".bmp");
        const QImage image = loadThroughImageBox(name, &ok);
        QVERIFY2(ok, qPrintable(name));
        QCOMPARE(image.size(), size);
        QVERIFY2(qAlpha(image.pixel(0, 0)) == 0, qPrintable(name + " corner"));
        QVERIFY2(qAlpha(image.pixel(size.width() / 2, size.height() / 2)) == 255, qPrintable(name + " centre"));
        states << image;
    }
    // Counted in the first state only, it holds for all four, because the loop also proves that
    // their alpha is equal everywhere.
    int opaque = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int alpha = qAlpha(states[0].pixel(x, y));
            opaque += alpha == 255;
            for (int s = 1; s < states.size(); ++s)
                QVERIFY2(qAlpha(states[s].pixel(x, y)) == alpha,
                         qPrintable(QStringLiteral("state %1 outline differs at %2,%3").arg(s + 1).arg(x).arg(y)));
        }
    }
    // For the conveyor of 160 by 32 this asks for more than 1280 opaque pixels. It also keeps the
    // limit of opaque / 3 below from shrinking to almost nothing.
    QVERIFY(opaque > size.width() * size.height() / 4);
    // Each state must be told from every other one by a good part of the body.
    for (int a = 0; a < states.size(); ++a) {
        for (int b = a + 1; b < states.size(); ++b) {
            int differing = 0;
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x)
                    differing += qAlpha(states[a].pixel(x, y)) == 255 && states[a].pixel(x, y) != states[b].pixel(x, y);
            }
            // The count takes in only opaque pixels, and the division drops the fraction: with
            // 3000 opaque pixels at least 1001 must differ.
            QVERIFY2(differing > opaque / 3,
                     qPrintable(QStringLiteral("states %1 and %2: %3 of %4").arg(a + 1).arg(b + 1).arg(differing).arg(opaque)));
        }
    }
}

void TestImageRender::plainPictureLoadsWithTransparentBackground_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("bunker") << "bunker.bmp" << QSize(80, 100);
    QTest::newRow("silo") << "silo.bmp" << QSize(80, 160);
    QTest::newRow("scales") << "scales.bmp" << QSize(72, 80);
    QTest::newRow("horizontal spout") << "pipe_h.bmp" << QSize(100, 12);
    QTest::newRow("vertical spout") << "pipe_v.bmp" << QSize(12, 100);
}

void TestImageRender::plainPictureLoadsWithTransparentBackground()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    bool ok = false;
    const QImage image = loadThroughImageBox(name, &ok);
    QVERIFY(ok);
    QCOMPARE(image.size(), size);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(size.width() - 1, size.height() - 1)), 0);
    QCOMPARE(qAlpha(image.pixel(size.width() / 2, size.height() / 2)), 255);
}

// numbers holds the suffixes of the files, as in gatevalve_0.bmp, with the highest last, because
// the test looks for the file after the last one. distinct may only name states from numbers; when
// it is empty nothing is compared.
void TestImageRender::statePicturesOfTheSets_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QSize>("size");
    // Pairs of states that must look different, as "a-b".
    QTest::addColumn<QStringList>("distinct");
    QTest::newRow("gate valve") << "gatevalve" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8} << QSize(48, 40)
                                << QStringList{"1-6", "0-4", "1-0", "6-4", "3-1", "8-3", "8-1"};
    QTest::newRow("diverter valve") << "diverter" << QList<int>{1, 2, 3} << QSize(28, 32)
                                    << QStringList{"1-2", "2-3", "1-3"};
    QTest::newRow("trolley") << "trolley" << QList<int>{1} << QSize(64, 36) << QStringList{};
    QTest::newRow("bunker states") << "bunkerstate" << QList<int>{0, 1, 2, 3} << QSize(64, 80)
                                   << QStringList{"0-1", "0-2", "0-3", "1-2", "1-3", "2-3"};
}

void TestImageRender::statePicturesOfTheSets()
{
    QFETCH(QString, set);
    QFETCH(QList<int>, numbers);
    QFETCH(QSize, size);
    QFETCH(QStringList, distinct);
    QMap<int, QImage> states;
    for (int number : numbers) {
        bool ok = false;
        const QString name = QStringLiteral("%1_%2.bmp").arg(set).arg(number);
        const QImage image = loadThroughImageBox(name, &ok);
        QVERIFY2(ok, qPrintable(name));
        QCOMPARE(image.size(), size);
        QVERIFY2(qAlpha(image.pixel(0, size.height() - 1)) == 0, qPrintable(name + " corner"));
        QVERIFY2(qAlpha(image.pixel(size.width() / 2, size.height() / 2)) == 255, qPrintable(name + " centre"));
        states.insert(number, image);
    }
    // The set must end where the row says: for the trolley with its single state 1, trolley_2.bmp
    // must not exist. last() needs a list that is not empty.
    QVERIFY(!QFileInfo::exists(imagesDir() + QStringLiteral("%1_%2.bmp").arg(set).arg(numbers.last() + 1)));
    for (const QString &pair : distinct) {
        // For "1-6" section gives 1 and 6. value returns a copy whose life the reference extends,
        // and a number that was not loaded would give a null image.
        const QImage &a = states.value(pair.section('-', 0, 0).toInt());
        const QImage &b = states.value(pair.section('-', 1, 1).toInt());
        int differing = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                differing += a.pixel(x, y) != b.pixel(x, y);
        // Whole pixels are compared, alpha included, so a part that moves counts as well as one
        // that changes colour.
        QVERIFY2(differing > 20, qPrintable(pair + ": " + QString::number(differing)));
    }
}

void TestImageRender::setStatesMoveAndHideParts()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("src/sets/flag.svg")), testData(QStringLiteral("flag.svg"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("src/sets/flag.json")), testData(QStringLiteral("flag.json"))));
    const RunResult run = runRenderer({dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("out")),
                                       QStringLiteral("--list")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY(run.output.contains(QStringLiteral("flag_0.bmp 20x12")));
    // Read as a plain QImage and not through the image box, so the key colour stays visible as a
    // colour and is not turned into transparency.
    const QImage down(dir.filePath(QStringLiteral("out/flag_0.bmp")));
    const QImage up(dir.filePath(QStringLiteral("out/flag_1.bmp")));
    QCOMPARE(down.pixel(5, 5), qRgb(0x80, 0x80, 0x80));
    QCOMPARE(up.pixel(5, 5), qRgb(0x20, 0xb0, 0x20));
    // The flag's opacity comes from the state: hidden it leaves the key colour.
    QCOMPARE(down.pixel(15, 5), keyRgb);
    QCOMPARE(up.pixel(15, 5), qRgb(0x20, 0x20, 0x20));
}

void TestImageRender::bitmapsAreTwentyFourBitWithoutKeyFringe()
{
    const QStringList files = QDir(imagesDir()).entryList({QStringLiteral("*.bmp")}, QDir::Files);
    // At least 29 files have to be there; with an empty folder the loop below would check nothing
    // and pass.
    QVERIFY(files.size() >= 6 * 4 + 5);
    for (const QString &file : files) {
        const QString path = imagesDir() + file;
        QCOMPARE(bmpBitCount(path), 24);
        const QImage image(path);
        QVERIFY(!image.isNull());
        int keyed = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Only the colour bits are compared. The key must be taken out before isKeyFringe,
                // which would report the key itself.
                if ((pixel & 0xffffff) == (keyRgb & 0xffffff)) {
                    ++keyed;
                    continue;
                }
                QVERIFY2(!isKeyFringe(pixel),
                         qPrintable(QStringLiteral("%1 at %2,%3: %4").arg(file).arg(x).arg(y).arg(pixel, 8, 16)));
            }
        }
        QVERIFY2(keyed > 0, qPrintable(file));
    }
}

void TestImageRender::svgPictureIsCopiedAndRenders()
{
    QFile copied(imagesDir() + QStringLiteral("silo.svg"));
    QFile source(QStringLiteral(WEM_IMAGE_SOURCES_DIR "/svg/silo.svg"));
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), source.readAll());

    // As the SVG visual shows it: stretched over the widget, the background left alone.
    QSvgRenderer renderer(imagesPath + QStringLiteral("silo.svg"));
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.defaultSize(), QSize(80, 160));
    QImage image(40, 80, QImage::Format_ARGB32);
    // A new QImage has undefined content, and the corner check below would read it if the image
    // were not cleared.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(image.rect()));
    painter.end();
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(20, 40)), 255);
}

// Renders one template from src/machines with the states of src/states.json and visits every pixel
// of each result. A colour between the state's and the key would stay behind as a rim when the key
// is made transparent.
void TestImageRender::templateStatesGetExactColoursAndHardOutline()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("src/states.json")), testData(QStringLiteral("states.json"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("src/machines/dot.svg")), testData(QStringLiteral("dot.svg"))));
    const RunResult run = runRenderer({dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("out"))});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));

    const QList<QRgb> colours = {qRgb(0x80, 0x80, 0x80), qRgb(0x20, 0xb0, 0x20)};
    for (int state = 0; state < colours.size(); ++state) {
        const QImage image(dir.filePath(QStringLiteral("out/dot_%1.bmp").arg(state + 1)));
        QCOMPARE(image.size(), QSize(20, 12));
        QCOMPARE(image.pixel(5, 5), colours[state]);
        QCOMPARE(image.pixel(15, 6), colours[state]);
        QCOMPARE(image.pixel(0, 0), keyRgb);
        // The round edge of the circle gets no pixel between its colour and the key: each
        // one is the key or the colour, give or take the rounding of a partly covered pixel.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                QVERIFY2(pixel == keyRgb || nearColour(pixel, colours[state]),
                         qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(pixel, 8, 16)));
            }
        }
    }
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out/dot_3.bmp"))));
}

// Renders the real sources afresh. Only the file names are compared with the folder of the build,
// not the contents.
void TestImageRender::renderWritesTheWholeSetAndSheet()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("Images"));
    const QString sheet = dir.filePath(QStringLiteral("sheet.png"));
    const RunResult run = runRenderer({QStringLiteral(WEM_IMAGE_SOURCES_DIR), out,
                                       QStringLiteral("--sheet"), sheet, QStringLiteral("--list")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    // The set the build made is what the sources give.
    const QStringList built = QDir(imagesDir()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name), built);
    for (const QString &file : built) {
        // The anchors match at each line because of MultilineOption, so a line has to be just the
        // name and the size, as in "fan_1.bmp 56x56". Escaping keeps the dot in the name from
        // matching any character.
        QVERIFY2(run.output.contains(QRegularExpression(QStringLiteral("^%1 \\d+x\\d+$")
                                                            .arg(QRegularExpression::escape(file)),
                                                        QRegularExpression::MultilineOption)),
                 qPrintable(file));
    }
    const QImage contactSheet(sheet);
    QVERIFY(!contactSheet.isNull());
    QVERIFY(contactSheet.width() >= 4 * 160);
    QVERIFY(contactSheet.height() >= 200 + 160 + 160);
}

void TestImageRender::renderFailureGivesNonZeroExitAndReason_data()
{
    // Files to make under the temporary folder ("name/" makes a folder), the two
    // arguments (relative to it), the exit code and a part of the message.
    QTest::addColumn<QVariantMap>("files");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QByteArray states = testData(QStringLiteral("states.json"));
    const QByteArray dot = testData(QStringLiteral("dot.svg"));
    QVERIFY(!states.isEmpty() && !dot.isEmpty());
    // The same two files that templateStatesGetExactColoursAndHardOutline renders with success, so
    // a row that changes one thing in them fails because of that change alone.
    const QVariantMap machine{{QStringLiteral("src/states.json"), states}, {QStringLiteral("src/machines/dot.svg"), dot}};
    // Works on a copy of the map. A path already in it gets the new data, as src/states.json does;
    // another path, such as src/machines/bad.svg, is added beside the good files.
    auto with = [&machine](const QString &path, const QByteArray &data) {
        QVariantMap files = machine;
        files.insert(path, data);
        return files;
    };

    QTest::newRow("missing source folder") << QVariantMap() << "none" << "out" << 1 << "not found";
    QTest::newRow("source folder without sources")
        << QVariantMap{{QStringLiteral("src/"), QByteArray()}} << "src" << "out" << 1 << "no SVG sources";
    QTest::newRow("machines without states")
        << QVariantMap{{QStringLiteral("src/machines/dot.svg"), dot}}
        << "src" << "out" << 1 << "states.json";
    QTest::newRow("broken states") << with(QStringLiteral("src/states.json"), "{ \"states\": [")
                                   << "src" << "out" << 1 << "states.json";
    QTest::newRow("state colour is the key colour")
        << with(QStringLiteral("src/states.json"), testData(QStringLiteral("states-key-colour.json")))
        << "src" << "out" << 1 << "key colour";
    QTest::newRow("template not well-formed") << with(QStringLiteral("src/machines/bad.svg"), "<svg><rect>")
                                              << "src" << "out" << 1 << "bad.svg";
    // replace edits in place, so it works on a copy of the constant dot. The text searched for
    // must stand in the data file exactly so; otherwise the template stays good, the renderer ends
    // with 0 and the row fails.
    QTest::newRow("unknown colour placeholder")
        << with(QStringLiteral("src/machines/dot.svg"), QByteArray(dot).replace("@state@", "@state-glow@"))
        << "src" << "out" << 1 << "no colour for @state-glow@";
    QTest::newRow("picture without key background")
        << QVariantMap{{QStringLiteral("src/pictures/p.svg"), testData(QStringLiteral("picture-without-key.svg"))}}
        << "src" << "out" << 1 << "id \"key\"";
    QTest::newRow("size not in whole pixels")
        << with(QStringLiteral("src/machines/dot.svg"), QByteArray(dot).replace("width=\"20\"", "width=\"20.5\""))
        << "src" << "out" << 1 << "whole pixels";
    QTest::newRow("SVG picture that does not render")
        << QVariantMap{{QStringLiteral("src/svg/s.svg"), QByteArray("not an svg")}} << "src" << "out" << 1
        << "not a valid SVG";
    QTest::newRow("output folder below a file") << with(QStringLiteral("file"), "x") << "src" << "file/out" << 1
                                                << "cannot create the output folder";
    // The slash at the end makes a folder with the name of the second picture, and a folder cannot
    // be opened as a file for writing, whatever the user's permissions.
    QTest::newRow("picture file cannot be written")
        << with(QStringLiteral("out/dot_2.bmp/"), QByteArray()) << "src" << "out" << 1 << "cannot write";
    // The empty output means that the argument is left out. A wrong call ends with 2, a failed
    // rendering with 1.
    QTest::newRow("no output folder given") << machine << "src" << QString() << 2 << "usage";
    const QByteArray flag = testData(QStringLiteral("flag.svg"));
    const QByteArray flagStates = testData(QStringLiteral("flag.json"));
    QVERIFY(!flag.isEmpty() && !flagStates.isEmpty());
    QTest::newRow("set without its states")
        << QVariantMap{{QStringLiteral("src/sets/flag.svg"), flag}} << "src" << "out" << 1 << "flag.json";
    QTest::newRow("set state numbered below 0")
        << QVariantMap{{QStringLiteral("src/sets/flag.svg"), flag},
                       {QStringLiteral("src/sets/flag.json"), QByteArray(flagStates).replace("\"number\": 0", "\"number\": -1")}}
        << "src" << "out" << 1 << "0 or more";
    QTest::newRow("set attribute named like a colour")
        << QVariantMap{{QStringLiteral("src/sets/flag.svg"), flag},
                       {QStringLiteral("src/sets/flag.json"), QByteArray(flagStates).replace("\"flag\": \"0\"", "\"body\": \"0\"")}}
        << "src" << "out" << 1 << "a colour and an attribute";
    QTest::newRow("machine states with attributes")
        << with(QStringLiteral("src/states.json"),
                QByteArray(states).replace("\"colours\": { \"state\": \"#808080\" }",
                                           "\"colours\": { \"state\": \"#808080\" }, \"attributes\": { \"a\": \"1\" }"))
        << "src" << "out" << 1 << "only the sets";
}

void TestImageRender::renderFailureGivesNonZeroExitAndReason()
{
    QFETCH(QVariantMap, files);
    QFETCH(QString, source);
    QFETCH(QString, output);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    QTemporaryDir dir;
    // The order of the entries does not matter, since each one makes its own parent folders. A key
    // with a slash at the end gives an empty folder.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (it.key().endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(dir.filePath(it.key())));
        else
            QVERIFY(writeFile(dir.filePath(it.key()), it.value().toByteArray()));
    }
    QStringList arguments{dir.filePath(source)};
    if (!output.isEmpty())
        arguments << dir.filePath(output);
    const RunResult run = runRenderer(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.errors.contains(message, Qt::CaseInsensitive), qPrintable(run.errors));
}

void TestImageRender::unusualFilesGiveTheirReason_data()
{
    // A file to make a pipe of, the size no file of the renderer may grow past, and
    // whether the picture is ten times as wide and high.
    QTest::addColumn<QString>("pipe");
    QTest::addColumn<int>("sizeLimit");
    QTest::addColumn<bool>("large");
    QTest::addColumn<QString>("message");
    QTest::newRow("states that are a pipe") << "src/states.json" << 0 << false << "states.json: no regular file";
    // A picture is over 700 bytes: its bytes meet the full disk as the file is put in
    // place.
    QTest::newRow("disk full under a picture") << QString() << 200 << false << "dot_1.bmp: File too large";
    // 70 kB, more than the file's buffer: they meet it while the image writer writes.
    QTest::newRow("disk full under a large picture") << QString() << 30000 << true << "dot_1.bmp: File too large";
}

// A source that is no regular file is refused before it is opened, which for a pipe would
// wait for ever; a picture that cannot be written says the file system's reason.
void TestImageRender::unusualFilesGiveTheirReason()
{
    QFETCH(QString, pipe);
    QFETCH(int, sizeLimit);
    QFETCH(bool, large);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("src/states.json")), testData(QStringLiteral("states.json"))));
    QByteArray dot = testData(QStringLiteral("dot.svg"));
    // At 24 bits the 20 by 12 picture takes 54 bytes of headers and 12 rows of 60 bytes, 774 in
    // all and above the limit of 200. At 200 by 120 the pixels alone take 72000 bytes, above
    // 30000.
    if (large)
        dot.replace("width=\"20\" height=\"12\"", "width=\"200\" height=\"120\"");
    QVERIFY(writeFile(dir.filePath(QStringLiteral("src/machines/dot.svg")), dot));
    // Declared outside the if, so that the pipe's object lives until the renderer has run and the
    // checks are done.
    std::unique_ptr<SpecialFile> special;
    if (!pipe.isEmpty()) {
        special = std::make_unique<SpecialFile>(dir.filePath(pipe), SpecialFile::Pipe);
        QVERIFY(special->isValid());
    }
    // Declared outside the inner block, which ends the life of the limit object before the results
    // are checked and reported.
    RunResult run;
    {
        // The renderer inherits the limit.
        std::unique_ptr<FileSizeLimit> limit(sizeLimit > 0 ? new FileSizeLimit(rlim_t(sizeLimit)) : nullptr);
        run = runRenderer({dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("out"))});
    }
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
}

// A class with Q_OBJECT defined in a .cpp file needs its meta-object code from the .moc include
// after this line; without it the program does not link.
WEM_TEST_MAIN(TestImageRender)
#include "tst_imagerender.moc"
