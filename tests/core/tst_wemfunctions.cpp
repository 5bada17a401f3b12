/*
 * Checks free helper functions for wildcard lists, number and colour conversion, byte dumps,
 * times, window placement, log files, masked pixmaps and message boxes. Many tests are
 * table-driven: a slot ending in _data fills the rows, and the slot with the same name without
 * that ending runs once for each row. The log and pixmap tests use relative file names and so need
 * a writable current directory. Time zone and clock belong to the whole process, so tests that
 * need a certain value set it themselves.
 */
#include "tests/support/threadcputime.h"
#include "tests/support/wemtest.h"

#include "core/cp1251.h"
#include "core/wemclock.h"
#include "core/wemfunctions.h"
#include "core/component.h"
#include "core/processcontroller.h"
#include "core/runwindows.h"

#include <QBitmap>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <ctime>
#include <memory>

namespace {

// A file that cannot be opened and an empty file both give an empty array. The callers look for
// text that is not empty, so a missing file fails them.
QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a moment in UTC, so expected values do not shift with the machine's zone.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Runs a block with a fixed time zone, whatever the machine's zone is.
class TimeZoneScope
{
public:
    // Whether TZ was set is kept apart from its value, because an unset TZ and an empty one mean
    // different things to the C library.
    explicit TimeZoneScope(const char *tz)
        : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", tz);
        // Some C library functions, such as localtime_r, need not read TZ again by themselves, so
        // the new value is applied here.
        tzset();
    }
    // Runs on an early return from a failed QCOMPARE too, so later tests get the machine's zone
    // back.
    ~TimeZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace

// A test table below has a column of QMargins, and addColumn needs its type known to the meta-type
// system. The macro specialises a Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(QMargins)

class TestWemFunctions : public QObject
{
    Q_OBJECT
private slots:
    void wildcardListMatchesWholeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("patterns");
        QTest::addColumn<bool>("expected");
        QTest::newRow("star") << "Pump1" << "Pump*" << true;
        QTest::newRow("case-sensitive") << "Pump1" << "pump*" << false;
        QTest::newRow("second piece matches") << "Pump1" << "Valve*;Pump?" << true;
        QTest::newRow("no piece matches") << "Pump1" << "Valve*" << false;
        // A list with nothing in it, or only blanks, sets no condition and matches.
        QTest::newRow("empty list") << "Pump1" << "" << true;
        QTest::newRow("blank list") << "Pump1" << "   " << true;
        // An empty piece matches as well: Valve* and Gate both miss Pump1, so the match comes from
        // between the two separators.
        QTest::newRow("empty piece before a match") << "Pump1" << "Valve*;;Gate" << true;
        QTest::newRow("empty first piece") << "Pump1" << ";Valve*" << true;
        // A single separator at the end adds no empty piece, so this list is Valve* alone and
        // misses. In A;; below, the empty piece stands before the last separator and does match.
        QTest::newRow("trailing separator after a miss") << "Pump1" << "Valve*;" << false;
        QTest::newRow("trailing separator after a match") << "Pump1" << "Pump?;" << true;
        // Blanks are cut from the ends of the whole list only. In the next row the second piece
        // keeps its leading blank, and Pump1 does not begin with one.
        QTest::newRow("list trimmed") << "Pump1" << "  Pump*\t" << true;
        QTest::newRow("pieces not trimmed") << "Pump1" << "Valve*; Pump?" << false;
        QTest::newRow("part of the name") << "Pump1" << "Pump" << false;
        QTest::newRow("end of the name") << "Pump1" << "ump1" << false;
        QTest::newRow("question mark one character") << "Pump12" << "Pump?" << false;
        QTest::newRow("range set") << "Pump1" << "Pump[0-9]" << true;
        QTest::newRow("listed set") << "Pump3" << "Pump[13]" << true;
        QTest::newRow("listed set miss") << "Pump2" << "Pump[13]" << false;
        QTest::newRow("negated set miss") << "Pump1" << "Pump[!1]" << false;
        QTest::newRow("negated set") << "Pump2" << "Pump[!1]" << true;
        // A closing bracket right after the opening one belongs to the set, so []1] stands for
        // either ] or 1.
        QTest::newRow("bracket first in set") << "Pump]" << "Pump[]1]" << true;
        QTest::newRow("unclosed bracket literal") << "Pump[" << "Pump[" << true;
        // A slash is a character like others here: star and question mark both cover it, unlike in
        // shell matching of file paths.
        QTest::newRow("star across slashes") << "Project/Screen1/Start" << "Project*" << true;
        QTest::newRow("question mark on a slash") << "A/B" << "A?B" << true;
        QTest::newRow("dot is literal") << "axb" << "a.b" << false;
        QTest::newRow("plus is literal") << "a+b" << "a+b" << true;
        QTest::newRow("cyrillic") << "Насос1" << "Насос*" << true;
        QTest::newRow("empty name, star") << "" << "*" << true;
        QTest::newRow("empty name, letter") << "" << "A" << false;
        QTest::newRow("plain piece, the whole name") << "Pump1" << "Valve*;Pump1" << true;
        QTest::newRow("plain piece, longer than the name") << "Pump1" << "Pump12" << false;
        QTest::newRow("plain piece after the blanks trimmed") << "Pump1" << " Valve;Pump1 " << true;
        QTest::newRow("one piece of three after a miss") << "Pump1" << "A;B;Pump1" << true;
        QTest::newRow("last of three pieces misses") << "Pump1" << "A;B;C" << false;
        QTest::newRow("empty piece last but one") << "Pump1" << "A;;" << true;
    }
    void wildcardListMatchesWholeNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, patterns);
        QFETCH(bool, expected);
        QCOMPARE(matchWildcardList(name, patterns), expected);
        // The patterns met again answer alike.
        QCOMPARE(matchWildcardList(name, patterns), expected);
    }

    // A list is read piece after piece where it stands, and a pattern compiled once: a
    // list was copied from every ";" to its end and each piece compiled anew. The name
    // matches the piece after the given count; a long rest of the list follows it.
    void wildcardListGrowsInProportionToItsPieces_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("restPerPiece"); // characters of the rest after the match, per piece before it
        QTest::newRow("plain pieces before a long rest") << "Насос%1" << 1000 << 500;
        // As many as the compiled patterns kept: a list of more compiles its pieces anew.
        // Compiling each piece anew costs in proportion too, only more: the rest copied
        // at every ";" is what grows as the square.
        QTest::newRow("wildcard pieces before a long rest") << "Насос%1?" << 400 << 500;
    }
    void wildcardListGrowsInProportionToItsPieces()
    {
        QFETCH(QString, piece);
        QFETCH(int, count);
        QFETCH(int, restPerPiece);
        CpuTimeGrowth cpu(count, 3, 8);
        for (const int size : cpu.sizes()) {
            // Pieces 0 to size are made and the name is built from the last of them, so the match
            // comes after size misses.
            QStringList pieces;
            for (int i = 0; i <= size; ++i)
                pieces << piece.arg(i);
            // The rest grows with the number of pieces: at a size of 400 with 500 per piece it has
            // 200000 characters. Copying it at each separator would therefore cost size times
            // size.
            if (restPerPiece > 0)
                pieces << QString(restPerPiece * size, QChar(0x044B));
            const QString list = pieces.join(QLatin1Char(';'));
            // The question mark of the wildcard piece becomes a real character, so Насос400? is
            // met by the name Насос400x. Shorter pieces such as Насос40? cannot match it.
            const QString name = piece.arg(size).replace(QLatin1Char('?'), QLatin1Char('x'));
            const bool measured = cpu.measure(size, [&] {
                bool matched = false;
                bool missed = true;
                // Only the two matches are timed, not the building of the list. The second name
                // fits no piece, so it has to be tried against the whole list.
                cpu.time([&] {
                    matched = matchWildcardList(name, list);
                    missed = matchWildcardList(QStringLiteral("Задвижка"), list);
                });
                // A failed QVERIFY leaves only this lambda, not the test, which is why the result
                // of measure is looked at afterwards.
                QVERIFY(matched);
                QVERIFY(!missed);
            });
            if (!measured)
                return;
        }
        const double growth = cpu.growth("two matches", "pieces");
        QVERIFY2(growth < 24.0, qPrintable(QStringLiteral("grew %1 times").arg(growth)));
    }

    // --- Numbers typed for tags ---

    void textToNumberAcceptsTheDecimalComma_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("number");
        QTest::addColumn<int>("rounded");
        QTest::newRow("decimal comma") << QVariant("12,5") << 12.5 << 13;
        QTest::newRow("decimal point") << QVariant("12.5") << 12.5 << 13;
        QTest::newRow("blanks around") << QVariant("  -7 ") << -7.0 << -7;
        // A half goes away from zero on both sides: 12.5 gives 13 and -2.5 gives -3, where
        // rounding up would give -2.
        QTest::newRow("negative half away from zero") << QVariant("-2,5") << -2.5 << -3;
        QTest::newRow("below the half") << QVariant("2,49") << 2.49 << 2;
        QTest::newRow("int value") << QVariant(42) << 42.0 << 42;
        QTest::newRow("double value") << QVariant(1.5) << 1.5 << 2;
        QTest::newRow("bool value") << QVariant(true) << 1.0 << 1;
    }

    void textToNumberAcceptsTheDecimalComma()
    {
        QFETCH(QVariant, value);
        QFETCH(double, number);
        QFETCH(int, rounded);
        // No row expects -1, so a function that returns true without writing its result is caught,
        // here and for the int below.
        double d = -1;
        QVERIFY(textToNumber(value, &d));
        QCOMPARE(d, number);
        int i = -1;
        QVERIFY(textToInt(value, &i));
        QCOMPARE(i, rounded);
    }

    // Such texts used to become 0 and were written to the plant.
    void textThatIsNoNumberIsRefused_data()
    {
        QTest::addColumn<QVariant>("value");
        // Tells two kinds of row apart. With true the value is no finite number and both functions
        // refuse it; with false it is a good double beyond the range of an int, such as 3000000000
        // against 2147483647, and only textToInt refuses it.
        QTest::addColumn<bool>("numberRefused");
        QTest::newRow("letters") << QVariant("abc") << true;
        QTest::newRow("empty") << QVariant("") << true;
        QTest::newRow("blanks") << QVariant("   ") << true;
        QTest::newRow("number and letters") << QVariant("12,5abc") << true;
        QTest::newRow("two decimal marks") << QVariant("1,2,5") << true;
        QTest::newRow("infinite") << QVariant("inf") << true;
        QTest::newRow("not a number") << QVariant(std::nan("")) << true;
        QTest::newRow("invalid") << QVariant() << true;
        QTest::newRow("too large for an int") << QVariant("3000000000") << false;
        QTest::newRow("too small for an int") << QVariant(-3e9) << false;
    }

    void textThatIsNoNumberIsRefused()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, numberRefused);
        // A refused call must leave the caller's variable as it was, so 77 has to survive.
        double d = 77;
        QCOMPARE(textToNumber(value, &d), !numberRefused);
        if (numberRefused)
            QCOMPARE(d, 77.0);
        int i = 77;
        QVERIFY(!textToInt(value, &i));
        QCOMPARE(i, 77);
    }

    void colourCodeHasRedInTheLowByte_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("red") << 255 << QColor(255, 0, 0);
        QTest::newRow("green") << 0xff00 << QColor(0, 255, 0);
        QTest::newRow("blue") << 0xff0000 << QColor(0, 0, 255);
        QTest::newRow("black") << 0 << QColor(0, 0, 0);
        // From the low end, 0x67 is red, 0x45 green and 0x23 blue; the top byte 0x01 is dropped
        // and does not become alpha.
        QTest::newRow("high byte ignored") << 0x01234567 << QColor(0x67, 0x45, 0x23);
        // The low three bytes of -1 are all 0xff and would read as white, so the sign has to be
        // looked at before the bytes are split.
        QTest::newRow("negative") << -1 << QColor();
    }
    void colourCodeHasRedInTheLowByte()
    {
        QFETCH(int, code);
        QFETCH(QColor, colour);
        const QColor result = intToColor(code);
        QCOMPARE(result.isValid(), colour.isValid());
        QCOMPARE(result, colour);
        if (result.isValid())
            QCOMPARE(result.alpha(), 255);

        // The old colour has an alpha of 40, so the comparison also shows that the colour is
        // replaced whole: alpha becomes 255, and a negative code leaves it invalid.
        QColor existing(10, 20, 30, 40);
        setColorFromInt(existing, code);
        QCOMPARE(existing, colour);
    }

    void colourToCodeAndHex_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("hex");
        QTest::newRow("black") << QColor(0, 0, 0) << 0 << "000000";
        QTest::newRow("red") << QColor(255, 0, 0) << 255 << "ff0000";
        QTest::newRow("blue") << QColor(0, 0, 255) << 0xff0000 << "0000ff";
        // Code and hex text run in opposite orders: red 0x12 is the lowest byte of 0x0cab12 but
        // the first pair of 12ab0c.
        QTest::newRow("mixed") << QColor(0x12, 0xab, 0x0c) << 0x0cab12 << "12ab0c";
        QTest::newRow("white") << QColor(255, 255, 255) << 0xffffff << "ffffff";
    }
    void colourToCodeAndHex()
    {
        QFETCH(QColor, colour);
        QFETCH(int, code);
        QFETCH(QString, hex);
        QCOMPARE(colorToInt(colour), code);
        QCOMPARE(colorToHex(colour), hex);
        QCOMPARE(intToColor(colorToInt(colour)), colour);
    }

    void intToStringIsDecimal()
    {
        QCOMPARE(intToString(0), QString("0"));
        QCOMPARE(intToString(-42), QString("-42"));
        QCOMPARE(intToString(2147483647), QString("2147483647"));
    }

    void byteDumps_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("bin");
        QTest::newRow("three bytes") << QByteArray("\x01\xab\x10", 3) << "3 : 0x01 0xAB 0x10"
                                     << "3 : 00000001 10101011 00010000";
        // The length is passed explicitly, because a QByteArray made from the literal alone would
        // stop at the first zero byte and be empty here.
        QTest::newRow("zero and 0xff") << QByteArray("\x00\xff", 2) << "2 : 0x00 0xFF" << "2 : 00000000 11111111";
        // With no bytes the count, the colon and the blank after it still stand.
        QTest::newRow("empty") << QByteArray() << "0 : " << "0 : ";
    }
    void byteDumps()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, hex);
        QFETCH(QString, bin);
        QCOMPARE(byteArrayToHexText(bytes), hex);
        QCOMPARE(byteArrayToBinText(bytes), bin);
    }

    void dateTimeToSecondsCountsFromTheEpochInUtc_data()
    {
        QTest::addColumn<QDateTime>("dt");
        QTest::addColumn<double>("seconds");
        QTest::newRow("epoch") << utc(1970, 1, 1) << 0.0;
        QTest::newRow("2026") << utc(2026, 1, 1, 8) << 1767254400.0;
        // 08:00 in UTC, the same moment in the machine's zone and 11:00 at +03:00 must give one
        // number, since the instant counts and not the clock face.
        QTest::newRow("same instant in local time") << utc(2026, 1, 1, 8).toLocalTime() << 1767254400.0;
        QTest::newRow("same instant at +03:00")
            << QDateTime(QDate(2026, 1, 1), QTime(11, 0), Qt::OffsetFromUTC, 3 * 3600) << 1767254400.0;
        QTest::newRow("milliseconds dropped") << utc(1970, 1, 1).addMSecs(1900) << 1.0;
        // 4294967295, which is 2^32 - 1, is the answer for a date that cannot be counted. One
        // second less is thus the last result that can be told from that answer.
        QTest::newRow("last unsigned 32-bit second before the error value")
            << utc(2106, 2, 7, 6, 28, 14) << 4294967294.0;
        QTest::newRow("invalid") << QDateTime() << 4294967295.0;
        // One second before the epoch gives the error value and no negative number.
        QTest::newRow("before the epoch") << utc(1969, 12, 31, 23, 59, 59) << 4294967295.0;
    }
    void dateTimeToSecondsCountsFromTheEpochInUtc()
    {
        QFETCH(QDateTime, dt);
        QFETCH(double, seconds);
        QCOMPARE(dateTimeToSeconds(dt), seconds);
    }

    void secondsToDateTimeFloorsIntoUnsigned32Bits_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("epoch") << 0.0 << utc(1970, 1, 1);
        QTest::newRow("fraction floored") << 1.9 << utc(1970, 1, 1, 0, 0, 1);
        QTest::newRow("2026") << 1767254400.5 << utc(2026, 1, 1, 8);
        // -0.5 floors to -1, and -1 modulo 2^32 is 4294967295, which is 06:28:15 on 7 February
        // 2106. Cutting towards zero would give the epoch instead.
        QTest::newRow("just below zero wraps") << -0.5 << utc(2106, 2, 7, 6, 28, 15);
        QTest::newRow("2^32 wraps to the epoch") << 4294967296.0 << utc(1970, 1, 1);
    }
    void secondsToDateTimeFloorsIntoUnsigned32Bits()
    {
        QFETCH(double, seconds);
        QFETCH(QDateTime, expected);
        const QDateTime result = secondsToDateTime(seconds);
        // The result must be in local time, while the moment is compared in UTC, so the rows hold
        // in whatever zone the test runs.
        QCOMPARE(result.timeSpec(), Qt::LocalTime);
        QCOMPARE(result.toUTC(), expected);
    }

    void secondsToTextIsLocalTime()
    {
        {
            // The sign in a POSIX TZ string is turned round: MSK-3 lies three hours ahead of UTC,
            // so 08:00 in UTC reads 11:00. The braces undo this zone before the next one is set.
            TimeZoneScope zone("MSK-3");
            QCOMPARE(secondsToText(1767254400.0), QString("26-01-01 11:00:00"));
            QCOMPARE(dateTimeToSeconds(QDateTime(QDate(2026, 1, 1), QTime(11, 0))), 1767254400.0);
        }
        {
            TimeZoneScope zone("UTC0");
            QCOMPARE(secondsToText(1767254400.0), QString("26-01-01 08:00:00"));
            // The fraction is dropped, not rounded: 59.99 stays at second 59 and does not reach
            // 00:01:00.
            QCOMPARE(secondsToText(59.99), QString("70-01-01 00:00:59"));
        }
    }

    void placeWidgetOverCentres_data()
    {
        QTest::addColumn<QRect>("other");
        QTest::addColumn<QRect>("widget");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QRect>("expected");
        // With a percent of 0 or less the widget keeps its own size and is only moved.
        QTest::newRow("percent 0 keeps the size")
            << QRect(100, 50, 1000, 500) << QRect(0, 0, 200, 101) << 0 << QRect(501, 250, 200, 101);
        QTest::newRow("negative percent keeps the size")
            << QRect(100, 50, 1000, 500) << QRect(0, 0, 200, 101) << -10 << QRect(501, 250, 200, 101);
        // The percentage is taken of the other widget: 60 percent of 1000 x 500 is 600 x 300, and
        // the widget's former 200 x 100 plays no part.
        QTest::newRow("percent 60 resizes")
            << QRect(100, 50, 1000, 500) << QRect(0, 0, 200, 100) << 60 << QRect(301, 151, 600, 300);
        // Half of 1001 x 501 is 500.5 x 250.5, which becomes 501 x 251.
        QTest::newRow("halves round away from zero")
            << QRect(0, 0, 1001, 501) << QRect(0, 0, 10, 10) << 50 << QRect(250, 125, 501, 251);
        QTest::newRow("negative position")
            << QRect(-300, -200, 100, 100) << QRect(0, 0, 50, 50) << 0 << QRect(-274, -174, 50, 50);
    }
    void placeWidgetOverCentres()
    {
        QFETCH(QRect, other);
        QFETCH(QRect, widget);
        QFETCH(int, percent);
        QFETCH(QRect, expected);
        QWidget otherWidget;
        otherWidget.setGeometry(other);
        QWidget placed;
        placed.setGeometry(widget);
        // Neither widget is shown, so no window frame has been added. The expected rectangles
        // count on this, and the check tells a wrong setup from a wrong placement.
        QCOMPARE(otherWidget.frameGeometry(), other);
        placeWidgetOver(&placed, &otherWidget, percent);
        QCOMPARE(placed.geometry(), expected);
    }

    void placeWidgetOverNothingDoesNothing()
    {
        QWidget placed;
        placed.setGeometry(10, 20, 30, 40);
        placeWidgetOver(&placed, nullptr, 60);
        QCOMPARE(placed.geometry(), QRect(10, 20, 30, 40));
        // Here the live widget is the one to be placed over, and it must not move either.
        placeWidgetOver(nullptr, &placed, 60);
        QCOMPARE(placed.geometry(), QRect(10, 20, 30, 40));
    }

    void centerWidgetOnDesktopUsesTheAvailableArea()
    {
        QWidget placed;
        placed.setGeometry(0, 0, 10, 10);
        QScreen *screen = placed.screen();
        QVERIFY(screen);
        const QRect area = screen->availableGeometry();
        centerWidgetOnDesktop(&placed, 50);
        QCOMPARE(placed.width(), qRound(area.width() / 2.0));
        QCOMPARE(placed.height(), qRound(area.height() / 2.0));
        // Whole pixels cannot always share a centre when sizes are odd, so a difference of one is
        // allowed.
        QVERIFY(qAbs(placed.geometry().center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(placed.geometry().center().y() - area.center().y()) <= 1);
        centerWidgetOnDesktop(nullptr, 50);
    }

    // The smallest screen of a station, 1024 × 768, with a panel of 40 pixels at its foot.
    void fitOnScreenKeepsTheWindowWhole_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("fits: unchanged") << QRect(10, 20, 800, 600) << QRect(10, 20, 800, 600);
        QTest::newRow("saved at 1280 x 900") << QRect(0, 0, 1280, 900) << QRect(0, 0, 1024, 728);
        // The size fits, so only the position changes: x is 1024 - 400 = 624 and y is 728 - 300 =
        // 428.
        QTest::newRow("off the right and the foot") << QRect(900, 700, 400, 300) << QRect(624, 428, 400, 300);
        QTest::newRow("off the left and the top") << QRect(-300, -50, 400, 300) << QRect(0, 0, 400, 300);
        QTest::newRow("on a second screen to the right") << QRect(1300, 100, 400, 300) << QRect(624, 100, 400, 300);
        // The directions are handled apart: the height is cut to 728, which leaves only y = 0,
        // while x and width already fit and stay.
        QTest::newRow("too high, placed low") << QRect(100, 500, 500, 1000) << QRect(100, 0, 500, 728);
    }

    void fitOnScreenKeepsTheWindowWhole()
    {
        QFETCH(QRect, stored);
        QFETCH(QRect, expected);
        const QRect screen(0, 0, 1024, 728);
        QCOMPARE(fitOnScreen(stored, screen), expected);
        QVERIFY(screen.contains(fitOnScreen(stored, screen)));
    }

    // The desktop of two monitors of 1024 x 768 side by side (or of one), a window manager's
    // frame of a border and a title bar. A window that lies on the desktop, over both
    // monitors too, is left alone; only what lies off every screen is moved or shrunk,
    // its title bar included.
    void fitOnDesktopActsOnlyOffEveryScreen_data()
    {
        QTest::addColumn<QVector<QRect>>("areas");
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("expected");
        const QRect left(0, 0, 1024, 768);
        const QRect right(1024, 0, 1024, 768);
        const QVector<QRect> two{left, right};
        const QVector<QRect> one{left};
        // The margins are left, top, right and bottom. On one screen a framed window can have at
        // most 1024 - 2 = 1022 by 768 - 25 = 743 pixels inside, with its corner at 1, 20.
        const QMargins frame(1, 20, 1, 5);
        QTest::newRow("over both monitors") << two << QRect(100, 100, 1600, 500) << QMargins() << QRect(100, 100, 1600, 500);
        QTest::newRow("over both monitors, framed") << two << QRect(100, 100, 1600, 500) << frame << QRect(100, 100, 1600, 500);
        QTest::newRow("the whole of both, framed") << two << QRect(0, 0, 2048, 768) << frame << QRect(1, 20, 2046, 743);
        QTest::newRow("on the second monitor") << two << QRect(1200, 50, 600, 400) << frame << QRect(1200, 50, 600, 400);
        // The right edge of the desktop is 2048, so x becomes 2048 - 400 = 1648.
        QTest::newRow("off the second's right") << two << QRect(1900, 100, 400, 300) << QMargins() << QRect(1648, 100, 400, 300);
        // The limit is the two monitors together, 2048 x 768, and not the size of one of them.
        QTest::newRow("wider than both") << two << QRect(-50, 0, 2500, 900) << QMargins() << QRect(0, 0, 2048, 768);
        QTest::newRow("off every screen: the nearest") << two << QRect(3000, 100, 400, 300) << QMargins() << QRect(1648, 100, 400, 300);
        QTest::newRow("title bar above the screen") << one << QRect(0, 0, 1024, 768) << frame << QRect(1, 20, 1022, 743);
        // The stored rectangle leaves out the frame: at y = 0 the title bar of 20 pixels would lie
        // above the screen, so y alone moves to 20.
        QTest::newRow("title bar above, small window") << one << QRect(200, 0, 600, 400) << frame << QRect(200, 20, 600, 400);
        QTest::newRow("framed, on the screen") << one << QRect(100, 100, 600, 400) << frame << QRect(100, 100, 600, 400);
        QTest::newRow("saved at 1280 x 900") << one << QRect(0, 0, 1280, 900) << frame << QRect(1, 20, 1022, 743);
        // Monitors of two heights: the corner under the smaller one is off every screen, so
        // the window goes to the one it covers most.
        QTest::newRow("monitors of two heights") << QVector<QRect>{left, QRect(1024, 0, 1280, 1024)}
                                                 << QRect(900, 100, 600, 800) << QMargins() << QRect(1024, 100, 600, 800);
        // With no screens there is nothing to fit into, and the rectangle comes back unchanged.
        QTest::newRow("no screen") << QVector<QRect>() << QRect(-500, -500, 100, 100) << frame << QRect(-500, -500, 100, 100);
    }

    void fitOnDesktopActsOnlyOffEveryScreen()
    {
        QFETCH(QVector<QRect>, areas);
        QFETCH(QRect, stored);
        QFETCH(QMargins, frame);
        QFETCH(QRect, expected);
        QCOMPARE(fitOnDesktop(stored, areas, frame), expected);
    }

    // A real window given a geometry stored on a larger screen than the test's own.
    void restoredWindowLiesOnTheScreen()
    {
        QWidget window;
        QScreen *screen = window.screen();
        QVERIFY(screen);
        const QRect area = screen->availableGeometry();
        // Starts near the lower right corner and is larger than the area both ways, so it has to
        // be shrunk and moved; the only place left is the whole area.
        const QRect stored(area.right() - 100, area.bottom() - 100, area.width() + 256, area.height() + 132);
        placeOnScreen(&window, stored);
        QCOMPARE(window.geometry(), area);
        window.resize(200, 100);
        // A stored point carries no size, so the window keeps its 200 x 100 and is pulled in from
        // the right and the top. QRect::right() is left + width - 1, hence the + 1 in the expected
        // x.
        placeOnScreen(&window, QPoint(area.right() - 50, area.top() - 30));
        QCOMPARE(window.geometry(), QRect(area.right() + 1 - 200, area.top(), 200, 100));
        // Nothing stored leaves the window as it was.
        placeOnScreen(&window, QRect());
        QCOMPARE(window.size(), QSize(200, 100));
    }

    void writeLogAppendsLines()
    {
        // The log is appended to, so lines left by an earlier run would spoil the comparison of
        // the whole file.
        QFile::remove("log.log");
        writeLog("первая");
        writeLog("вторая");
        // The log is written in code page 1251, so the expected text is converted before the bytes
        // are compared.
        QCOMPARE(readFile("log.log"), toCp1251("первая\nвторая\n"));
    }

    void writeLogFileStampsTimeTextAndPlace()
    {
        // The folder has to exist beforehand: writeLogFile does not create it, as the test after
        // this one shows.
        QDir().mkpath("logs");
        QFile::remove("logs/log.log");
        WemClock::useTestClock(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)));
        // The time comes from the test clock, so the stamp can be compared exactly, with the day 5
        // unpadded. The place is passed first but written last, after the time and the text.
        writeLogFile("bool WemUser::checkPermission(QString)", "Доступ разрешён");
        QCOMPARE(readFile("logs/log.log"),
                 toCp1251("Thu Mar 5 07:08:09 2026\nДоступ разрешён\nbool WemUser::checkPermission(QString)\n"));
        WemClock::advance(1000);
        writeLogFile("w", "t");
        QVERIFY(readFile("logs/log.log").endsWith("Thu Mar 5 07:08:10 2026\nt\nw\n"));
    }

    void logWritersReportAFileTheyCannotOpen()
    {
        QDir("logs").removeRecursively();
        // The expected message is announced before the call. Qt Test fails the test if it does not
        // come, so this also checks that the failure is reported.
        QTest::ignoreMessage(QtDebugMsg, "error open file");
        writeLogFile("where", "text");
        QVERIFY(!QFile::exists("logs/log.log"));

        QFile::remove("log.log");
        // A folder with the log's name stops the file from being opened whatever rights the user
        // has; a read-only file would not stop root.
        QVERIFY(QDir().mkpath("log.log"));
        QTest::ignoreMessage(QtDebugMsg, "error open file");
        writeLog("line");
        // The folder must go, as QFile::remove does not delete folders and the log could not be
        // written in later runs.
        QDir("log.log").removeRecursively();
    }

    void maskedPixmapMakesTheCornerColourTransparent()
    {
        // This format has no alpha channel, so transparency in the result can only come from
        // loading.
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(QColor(0, 128, 128));
        // The temporary painter ends with this statement, so the drawing is finished before the
        // image is saved. The red square covers pixels 2 to 5 both ways.
        QPainter(&image).fillRect(2, 2, 4, 4, Qt::red);
        QVERIFY(image.save("masked.png"));

        const QPixmap pixmap = loadMaskedPixmap("masked.png");
        QVERIFY(!pixmap.isNull());
        QVERIFY(!pixmap.mask().isNull());
        const QImage result = pixmap.toImage();
        QCOMPARE(result.pixelColor(0, 0).alpha(), 0);
        // This pixel is far from the corner but has the same colour: the whole background must go,
        // not the corner alone. Pixel 3, 3 lies in the red square and stays opaque.
        QCOMPARE(result.pixelColor(7, 3).alpha(), 0);
        QCOMPARE(result.pixelColor(3, 3).alpha(), 255);
        QCOMPARE(result.pixelColor(3, 3).red(), 255);

        QVERIFY(loadMaskedPixmap("missing.png").isNull());
    }

    void showMessageReturnsAtOnceAndLeavesTheBoxOpen()
    {
        showMessage("<b>Связь</b> восстановлена", "Сообщение");
        // The box is looked up among the visible top-level windows. The QPointer turns null when
        // the box is deleted, which the last check relies on.
        QPointer<QMessageBox> box;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<QMessageBox *>(w))
                if (b->isVisible())
                    box = b;
        QVERIFY(box);
        QVERIFY(!box->isModal());
        QVERIFY(!box->parent());
        QCOMPARE(box->windowTitle(), QString("Сообщение"));
        QCOMPARE(box->text(), QString("<b>Связь</b> восстановлена"));
        // As plain text the tags are shown as typed, so text from elsewhere cannot format the box.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        box->close();
        // Deletion through deleteLater waits for an event loop, and none runs here, so the pending
        // deletions are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!box);
    }

    // A notice box goes with its owner: a window's is the window's own and goes with it;
    // one of an object of a running project goes when the run stops.
    void aNoticeBoxGoesWithItsOwner_data()
    {
        QTest::addColumn<bool>("windowOwner");
        QTest::newRow("a window") << true;
        QTest::newRow("an object of a running project") << false;
    }

    void aNoticeBoxGoesWithItsOwner()
    {
        QFETCH(bool, windowOwner);
        // Held by a smart pointer so that the window can be destroyed in the middle of the test;
        // the controller and the component belong to root and live to the end.
        auto window = std::make_unique<QWidget>();
        QObject root;
        auto *run = new ProcessController(&root);
        auto *provider = new Component(&root);
        // The cast gives both branches of the conditional one type, QObject.
        showMessage(QStringLiteral("Ошибка при сохранении сообщения!"), QStringLiteral("SaveMessageText"),
                    windowOwner ? static_cast<QObject *>(window.get()) : provider);
        QPointer<QMessageBox> box;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
                box = b;
        }
        QVERIFY(box);
        QVERIFY(!box->isModal());
        // The test does not close the box itself. It ends the window, or closes the windows of the
        // run whose controller shares root with the component, and the box has to follow.
        if (windowOwner)
            window.reset();
        else
            RunWindows::closeAll(run);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!box);
    }
};

WEM_TEST_MAIN(TestWemFunctions)
#include "tst_wemfunctions.moc"
