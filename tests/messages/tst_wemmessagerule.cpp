/*
 * Checks the message rule, which decides from a kind and a reference whether a value holds,
 * unpacks a flag word and keeps a colour pair for each of the states 1 to 3. Large tables of rows
 * pin down the comparison kinds, with stress on signed values, bit 31 and unknown kinds. Other
 * tests apply the colours to a scheme and call the rule through its MessageRule base. The rule is
 * a plain value, so copies must not affect each other.
 */
#include "tests/support/wemtest.h"

#include "providers/db/messageschemewem.h"
#include "providers/db/wemmessagerule.h"

#include <limits>
#include <type_traits>

namespace {

// As a bit pattern this is bit 31 alone, which makes it the test value for masks that touch the
// sign bit.
constexpr int minInt = std::numeric_limits<int>::min();
constexpr int maxInt = std::numeric_limits<int>::max();

// Returned by value, so it depends on the rule being copyable, which is asserted below.
WemMessageRule ruleOf(int kind, int reference)
{
    WemMessageRule rule;
    rule.setTestKind(kind);
    rule.setReference(reference);
    return rule;
}

// The store's caller owns the rules as MessageRule pointers and deletes them so.
static_assert(std::has_virtual_destructor<MessageRule>::value, "rules are deleted through their base");
static_assert(std::is_copy_constructible<WemMessageRule>::value && std::is_copy_assignable<WemMessageRule>::value,
              "rules are plain values");

} // namespace

class TestWemMessageRule : public QObject
{
    Q_OBJECT
private slots:
    void newRuleHasZeroNumbersAndNoName()
    {
        const WemMessageRule rule;
        QCOMPARE(rule.id(), 0);
        QVERIFY(rule.name().isEmpty());
        QCOMPARE(rule.testKind(), 0);
        QCOMPARE(rule.reference(), 0);
        QCOMPARE(rule.flags(), 0);
        // States 0 and 4 have no colours of their own; asking for them must give 0 and not read
        // outside the stored ones.
        for (int state = 0; state <= 4; ++state) {
            QCOMPARE(rule.textColorCode(state), 0);
            QCOMPARE(rule.backgroundColorCode(state), 0);
        }
        // Kind 0 against reference 0: only the value 0 holds.
        QVERIFY(rule.test(0));
        QVERIFY(!rule.test(1));
    }

    void keepsEveryFieldSetByTheStore()
    {
        WemMessageRule rule;
        rule.setTestKind(3);
        rule.setReference(0x30);
        rule.setId(42);
        rule.setName(QStringLiteral("Авария привода"));
        rule.setFlags(0x25);
        rule.setStateColors(1, 255, 16777215);
        rule.setStateColors(2, 65280, 128);
        rule.setStateColors(3, 16711680, 0x123456);

        QCOMPARE(rule.testKind(), 3);
        QCOMPARE(rule.reference(), 0x30);
        QCOMPARE(rule.id(), 42);
        QCOMPARE(rule.name(), QStringLiteral("Авария привода"));
        QCOMPARE(rule.flags(), 0x25);
        QCOMPARE(rule.textColorCode(1), 255);
        QCOMPARE(rule.backgroundColorCode(1), 16777215);
        QCOMPARE(rule.textColorCode(2), 65280);
        QCOMPARE(rule.backgroundColorCode(2), 128);
        QCOMPARE(rule.textColorCode(3), 16711680);
        QCOMPARE(rule.backgroundColorCode(3), 0x123456);

        // The same answers through the base that the processing holds.
        const MessageRule &base = rule;
        QCOMPARE(base.id(), 42);
        QCOMPARE(base.name(), QStringLiteral("Авария привода"));
        // Kind 3 needs every bit of the reference. 0x31 & 0x30 is 0x30, so it holds; 0x10 & 0x30
        // is only 0x10, so it does not.
        QVERIFY(base.test(0x31));
        QVERIFY(!base.test(0x10));
    }

    // The rows fix these kinds: 0 is equal, 1 is at least, 2 is at most, 3 is all reference bits
    // set, 4 is none set, 5 is a masked value above zero, 6 is some but not all bits, and 7 is
    // different from a reference that is not negative. With any other kind tried here the rule
    // does not hold.
    void testFollowsItsKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("reference");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("holds");

        QTest::newRow("0 equal") << 0 << 5 << 5 << true;
        QTest::newRow("0 different") << 0 << 5 << 6 << false;
        QTest::newRow("0 negative equal") << 0 << -7 << -7 << true;
        QTest::newRow("1 above") << 1 << 5 << 6 << true;
        QTest::newRow("1 equal") << 1 << 5 << 5 << true;
        QTest::newRow("1 below") << 1 << 5 << 4 << false;
        // Compared as unsigned, -1 would be the largest value and would hold.
        QTest::newRow("1 compares signed") << 1 << 0 << -1 << false;
        QTest::newRow("1 int range") << 1 << minInt << minInt << true;
        QTest::newRow("2 below") << 2 << 5 << 4 << true;
        QTest::newRow("2 equal") << 2 << 5 << 5 << true;
        QTest::newRow("2 above") << 2 << 5 << 6 << false;
        QTest::newRow("2 compares signed") << 2 << 0 << -1 << true;
        QTest::newRow("3 all bits") << 3 << 0x6 << 0xF << true;
        QTest::newRow("3 one bit missing") << 3 << 0x6 << 0x4 << false;
        QTest::newRow("3 sign bit in mask and value") << 3 << minInt << -1 << true;
        QTest::newRow("4 no common bit") << 4 << 0x6 << 0x9 << true;
        QTest::newRow("4 one common bit") << 4 << 0x6 << 0x4 << false;
        QTest::newRow("5 one common bit") << 5 << 0x6 << 0x4 << true;
        QTest::newRow("5 no common bit") << 5 << 0x6 << 0x9 << false;
        // Kind 5 asks whether value & reference is greater than zero and not merely nonzero. Here
        // the result is bit 31 alone, a negative int, so the rule does not hold although a bit is
        // shared.
        QTest::newRow("5 sign bit alone is negative") << 5 << minInt << minInt << false;
        QTest::newRow("5 bits 31 and 0, value bit 31") << 5 << (minInt | 1) << minInt << false;
        // Both bits match, but the result still has bit 31 and is negative. With value 1 in the
        // next row the result is 1, so it holds.
        QTest::newRow("5 bits 31 and 0, value both") << 5 << (minInt | 1) << (minInt | 1) << false;
        QTest::newRow("5 bits 31 and 0, value 1") << 5 << (minInt | 1) << 1 << true;
        // Kind 6 needs a masked value that is above zero and differs from the reference. With
        // reference 3, values 1 and 2 pass, 3 is complete, 0 has nothing, and 7 & 3 is 3 again, so
        // bits outside the mask do not help.
        QTest::newRow("6 ref 3 value 1") << 6 << 3 << 1 << true;
        QTest::newRow("6 ref 3 value 2") << 6 << 3 << 2 << true;
        QTest::newRow("6 ref 3 value 3") << 6 << 3 << 3 << false;
        QTest::newRow("6 ref 3 value 0") << 6 << 3 << 0 << false;
        QTest::newRow("6 ref 3 value 7 (all of r)") << 6 << 3 << 7 << false;
        // Only one of the two bits is present, which would suit kind 6, but the masked value is
        // negative and so fails.
        QTest::newRow("6 masked negative") << 6 << (minInt | 1) << minInt << false;
        QTest::newRow("7 ref 5 value 5") << 7 << 5 << 5 << false;
        QTest::newRow("7 ref 0 value 0") << 7 << 0 << 0 << false;
        QTest::newRow("7 ref 0 value -1") << 7 << 0 << -1 << true;
        // Each edge value is run against references that settle the answer. With reference -5,
        // kind 7 refuses every value, even those that differ. With reference 0 the mask is empty:
        // "all bits" and "no bits" both hold trivially, while kinds 5 and 6 have nothing to find.
        for (int value : {0, 1, -1, 4, 6, -5, minInt, maxInt}) {
            QTest::addRow("7 ref 5, value %d", value) << 7 << 5 << value << (value != 5);
            QTest::addRow("7 ref -5, value %d", value) << 7 << -5 << value << false;
            QTest::addRow("3 ref 0, value %d", value) << 3 << 0 << value << true;
            QTest::addRow("4 ref 0, value %d", value) << 4 << 0 << value << true;
            QTest::addRow("5 ref 0, value %d", value) << 5 << 0 << value << false;
            QTest::addRow("6 ref 0, value %d", value) << 6 << 0 << value << false;
            // Unknown kinds are tried with an equal value and with reference 0, so a fallback to
            // one of the simple comparisons would show up as a wrong true.
            for (int kind : {8, -1, 100, minInt}) {
                QTest::addRow("kind %d ref %d", kind, value) << kind << value << value << false;
                QTest::addRow("kind %d ref 0, value %d", kind, value) << kind << 0 << value << false;
            }
        }
    }
    void testFollowsItsKind()
    {
        QFETCH(int, kind);
        QFETCH(int, reference);
        QFETCH(int, value);
        QFETCH(bool, holds);
        QCOMPARE(ruleOf(kind, reference).test(value), holds);
    }

    void flagsAreTheLowBitsOfTheWord_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QList<int>>("bits");
        QTest::newRow("none") << 0 << QList<int>{0, 0, 0, 0, 0, 0};
        QTest::newRow("plain alarm") << 1 << QList<int>{1, 0, 0, 0, 0, 0};
        QTest::newRow("switched off") << 2 << QList<int>{0, 1, 0, 0, 0, 0};
        QTest::newRow("no acknowledgement") << 5 << QList<int>{1, 0, 1, 0, 0, 0};
        QTest::newRow("not journaled") << 8 << QList<int>{0, 0, 0, 1, 0, 0};
        QTest::newRow("bits 4 and 5") << 48 << QList<int>{0, 0, 0, 0, 1, 1};
        QTest::newRow("all six") << 63 << QList<int>{1, 1, 1, 1, 1, 1};
        // Only bit 1 lies within the low six; 0x40 and 0x100 are bits 6 and 8 and must not leak
        // into a flag.
        QTest::newRow("higher bits ignored") << (0x40 | 0x100 | 2) << QList<int>{0, 1, 0, 0, 0, 0};
        // In two's complement -1 has every bit set, so all six flags read 1.
        QTest::newRow("negative word") << -1 << QList<int>{1, 1, 1, 1, 1, 1};
        QTest::newRow("sign bit only") << minInt << QList<int>{0, 0, 0, 0, 0, 0};
    }
    void flagsAreTheLowBitsOfTheWord()
    {
        QFETCH(int, flags);
        QFETCH(QList<int>, bits);
        WemMessageRule rule;
        rule.setFlags(flags);
        const MessageRule &base = rule;
        // Each flag reads as 0 or 1 and not as its mask: the word 8 gives 1 for flag3(), not 8.
        const QList<int> got{base.flag0(), base.flag1(), base.flag2(), base.flag3(), base.flag4(), base.flag5()};
        QCOMPARE(got, bits);
    }

    void stateColorsOnlyForStatesOneToThree_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("kept");
        QTest::newRow("idle") << 0 << false;
        QTest::newRow("came") << 1 << true;
        QTest::newRow("went") << 2 << true;
        QTest::newRow("acknowledged") << 3 << true;
        QTest::newRow("4") << 4 << false;
        QTest::newRow("-1") << -1 << false;
        QTest::newRow("min int") << minInt << false;
    }
    void stateColorsOnlyForStatesOneToThree()
    {
        QFETCH(int, state);
        QFETCH(bool, kept);
        WemMessageRule rule;
        // Every state first gets colours of its own, such as 20 and 200 for state 2, so a write
        // that lands in the wrong slot is seen.
        for (int s = 1; s <= 3; ++s)
            rule.setStateColors(s, 10 * s, 100 * s);
        rule.setStateColors(state, 7777, 8888);
        for (int s = 1; s <= 3; ++s) {
            // At most one state may change. For a state such as 0, 4 or -1 nothing may, which also
            // shows that a bad state is ignored and not clamped to the nearest slot.
            const bool changed = kept && s == state;
            QCOMPARE(rule.textColorCode(s), changed ? 7777 : 10 * s);
            QCOMPARE(rule.backgroundColorCode(s), changed ? 8888 : 100 * s);
        }

        // Applying the state: a scheme gets that state's colours, any other state
        // leaves the scheme as it was.
        MessageSchemeWem scheme;
        // 1 and 2 are colours that the rule does not hold, so a scheme left alone can be told from
        // one that was written.
        scheme.setTextColorCode(1);
        scheme.setBackgroundColorCode(2);
        rule.applyStateColors(state, &scheme);
        QCOMPARE(scheme.textColorCode(), kept ? 7777 : 1);
        QCOMPARE(scheme.backgroundColorCode(), kept ? 8888 : 2);
    }

    void applyStateColorsFollowsTheState()
    {
        WemMessageRule rule;
        // Red is the low byte here, the reverse of the usual RRGGBB reading: 0x0000ff is red and
        // 0xff0000 is blue.
        rule.setStateColors(1, 0x0000ff, 0xffffff);
        rule.setStateColors(2, 0x00ff00, 0x000000);
        rule.setStateColors(3, 0xff0000, 0x808080);
        MessageSchemeWem scheme;
        const MessageRule &base = rule;
        base.applyStateColors(1, &scheme);
        QCOMPARE(scheme.textColor(), QColor(255, 0, 0));
        QCOMPARE(scheme.backgroundColor(), QColor(255, 255, 255));
        base.applyStateColors(3, &scheme);
        QCOMPARE(scheme.textColor(), QColor(0, 0, 255));
        QCOMPARE(scheme.backgroundColor(), QColor(128, 128, 128));
        // The state 2 background is 0 and replaces the 0x808080 of state 3, so code 0 is applied
        // as black and not skipped as "not set".
        base.applyStateColors(2, &scheme);
        QCOMPARE(scheme.textColorCode(), 0x00ff00);
        QCOMPARE(scheme.backgroundColorCode(), 0);
    }

    void applyStateColorsLeavesOtherObjectsAlone()
    {
        WemMessageRule rule;
        rule.setStateColors(1, 5, 6);
        QObject plain;
        // A plain object with a property of the same name. The rule would write 5, so the 1 that
        // remains shows that a matching property name is not enough to be coloured.
        plain.setProperty("textColor", 1);
        rule.applyStateColors(1, &plain);
        QCOMPARE(plain.property("textColor").toInt(), 1);
        rule.applyStateColors(1, nullptr); // no crash, no effect
        QCOMPARE(rule.textColorCode(1), 5);
    }

    void copyIsIndependent()
    {
        WemMessageRule rule;
        rule.setId(7);
        rule.setName(QStringLiteral("Уровень"));
        rule.setTestKind(1);
        rule.setReference(90);
        rule.setFlags(4);
        rule.setStateColors(2, 11, 22);

        WemMessageRule copy = rule;
        QCOMPARE(copy.id(), 7);
        QCOMPARE(copy.name(), QStringLiteral("Уровень"));
        QCOMPARE(copy.testKind(), 1);
        QCOMPARE(copy.reference(), 90);
        // The flag word 4 is bit 2 alone, so flag2() reads 1.
        QCOMPARE(copy.flag2(), 1);
        QCOMPARE(copy.textColorCode(2), 11);
        QCOMPARE(copy.backgroundColorCode(2), 22);

        // The changes go to the copy after it was compared, so the original would show any storage
        // that the two still shared.
        copy.setStateColors(2, 33, 44);
        copy.setName(QStringLiteral("Другое"));
        copy.setReference(10);
        QCOMPARE(rule.textColorCode(2), 11);
        QCOMPARE(rule.backgroundColorCode(2), 22);
        QCOMPARE(rule.name(), QStringLiteral("Уровень"));
        // Kind 1 holds from the reference upwards: 50 is below the original's 90 but above the
        // copy's 10, so the two rules now answer differently.
        QVERIFY(!rule.test(50));
        QVERIFY(copy.test(50));

        // Assignment to an existing rule is separate code from copy construction, so it is checked
        // by itself.
        WemMessageRule assigned;
        assigned = rule;
        QCOMPARE(assigned.backgroundColorCode(2), 22);
        QCOMPARE(assigned.flags(), 4);
    }
};

// Runs the slots above; each slot with a matching _data slot is called once for every row that the
// data slot adds.
WEM_TEST_MAIN(TestWemMessageRule)
#include "tst_wemmessagerule.moc"
