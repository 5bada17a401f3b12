/*
 * Pins down how a KvBusValue of each kind converts to bool, int, long, double and text, and when
 * two values are equal. The table builds values with the from... functions, readAs() calls the
 * conversion named in the row, and the result is compared as a QVariant. Out-of-range input is
 * handled differently by source: a long is cut to its low bits, a double saturates, and text that
 * does not parse gives 0.
 */
#include "tests/support/wemtest.h"

#include "providers/comm/kvbusvalue.h"

#include <limits>

namespace {

// Any name but the first four means text, so a misspelt name in the table would test toText()
// instead of failing.
QVariant readAs(const KvBusValue &value, const QString &as)
{
    if (as == QLatin1String("bool"))
        return value.toBool();
    if (as == QLatin1String("int"))
        return value.toInt();
    if (as == QLatin1String("long"))
        return qlonglong(value.toLong());
    if (as == QLatin1String("double"))
        return value.toDouble();
    return value.toText();
}

// The ends of the two integer ranges, which the saturating rows must hit exactly.
constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();
constexpr qint64 longMax = std::numeric_limits<qint64>::max();
constexpr qint64 longMin = std::numeric_limits<qint64>::min();
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

} // namespace

class TestKvBusValue : public QObject
{
    Q_OBJECT
private slots:
    // Rows are grouped by the kind of the source value: bool, int, long, double, then text. A
    // change to one conversion should be checked against its row in each group.
    void valueConvertsToEveryAccessType_data()
    {
        QTest::addColumn<KvBusValue>("value");
        QTest::addColumn<QString>("as");
        QTest::addColumn<QVariant>("expected");

        const KvBusValue yes = KvBusValue::fromBool(true);
        const KvBusValue no = KvBusValue::fromBool(false);
        QTest::newRow("bool true as int") << yes << "int" << QVariant(1);
        QTest::newRow("bool false as long") << no << "long" << QVariant(qlonglong(0));
        QTest::newRow("bool true as double") << yes << "double" << QVariant(1.0);
        // Bools are written as "on" and "off", and "on" is also the text that reads back as true.
        QTest::newRow("bool true as text") << yes << "text" << QVariant("on");
        QTest::newRow("bool false as text") << no << "text" << QVariant("off");

        QTest::newRow("int -5 as bool") << KvBusValue::fromInt(-5) << "bool" << QVariant(true);
        QTest::newRow("int 0 as bool") << KvBusValue::fromInt(0) << "bool" << QVariant(false);
        QTest::newRow("int -5 as long, sign-extended") << KvBusValue::fromInt(-5) << "long" << QVariant(qlonglong(-5));
        // A double has 53 bits of precision, so each 32-bit int converts to it exactly.
        QTest::newRow("int min as double") << KvBusValue::fromInt(intMin) << "double" << QVariant(-2147483648.0);
        QTest::newRow("int -5 as text") << KvBusValue::fromInt(-5) << "text" << QVariant("-5");

        // 4294967297, whose low 32 bits are 1; longs are narrowed by cutting, not by saturating.
        const qint64 twoPow32Plus1 = (qint64(1) << 32) + 1;
        QTest::newRow("long 2^32+1 as int, low 32 bits") << KvBusValue::fromLong(twoPow32Plus1) << "int" << QVariant(1);
        QTest::newRow("long -1 as int") << KvBusValue::fromLong(-1) << "int" << QVariant(-1);
        // The low 32 bits of 2^32 are all zero, so a bool made by way of int would be false; the
        // whole 64 bits count.
        QTest::newRow("long 2^32 as bool") << KvBusValue::fromLong(qint64(1) << 32) << "bool" << QVariant(true);
        // 9007199254740993 lies halfway between two doubles, and the tie goes to the even one,
        // 9007199254740992.
        QTest::newRow("long 2^53+1 as nearest double")
            << KvBusValue::fromLong((qint64(1) << 53) + 1) << "double" << QVariant(9007199254740992.0);
        QTest::newRow("long min as text") << KvBusValue::fromLong(longMin) << "text" << QVariant("-9223372036854775808");

        const KvBusValue tenth = KvBusValue::fromDouble(0.1);
        QTest::newRow("double 0.1 as int") << tenth << "int" << QVariant(0);
        QTest::newRow("double 0.1 as bool") << tenth << "bool" << QVariant(true);
        QTest::newRow("double 0.1 as text") << tenth << "text" << QVariant("0.1");
        // Six significant digits are kept, so text does not carry a double without loss. Large and
        // very small numbers switch to an exponent, as the next row shows for 0.00001.
        QTest::newRow("double 1234567 as text") << KvBusValue::fromDouble(1234567.0) << "text" << QVariant("1.23457e+06");
        QTest::newRow("double 0.00001 as text") << KvBusValue::fromDouble(0.00001) << "text" << QVariant("1e-05");
        // Rounding down would give -3; the fraction is dropped instead, for int and long alike.
        QTest::newRow("double -2.7 as int, toward zero") << KvBusValue::fromDouble(-2.7) << "int" << QVariant(-2);
        QTest::newRow("double 2.7 as long, toward zero") << KvBusValue::fromDouble(2.7) << "long" << QVariant(qlonglong(2));
        QTest::newRow("double 0.0 as bool") << KvBusValue::fromDouble(0.0) << "bool" << QVariant(false);

        // Beyond the range a plain cast is undefined; these saturate, and NaN gives 0.
        QTest::newRow("double 1e12 as int saturates") << KvBusValue::fromDouble(1e12) << "int" << QVariant(intMax);
        QTest::newRow("double -1e12 as int saturates") << KvBusValue::fromDouble(-1e12) << "int" << QVariant(intMin);
        // 2^31 is the first whole number above the int maximum, so the range check must already
        // catch it.
        QTest::newRow("double 2^31 as int saturates") << KvBusValue::fromDouble(2147483648.0) << "int" << QVariant(intMax);
        // This one is in range once its fraction is dropped: 2147483647.9 becomes 2147483647.
        QTest::newRow("double just below 2^31 as int") << KvBusValue::fromDouble(2147483647.9) << "int" << QVariant(intMax);
        // The negative end reaches one further than the positive, so -2^31 is a valid result.
        QTest::newRow("double -2^31 as int is exact") << KvBusValue::fromDouble(-2147483648.0) << "int" << QVariant(intMin);
        QTest::newRow("double inf as int") << KvBusValue::fromDouble(infinity) << "int" << QVariant(intMax);
        QTest::newRow("double -inf as long") << KvBusValue::fromDouble(-infinity) << "long" << QVariant(qlonglong(longMin));
        // The 64-bit maximum is about 9.22e18, so 1e19 lies just beyond it.
        QTest::newRow("double 1e19 as long saturates") << KvBusValue::fromDouble(1e19) << "long" << QVariant(qlonglong(longMax));
        QTest::newRow("double -1e19 as long saturates") << KvBusValue::fromDouble(-1e19) << "long" << QVariant(qlonglong(longMin));
        QTest::newRow("double NaN as int") << KvBusValue::fromDouble(notANumber) << "int" << QVariant(0);
        QTest::newRow("double NaN as long") << KvBusValue::fromDouble(notANumber) << "long" << QVariant(qlonglong(0));

        QTest::newRow("text on as bool") << KvBusValue::fromText("on") << "bool" << QVariant(true);
        // The match is exact and case-sensitive, and a number in text is no bool: "1" gives false
        // although the int 1 gives true.
        QTest::newRow("text On as bool") << KvBusValue::fromText("On") << "bool" << QVariant(false);
        QTest::newRow("text 1 as bool") << KvBusValue::fromText("1") << "bool" << QVariant(false);
        QTest::newRow("empty text as bool") << KvBusValue::fromText("") << "bool" << QVariant(false);
        QTest::newRow("text 42 as int") << KvBusValue::fromText("42") << "int" << QVariant(42);
        QTest::newRow("text -7 as long") << KvBusValue::fromText("-7") << "long" << QVariant(qlonglong(-7));
        // The whole text has to be a number; the leading 12 is not taken on its own.
        QTest::newRow("text 12a as int") << KvBusValue::fromText("12a") << "int" << QVariant(0);
        // A fraction makes the text unreadable as an integer, so this is 0, where the double 2.7
        // gives 2.
        QTest::newRow("text 2.5 as int") << KvBusValue::fromText("2.5") << "int" << QVariant(0);
        QTest::newRow("text 2.5 as double") << KvBusValue::fromText("2.5") << "double" << QVariant(2.5);
        // The decimal sign is the point; a comma makes the text invalid and gives 0.
        QTest::newRow("text 2,5 as double") << KvBusValue::fromText("2,5") << "double" << QVariant(0.0);
        // Text above the int maximum gives 0 and does not saturate as a double would; as a long,
        // in the next row, the same text fits.
        QTest::newRow("text beyond int as int") << KvBusValue::fromText("3000000000") << "int" << QVariant(0);
        QTest::newRow("text beyond int as long")
            << KvBusValue::fromText("3000000000") << "long" << QVariant(qlonglong(3000000000LL));
        // Characters beyond ASCII must come through unchanged.
        QTest::newRow("text as text") << KvBusValue::fromText("Привет") << "text" << QVariant("Привет");
    }
    void valueConvertsToEveryAccessType()
    {
        QFETCH(KvBusValue, value);
        QFETCH(QString, as);
        QFETCH(QVariant, expected);
        QCOMPARE(readAs(value, as), expected);
    }

    // Values of different kinds are unequal even when they convert to the same number, so an int 1
    // is neither the long 1 nor true.
    void valuesCompareByKindAndContent()
    {
        QCOMPARE(KvBusValue::fromInt(1), KvBusValue::fromInt(1));
        QVERIFY(KvBusValue::fromInt(1) != KvBusValue::fromLong(1));
        QVERIFY(KvBusValue::fromInt(1) != KvBusValue::fromBool(true));
        // Differs from the == of doubles, by which NaN never equals itself.
        QCOMPARE(KvBusValue::fromDouble(notANumber), KvBusValue::fromDouble(notANumber));
        // Also unlike ==, which takes the two zeros as equal; here the sign of zero counts.
        QVERIFY(KvBusValue::fromDouble(0.0) != KvBusValue::fromDouble(-0.0));
        QVERIFY(KvBusValue::fromText("a") != KvBusValue::fromText("A"));
    }
};

WEM_TEST_MAIN(TestKvBusValue)
#include "tst_kvbusvalue.moc"
