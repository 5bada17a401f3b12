/*
 * Checks the tag table on its own, without sockets or a thread. build() fills a table in the order
 * the class expects: create(), then names, values and flag properties taken from parsed page
 * texts, and setBuilt() at the end. The tests then look up, read and write tags, and follow the
 * lines owed to the server from outgoing() to acknowledge(). Numbers in pages and commands are
 * hexadecimal. While the table is not marked as built it answers neutral values, so a test that
 * skips that mark would see nothing but zeros and empty names.
 */
#include "tests/support/wemtest.h"

#include "providers/comm/iwemcurrenttag.h"
#include "providers/comm/tnsvrpage.h"
#include "providers/comm/tnsvrprotocol.h"
#include "providers/comm/tnsvrtagtable.h"

namespace {

// A built table of the named tags with their values; the tags named in flags are flag tags.
void build(TnSvrTagTable &table, const QStringList &names, const QVector<int> &values = {},
           const QVector<int> &flags = {})
{
    // create() sets the size and takes the built mark away, so the pages have to be stored after
    // it and the mark set last.
    table.create(names.size());
    // The head of a page is its count and its first index, both hexadecimal: three names give
    // "3#0!A;B;C", sixteen would start with "10#0!".
    QVERIFY(table.storeNames(TnSvrPage::parseNames(
        QStringLiteral("%1#0!%2").arg(names.size(), 0, 16).arg(names.join(QLatin1Char(';'))),
        true, 0, names.size())));
    QStringList valueFields, flagFields;
    for (int i = 0; i < names.size(); ++i) {
        // A values list shorter than the names is filled up with 0, so a test that does not care
        // about values can leave it out.
        valueFields << TnSvrProtocol::hexText(i < values.size() ? values.at(i) : 0);
        flagFields << (flags.contains(i) ? QStringLiteral("1") : QStringLiteral("0"));
    }
    const QString head = QStringLiteral("%1#0!").arg(names.size(), 0, 16);
    // A QVERIFY that fails in this helper leaves only build(): the table stays not built and the
    // calling test runs on, so the first failure reported is the one to look at.
    QVERIFY(table.storeValues(TnSvrPage::parseValues(head + valueFields.join(';'), true, 0, names.size())));
    QVERIFY(table.storeProps(TnSvrPage::parseValues(head + flagFields.join(';'), true, 0, names.size())));
    table.setBuilt(true);
}

// The lines owed to the server, as their command texts.
QList<QByteArray> commands(const TnSvrTagTable &table)
{
    QList<QByteArray> lines;
    for (const TnSvrOutgoing &o : table.outgoing())
        lines << o.command();
    return lines;
}

} // namespace

class TestTnSvrTagTable : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this with tagCountAnswer() by the _data ending and runs that test once for
    // each row.
    void tagCountAnswer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count");
        QTest::newRow("hexadecimal") << "1A" << true << 26;
        QTest::newRow("no tags") << "0" << true << 0;
        // 186A0 is 100000 in decimal; the next row is one more and must already be refused.
        QTest::newRow("the largest list") << "186A0" << true << TnSvrTagTable::maxTagCount;
        QTest::newRow("one beyond the largest") << "186A1" << false << 0;
        QTest::newRow("huge") << "7FFFFFFF" << false << 0;
        // Twenty hexadecimal digits need 80 bits. The overflow has to be reported, not cut down to
        // the low digits.
        QTest::newRow("beyond 64 bits") << "FFFFFFFFFFFFFFFFFFFF" << false << 0;
        QTest::newRow("negative") << "-1" << false << 0;
        QTest::newRow("not hexadecimal") << "many" << false << 0;
        // The trailing blank is what gets this refused: "26" alone would be a good hexadecimal
        // count, 38.
        QTest::newRow("decimal with a blank") << "26 " << false << 0;
        QTest::newRow("empty") << "" << false << 0;
    }
    void tagCountAnswer()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, count);
        // -7 is no possible count, so it shows that a refused text leaves the caller's variable
        // untouched.
        int parsed = -7;
        QString error;
        QCOMPARE(TnSvrTagTable::parseTagCount(text, &parsed, &error), ok);
        QCOMPARE(parsed, ok ? count : -7);
        QCOMPARE(error.isEmpty(), ok);
    }

    void listNotBuiltAnswersNeutralValues()
    {
        TnSvrTagTable table;
        build(table, {"A", "B", "C"}, {5, 6, 7}, {2});
        // Only the mark goes, not the entries: size() stays 3 while tagCount() drops to 0, and the
        // same names and values are back once the mark is set again.
        table.setBuilt(false);
        QCOMPARE(table.tagCount(), 0);
        QCOMPARE(table.size(), 3);
        // TagsNotLoaded differs from NoSuchTag, so a caller can tell a list that is not there yet
        // from a name the list does not hold.
        QCOMPARE(table.tagIndex("B"), int(IWemCurrentTag::TagsNotLoaded));
        QCOMPARE(table.tagName(1), QString());
        QCOMPARE(table.readValue(1), 0);
        QCOMPARE(table.readValue(2), 0); // no flag report either
        table.writeValue(1, 9);
        QVERIFY(table.outgoing().isEmpty());

        table.setBuilt(true);
        QCOMPARE(table.tagCount(), 3);
        QCOMPARE(table.readValue(1), 6);
        QCOMPARE(table.tagName(2), QStringLiteral("C"));
    }

    void newListIsNotBuilt()
    {
        TnSvrTagTable table;
        build(table, {"A"});
        // Creating anew on a built table drops the names along with the mark, so the new list
        // cannot be read under the old names.
        table.create(4);
        QVERIFY(!table.isBuilt());
        QCOMPARE(table.size(), 4);
        QCOMPARE(table.tag(0).name, QString());
    }

    void tagIndexIgnoresCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("exact") << "Line1.Motor" << 1;
        QTest::newRow("other case") << "LINE1.MOTOR" << 1;
        // The list holds "Dup" at 2 and "DUP" at 3; the lower index wins.
        QTest::newRow("first of two that differ in case") << "dup" << 2;
        QTest::newRow("Cyrillic in other case") << QStringLiteral("НОРИЯ") << 4;
        QTest::newRow("missing") << "none" << int(IWemCurrentTag::NoSuchTag);
    }
    void tagIndexIgnoresCase()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        TnSvrTagTable table;
        build(table, {"A", "Line1.Motor", "Dup", "DUP", QStringLiteral("Нория")});
        QCOMPARE(table.tagIndex(name), index);
    }

    void aNewListIsLookedUpByItsOwnNames()
    {
        TnSvrTagTable table;
        build(table, {"A", "B", "C"});
        // This lookup comes before the second build, so that lookup data kept from the first list
        // would show below as B still being found at 1.
        QCOMPARE(table.tagIndex("b"), 1);
        const quint64 serial = table.namesSerial();
        // New values and reads do not touch the names, so the serial must stand still; it tells
        // callers when an index they looked up may be out of date.
        QVERIFY(table.storeValues(TnSvrPage::parseValues("1#0!7", true, 0, table.size())));
        table.readValue(0);
        QCOMPARE(table.namesSerial(), serial);

        build(table, {"C", "A"});
        QVERIFY(table.namesSerial() != serial);
        QCOMPARE(table.tagIndex("B"), int(IWemCurrentTag::NoSuchTag));
        QCOMPARE(table.tagIndex("a"), 1);
        QCOMPARE(table.tagIndex("c"), 0);

        // A page of names stored into the built list is found at once.
        const quint64 built = table.namesSerial();
        // The page holds one name for index 1, so D takes the place of A and the old name must no
        // longer be found.
        QVERIFY(table.storeNames(TnSvrPage::parseNames("1#1!D", true, 1, table.size())));
        QVERIFY(table.namesSerial() != built);
        QCOMPARE(table.tagIndex("d"), 1);
        QCOMPARE(table.tagIndex("A"), int(IWemCurrentTag::NoSuchTag));
    }

    void indexesOutsideTheListAreNeutral_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        // With three tags the valid indexes are 0 to 2, so 3 is the first one outside.
        QTest::newRow("tag count") << 3;
        QTest::newRow("far beyond") << 1000000;
    }
    void indexesOutsideTheListAreNeutral()
    {
        QFETCH(int, index);
        TnSvrTagTable table;
        build(table, {"A", "B", "C"}, {1, 2, 3});
        QCOMPARE(table.readValue(index), 0);
        QCOMPARE(table.tagName(index), QString());
        table.writeValue(index, 5);
        QVERIFY(table.outgoing().isEmpty());
    }

    void indexZeroIsNeverWritten()
    {
        TnSvrTagTable table;
        build(table, {"A", "B"});
        table.writeValue(0, 5);
        QVERIFY(table.outgoing().isEmpty());
        table.writeValue(1, 5);
        QCOMPARE(commands(table), QList<QByteArray>({"WNM 1 5 D8F9\r\n"}));
    }

    void onlyTheLastWriteIsSent()
    {
        TnSvrTagTable table;
        build(table, {"A", "B", "C"}, {1, 2, 3});
        table.writeValue(2, 7);
        table.writeValue(2, 8);
        // The second write replaces the first while it is still waiting: one line with 8 is left,
        // and 7 is not sent.
        const QVector<TnSvrOutgoing> lines = table.outgoing();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.at(0).value, 8);
        QCOMPARE(lines.at(0).answerCode(), 109);
        // A read answers the value received, not the one waiting to be sent.
        QCOMPARE(table.readValue(2), 3);
    }

    void flagTagsReportReadsAndWrites()
    {
        TnSvrTagTable table;
        build(table, {"A", "Flag", "C"}, {0, 1, 0}, {1});
        QVERIFY(table.tag(1).isFlag);
        QVERIFY(!table.tag(2).isFlag);
        // The ordinary tag is read first, to show that such a read owes the server nothing; the
        // read of the flag tag below owes the state 1.
        QCOMPARE(table.readValue(2), 0);
        QVERIFY(table.outgoing().isEmpty());

        QCOMPARE(table.readValue(1), 1);
        QVector<TnSvrOutgoing> lines = table.outgoing();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.at(0).command(), QByteArray("SETFLAG 1 1 1BF8\r\n"));
        QCOMPARE(lines.at(0).answerCode(), 117);
        table.acknowledge(lines.at(0));
        QVERIFY(table.outgoing().isEmpty());

        // A write goes out as its value first, then the flag state 2.
        table.writeValue(1, 0);
        lines = table.outgoing();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).kind, TnSvrOutgoing::Value);
        QCOMPARE(lines.at(1).kind, TnSvrOutgoing::Flag);
        QCOMPARE(lines.at(1).value, 2);
    }

    // The GUI thread writes again while the line with its earlier write is on its way:
    // the acknowledgement of that line must not swallow the new write.
    void writeDuringSendingIsNotLost_data()
    {
        QTest::addColumn<bool>("flag");
        QTest::newRow("value") << false;
        QTest::newRow("flag state") << true;
    }
    void writeDuringSendingIsNotLost()
    {
        QFETCH(bool, flag);
        TnSvrTagTable table;
        build(table, {"A", "B"}, {}, {1});
        table.writeValue(1, 10);
        // The value line is at 0 and the flag line at 1, so each row acknowledges one of the two
        // and leaves the other waiting.
        const TnSvrOutgoing sent = table.outgoing().at(flag ? 1 : 0);

        table.writeValue(1, 11);
        // In the flag row the earlier and the newer line both carry the state 2. Comparing values
        // could not tell them apart; the acknowledgement has to belong to one particular write.
        table.acknowledge(sent);
        const QVector<TnSvrOutgoing> left = table.outgoing();
        QCOMPARE(left.size(), 2);
        QCOMPARE(left.at(0).value, 11);
        QCOMPARE(left.at(1).value, 2);

        for (const TnSvrOutgoing &o : left)
            table.acknowledge(o);
        QVERIFY(table.outgoing().isEmpty());
    }

    void acknowledgementOfAReplacedListChangesNothing()
    {
        TnSvrTagTable table;
        build(table, {"A", "B"});
        table.writeValue(1, 10);
        const TnSvrOutgoing sent = table.outgoing().at(0);
        build(table, {"A", "B"});
        // Same index and same value as the line sent from the old list, so neither can show that
        // the acknowledgement is out of date.
        table.writeValue(1, 10);
        table.acknowledge(sent);
        QCOMPARE(table.outgoing().size(), 1);
    }

    void failedPagesStoreNothing_data()
    {
        QTest::addColumn<QString>("valuesPage");
        QTest::addColumn<QString>("namesPage");
        // The head promises three entries and two follow. Taking the two would leave the third tag
        // with an old value unnoticed.
        QTest::newRow("count larger than carried") << "3#0!1;2" << "3#0!x;y";
        QTest::newRow("count not hexadecimal") << "?#0!1;2" << "?#0!x;y";
        // The names page begins at index 1 where index 0 is expected; storing it would leave tag 0
        // without its name.
        QTest::newRow("values beyond the count, names elsewhere") << "1#0!1;2" << "2#1!x;y";
    }
    void failedPagesStoreNothing()
    {
        QFETCH(QString, valuesPage);
        QFETCH(QString, namesPage);
        TnSvrTagTable table;
        build(table, {"A", "B", "C"}, {7, 8, 9});
        const TnSvrPage values = TnSvrPage::parseValues(valuesPage, true, 0, 3);
        QVERIFY(!table.storeValues(values));
        // The same broken page goes in as flag properties too; tag 0 must not become a flag tag
        // through it.
        QVERIFY(!table.storeProps(values));
        QVERIFY(!table.storeNames(TnSvrPage::parseNames(namesPage, true, 0, 3)));
        QCOMPARE(table.readValue(0), 7);
        QCOMPARE(table.readValue(1), 8);
        QCOMPARE(table.tagName(0), QStringLiteral("A"));
        QCOMPARE(table.tagName(1), QStringLiteral("B"));
        QVERIFY(!table.tag(0).isFlag);
    }

    void namesAndValuesOfSeveralPages()
    {
        TnSvrTagTable table;
        table.create(3);
        const TnSvrPage first = TnSvrPage::parseNames("2#0!ZN1;ZN2", false, 0, table.size());
        QVERIFY(table.storeNames(first));
        // nextIndex() is 2 after a page of two names from index 0, which is where this page says
        // it begins.
        const TnSvrPage second = TnSvrPage::parseNames("1#2!ZN3", true, first.nextIndex(), table.size());
        QVERIFY(table.storeNames(second));
        // A values page may begin past the expected index, unlike a names page: this one fills
        // tags 1 and 2 with -F and 10, that is -15 and 16, and leaves tag 0 alone.
        QVERIFY(table.storeValues(TnSvrPage::parseValues("2#1!-F;10", true, 0, table.size())));
        table.setBuilt(true);
        QCOMPARE(table.tagIndex("zn3"), 2);
        QCOMPARE(table.readValue(1), -15);
        QCOMPARE(table.readValue(2), 16);
    }

    void checkTextComparesWithoutCase()
    {
        TnSvrTagTable table;
        // A table without tags has a check text as well, so an empty list can be compared like a
        // full one.
        QVERIFY(table.matchesCheckText("ffffffff"));
        build(table, {"A", "B", "C"}, {0x1234, -1, 0x12345});
        QCOMPARE(table.checkText(), QStringLiteral("ECD1DB0"));
        QVERIFY(table.matchesCheckText("ecd1db0"));
        QVERIFY(!table.matchesCheckText(""));
        // The text has seven digits; the eight-digit form with a 0 in its middle is another text
        // and must not match.
        QVERIFY(!table.matchesCheckText("ECD10DB0"));
    }
};

// The class with Q_OBJECT stands in a .cpp, so the moc output is included below it, where the
// class is already defined.
WEM_TEST_MAIN(TestTnSvrTagTable)
#include "tst_tnsvrtagtable.moc"
