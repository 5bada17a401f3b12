/*
 * Tests a record that pairs a message text and tag name with a condition on an integer. The rule
 * number selects one of six comparisons, and test(x) applies it with x on the left and the stored
 * value on the right. Tables run through each rule at its edges and through numbers outside the
 * known range, and a second table ties the same numbers to their printed names. The remaining
 * tests cover default state, copying and transport in a QVariant.
 */
#include "tests/support/wemtest.h"

#include "core/wemmessagedescription.h"

#include <limits>

class TestWemMessageDescription : public QObject
{
    Q_OBJECT
private slots:
    void startsEmpty()
    {
        const WemMessageDescription description;
        QVERIFY(description.text.isEmpty());
        QVERIFY(description.tagName.isEmpty());
        QCOMPARE(description.rule, 0);
        QCOMPARE(description.value, 0);
    }

    void testMeetsTheRuleCondition_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("met");
        const int minInt = std::numeric_limits<int>::min();
        const int maxInt = std::numeric_limits<int>::max();

        QTest::newRow("= equal") << 0 << 5 << 5 << true;
        QTest::newRow("= different") << 0 << 5 << 6 << false;
        QTest::newRow("<> equal") << 1 << 5 << 5 << false;
        QTest::newRow("<> different") << 1 << 5 << -5 << true;
        QTest::newRow(">= above") << 2 << 5 << 6 << true;
        QTest::newRow(">= equal") << 2 << 5 << 5 << true;
        QTest::newRow(">= below") << 2 << 5 << 4 << false;
        // Compared as unsigned, -1 would be the largest number and would pass >= 0; the signed
        // comparison must reject it.
        QTest::newRow(">= compares signed") << 2 << 0 << -1 << false;
        QTest::newRow("<= below") << 3 << 5 << 4 << true;
        QTest::newRow("<= equal") << 3 << 5 << 5 << true;
        QTest::newRow("<= above") << 3 << 5 << 6 << false;
        QTest::newRow("<= compares signed") << 3 << 0 << -1 << true;
        // 0x6 is binary 0110 and 0x9 is 1001, so they share no bit and the AND is 0. With 0x4,
        // binary 0100, the AND is 0x4.
        QTest::newRow("bits clear, none common") << 4 << 0x6 << 0x9 << true;
        QTest::newRow("bits clear, one common") << 4 << 0x6 << 0x4 << false;
        QTest::newRow("bits set, one common") << 5 << 0x6 << 0x4 << true;
        QTest::newRow("bits set, none common") << 5 << 0x6 << 0x9 << false;
        // The AND of these two is the smallest int, a negative number. The row expects true, so
        // rule 5 means "not zero", although its printed name says ">0".
        QTest::newRow("bits set, sign bit common") << 5 << minInt << -1 << true;
        // ANDing with mask 0 gives 0 for whatever x, so rule 4 is met and rule 5 is not. Each x
        // adds two rows, and addRow puts it into the row name to tell them apart.
        for (int x : {0, 1, -1, minInt, maxInt}) {
            QTest::addRow("bits clear, mask 0, x %d", x) << 4 << 0 << x << true;
            QTest::addRow("bits set, mask 0, x %d", x) << 5 << 0 << x << false;
        }
        // Value and x are both 0, so a fallback to rule 0, equality, would wrongly report the
        // condition as met.
        QTest::newRow("rule 6 never met") << 6 << 0 << 0 << false;
        QTest::newRow("rule -1 never met") << -1 << 0 << 0 << false;
    }
    void testMeetsTheRuleCondition()
    {
        QFETCH(int, rule);
        QFETCH(int, value);
        QFETCH(int, x);
        QFETCH(bool, met);
        WemMessageDescription description;
        description.rule = rule;
        description.value = value;
        QCOMPARE(description.test(x), met);
    }

    // Rule numbers outside 0 to 5 yield an empty name instead of some default sign.
    void ruleNamesTheCondition_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "=";
        QTest::newRow("1") << 1 << "<>";
        QTest::newRow("2") << 2 << ">=";
        QTest::newRow("3") << 3 << "<=";
        QTest::newRow("4") << 4 << "(x&val)=0";
        QTest::newRow("5") << 5 << "(x&val)>0";
        QTest::newRow("6 has no name") << 6 << "";
        QTest::newRow("-1 has no name") << -1 << "";
    }
    // The static lookup and the member that uses the record's own rule must agree for the same
    // number.
    void ruleNamesTheCondition()
    {
        QFETCH(int, rule);
        QFETCH(QString, name);
        QCOMPARE(WemMessageDescription::ruleName(rule), name);
        WemMessageDescription description;
        description.rule = rule;
        QCOMPARE(description.ruleText(), name);
    }

    void assignCopiesIntoTheTarget()
    {
        WemMessageDescription source;
        source.text = QStringLiteral("Авария привода");
        source.tagName = QStringLiteral("M1_Sost");
        source.rule = 5;
        source.value = 0x10;
        WemMessageDescription target;
        target.text = QStringLiteral("old");
        // The copy runs from the object to the argument, the reverse of what an assign method
        // usually does. The old target text must be overwritten and the source left as it was.
        source.assign(target);
        QCOMPARE(target.text, source.text);
        QCOMPARE(target.tagName, source.tagName);
        QCOMPARE(target.rule, 5);
        QCOMPARE(target.value, 0x10);
        QCOMPARE(source.text, QStringLiteral("Авария привода"));
    }

    void travelsInAVariant()
    {
        WemMessageDescription description;
        description.text = QStringLiteral("Перегрев");
        description.rule = 2;
        description.value = 80;
        // The default-constructed second entry checks that empty records survive the trip too; the
        // final comparison needs equality on the record type.
        const WemMessageDescriptionList list({description, WemMessageDescription()});
        const QVariant variant = QVariant::fromValue(list);
        QCOMPARE(variant.userType(), qMetaTypeId<WemMessageDescriptionList>());
        QCOMPARE(variant.value<WemMessageDescriptionList>(), list);
    }
};

WEM_TEST_MAIN(TestWemMessageDescription)
#include "tst_wemmessagedescription.moc"
