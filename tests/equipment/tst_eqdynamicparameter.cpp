/*
 * Tests how a settings row turns a plant tag into a shown value and an edited value back into a
 * tag write, and how a table drives several such rows. A row needs resetTag before refresh can
 * bind it to the provider. A bound row reads its tag at refresh, and setValue only queues a
 * converted value, which the next refresh sends after its read. The Row helper brings a row to the
 * bound state for the value tests, while the binding tests build row and provider by hand. The
 * provider's lookup count and list of writes show what a row really asked for and sent.
 */
#include "tests/support/wemtest.h"

#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"
#include "tests/support/faketagprovider.h"

#include <limits>
#include <memory>

namespace {

// A provider with one tag "T" of the given type and value, and a row on it, refreshed
// once so that it is bound.
struct Row
{
    // Members are destroyed in reverse order, so the provider, declared first, outlives the row
    // that was bound to it.
    FakeTagProvider provider;
    EqDynamicParameter row;

    // The defaults give an int tag holding 0. resetTag has to come before refresh: without it the
    // refresh looks nothing up and the row stays unbound. One refresh is enough to bind the row
    // and read its first value.
    Row(int kind, int decimals, int tagType = IWemCurrentTag::TagInt, const QVariant &value = 0)
        : row("Caption", kind, "T")
    {
        provider.addTag("T", tagType, value);
        row.setDecimals(decimals);
        row.resetTag();
        row.refresh(&provider);
    }
};

} // namespace

class TestEqDynamicParameter : public QObject
{
    Q_OBJECT
private slots:
    // --- Binding ---

    void freshRowIsUnbound()
    {
        EqDynamicParameter row("Время запуска, с", EqDynamicParameter::IntegerRow, "Line.MCHB_K1_TimeStart");
        QCOMPARE(row.caption(), QString("Время запуска, с"));
        QCOMPARE(row.tagName(), QString("Line.MCHB_K1_TimeStart"));
        // An unbound row already reports type 1, the number that the tables below use for an int
        // tag.
        QCOMPARE(row.valueType(), 1);
        QCOMPARE(row.decimals(), 0);
        QVERIFY(!row.isBound());
        QVERIFY(!row.value().isValid());
        QVERIFY(!row.valueOptions().isValid());
        QCOMPARE(row.channelModule(), 0);
        QCOMPARE(row.channelNumber(), 0);
        QVERIFY(!row.isDiscreteChannel());

        // Without resetTag it never binds, even with a provider.
        FakeTagProvider provider;
        // The tag exists under exactly the row's name, so just the missing resetTag keeps the row
        // from binding.
        provider.addTag("Line.MCHB_K1_TimeStart", IWemCurrentTag::TagInt, 5);
        row.refresh(&provider);
        QVERIFY(!row.isBound());
        QCOMPARE(provider.lookupCount(), 0);
    }

    void headingAndEmptyRowsNeverBind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("empty") << 0;
        QTest::newRow("heading") << 1;
    }

    void headingAndEmptyRowsNeverBind()
    {
        QFETCH(int, kind);
        FakeTagProvider provider;
        // A tag with an empty name is there to be found, so a row that looked up its empty name
        // would bind to it. The lookup count of 0 proves that these kinds skip the lookup
        // altogether.
        provider.addTag("");
        EqDynamicParameter row("Conveyor 3Drive", kind, QString());
        row.resetTag();
        row.refresh(&provider);
        QVERIFY(!row.isBound());
        QVERIFY(!row.value().isValid());
        QCOMPARE(provider.lookupCount(), 0);
    }

    // A failed lookup is not remembered: two refreshes make two lookups. Once the tag exists the
    // third lookup binds the row, and the fourth refresh reads through that binding, so the count
    // stays at 3.
    void missingTagIsLookedUpAgainAtEveryRefresh()
    {
        FakeTagProvider provider;
        EqDynamicParameter row("Канал", EqDynamicParameter::ChannelRow, "Line.MDTA_T1_Channel");
        row.resetTag();
        row.refresh(&provider);
        row.refresh(&provider);
        QCOMPARE(provider.lookupCount(), 2);
        QVERIFY(!row.isBound());

        provider.addTag("Line.MDTA_T1_Channel", IWemCurrentTag::TagInt, 0x0385);
        row.refresh(&provider);
        QVERIFY(row.isBound());
        QCOMPARE(row.value(), QVariant(0x0385));
        QCOMPARE(provider.lookupCount(), 3);
        row.refresh(&provider);
        QCOMPARE(provider.lookupCount(), 3);
    }

    void nullProviderLeavesTheRowUnbound()
    {
        EqDynamicParameter row("x", EqDynamicParameter::IntegerRow, "T");
        row.resetTag();
        row.refresh(nullptr);
        QVERIFY(!row.isBound());
        // A value set on an unbound row is thrown away at once, so nothing is pending.
        row.setValue(5);
        QVERIFY(!row.isWritePending());
    }

    // --- Shown values ---

    void shownValueFollowsTheKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("tagType");
        QTest::addColumn<QVariant>("tagValue");
        QTest::addColumn<QVariant>("shown");
        QTest::newRow("integer") << 2 << 0 << 1 << QVariant(42) << QVariant(42);
        QTest::newRow("enumeration base is the raw int") << 3 << 0 << 1 << QVariant(3) << QVariant(3);
        // The tag holds a scaled int: with 2 places, 1234 is divided by 100 and shown as 12.34.
        QTest::newRow("decimal with 2 places") << 5 << 2 << 1 << QVariant(1234) << QVariant(12.34);
        QTest::newRow("decimal with 1 place, negative") << 5 << 1 << 1 << QVariant(-25) << QVariant(-2.5);
        QTest::newRow("decimal without places is the int") << 5 << 0 << 1 << QVariant(1234) << QVariant(1234);
        QTest::newRow("decimal with negative places is the int") << 5 << -2 << 1 << QVariant(1234) << QVariant(1234);
        // 1234 / 10^20 = 1.234e-17 is still in the range of a double, so the row still yields one.
        QTest::newRow("decimal with 20 places") << 5 << 20 << 1 << QVariant(1234) << QVariant(1.234e-17);
        // 10^1000 is beyond the range of a double, so the value comes as text. Its 1000 places are
        // 996 zeros and the 4 digits of 1234, with the sign kept.
        QTest::newRow("decimal with 1000 places, exact")
            << 5 << 1000 << 1 << QVariant(-1234) << QVariant(QStringLiteral("-0.") + QString(996, QLatin1Char('0')) + "1234");
        // Here the text has an exponent instead of all its digits: 1234 x 10^-2147483647 is 1.234
        // x 10^(3 - 2147483647).
        QTest::newRow("decimal with int maximum places")
            << 5 << std::numeric_limits<int>::max() << 1 << QVariant(1234) << QVariant("1.234e-2147483644");
        // For a channel the tag type decides: a string tag shows its text, an int tag its packed
        // number, not decoded.
        QTest::newRow("channel on a string tag is its text") << 4 << 0 << 4 << QVariant("DIO4:3") << QVariant("DIO4:3");
        QTest::newRow("channel on an int tag is the packed number") << 4 << 0 << 1 << QVariant(0x0385) << QVariant(0x0385);
        QTest::newRow("integer on a string tag reads the number") << 2 << 0 << 4 << QVariant("17") << QVariant(17);
    }

    void shownValueFollowsTheKind()
    {
        QFETCH(int, kind);
        QFETCH(int, decimals);
        QFETCH(int, tagType);
        QFETCH(QVariant, tagValue);
        QFETCH(QVariant, shown);
        Row r(kind, decimals, tagType, tagValue);
        QVERIFY(r.row.isBound());
        QCOMPARE(r.row.valueType(), tagType);
        const QVariant value = r.row.value();
        // The types are compared first because QVariants of different numeric types can compare
        // equal, so an int 1234 could pass for a double 1234.0.
        QCOMPARE(value.userType(), shown.userType());
        // qFuzzyCompare is relative and so works for 1.234e-17 too. It does not work against an
        // expected 0.0, so a table row with that value would need another check.
        if (shown.userType() == QMetaType::Double)
            QVERIFY(qFuzzyCompare(value.toDouble(), shown.toDouble()));
        else
            QCOMPARE(value, shown);
        QCOMPARE(r.row.editValue(), value);
    }

    void channelFieldsOfThePackedValue()
    {
        // 0x0385 holds module 3 in the high byte and 0x85 in the low one: bit 7 marks an analog
        // channel and the low seven bits give number 5. 0x0305 lacks that bit and is discrete.
        Row analog(4, 0, IWemCurrentTag::TagInt, 0x0385);
        QCOMPARE(analog.row.channelModule(), 3);
        QCOMPARE(analog.row.channelNumber(), 5);
        QVERIFY(!analog.row.isDiscreteChannel());
        Row discrete(4, 0, IWemCurrentTag::TagInt, 0x0305);
        QVERIFY(discrete.row.isDiscreteChannel());
    }

    void packChannelKeepsSixteenBits_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("terminal");
        QTest::addColumn<bool>("discrete");
        QTest::addColumn<int>("packed");
        QTest::newRow("analog") << 3 << 5 << false << 0x0385;
        QTest::newRow("discrete") << 3 << 5 << true << 0x0305;
        // 130 is 0x82. Its bit 7 would collide with the analog mark, so the mask 0x7F leaves 2.
        QTest::newRow("terminal keeps its low seven bits") << 3 << 130 << true << 0x0302;
        // Module 0x1FF is cut to 0xFF. The result is the positive int 65281 and not a negative
        // 16-bit number.
        QTest::newRow("module loses its high bits") << 0x1FF << 1 << true << 0xFF01;
        QTest::newRow("zero") << 0 << 0 << true << 0;
    }

    void packChannelKeepsSixteenBits()
    {
        QFETCH(int, module);
        QFETCH(int, terminal);
        QFETCH(bool, discrete);
        QFETCH(int, packed);
        QCOMPARE(EqDynamicParameter::packChannel(module, terminal, discrete), packed);
    }

    // --- Writing ---

    void editedValueIsConvertedForTheTag_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QVariant>("edited");
        QTest::addColumn<int>("written");
        QTest::newRow("integer") << 2 << 0 << QVariant(15) << 15;
        QTest::newRow("integer typed") << 2 << 0 << QVariant(" -7 ") << -7;
        QTest::newRow("decimal scales") << 5 << 2 << QVariant(12.34) << 1234;
        // 2.25 x 10 = 22.5 is exact in binary, so this row and the next really test the half:
        // rounding to even would give 22 and -22.
        QTest::newRow("half rounds away from zero") << 5 << 1 << QVariant(2.25) << 23;
        QTest::newRow("negative half rounds away from zero") << 5 << 1 << QVariant(-2.25) << -23;
        QTest::newRow("typed with a point") << 5 << 1 << QVariant("12.5") << 125;
        QTest::newRow("typed with the decimal comma") << 5 << 1 << QVariant("12,5") << 125;
        // 0.29 x 100 comes out just below 29 in double arithmetic, so cutting off the fraction
        // would write -28.
        QTest::newRow("typed comma, two places") << 5 << 2 << QVariant("-0,29") << -29;
        QTest::newRow("decimal without places writes the int") << 5 << 0 << QVariant(40) << 40;
        QTest::newRow("channel on an int tag writes the packed int") << 4 << 0 << QVariant(0x0305) << 0x0305;
        QTest::newRow("enumeration writes the code") << 3 << 0 << QVariant(2) << 2;
    }

    void editedValueIsConvertedForTheTag()
    {
        QFETCH(int, kind);
        QFETCH(int, decimals);
        QFETCH(QVariant, edited);
        QFETCH(int, written);
        Row r(kind, decimals);
        r.row.setValue(edited);
        // setValue converts and queues but does not touch the provider. The refresh sends the
        // value and clears the pending mark.
        QVERIFY(r.row.isWritePending());
        QVERIFY(r.provider.writes().isEmpty());
        r.row.refresh(&r.provider);
        QCOMPARE(r.provider.writes().size(), 1);
        QCOMPARE(r.provider.writes().at(0).name, QString("T"));
        QCOMPARE(r.provider.writes().at(0).value, QVariant(written));
        QVERIFY(!r.row.isWritePending());
    }

    // A text that is no number used to reach the plant as 0.
    void textThatIsNoNumberWritesNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QVariant>("edited");
        QTest::newRow("letters on an integer row") << 2 << 0 << QVariant("abc");
        QTest::newRow("letters on a decimal row") << 5 << 1 << QVariant("abc");
        QTest::newRow("empty text") << 2 << 0 << QVariant("");
        QTest::newRow("blanks") << 5 << 2 << QVariant("  ");
        QTest::newRow("number with letters after it") << 5 << 1 << QVariant("12,5abc");
        QTest::newRow("two decimal marks") << 5 << 1 << QVariant("1,2,5");
        QTest::newRow("fraction on an integer row") << 2 << 0 << QVariant("12,5");
        // 99999999999 is above the int maximum of 2147483647.
        QTest::newRow("too large for the tag") << 2 << 0 << QVariant("99999999999");
        // 3000000 fits an int, but with 3 places it becomes 3000000000, which does not. The range
        // therefore has to be checked after scaling.
        QTest::newRow("too large once scaled") << 5 << 3 << QVariant("3000000");
        QTest::newRow("no scale for int maximum places") << 5 << std::numeric_limits<int>::max() << QVariant("1");
        QTest::newRow("not finite") << 5 << 1 << QVariant("inf");
        QTest::newRow("no value at all") << 2 << 0 << QVariant();
        // The same text is accepted on a string tag; it is the int tag that makes it unusable.
        QTest::newRow("letters on a channel int row") << 4 << 0 << QVariant("DIO4:3");
    }

    void textThatIsNoNumberWritesNothing()
    {
        QFETCH(int, kind);
        QFETCH(int, decimals);
        QFETCH(QVariant, edited);
        // The tag starts at 11 and not at 0, so a refused text that was written as 0 would show in
        // the last check.
        Row r(kind, decimals, IWemCurrentTag::TagInt, 11);
        r.row.setValue(edited);
        QVERIFY(!r.row.isWritePending());
        r.row.refresh(&r.provider);
        QVERIFY(r.provider.writes().isEmpty());
        QCOMPARE(r.provider.value("T"), QVariant(11));
    }

    // A refusal leaves the queue alone: "3,5" was queued as 35, "abc" does not clear it, and the
    // refresh still sends 35.
    void refusedTextKeepsAnEarlierQueuedValue()
    {
        Row r(5, 1);
        r.row.setValue("3,5");
        r.row.setValue("abc");
        r.row.refresh(&r.provider);
        QCOMPARE(r.provider.writes().size(), 1);
        QCOMPARE(r.provider.writes().at(0).value, QVariant(35));
    }

    void channelOnAStringTagWritesText()
    {
        Row r(4, 0, IWemCurrentTag::TagString, "DIO4:3");
        r.row.setValue("DIO5:1");
        QCOMPARE(r.row.pendingText(), QString("DIO5:1"));
        r.row.refresh(&r.provider);
        QCOMPARE(r.provider.writes().size(), 1);
        QCOMPARE(r.provider.writes().at(0).value, QVariant("DIO5:1"));
        // The text read before the write.
        QCOMPARE(r.row.textValue(), QString("DIO4:3"));
    }

    // The edit is lost although the tag appears afterwards and the row binds, so a caller has to
    // repeat it once the row is bound.
    void writeOnAnUnboundRowIsDropped()
    {
        FakeTagProvider provider;
        EqDynamicParameter row("x", EqDynamicParameter::IntegerRow, "Missing");
        row.resetTag();
        row.refresh(&provider);
        row.setValue(5);
        provider.addTag("Missing");
        row.refresh(&provider);
        QVERIFY(row.isBound());
        QVERIFY(provider.writes().isEmpty());
    }

    void writeGoesOutAfterTheReadAndShowsAtTheNextRefresh()
    {
        Row r(2, 0, IWemCurrentTag::TagInt, 10);
        r.row.setValue(20);
        r.row.refresh(&r.provider);
        QCOMPARE(r.row.value(), QVariant(10));
        // The peer takes the value over.
        r.provider.setValue("T", 20);
        r.row.refresh(&r.provider);
        QCOMPARE(r.row.value(), QVariant(20));
        // The second refresh sends nothing: a queued value goes out once.
        QCOMPARE(r.provider.writes().size(), 1);
    }

    // --- The table ---

    void tableRefreshesItsRowsInOrderWithItsProvider()
    {
        FakeTagProvider provider;
        provider.addTag("A", IWemCurrentTag::TagInt, 1);
        provider.addTag("B", IWemCurrentTag::TagInt, 250);
        auto table = std::make_unique<EqDynamicParameters>();
        auto *heading = new EqDynamicParameter("Press 1", EqDynamicParameter::HeadingRow, QString());
        auto *a = new EqDynamicParameter("a", EqDynamicParameter::IntegerRow, "A");
        auto *b = new EqDynamicParameter("b", EqDynamicParameter::DecimalRow, "B");
        b->setDecimals(1);
        table->append(heading);
        table->append(a);
        table->append(b);
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->row(1), a);
        // An index past the end or below zero gives a null pointer, so callers have to test the
        // result.
        QVERIFY(!table->row(3));
        QVERIFY(!table->row(-1));

        // Without a provider the refresh leaves the rows unbound. The resetTags made here still
        // counts once the provider is set: the rows bind with no second call.
        table->resetTags();
        table->refresh();
        QVERIFY(!a->isBound());

        table->setCurrentTag(&provider);
        table->refresh();
        QCOMPARE(a->value(), QVariant(1));
        QCOMPARE(b->value(), QVariant(25.0));
        // Row b has one decimal place: 250 is shown as 25.0, and the typed "30,1" goes out as 301.
        b->setValue("30,1");
        table->refresh();
        QCOMPARE(provider.writes().size(), 1);
        QCOMPARE(provider.writes().at(0).value, QVariant(301));
    }
};

WEM_TEST_MAIN(TestEqDynamicParameter)
#include "tst_eqdynamicparameter.moc"
