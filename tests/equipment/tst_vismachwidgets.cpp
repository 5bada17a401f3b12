/*
 * Tests the size, painting and mouse handling of three scheme page widgets: a picture widget, a
 * rotatable text label and a simple active label. Most tests build a fresh widget, call its
 * setters in a chosen order and compare the resulting geometry with sizes worked out from the
 * picture or from the font's own metrics. Painting is checked by drawing the widget into an image
 * that starts out black and reading single pixels or colour counts from it, so the widgets need
 * not be shown. Mouse tests send events straight to a widget, count its signals and, where it sits
 * on a probe parent, check that nothing climbed through.
 */
#include "tests/support/wemtest.h"

#include "app/wemimagebox.h"
#include "equipment/qactivelabel.h"
#include "equipment/vismachlabelwidget.h"
#include "equipment/vismachwidget.h"

#include <QFontMetrics>
#include <QPixmapCache>
#include <QSignalSpy>

namespace {

// Held as QColor because pixelColor() returns one. This colour is also what rendered() fills with,
// so a pixel equal to it is one the widget left untouched.
const QColor background(Qt::black);
const QColor cyan(Qt::cyan);
const QColor yellow(Qt::yellow);

// A solid picture of the given size and colour.
QPixmap solidPixmap(int width, int height, const QColor &colour)
{
    // A new QPixmap holds undefined pixels, so it has to be filled before any pixel comparison can
    // rely on it.
    QPixmap pixmap(width, height);
    pixmap.fill(colour);
    return pixmap;
}

// Paints the widget over a black background, as the scheme page would.
QImage rendered(QWidget *widget)
{
    // RGB32 has no transparency: every pixel reads back fully opaque, which lets it be compared
    // directly with opaque colours such as Qt::red.
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(background);
    // DrawChildren is passed without DrawWindowBackground. With that flag Qt would paint the
    // palette background even on a widget whose autoFillBackground is off, and the tests for
    // see-through areas would find that colour instead of black.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Counts exact matches only, so the blended pixels on antialiased text edges are left out.
int countColour(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                ++count;
    return count;
}

// Counts the mouse events that reach a parent: a child that hands a release on to its
// base handler lets it climb here.
class ParentProbe : public QWidget
{
public:
    int releases = 0;
    int doubleClicks = 0;

protected:
    // Mouse events arrive accepted and the base handler is not called, so an event that gets here
    // is counted once and goes no further up.
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
    void mouseDoubleClickEvent(QMouseEvent *) override { ++doubleClicks; }
};

} // namespace

// Qt Test runs the private slots one after another; a slot ending in _data supplies the rows for
// the slot of the same name, which then runs once per row. There is no init() or cleanup(), so
// each test builds the widgets it needs.
class TestVisMachWidgets : public QObject
{
    Q_OBJECT
private slots:
    // --- VisMachWidget ---

    void machWidgetDefaults()
    {
        VisMachWidget widget;
        QVERIFY(widget.pixmap().isNull());
        QCOMPARE(widget.zeroPoint(), QPoint(0, 0));
        QCOMPARE(widget.storedSize(), QSize(0, 0));
        QVERIFY(widget.autoSize());
        // Automatic size of no picture: nothing at all.
        QCOMPARE(widget.size(), QSize(0, 0));
        // A maximum of 0 x 0 shows that the size is fixed even without a picture, not merely small
        // at the start.
        QCOMPARE(widget.maximumSize(), QSize(0, 0));
    }

    void autoSizeFollowsThePicture()
    {
        VisMachWidget widget;
        // With automatic size on, this value is only remembered: the widget takes 40 x 30 from the
        // picture, and the last check finds 100 x 100 still stored.
        widget.setSize(100, 100);
        widget.setPixmap(solidPixmap(40, 30, Qt::red));
        QCOMPARE(widget.size(), QSize(40, 30));
        QCOMPARE(widget.minimumSize(), QSize(40, 30));
        QCOMPARE(widget.maximumSize(), QSize(40, 30));
        // Fixed: resizing does not take.
        widget.resize(70, 70);
        QCOMPARE(widget.size(), QSize(40, 30));
        // A moved zero point does not change the size either.
        widget.setZeroPoint(5, 5);
        QCOMPARE(widget.size(), QSize(40, 30));
        QCOMPARE(widget.storedSize(), QSize(100, 100));
    }

    void autoSizeOffTakesTheStoredSizeAndFreesTheWidget()
    {
        VisMachWidget widget;
        widget.setPixmap(solidPixmap(40, 30, Qt::red));
        widget.setSize(100, 80);
        QCOMPARE(widget.size(), QSize(40, 30));

        // Switching off has two effects, checked separately: the stored 100 x 80 is applied at
        // once, and the fixed minimum and maximum are lifted so that a later resize() works.
        widget.setAutoSize(false);
        QVERIFY(!widget.autoSize());
        QCOMPARE(widget.size(), QSize(100, 80));
        QCOMPARE(widget.minimumSize(), QSize(0, 0));
        // QWIDGETSIZE_MAX is Qt's default maximum, meaning no upper limit.
        QCOMPARE(widget.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        widget.resize(300, 200);
        QCOMPARE(widget.size(), QSize(300, 200));
        // A new stored size resizes it at once; a new picture brings back the stored size.
        widget.setSize(12, 13);
        QCOMPARE(widget.size(), QSize(12, 13));
        // Moves the widget away from the stored 12 x 13 first; otherwise the check after
        // setPixmap() would pass even if the new picture left the size alone.
        widget.resize(50, 50);
        widget.setPixmap(solidPixmap(7, 7, Qt::blue));
        QCOMPARE(widget.size(), QSize(12, 13));

        // And back: the picture's size again.
        widget.setAutoSize(true);
        QCOMPARE(widget.size(), QSize(7, 7));
        QCOMPARE(widget.maximumSize(), QSize(7, 7));
    }

    void pictureIsDrawnAtTheZeroPoint_data()
    {
        QTest::addColumn<QPoint>("zeroPoint");
        QTest::newRow("origin") << QPoint(0, 0);
        QTest::newRow("inside") << QPoint(3, 2);
        // Part of the 4 x 4 picture falls outside the widget: from (-2, -1) only columns 0 to 1
        // and rows 0 to 2 remain visible, six red pixels.
        QTest::newRow("negative") << QPoint(-2, -1);
    }

    void pictureIsDrawnAtTheZeroPoint()
    {
        QFETCH(QPoint, zeroPoint);
        VisMachWidget widget;
        // Automatic size would shrink the widget to the 4 x 4 picture and leave no surrounding
        // pixels to check.
        widget.setAutoSize(false);
        widget.setSize(12, 10);
        widget.setPixmap(solidPixmap(4, 4, Qt::red));
        widget.setZeroPoint(zeroPoint.x(), zeroPoint.y());

        const QImage image = rendered(&widget);
        const QRect picture(zeroPoint, QSize(4, 4));
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor expected = picture.contains(x, y) ? QColor(Qt::red) : background;
                // A failed check leaves the test function at once, so the message names the first
                // wrong pixel, scanning row by row.
                QVERIFY2(image.pixelColor(x, y) == expected, qPrintable(QString("at %1,%2").arg(x).arg(y)));
            }
        }
    }

    void keyColourOfALoadedPictureLetsTheBackgroundThrough()
    {
        // A 4 x 2 bitmap: the left half in the key colour, the right half green.
        QImage file(4, 2, QImage::Format_RGB32);
        file.fill(Qt::green);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                file.setPixelColor(x, y, WemImageBox::keyColour());
        // The path ends in a slash because file names are appended to it directly. The variable is
        // not local to this test, so the new value stays set after it.
        imagesPath = wemtest::workDir() + "/machpics/";
        QDir().mkpath(imagesPath);
        // BMP keeps the colours exactly. A lossy format could shift the key colour, and the left
        // half would no longer match it.
        QVERIFY(file.save(imagesPath + "keyed.bmp", "BMP"));
        // Empties the pixmap cache shared by the whole application, so no earlier entry can stand
        // in for the file just written.
        QPixmapCache::clear();
        QPixmap pixmap;
        QVERIFY(WemImageBox::loadPixmap("keyed.bmp", pixmap));

        VisMachWidget widget;
        widget.setPixmap(pixmap);
        const QImage image = rendered(&widget);
        QCOMPARE(image.size(), QSize(4, 2));
        for (int y = 0; y < 2; ++y) {
            QCOMPARE(image.pixelColor(0, y), background);
            QCOMPARE(image.pixelColor(1, y), background);
            QCOMPARE(image.pixelColor(2, y), QColor(Qt::green));
            QCOMPARE(image.pixelColor(3, y), QColor(Qt::green));
        }
    }

    void mouseSignalsKeepTheClickToThemselves()
    {
        ParentProbe parent;
        parent.resize(100, 100);
        // Owned by the parent, which deletes it when the test function ends.
        auto *widget = new VisMachWidget(&parent);
        widget->setPixmap(solidPixmap(20, 20, Qt::red));
        QSignalSpy released(widget, &VisMachWidget::mouseRelease);
        QSignalSpy doubleClicked(widget, &VisMachWidget::mouseDoubleClick);

        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(released.count(), 1);
        // A release on its own must not be reported as a double click too.
        QCOMPARE(doubleClicked.count(), 0);

        QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(doubleClicked.count(), 1);
        // Neither reached the page below.
        QCOMPARE(parent.releases, 0);
        QCOMPARE(parent.doubleClicks, 0);
    }

    // --- VisMachLabelWidget ---

    void labelDefaults()
    {
        VisMachLabelWidget label;
        QCOMPARE(label.text(), QString("?"));
        QCOMPARE(label.textColor(), QColor(Qt::white));
        QCOMPARE(label.angle(), 0.0);
        QVERIFY(label.blockedMark);
        QVERIFY(label.manualMark);
        QCOMPARE(label.font().pixelSize(), 12);
        // On the 0 to 99 weight scale 75 is QFont::Bold, so this check and the next one agree.
        QCOMPARE(label.font().weight(), 75);
        QVERIFY(label.font().bold());
        QVERIFY(!label.autoFillBackground());
        const QFontMetrics metrics(label.font());
        QCOMPARE(label.textWidth(), metrics.horizontalAdvance("?"));
        // The 10 extra pixels are a margin of 5 on each side of the text. The height is ascent
        // minus descent, not the taller QFontMetrics::height().
        QCOMPARE(label.size(), QSize(metrics.horizontalAdvance("?") + 10, metrics.ascent() - metrics.descent() + 10));
    }

    void labelSizeFollowsTextFontAndAngle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<double>("angle");
        // True where width and height are expected to swap, which is at 90 and 270 degrees only.
        QTest::addColumn<bool>("quarterTurn");
        QTest::newRow("0") << "ZD-12" << 12 << 0.0 << false;
        QTest::newRow("90") << "ZD-12" << 12 << 90.0 << true;
        QTest::newRow("180") << "ZD-12" << 12 << 180.0 << false;
        QTest::newRow("270") << "ZD-12" << 12 << 270.0 << true;
        // An angle that is not a quarter turn keeps the upright size; no enclosing box is computed
        // for the slanted text.
        QTest::newRow("other angle") << "ZD-12" << 12 << 45.0 << false;
        QTest::newRow("large font") << "Norija 3" << 30 << 0.0 << false;
        QTest::newRow("large font 90") << "Norija 3" << 30 << 90.0 << true;
        QTest::newRow("cyrillic") << QString::fromUtf8("Задвижка") << 14 << 270.0 << true;
        // Without text the width is the bare margin of 10, while the height still comes from the
        // font.
        QTest::newRow("empty") << "" << 12 << 0.0 << false;
    }

    void labelSizeFollowsTextFontAndAngle()
    {
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        QFETCH(double, angle);
        QFETCH(bool, quarterTurn);

        VisMachLabelWidget label;
        // The three setters each measure: set in an order that leaves every one last once.
        label.setAngle(angle);
        label.setText(text);
        QFont font = label.font();
        // The font is a copy of the label's own, so it stays bold and the metrics below measure
        // the same face that the label uses.
        font.setPixelSize(pixelSize);
        label.setFont(font);

        const QFontMetrics metrics(font);
        const int width = metrics.horizontalAdvance(text);
        const int height = metrics.ascent() - metrics.descent();
        QCOMPARE(label.textWidth(), width);
        QCOMPARE(label.textHeight(), height);
        // With a text of 50 by 9, upright gives 60 x 19 and a quarter turn gives 19 x 60.
        const QSize expected = quarterTurn ? QSize(height + 10, width + 10) : QSize(width + 10, height + 10);
        QCOMPARE(label.size(), expected);
        QCOMPARE(label.minimumSize(), expected);
        QCOMPARE(label.maximumSize(), expected);

        // Turning it afterwards measures again.
        label.setAngle(quarterTurn ? 0.0 : 90.0);
        // Each row crosses between the two cases: quarter turns go back to 0 and all others, 45
        // included, go to 90, so the sides must swap.
        QCOMPARE(label.size(), expected.transposed());
    }

    void quarterTurnedLabelOfKnownTextSize()
    {
        // Text 50 pixels wide and 9 high on a quarter turn: 19 x 60. Find a text of that
        // width in the label's font and a pixel size whose ascent minus descent is 9.
        VisMachLabelWidget label;
        QFont font = label.font();
        int pixelSize = 0;
        // Zero doubles as "not found yet", so the loop ends at the first size that fits.
        for (int size = 6; size <= 24 && !pixelSize; ++size) {
            font.setPixelSize(size);
            const QFontMetrics metrics(font);
            if (metrics.ascent() - metrics.descent() == 9)
                pixelSize = size;
        }
        // Font metrics depend on the machine, so a missing match skips the test instead of failing
        // it.
        if (!pixelSize)
            QSKIP("no pixel size of the test font gives a text height of 9");
        font.setPixelSize(pixelSize);
        const QFontMetrics metrics(font);
        // Runs of two characters: their advances nearly always combine to 50 somehow.
        const QString characters = QStringLiteral("il1.:!tfjrIZDW0-");
        QString text;
        for (int a = 0; a < characters.size() && text.isEmpty(); ++a) {
            // Starting at a tries each pair of characters once, in one order only.
            for (int b = a; b < characters.size() && text.isEmpty(); ++b) {
                for (int na = 1; na <= 25 && text.isEmpty(); ++na) {
                    // Zero copies of the second character are allowed, so a run of a single
                    // character is tried as well; na starts at 1, which keeps every candidate
                    // non-empty.
                    for (int nb = 0; nb <= 25; ++nb) {
                        const QString candidate = QString(na, characters.at(a)) + QString(nb, characters.at(b));
                        if (metrics.horizontalAdvance(candidate) == 50) {
                            text = candidate;
                            // Leaves only the innermost loop; the three outer ones stop because
                            // their conditions test text.isEmpty().
                            break;
                        }
                    }
                }
            }
        }
        if (text.isEmpty())
            QSKIP("no text of exactly 50 pixels in the test font");

        label.setFont(font);
        label.setText(text);
        label.setAngle(90);
        QCOMPARE(label.textWidth(), 50);
        QCOMPARE(label.textHeight(), 9);
        // Height 9 plus 10 becomes the width, and width 50 plus 10 becomes the height.
        QCOMPARE(label.size(), QSize(19, 60));
    }

    void framesMarkManualAndBlockedAtAngleZero()
    {
        VisMachLabelWidget label;
        label.setText("ZD12");
        // The positions below count back from these sizes. With w = 60 the outer frame stands in
        // columns 0 and 58 and the inner one in 2 and 56, leaving 1, 57 and 59 clear.
        const int w = label.width();
        const int h = label.height();
        const QImage image = rendered(&label);
        const int midY = h / 2;
        const int midX = 3; // left of the text, which starts at 5
        // Outer cyan frame: its pixels run from 0 to w - 2 and 0 to h - 2.
        QCOMPARE(image.pixelColor(0, midY), cyan);
        QCOMPARE(image.pixelColor(w - 2, midY), cyan);
        QCOMPARE(image.pixelColor(midX, 0), cyan);
        QCOMPARE(image.pixelColor(midX, h - 2), cyan);
        QCOMPARE(image.pixelColor(0, 0), cyan);
        QCOMPARE(image.pixelColor(w - 2, h - 2), cyan);
        // Inner yellow frame: from 2 to w - 4 and 2 to h - 4.
        QCOMPARE(image.pixelColor(2, midY), yellow);
        QCOMPARE(image.pixelColor(w - 4, midY), yellow);
        QCOMPARE(image.pixelColor(midX, 2), yellow);
        QCOMPARE(image.pixelColor(midX, h - 4), yellow);
        // The gaps and the last column and row stay clear.
        QCOMPARE(image.pixelColor(1, midY), background);
        QCOMPARE(image.pixelColor(w - 3, midY), background);
        QCOMPARE(image.pixelColor(w - 1, midY), background);
        QCOMPARE(image.pixelColor(midX, h - 1), background);
        QCOMPARE(image.pixelColor(midX, 1), background);
        QCOMPARE(image.pixelColor(midX, midY), background);
    }

    void eachMarkDrawsOnlyItsFrame_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<double>("angle");
        QTest::newRow("manual only") << true << false << 0.0;
        QTest::newRow("blocked only") << false << true << 0.0;
        QTest::newRow("neither") << false << false << 0.0;
        QTest::newRow("neither at 90") << false << false << 90.0;
        QTest::newRow("both at 90") << true << true << 90.0;
        QTest::newRow("both at 180") << true << true << 180.0;
        QTest::newRow("both at 270") << true << true << 270.0;
    }

    void eachMarkDrawsOnlyItsFrame()
    {
        QFETCH(bool, manual);
        QFETCH(bool, blocked);
        QFETCH(double, angle);
        VisMachLabelWidget label;
        label.setText("ZD12");
        label.setAngle(angle);
        // Red cannot be mistaken for a frame: its blends with black have no green part, whereas
        // cyan and yellow both do.
        label.setTextColor(Qt::red);
        // The marks are plain public fields without a setter. They are set before rendered(),
        // which paints the label anew and so picks them up.
        label.manualMark = manual;
        label.blockedMark = blocked;
        const QImage image = rendered(&label);

        const int cyanCount = countColour(image, cyan);
        const int yellowCount = countColour(image, yellow);
        // Comparing with the flag checks both directions: the colour must appear when the mark is
        // set and be absent when it is not.
        QCOMPARE(cyanCount > 0, manual);
        QCOMPARE(yellowCount > 0, blocked);
        // A frame is a closed outline round nearly the whole widget: about twice the sum of
        // the sides, a little less where the text covers it.
        const int perimeter = 2 * (label.width() + label.height());
        // The outer outline spans w - 1 by h - 1 pixels, which makes the perimeter minus 8. For 60
        // x 19 that is 150 of 158, and the limit of 142 lets the text hide up to 7 of them.
        if (manual)
            QVERIFY2(cyanCount > perimeter - 16, qPrintable(QString::number(cyanCount)));
        // The inner outline spans w - 5 by h - 5, the perimeter minus 24: 134 for 60 x 19. The
        // limit of 118 allows for 15 hidden pixels.
        if (blocked)
            QVERIFY2(yellowCount > perimeter - 40, qPrintable(QString::number(yellowCount)));
        // The text is there either way; with no mark it is all there is.
        QVERIFY(countColour(image, Qt::red) > 0);
        if (!manual && !blocked) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Antialiased text edges blend red into black: no green or blue part.
                    QVERIFY2(c.green() == 0 && c.blue() == 0, qPrintable(QString("at %1,%2").arg(x).arg(y)));
                }
        }
    }

    void quarterTurnedFramesLieAlongTheLongSide()
    {
        VisMachLabelWidget label;
        label.setText("ZD12");
        label.setAngle(90);
        const QImage image = rendered(&label);
        const int midY = label.height() / 2;
        // Across the middle of the turned label, both vertical sides of both frames.
        QList<int> cyanColumns;
        QList<int> yellowColumns;
        // Columns are collected from left to right, so first() is the leftmost side of a frame and
        // last() the rightmost.
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, midY) == cyan)
                cyanColumns << x;
            if (image.pixelColor(x, midY) == yellow)
                yellowColumns << x;
        }
        // Exactly two hits per colour means that the row crosses each frame's left and right side
        // and nothing else of that colour.
        QCOMPARE(cyanColumns.size(), 2);
        QCOMPARE(yellowColumns.size(), 2);
        QVERIFY(cyanColumns.first() < yellowColumns.first());
        QVERIFY(cyanColumns.last() > yellowColumns.last());
        // The same step of 2 as in the upright label. Only the distance between the frames is
        // checked here, not their absolute columns.
        QCOMPARE(yellowColumns.first() - cyanColumns.first(), 2);
        QCOMPARE(cyanColumns.last() - yellowColumns.last(), 2);
    }

    void textIsDrawnInTheTextColour()
    {
        VisMachLabelWidget label;
        label.setText("WWW");
        // Both marks must be off for the last check: the frames would put cyan in column 0 and
        // yellow in column 2, inside the strip expected to be clear.
        label.manualMark = false;
        label.blockedMark = false;
        QVERIFY(countColour(rendered(&label), Qt::white) > 0);
        label.setTextColor(Qt::green);
        QCOMPARE(label.textColor(), QColor(Qt::green));
        const QImage image = rendered(&label);
        QVERIFY(countColour(image, Qt::green) > 0);
        // No white may remain, so the new colour replaces the default for the whole text.
        QCOMPARE(countColour(image, Qt::white), 0);
        // The text stands on the baseline 5 pixels above the bottom, from x = 5 on.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < 4; ++x)
                QCOMPARE(image.pixelColor(x, y), background);
    }

    void labelBackgroundColourGoesToEveryGroupWithoutFilling()
    {
        VisMachLabelWidget label;
        const QColor teal(0, 128, 128);
        label.setBackgroundColor(teal);
        QCOMPARE(label.backgroundColor(), teal);
        // Qt picks the palette group by the widget's state, so a colour set in one group only
        // would change when the window loses focus or the widget is disabled.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            QCOMPARE(label.palette().brush(group, QPalette::Window).color(), teal);
            // The style matters as well as the colour: a brush with the style NoBrush paints
            // nothing, whatever its colour.
            QCOMPARE(label.palette().brush(group, QPalette::Window).style(), Qt::SolidPattern);
        }
        QVERIFY(!label.autoFillBackground());
        // Unfilled, the page shows through.
        label.manualMark = false;
        label.blockedMark = false;
        // Pixel (1, 1) lies outside the text, which starts at x = 5, so it shows either the page
        // or the fill.
        QCOMPARE(rendered(&label).pixelColor(1, 1), background);
        label.setAutoFillBackground(true);
        QCOMPARE(rendered(&label).pixelColor(1, 1), teal);
    }

    void labelReportsMouseRelease()
    {
        VisMachLabelWidget label;
        QSignalSpy released(&label, &VisMachLabelWidget::mouseRelease);
        QTest::mouseRelease(&label, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QCOMPARE(released.count(), 1);
    }

    // --- QActiveLabel ---

    void activeLabelReportsReleaseAndKeepsIt()
    {
        ParentProbe parent;
        auto *label = new QActiveLabel("Нория 1", &parent);
        // This signal differs from QWidget's handler mouseReleaseEvent only in its capital M, so
        // the two are easily mixed up.
        QSignalSpy released(label, &QActiveLabel::MouseReleaseEvent);
        QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QCOMPARE(released.count(), 1);
        // Qt passes a mouse event that a child ignores on to its parent, so a count of 0 shows
        // that the label accepted the release.
        QCOMPARE(parent.releases, 0);
    }

    void activeLabelBackgroundIsFilled()
    {
        QActiveLabel label;
        label.resize(30, 10);
        QVERIFY(!label.autoFillBackground());
        // Unlike VisMachLabelWidget, this label turns on autoFillBackground itself when given a
        // background colour, so the fill shows without a further call.
        label.setBackgroundColor(Qt::darkBlue);
        QVERIFY(label.autoFillBackground());
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(label.palette().brush(group, QPalette::Window).color(), QColor(Qt::darkBlue));
        // The label has no text, so the pixel at its centre can only show the fill.
        QCOMPARE(rendered(&label).pixelColor(15, 5), QColor(Qt::darkBlue));
    }
};

WEM_TEST_MAIN(TestVisMachWidgets)
#include "tst_vismachwidgets.moc"
