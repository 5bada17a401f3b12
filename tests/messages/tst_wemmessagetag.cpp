/*
 * Exercises the record behind one message tag: its starting values, its setters and getters called
 * on the object and through the MessageTag base, and what a copy shares with its source. Every
 * test builds its own tag on the stack, so the slots share no state and need no order. Where a
 * rule is attached, it is declared before the tag and so outlives the pointer the tag keeps.
 */
#include "tests/support/wemtest.h"

#include "providers/db/wemmessagerule.h"
#include "providers/db/wemmessagetag.h"

#include <type_traits>

// The store's caller owns the tags as MessageTag pointers and deletes them so.
static_assert(std::has_virtual_destructor<MessageTag>::value, "tags are deleted through their base");

class TestWemMessageTag : public QObject
{
    Q_OBJECT
private slots:
    void newTagHasZeroNumbersEmptyTextsAndNoRule()
    {
        const WemMessageTag tag;
        QCOMPARE(tag.id(), 0);
        QCOMPARE(tag.tagIndex(), 0);
        QCOMPARE(tag.placeId(), 0);
        QCOMPARE(tag.state(), 0);
        QVERIFY(tag.tagName().isEmpty());
        QVERIFY(tag.description().isEmpty());
        QCOMPARE(tag.rule(), nullptr);
    }

    void keepsEveryFieldThroughItsBase()
    {
        WemMessageRule rule;
        rule.setId(12);
        WemMessageTag tag;
        tag.setId(301);
        tag.setTagName(QStringLiteral("Silo2.T"));
        tag.setDescription(QStringLiteral("Силос 2: температура"));
        tag.setRule(&rule);

        // From here the tag is used through its base: three values are written this way, and those
        // set on the derived object must be readable this way too.
        MessageTag &base = tag;
        base.setTagIndex(-1);
        base.setPlaceId(4);
        base.setState(3);
        QCOMPARE(base.id(), 301);
        QCOMPARE(base.tagIndex(), -1);
        QCOMPARE(base.placeId(), 4);
        QCOMPARE(base.state(), 3);
        QCOMPARE(base.tagName(), QStringLiteral("Silo2.T"));
        QCOMPARE(base.description(), QStringLiteral("Силос 2: температура"));
        QCOMPARE(base.rule(), &rule);
        QCOMPARE(base.rule()->id(), 12);
    }

    // The processing moves a tag through these values; the record keeps whatever it is
    // given, including the "not looked up" and "failed to read" markers.
    void settersStoreTheIntGiven_data()
    {
        QTest::addColumn<int>("value");
        QTest::newRow("not looked up") << -2;
        QTest::newRow("excluded or failed") << -1;
        // Zero is also the starting value, so this row alone would pass with a setter that does
        // nothing; the other rows rule that out.
        QTest::newRow("zero") << 0;
        QTest::newRow("index") << 1234;
    }
    void settersStoreTheIntGiven()
    {
        QFETCH(int, value);
        WemMessageTag tag;
        // One value goes to all three fields, so this test can't tell them apart;
        // keepsEveryFieldThroughItsBase does, with -1, 4 and 3.
        tag.setTagIndex(value);
        tag.setPlaceId(value);
        tag.setState(value);
        QCOMPARE(tag.tagIndex(), value);
        QCOMPARE(tag.placeId(), value);
        QCOMPARE(tag.state(), value);
    }

    void copySharesTheRuleButNotTheState()
    {
        WemMessageRule rule;
        WemMessageTag tag;
        tag.setId(5);
        tag.setTagName(QStringLiteral("A.B"));
        tag.setDescription(QStringLiteral("d"));
        tag.setRule(&rule);
        tag.setTagIndex(17);
        tag.setState(1);

        WemMessageTag copy = tag;
        QCOMPARE(copy.id(), 5);
        QCOMPARE(copy.tagName(), QStringLiteral("A.B"));
        QCOMPARE(copy.description(), QStringLiteral("d"));
        QCOMPARE(copy.tagIndex(), 17);
        QCOMPARE(copy.state(), 1);
        // The rule is not owned: both point at the one rule.
        QCOMPARE(copy.rule(), &rule);

        copy.setState(2);
        copy.setTagName(QStringLiteral("X"));
        QCOMPARE(tag.state(), 1);
        QCOMPARE(tag.tagName(), QStringLiteral("A.B"));
    }
};

WEM_TEST_MAIN(TestWemMessageTag)
#include "tst_wemmessagetag.moc"
