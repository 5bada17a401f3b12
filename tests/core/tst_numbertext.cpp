/*
 * Checks three conversions that take a count of decimal places: a double to fixed-point text, an
 * int to text with the point moved into its digits, and a double divided by a power of ten. Qt
 * Test runs each test slot once per row built by its _data partner, and QFETCH finds the values by
 * column name. Negative places mean six for fixed but no shift for the other two; past
 * numbertext::maxPlaces, fixed stays at the bound while impliedDecimals turns to an exponent. Only
 * the fixed calls run in a child process.
 */
#include "core/numbertext.h"
#include "tests/support/forkedstep.h"
#include "tests/support/wemtest.h"

#include <cmath>
#include <limits>

// Places come from page files, device descriptions and scripts: any int may stand there.
class TestNumberText : public QObject
{
    Q_OBJECT
private slots:
    void fixedTakesPlacesWithinBounds_data()
    {
        // Row values must have exactly the column's type, hence 7.0 and not 7 below.
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("shown");
        const QString mostZeros(numbertext::maxPlaces, QLatin1Char('0'));
        QTest::newRow("two places") << 12.345 << 2 << "12.35";
        QTest::newRow("none") << 7.0 << 0 << "7";
        // QString::number's own default, which the scripts' FloatToStr has always given.
        QTest::newRow("negative: six") << 7.0 << -1 << "7.000000";
        QTest::newRow("int minimum: six") << 7.0 << std::numeric_limits<int>::min() << "7.000000";
        QTest::newRow("the bound") << 1.0 << numbertext::maxPlaces << QStringLiteral("1.") + mostZeros;
        // Too many places give the bound's text, not the six places that negative ones fall back
        // to.
        QTest::newRow("one past the bound: the bound") << 1.0 << numbertext::maxPlaces + 1 << QStringLiteral("1.") + mostZeros;
        QTest::newRow("int maximum: the bound") << 1.0 << std::numeric_limits<int>::max() << QStringLiteral("1.") + mostZeros;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << std::numeric_limits<int>::max() << "nan";
        QTest::newRow("infinity") << -std::numeric_limits<double>::infinity() << 3 << "-inf";
    }

    void fixedTakesPlacesWithinBounds()
    {
        QFETCH(double, value);
        QFETCH(int, places);
        QFETCH(QString, shown);
        // Where the bound is missing the conversion aborts the program: in a child.
        const ForkedStep child = ForkedStep::run([&] { return numbertext::fixed(value, places).toUtf8(); }, 60000);
        // Asked before the output is compared, so that a child that died is reported by its own
        // description and not as a wrong text.
        QVERIFY2(child.returned(), qPrintable(child.description()));
        QCOMPARE(QString::fromUtf8(child.output()), shown);
    }

    void impliedDecimalsShiftThePointWithinTheInt_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two places") << 1234 << 2 << "12.34";
        QTest::newRow("negative value") << -1234 << 2 << "-12.34";
        QTest::newRow("no places: the int") << 1234 << 0 << "1234";
        QTest::newRow("negative places: the int") << 1234 << -5 << "1234";
        QTest::newRow("int minimum places: the int") << 1234 << std::numeric_limits<int>::min() << "1234";
        QTest::newRow("all an int has") << std::numeric_limits<int>::max() << 9 << "2.147483647";
        QTest::newRow("ten places") << 1234 << 10 << "0.0000001234";
        // The magnitude 2147483648 doesn't fit an int, so the sign can't be dropped by negating in
        // int. Its ten digits in twelve places need two zeros after the point.
        QTest::newRow("twelve places, int minimum") << std::numeric_limits<int>::min() << 12 << "-0.002147483648";
        QTest::newRow("the fixed bound") << 1 << numbertext::maxPlaces
                                         << QStringLiteral("0.") + QString(numbertext::maxPlaces - 1, QLatin1Char('0')) + "1";
        // The literal ties this row to the constant: 5 with 1075 places is 5e-1075, so maxPlaces
        // is 1074 and a new bound needs a new text here.
        QTest::newRow("past the fixed bound: exponent") << 5 << numbertext::maxPlaces + 1 << "5e-1075";
        // The exponent is the digit count less one, less the places: 3 - 2147483647 = -2147483644.
        // In the next row ten digits give 9 - 2147483647 = -2147483638.
        QTest::newRow("int maximum places: exponent") << 1234 << std::numeric_limits<int>::max() << "1.234e-2147483644";
        QTest::newRow("int minimum at int maximum places")
            << std::numeric_limits<int>::min() << std::numeric_limits<int>::max() << "-2.147483648e-2147483638";
        // Zero has no leading digit to scale, so it stays a bare 0 without an exponent.
        QTest::newRow("zero at int maximum places") << 0 << std::numeric_limits<int>::max() << "0";
    }

    void impliedDecimalsShiftThePointWithinTheInt()
    {
        QFETCH(int, value);
        QFETCH(int, places);
        QFETCH(QString, shown);
        QCOMPARE(numbertext::impliedDecimals(value, places), shown);
    }

    // A curve's value divided by 10 to the places in double: a power of ten past a
    // double's range must not make every quotient 0, nor an infinite value stall the
    // steps at INT_MAX places.
    void shiftedDividesInDoubleAtAnyPlaces_data()
    {
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("shifted");
        QTest::newRow("no places") << 1234.0 << 0 << 1234.0;
        QTest::newRow("negative places: the value") << 1234.0 << -5 << 1234.0;
        QTest::newRow("two") << -1234.0 << 2 << -12.34;
        QTest::newRow("ten") << 1234.0 << 10 << 1.234e-7;
        QTest::newRow("the largest power of ten") << 1e300 << 308 << 1e-8;
        // 10 to the 310th is past the largest double, about 1.8e308, yet the quotient is still an
        // ordinary double; one division by that power would give 0.
        QTest::newRow("past it") << 1234.0 << 310 << 1.234e-307;
        QTest::newRow("int maximum places") << 2147483647.0 << std::numeric_limits<int>::max() << 0.0;
        QTest::newRow("the double maximum at int maximum places")
            << std::numeric_limits<double>::max() << std::numeric_limits<int>::max() << 0.0;
        QTest::newRow("infinity stays") << infinity << std::numeric_limits<int>::max() << infinity;
    }

    void shiftedDividesInDoubleAtAnyPlaces()
    {
        QFETCH(double, value);
        QFETCH(int, places);
        QFETCH(double, shifted);
        // An expected infinity needs the exact comparison below, since infinity less infinity is
        // NaN and fails any tolerance. Other results may differ by a relative 1e-14: about 1e-22
        // for 1e-8.
        const double result = numbertext::shifted(value, places);
        // Exact where one division by an exact power of ten is made; within a few steps
        // of rounding past that.
        QVERIFY2(shifted == 0 || std::isinf(shifted) ? result == shifted
                                                       : qAbs(result - shifted) <= qAbs(shifted) * 1e-14,
                 qPrintable(QStringLiteral("expected %1, got %2").arg(shifted, 0, 'g', 17).arg(result, 0, 'g', 17)));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it, or
// the meta-object is missing at link time.
WEM_TEST_MAIN(TestNumberText)
#include "tst_numbertext.moc"
