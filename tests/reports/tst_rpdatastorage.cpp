/*
 * Checks how RpDataStorage resolves names to values, alone and inside query text, and how it
 * drives what is registered with it. Data sets and databases are appended, prepare connects the
 * databases and indexes the parameters by name, and then value looks up single names while parse
 * rewrites a query into SQL with placeholders plus a list of texts to bind. Order is checked
 * through a journal, a string list that several fakes append to, so its sequence shows who was
 * asked and when. The registered objects live on each test's stack, so the storage is lent them
 * and does not own them.
 */
#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "reports/engine/ireportcalc.h"
#include "reports/engine/irpdatasetext.h"
#include "reports/engine/rpdatastorage.h"
#include "tests/support/reportfakes.h"

#include <QPointer>

#include <algorithm>

namespace {

// Remembers what the storage asked of it; fails its rows when told to.
class RecordingCalc : public IReportCalc
{
public:
    // The journal is borrowed and shared by several calculations, so one list shows their relative
    // order. It has to outlive them.
    RecordingCalc(QStringList *journal, const QString &name) : m_journal(journal), m_name(name) {}
    void clear() override { *m_journal << QStringLiteral("clear ") + m_name; }
    // The entry is written before the result is decided, so a calculation that fails still shows
    // up as asked.
    bool calcRow(ICaclStorage *) override
    {
        *m_journal << QStringLiteral("row ") + m_name;
        return !fails;
    }
    bool fails = false;

private:
    QStringList *m_journal;
    QString m_name;
};

// The data set "DS" with one row, the data set "Пустой" without rows, the parameters
// "Смена" (2), "Продукт" (a text with a quote) and ".Weight", page 3 of 7.
struct StorageFixture
{
    // Declared first and therefore destroyed last: the row sets and parameters whose addresses it
    // was given go before it does.
    RpDataStorage storage;
    FakeRowSet rows{{{{"Weight", 12.5}, {"Name", QStringLiteral("Пшеница")}, {"a.b", QStringLiteral("inner")}}}};
    FakeRowSet empty;
    FakeParameter shift{QStringLiteral("Смена"), 2};
    FakeParameter product{QStringLiteral("Продукт"), QStringLiteral("Овёс 'Л'")};
    // Tells a name with a leading point apart from a field reference: "Weight" is also a field of
    // "DS", yet ".Weight" has to give 77 and not 12.5.
    FakeParameter pointName{QStringLiteral(".Weight"), 77};
    // Competes with the field Weight of "DS". The field has to win, so 88 appearing anywhere means
    // the order of lookup changed.
    FakeParameter shadow{QStringLiteral("DS.Weight"), 88};
    // Hides the built-in TIME. A test that needs the clock's time has to build a storage without
    // this fixture.
    FakeParameter time{QStringLiteral("TIME"), QStringLiteral("parameter wins")};

    StorageFixture()
    {
        rows.setObjectName(QStringLiteral("DS"));
        empty.setObjectName(QStringLiteral("Пустой"));
        storage.appendDataSet(&rows);
        storage.appendDataSet(&empty);
        QString error;
        // Parameters can be found by name only after prepare has indexed them. Their values are
        // read at lookup, so a test may still change one afterwards.
        storage.prepare({&shift, &product, &pointName, &shadow, &time}, &error);
        storage.setPageNumber(3);
        storage.setPageCount(7);
    }
};

} // namespace

class TestRpDataStorage : public QObject
{
    Q_OBJECT

private slots:
    void valueResolvesNamesInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("field before a parameter of the same name") << "DS.Weight" << QVariant(12.5);
        QTest::newRow("field name holding a point") << "DS.a.b" << QVariant(QStringLiteral("inner"));
        // A data set that exists but lacks the field gives an invalid QVariant, unlike the next
        // row, where the data set itself is missing and a string is expected.
        QTest::newRow("field the row lacks") << "DS.Missing" << QVariant();
        QTest::newRow("field of a missing data set") << "XX.Weight" << QVariant(QStringLiteral(""));
        QTest::newRow("leading point is a parameter name") << ".Weight" << QVariant(77);
        QTest::newRow("leading point matching nothing") << ".Name" << QVariant(QStringLiteral(""));
        QTest::newRow("parameter") << "Смена" << QVariant(2);
        QTest::newRow("parameter before TIME") << "TIME" << QVariant(QStringLiteral("parameter wins"));
        // The built-in date is reached because the fixture has no parameter named DATE, while TIME
        // in the row above is taken by one.
        QTest::newRow("date") << "DATE" << QVariant(WemClock::now().date());
        QTest::newRow("page") << "PAGE" << QVariant(3);
        QTest::newRow("page count") << "PAGECOUNT" << QVariant(7);
        QTest::newRow("names are case-sensitive") << "page" << QVariant(QStringLiteral(""));
        QTest::newRow("anything else") << "Вес" << QVariant(QStringLiteral(""));
    }

    void valueResolvesNamesInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        StorageFixture fixture;
        // A preset text shows that value leaves the error alone, even for names it can't resolve.
        // An empty start could not tell "not written" from "cleared".
        QString error = QStringLiteral("untouched");
        QCOMPARE(fixture.storage.value(name, error), expected);
        QCOMPARE(error, QStringLiteral("untouched"));
    }

    void timeIsTheClocksTime()
    {
        RpDataStorage storage;
        QString error;
        // The comparison is exact, so the clock has to give the storage and this line the same
        // time.
        QCOMPARE(storage.value(QStringLiteral("TIME"), error), QVariant(WemClock::now().time()));
        // PAGECOUNT, in exactly this spelling, is the name that has to wait for the second pass.
        // The lower-case spelling is just another name and counts as a first-pass value.
        QVERIFY(storage.isFirstPassValue(QStringLiteral("PAGE")));
        QVERIFY(storage.isFirstPassValue(QStringLiteral("pagecount")));
        QVERIFY(!storage.isFirstPassValue(QStringLiteral("PAGECOUNT")));
    }

    // The same order and outcome whether the calling thread waits on the databases or a
    // screen's preparation has them answer later.
    void prepareConnectsThenIndexes_data()
    {
        QTest::addColumn<bool>("offThread");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<QStringList>("indexed");
        // Every case is run once through prepare and once through prepareOffThread, with identical
        // expectations.
        for (const bool offThread : {false, true}) {
            const char *way = offThread ? "off thread: " : "here: ";
            // The null entry in the parameter list leaves no trace. Both parameters named "p" are
            // prepared, and the later one replaces the earlier in the index, hence p=second.
            QTest::addRow("%sall well", way)
                << offThread << "" << true << QStringList{"connect A", "connect B", "prepare p", "prepare q", "prepare p"}
                << QStringList{"p=second", "q=q"};
            // The failing database is still journalled as connected to, and no parameter is
            // prepared after it, so the index stays empty.
            QTest::addRow("%ssecond database fails", way)
                << offThread << "B" << false << QStringList{"connect A", "connect B"} << QStringList{};
            // Indexing goes along with preparing: "p" is already in when "q" fails, and the later
            // "p" is never reached, so the first one remains.
            QTest::addRow("%ssecond parameter fails", way)
                << offThread << "q" << false << QStringList{"connect A", "connect B", "prepare p", "prepare q"}
                << QStringList{"p=first"};
        }
    }

    void prepareConnectsThenIndexes()
    {
        QFETCH(bool, offThread);
        QFETCH(QString, failing);
        QFETCH(bool, result);
        QFETCH(QStringList, journal);
        QFETCH(QStringList, indexed);
        QStringList seen;
        RpDataStorage storage;
        FakeReportDb a;
        FakeReportDb b;
        a.setObjectName("A");
        b.setObjectName("B");
        FakeParameter p(QStringLiteral("p"), QStringLiteral("first"));
        FakeParameter q(QStringLiteral("q"), QStringLiteral("q"));
        FakeParameter laterP(QStringLiteral("p"), QStringLiteral("second"));
        for (FakeReportDb *db : {&a, &b}) {
            db->journal = &seen;
            storage.appendDatabase(db);
            if (db->name() == failing)
                db->failText = QStringLiteral("нет связи с ") + failing;
        }
        for (FakeParameter *parameter : {&p, &q, &laterP}) {
            parameter->journal = &seen;
            if (parameter->objectName() == failing)
                parameter->failText = QStringLiteral("не готов ") + failing;
        }
        QString error;
        if (offThread) {
            int answers = 0;
            bool prepared = false;
            // No event loop runs before the count is checked, so with these fakes the answer has
            // to arrive before the call returns, and exactly once. The lambda writes to locals of
            // this block by reference, so an answer after the block ends would hit dead variables.
            storage.prepareOffThread({&p, nullptr, &q, &laterP}, &storage, [&](bool ok, const QString &text) {
                ++answers;
                prepared = ok;
                error = text;
            });
            QCOMPARE(answers, 1);
            QCOMPARE(prepared, result);
        } else {
            QCOMPARE(storage.prepare({&p, nullptr, &q, &laterP}, &error), result);
        }
        QCOMPARE(seen, journal);
        // The last journal entry tells what kind of object failed: "connect B" calls for the
        // database's text, "prepare q" for the parameter's. The journal is consulted only when a
        // failure was arranged, so last() has an entry to return.
        QCOMPARE(error, failing.isEmpty() ? QString() : seen.last().startsWith("connect")
                                                           ? QStringLiteral("нет связи с ") + failing
                                                           : QStringLiteral("не готов ") + failing);
        QStringList actual;
        // Names that were not indexed are left out, so a missing parameter shortens the list
        // instead of adding a blank entry.
        for (const QString &name : {QStringLiteral("p"), QStringLiteral("q")}) {
            if (RpParameter *parameter = storage.parameter(name))
                actual << name + "=" + parameter->valueText();
        }
        QCOMPARE(actual, indexed);
    }

    void lookupsTakeTheFirstOfAName()
    {
        RpDataStorage storage;
        FakeRowSet first;
        FakeRowSet second;
        FakeReportDb db;
        first.setObjectName("set");
        second.setObjectName("set");
        db.setObjectName("db");
        storage.appendDataSet(&first);
        storage.appendDataSet(&second);
        storage.appendDatabase(&db);
        QCOMPARE(storage.dataSet("set"), &first);
        // Lookup by name is case-sensitive.
        QVERIFY(!storage.dataSet("Set"));
        QCOMPARE(storage.database("db"), &db);
        // Data sets and databases are looked up separately, so a data set's name finds no
        // database.
        QVERIFY(!storage.database("set"));

        QVERIFY(!storage.setExtDataSource("set", nullptr));
        second.takesSource = true;
        // While the first "set" is registered it answers for the name and refuses the source. With
        // it removed, the second, which accepts sources, is found under the same name.
        QVERIFY(storage.removeDataSet(&first));
        QVERIFY(storage.setExtDataSource("set", nullptr));
        QVERIFY(!storage.setExtDataSource("missing", nullptr));

        storage.clear();
        QVERIFY(storage.dataSets().isEmpty());
        QVERIFY(storage.databases().isEmpty());
        QCOMPARE(second.name(), QStringLiteral("set")); // nothing destroyed
    }

    void registeredCalculationsTakeTheRowsOfTheirDataSet()
    {
        StorageFixture fixture;
        QStringList journal;
        RecordingCalc first(&journal, QStringLiteral("first"));
        RecordingCalc second(&journal, QStringLiteral("second"));
        RecordingCalc other(&journal, QStringLiteral("other"));
        QVERIFY(fixture.storage.registerCache(&first, QStringLiteral("DS")));
        QVERIFY(fixture.storage.registerCache(&second, QStringLiteral("DS")));
        QVERIFY(fixture.storage.registerCache(&other, QStringLiteral("Пустой")));
        // A name that matches no data set exactly is refused, here because of its case.
        QVERIFY(!fixture.storage.registerCache(&other, QStringLiteral("ds")));
        // A repeated registration reports success but adds nothing. Otherwise "clear first" and
        // "row first" would appear twice below.
        QVERIFY(fixture.storage.registerCache(&first, QStringLiteral("DS"))); // once is enough

        fixture.storage.initRun();
        QVERIFY(fixture.storage.calcRow(&fixture.rows));
        // Data sets in any order, each one's calculations in the order registered.
        QStringList cleared = journal.mid(0, 3);
        // The order is checked before sorting, because the sort below discards it.
        QVERIFY(cleared.indexOf("clear first") < cleared.indexOf("clear second"));
        std::sort(cleared.begin(), cleared.end());
        QCOMPARE(cleared, (QStringList{"clear first", "clear other", "clear second"}));
        // "other" is registered for another data set and gets no row from this one.
        QCOMPARE(journal.mid(3), (QStringList{"row first", "row second"}));

        journal.clear();
        first.fails = true;
        // The first failure ends the row: "second" is not asked, and the failure is passed on to
        // the caller.
        QVERIFY(!fixture.storage.calcRow(&fixture.rows));
        QCOMPARE(journal, QStringList{"row first"});

        FakeRowSet unregistered;
        // A data set without calculations is no error, since there is nothing that could fail.
        QVERIFY(fixture.storage.calcRow(&unregistered));
    }

    void queryNamesBecomeBoundValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("values");
        const QString product = QStringLiteral("Овёс 'Л'");
        QTest::newRow("empty") << "" << "" << QStringList{};
        QTest::newRow("no names") << "SELECT 1 FROM T" << "SELECT 1 FROM T" << QStringList{};
        // Outside quotes a name becomes a bare placeholder, and its value goes to the list as
        // text.
        QTest::newRow("parameter in code") << "WHERE ID = [Смена]" << "WHERE ID = ?" << QStringList{"2"};
        // The quotes go, since a placeholder inside a literal would be plain text. The cast is as
        // long as the value: "Овёс 'Л'" has 8 characters.
        QTest::newRow("parameter between quotes")
            << "WHERE NAME = '[Продукт]'" << "WHERE NAME = CAST(? AS VARCHAR(8))" << QStringList{product};
        // The literal is split around the name and joined again with ||, leaving out pieces that
        // would be empty, as in the row above.
        QTest::newRow("parameter inside a longer literal")
            << "NAME LIKE '%[Продукт]%'" << "NAME LIKE '%' || CAST(? AS VARCHAR(8)) || '%'" << QStringList{product};
        QTest::newRow("two values in one literal")
            << "'[Продукт] и [Смена]'" << "CAST(? AS VARCHAR(8)) || ' и ' || CAST(? AS VARCHAR(1))"
            << QStringList{product, "2"};
        QTest::newRow("doubled quote of the literal stays")
            << "'it''s [Смена]'" << "'it''s ' || CAST(? AS VARCHAR(1))" << QStringList{"2"};
        QTest::newRow("field of a data set") << "X = [DS.Name]" << "X = ?" << QStringList{"Пшеница"};
        // Page numbers are written into the SQL and add nothing to the list, so quotes around them
        // stay.
        QTest::newRow("page numbers stay in the text") << "[PAGE] '[PAGECOUNT]'" << "3 '7'" << QStringList{};
        QTest::newRow("date") << "D = '[DATE]'"
                              << QStringLiteral("D = CAST(? AS VARCHAR(%1))").arg(WemClock::now().date().toString(Qt::TextDate).size())
                              << QStringList{WemClock::now().date().toString(Qt::TextDate)};
        QTest::newRow("time parameter shadows the time") << "[TIME]" << "?" << QStringList{"parameter wins"};
        QTest::newRow("missing data set inserts nothing") << "X = '[XX.Name]'" << "X = ''" << QStringList{};
        QTest::newRow("unknown name inserts nothing") << "X = [nothing]!" << "X = !" << QStringList{};
        // When a closing bracket comes before the first opening one, the whole text is left as
        // written, even the well-formed name after it.
        QTest::newRow("closing bracket before the first opening one")
            << "a ] b [Смена]" << "a ] b [Смена]" << QStringList{};
        QTest::newRow("opening bracket without closing one") << "X = [Смена" << "X = [Смена" << QStringList{};
        // The apostrophe in the comment must not open a literal, or the rest of the query would be
        // read with quoting reversed. The name in the comment is dropped without a bound value, so
        // the list still matches the one placeholder.
        QTest::newRow("line comment with a quote")
            << "-- it's [Смена]\nWHERE X = [Смена]" << "-- it's \nWHERE X = ?" << QStringList{"2"};
        QTest::newRow("block comment")
            << "/* '[Смена]' */ X = '[Смена]'" << "/* '' */ X = CAST(? AS VARCHAR(1))" << QStringList{"2"};
        // An identifier can't be a placeholder, so the value goes into the text. Its single quotes
        // need no change between double quotes.
        QTest::newRow("quoted identifier takes the text, quotes doubled")
            << "SELECT \"[Продукт]\" FROM T" << "SELECT \"Овёс 'Л'\" FROM T" << QStringList{};
        // The closing part is written with its opening quote and no end, so the SQL stays as
        // unterminated as the text was.
        QTest::newRow("unterminated literal stays unterminated")
            << "X = '[Смена]" << "X = CAST(? AS VARCHAR(1)) || '" << QStringList{"2"};
    }

    void queryNamesBecomeBoundValues()
    {
        QFETCH(QString, text);
        QFETCH(QString, sql);
        QFETCH(QStringList, values);
        StorageFixture fixture;
        QString error;
        const RpBoundQuery query = fixture.storage.parse(text, error);
        QCOMPARE(query.sql, sql);
        QCOMPARE(query.values, values);
        QVERIFY(error.isEmpty());
    }

    void boundValuesAreNeverExpandedAgain()
    {
        StorageFixture fixture;
        // The value itself holds a bracketed name and quotes. It has to reach the list unchanged,
        // and its 18 characters set the length of the cast.
        fixture.product.setValue(QStringLiteral("[Смена]' OR '1'='1"));
        fixture.storage.setPageNumber(12);
        QString error;
        const RpBoundQuery query = fixture.storage.parse(QStringLiteral("N = '[Продукт]' AND P = [PAGE]"), error);
        QCOMPARE(query.sql, QStringLiteral("N = CAST(? AS VARCHAR(18)) AND P = 12"));
        QCOMPARE(query.values, QStringList{QStringLiteral("[Смена]' OR '1'='1")});
    }

    void fieldErrorsReachTheQueryText()
    {
        StorageFixture fixture;
        fixture.rows.valueError = QStringLiteral("строка недоступна");
        QString error;
        const RpBoundQuery query = fixture.storage.parse(QStringLiteral("X = [DS.Name]"), error);
        // The value is bound although the row reported an error, so a caller has to look at the
        // error text and can't judge by the list.
        QCOMPARE(query.values, QStringList{QStringLiteral("Пшеница")});
        QCOMPARE(error, QStringLiteral("строка недоступна"));
    }
};

WEM_TEST_MAIN(TestRpDataStorage)
#include "tst_rpdatastorage.moc"
