/*
 * Checks how the data of one page, already freed of marker and CRC, is parsed into tag values or
 * tag names. Both parsers get the data, the last-page flag, the index that was asked for and the
 * number of tags in the list. A good page yields its content and the index to ask for next; a
 * refused one yields an error, no content and a next index equal to the asked one. Values pages
 * may hold several groups and drop what lies outside the list, while names pages must start at the
 * asked index and fit the list.
 */
#include "tests/support/wemtest.h"

#include "providers/comm/tnsvrpage.h"

namespace {

// Index and value pairs, "index=value" joined by blanks, for readable comparisons.
QString pairs(const QVector<TnSvrPageValue> &values)
{
    // An empty vector gives an empty string, which is what the rows for refused pages and for
    // pages without values expect.
    QStringList out;
    for (const TnSvrPageValue &v : values)
        out << QStringLiteral("%1=%2").arg(v.index).arg(v.value);
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestTnSvrPage : public QObject
{
    Q_OBJECT
private slots:
    void valuesPage_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("lastPage");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("tagCount");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("values");
        QTest::addColumn<int>("next");

        // Count 3, one group for index 10 (written A): 1, 2 and minus F.
        QTest::newRow("example page") << "3#A!1;2;-F" << true << 0 << 20 << true << "10=1 11=2 12=-15" << 13;
        QTest::newRow("count 0 ends the reading") << "0" << true << 0 << 20 << true << "" << 0;
        QTest::newRow("count 0 ignores what follows") << "0#0!5" << true << 0 << 20 << true << "" << 0;
        // The count covers all groups together: 2 + 2 values. Each group restarts the index, so 2
        // to 4 are simply absent, and the next index follows the last value: 5 + 2 = 7.
        QTest::newRow("two groups") << "4#0!1;2#5!3;4" << true << 0 << 20 << true << "0=1 1=2 5=3 6=4" << 7;
        // The missing index means 0 and not the asked index 4, so the values land at 0 and 1. On a
        // last page a start before the asked index is accepted.
        QTest::newRow("empty group index counts as 0") << "2#!7;8" << true << 4 << 20 << true << "0=7 1=8" << 2;
        QTest::newRow("more pages follow") << "2#4!7;8" << false << 4 << 20 << true << "4=7 5=8" << 6;
        // The list has the indexes 0 to 9, so the third value, at index 10, is dropped. The next
        // index stays at 10 and does not move past the dropped value.
        QTest::newRow("values beyond the list dropped") << "3#8!1;2;3" << true << 0 << 10 << true << "8=1 9=2" << 10;
        QTest::newRow("negative index dropped") << "1#-1!5" << true << 0 << 10 << true << "" << -1;
        // An unreadable value does not spoil the page: it still takes its place and counts towards
        // the 3.
        QTest::newRow("empty or non-hex value counts as 0") << "3#0!;ZZ;-1" << true << 0 << 5 << true << "0=0 1=0 2=-1" << 3;
        // Hexadecimal 80000000 is 2147483648, one more than an int can hold, whereas -80000000 is
        // exactly the smallest int.
        QTest::newRow("value beyond 32 bits counts as 0") << "2#0!80000000;-80000000" << true << 0 << 5 << true
                                                           << "0=0 1=-2147483648" << 2;
        QTest::newRow("lower-case hex") << "1#a!ff" << true << 0 << 20 << true << "10=255" << 11;

        // Faults of the link: nothing of the page is kept.
        QTest::newRow("empty page") << "" << true << 0 << 20 << false << "" << 0;
        QTest::newRow("count not hexadecimal") << "Z#0!1" << true << 0 << 20 << false << "" << 0;
        QTest::newRow("count with a blank") << "1 #0!1" << true << 0 << 20 << false << "" << 0;
        QTest::newRow("negative count") << "-1#0!1" << true << 0 << 20 << false << "" << 0;
        QTest::newRow("count larger than the values carried") << "5#0!1;2" << true << 0 << 20 << false << "" << 0;
        // 7FFFFFFF is a readable count, the largest int, but one value is carried, so the page is
        // refused for the mismatch.
        QTest::newRow("huge count") << "7FFFFFFF#0!1" << true << 0 << 20 << false << "" << 0;
        QTest::newRow("count smaller than the values carried") << "2#0!1;2;3" << true << 0 << 20 << false << "" << 0;
        QTest::newRow("count without values") << "1" << true << 0 << 20 << false << "" << 0;
        // The last semicolon opens a fourth, empty value. Empty values count, so 4 values stand
        // against a count of 3.
        QTest::newRow("trailing separator adds a value") << "3#A!1;2;-F;" << true << 0 << 20 << false << "" << 0;
        // With no values the next index would not advance, and a caller going on from it would ask
        // for the same page again. The same data is fine on a last page.
        QTest::newRow("count 0 with more to follow") << "0" << false << 0 << 20 << false << "" << 0;
        // Index 64 is 100 in decimal, outside the 10 tags. On a last page the value would just be
        // dropped; with more to follow the page brings no progress and is refused.
        QTest::newRow("more to follow, nothing in the list")
            << "1#64!5" << false << 0 << 10 << false << "" << 0;
        // Reading on would continue at 0 + 1 = 1, behind the asked index 3. The refused page
        // reports 3 again.
        QTest::newRow("more to follow, going back") << "1#0!5" << false << 3 << 10 << false << "" << 3;
        QTest::newRow("no tags at all, more to follow") << "1#0!5" << false << 0 << 0 << false << "" << 0;
    }
    void valuesPage()
    {
        QFETCH(QString, data);
        QFETCH(bool, lastPage);
        QFETCH(int, asked);
        QFETCH(int, tagCount);
        QFETCH(bool, ok);
        QFETCH(QString, values);
        QFETCH(int, next);
        const TnSvrPage page = TnSvrPage::parseValues(data, lastPage, asked, tagCount);
        // The parser's own error text is printed when the outcome differs from the expected one.
        QVERIFY2(page.ok() == ok, qPrintable(page.error()));
        QCOMPARE(page.error().isEmpty(), ok);
        QCOMPARE(pairs(page.values()), values);
        QCOMPARE(page.nextIndex(), next);
        // The flag is handed through unchanged, for refused pages too.
        QCOMPARE(page.lastPage(), lastPage);
        QVERIFY(page.names().isEmpty());
    }

    void namesPage_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("lastPage");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("tagCount");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("next");

        QTest::newRow("first of two pages") << "2#0!ZN1;ZN2" << false << 0 << 3 << true << QStringList({"ZN1", "ZN2"}) << 2;
        // The start 2 equals the asked index, and 2 + 1 name gives 3, the full number of tags.
        QTest::newRow("second and last page") << "1#2!ZN3" << true << 2 << 3 << true << QStringList({"ZN3"}) << 3;
        QTest::newRow("Cyrillic names") << QStringLiteral("2#0!Нория1;Силос 2") << true << 0 << 2 << true
                                        << QStringList({QStringLiteral("Нория1"), QStringLiteral("Силос 2")}) << 2;
        // The header ends at the first exclamation mark; after it the semicolon alone separates,
        // so # and ! stay in the name.
        QTest::newRow("names may hold # and !") << "1#0!a#b!c" << true << 0 << 1 << true << QStringList({"a#b!c"}) << 1;
        // Names are more lenient than values here: a surplus name is cut off, while a values page
        // with a surplus value is refused.
        QTest::newRow("names past the count ignored") << "1#0!a;b" << true << 0 << 5 << true << QStringList({"a"}) << 1;
        // An empty name is kept because it holds index 0; leaving it out would shift "b" from 1 to
        // 0.
        QTest::newRow("empty name") << "2#0!;b" << true << 0 << 5 << true << QStringList({"", "b"}) << 2;
        QTest::newRow("count 0, last page") << "0#0!" << true << 0 << 5 << true << QStringList() << 0;

        QTest::newRow("start differs from the asked index") << "2#1!a;b" << true << 0 << 5 << false << QStringList() << 0;
        QTest::newRow("count not hexadecimal") << "x#0!a" << true << 0 << 5 << false << QStringList() << 0;
        QTest::newRow("start not hexadecimal") << "1#q!a" << true << 0 << 5 << false << QStringList() << 0;
        QTest::newRow("empty count") << "#0!a" << true << 0 << 5 << false << QStringList() << 0;
        QTest::newRow("negative count") << "-1#0!a" << true << 0 << 5 << false << QStringList() << 0;
        QTest::newRow("no #") << "1" << true << 0 << 5 << false << QStringList() << 0;
        QTest::newRow("no ! after #") << "1#0" << true << 0 << 5 << false << QStringList() << 0;
        QTest::newRow("empty page") << "" << true << 0 << 5 << false << QStringList() << 0;
        QTest::newRow("fewer names than counted") << "3#0!a;b" << true << 0 << 5 << false << QStringList() << 0;
        // Unlike values, names beyond the list are not dropped: 0 + 3 exceeds the 2 tags and the
        // whole page is refused.
        QTest::newRow("more names than the list holds") << "3#0!a;b;c" << true << 0 << 2 << false << QStringList() << 0;
        QTest::newRow("huge count") << "7FFFFFFF#0!a" << true << 0 << 5 << false << QStringList() << 0;
        // Five tags have the indexes 0 to 4, so asking from 5 is already past the end, although
        // the start in the page matches.
        QTest::newRow("asked past the list") << "1#5!a" << true << 5 << 5 << false << QStringList() << 5;
        QTest::newRow("count 0 with more to follow") << "0#0!" << false << 0 << 5 << false << QStringList() << 0;
    }
    void namesPage()
    {
        QFETCH(QString, data);
        QFETCH(bool, lastPage);
        QFETCH(int, asked);
        QFETCH(int, tagCount);
        QFETCH(bool, ok);
        QFETCH(QStringList, names);
        QFETCH(int, next);
        const TnSvrPage page = TnSvrPage::parseNames(data, lastPage, asked, tagCount);
        QVERIFY2(page.ok() == ok, qPrintable(page.error()));
        QCOMPARE(page.error().isEmpty(), ok);
        QCOMPARE(page.names(), names);
        QCOMPARE(page.nextIndex(), next);
        QCOMPARE(page.askedIndex(), asked);
        QVERIFY(page.values().isEmpty());
    }
};

WEM_TEST_MAIN(TestTnSvrPage)
#include "tst_tnsvrpage.moc"
