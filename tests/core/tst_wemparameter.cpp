/*
 * Tests the conversion between a raw integer and the number shown for it. The conversion is a list
 * of text steps, each an operator followed by a number: fromRaw applies them in order, while toRaw
 * undoes them from last to first and then rounds and clamps to int. Steps that cannot be used are
 * skipped, and the others still apply. A round trip over a wide range ties both directions
 * together.
 */
#include "tests/support/wemtest.h"

#include "core/wemparameter.h"

#include <limits>

class TestWemParameter : public QObject
{
    Q_OBJECT
private:
    static WemParameter withSteps(const QStringList &steps)
    {
        WemParameter parameter;
        parameter.transform = steps;
        return parameter;
    }

private slots:
    // Qt Test calls this after each test function and data row, even when a check failed early, so
    // the German locale set in one test cannot leak into the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void startsEmpty()
    {
        const WemParameter parameter;
        QVERIFY(parameter.name.isEmpty());
        QVERIFY(parameter.tagName.isEmpty());
        QVERIFY(parameter.transform.isEmpty());
        QVERIFY(parameter.values.isEmpty());
        QCOMPARE(parameter.decimals, 0);
        QVERIFY(!parameter.hasTransform());
        QVERIFY(withSteps({"*2"}).hasTransform());
    }

    void fromRawAppliesStepsInOrder_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("raw");
        QTest::addColumn<double>("shown");
        QTest::newRow("no steps") << QStringList() << 123 << 123.0;
        // 123 / 10 = 12.3, then + 0.5 = 12.8.
        QTest::newRow("divide then add") << QStringList({"/10", "+0.5"}) << 123 << 12.8;
        // (3 + 1) * 2 = 8; taking the steps the other way round would give 7.
        QTest::newRow("add then multiply") << QStringList({"+1", "*2"}) << 3 << 8.0;
        QTest::newRow("subtract") << QStringList({"-3"}) << 5 << 2.0;
        QTest::newRow("fraction with a point") << QStringList({"*0.5"}) << 3 << 1.5;
        QTest::newRow("negative raw") << QStringList({"/4"}) << -10 << -2.5;
        // The division is dropped and the next step still runs: 7 + 1 = 8.
        QTest::newRow("divide by zero skipped") << QStringList({"/0", "+1"}) << 7 << 8.0;
        QTest::newRow("number that does not convert skipped") << QStringList({"*abc", "+1"}) << 7 << 8.0;
        // "0,5" does not convert as a number, so the whole step is skipped and 3 stays 3; it is
        // not read as 0.
        QTest::newRow("comma is no decimal point") << QStringList({"*0,5"}) << 3 << 3.0;
        QTest::newRow("unknown operator has no effect") << QStringList({"%5", "^2"}) << 7 << 7.0;
        QTest::newRow("empty step has no effect") << QStringList({""}) << 7 << 7.0;
        QTest::newRow("operator without number skipped") << QStringList({"*"}) << 7 << 7.0;
    }
    void fromRawAppliesStepsInOrder()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, raw);
        QFETCH(double, shown);
        // For doubles QCOMPARE allows a tiny relative difference, so the results need not match to
        // the last bit.
        QCOMPARE(withSteps(steps).fromRaw(raw), shown);
    }

    void toRawInvertsStepsAndRoundsToNearest_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<double>("shown");
        QTest::addColumn<int>("raw");
        QTest::newRow("no steps, 2.9 rounds up") << QStringList() << 2.9 << 3;
        QTest::newRow("no steps, -2.9 rounds down") << QStringList() << -2.9 << -3;
        QTest::newRow("no steps, 2.3 rounds down") << QStringList() << 2.3 << 2;
        // Halves go away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3.
        QTest::newRow("half away from zero") << QStringList() << 2.5 << 3;
        QTest::newRow("negative half away from zero") << QStringList() << -2.5 << -3;
        // In binary floating point 2.3 * 100 falls just short of 230, so cutting off the fraction
        // would give 229. This is why the result has to be rounded.
        QTest::newRow("2.3 through /100 is 230") << QStringList({"/100"}) << 2.3 << 230;
        // 12.8 - 0.5 = 12.3, then * 10 = 123. Undoing the division first would give 128 - 0.5 =
        // 127.5, a wrong raw value.
        QTest::newRow("inverted in reverse order") << QStringList({"/10", "+0.5"}) << 12.8 << 123;
        QTest::newRow("multiply inverted") << QStringList({"*2"}) << 7.0 << 4;
        QTest::newRow("subtract inverted") << QStringList({"-3"}) << 2.0 << 5;
        QTest::newRow("divide by zero skipped") << QStringList({"/0"}) << 7.0 << 7;
        // Undoing this step would mean dividing by zero, so toRaw leaves it out.
        QTest::newRow("multiply by zero skipped") << QStringList({"*0"}) << 7.0 << 7;
        QTest::newRow("number that does not convert skipped") << QStringList({"*abc", "+1"}) << 8.0 << 7;
        QTest::newRow("unknown operator has no effect") << QStringList({"%5"}) << 7.0 << 7;
        // 1e12 * 1000 is far beyond int, and converting such a double to int is undefined in C++,
        // so the limit has to be applied before the conversion.
        QTest::newRow("above int range clamps")
            << QStringList({"/1000"}) << 1e12 << std::numeric_limits<int>::max();
        QTest::newRow("below int range clamps")
            << QStringList() << -1e12 << std::numeric_limits<int>::min();
        // NaN compares false with both limits, so clamping alone would not catch it; the expected
        // result is 0.
        QTest::newRow("not a number gives 0")
            << QStringList() << std::numeric_limits<double>::quiet_NaN() << 0;
    }
    void toRawInvertsStepsAndRoundsToNearest()
    {
        QFETCH(QStringList, steps);
        QFETCH(double, shown);
        QFETCH(int, raw);
        QCOMPARE(withSteps(steps).toRaw(shown), raw);
    }

    // Every raw value shown by the table must write back as itself.
    void toRawGivesBackEveryRawValue_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("/100") << QStringList({"/100"});
        QTest::newRow("/10 +0.5") << QStringList({"/10", "+0.5"});
        QTest::newRow("*0.1 -273.15") << QStringList({"*0.1", "-273.15"});
        // A third has no exact double: raw 1 is shown as 0.333..., and multiplying by 3 and
        // rounding must give 1 again.
        QTest::newRow("/3") << QStringList({"/3"});
    }
    void toRawGivesBackEveryRawValue()
    {
        QFETCH(QStringList, steps);
        const WemParameter parameter = withSteps(steps);
        // Covers 10001 raw values on both sides of zero. QFAIL leaves the function, so the first
        // mismatch ends the row and names both numbers.
        for (int raw = -5000; raw <= 5000; ++raw) {
            if (parameter.toRaw(parameter.fromRaw(raw)) != raw)
                QFAIL(qPrintable(QStringLiteral("raw %1 came back as %2")
                                     .arg(raw)
                                     .arg(parameter.toRaw(parameter.fromRaw(raw)))));
        }
    }

    // German writes the decimal sign as a comma, yet "*0.5" must still halve 3 to 1.5 and "*0,5"
    // must still be skipped. Stored steps thus mean the same under either locale.
    void stepsReadPointWhateverTheLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const WemParameter point = withSteps({"*0.5"});
        QCOMPARE(point.fromRaw(3), 1.5);
        QCOMPARE(point.toRaw(1.5), 3);
        QCOMPARE(withSteps({"*0,5"}).fromRaw(3), 3.0);
        QCOMPARE(withSteps({"/100"}).toRaw(2.3), 230);
    }

    void travelsInAVariant()
    {
        WemParameter parameter;
        parameter.name = QStringLiteral("Температура");
        parameter.tagName = QStringLiteral("T1");
        parameter.transform = QStringList({"/10"});
        parameter.values = QStringList({"выкл", "вкл"});
        parameter.decimals = 1;
        // Pairs a filled entry with a default one, so the comparison after the QVariant round trip
        // covers both set and empty fields.
        const WemParameterList list({parameter, WemParameter()});
        const QVariant variant = QVariant::fromValue(list);
        QCOMPARE(variant.userType(), qMetaTypeId<WemParameterList>());
        QCOMPARE(variant.value<WemParameterList>(), list);
    }
};

WEM_TEST_MAIN(TestWemParameter)
#include "tst_wemparameter.moc"
