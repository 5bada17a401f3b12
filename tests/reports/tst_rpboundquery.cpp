// Query texts of report templates run against Firebird with their values bound: the
// statement that RpDataStorage::parse yields means what the template meant, and a value
// never changes what the statement does. Runs embedded and as reports/rpboundquery@server.

#include "tests/support/fbtestdb.h"
#include "tests/support/wemtest.h"

#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "reports/engine/rpdatastorage.h"
#include "tests/support/reportfakes.h"

namespace {

// Each statement has a transaction of its own, committed at once, because Firebird lets a new
// table be used only after the CREATE TABLE is committed. A failure throws to the caller before
// the commit.
void runSql(const IBPP::Database &database, const QString &sql)
{
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.execute(sql);
    transaction.commit();
}

// The IDs the query selects, or "error: ..." when the server refuses it.
QStringList selectIds(const IBPP::Database &database, const RpBoundQuery &query)
{
    QStringList ids;
    try {
        IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
        transaction.start();
        IBPP::Statement statement(database, transaction);
        statement.prepare(query.sql);
        // The values stand in the order of the statement's placeholders, and IBPP counts
        // parameters from 1, so values.at(0) goes to parameter 1.
        for (int i = 0; i < query.values.size(); ++i)
            statement.set(i + 1, query.values.at(i));
        statement.execute();
        while (statement.fetch()) {
            int id = 0;
            statement.get(1, id);
            ids << QString::number(id);
        }
        transaction.commit();
    } catch (const IBPP::Exception &) {
        // A refusal at any step, from preparing to fetching, gives this one word and drops the IDs
        // read so far.
        return {QStringLiteral("error")};
    }
    return ids;
}

} // namespace

class TestRpBoundQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WEM_FB_INIT_TEST_CASE(); }

    void templatesSelectWhatTheyMeant_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("number in code") << "WHERE ID = [P]" << "2" << QStringList{"2"};
        // The value is taken as it is, quotes included, and matches row 3, whose name is written
        // with doubled quotes in the INSERT.
        QTest::newRow("text between quotes") << "WHERE NAME = '[P]'" << "Овёс 'Л'" << QStringList{"3"};
        QTest::newRow("part of a LIKE pattern") << "WHERE NAME LIKE '%[P]%'" << "шен" << QStringList{"1"};
        QTest::newRow("literal around the value") << "WHERE NAME = 'Партия [P]'" << "7" << QStringList{"4"};
        QTest::newRow("date text between quotes") << "WHERE ARRIVED = '[P]'" << "05.03.2024" << QStringList{"2", "3"};
        QTest::newRow("date range") << "WHERE ARRIVED BETWEEN '[P]' AND '31.12.2024'" << "01.04.2024" << QStringList{"4"};
        // The query has no [P]; [PAGE] takes the 3 given to setPageNumber.
        QTest::newRow("page number in the text") << "WHERE ID = [PAGE]" << "" << QStringList{"3"};
        // Bound as one name, the value matches no row; pasted into the text, it would make the
        // condition true for all four.
        QTest::newRow("quote that would end the literal") << "WHERE NAME = '[P]'" << "x' OR '1'='1" << QStringList{};
        // The whole text is bound where an INTEGER is compared, and it does not convert to a
        // number.
        QTest::newRow("statement in the value of a number") << "WHERE ID = [P]" << "1 OR 1=1" << QStringList{"error"};
        // Pasted into the text, the value would close the literal and comment out the rest,
        // selecting row 2; as a name it matches nothing.
        QTest::newRow("comment in the value") << "WHERE NAME = '[P]' AND ID > 0" << "Рожь'--" << QStringList{};
    }

    void templatesSelectWhatTheyMeant()
    {
        QFETCH(QString, query);
        QFETCH(QString, value);
        QFETCH(QStringList, ids);
        // No schema scripts are passed, and the fixture is built anew for each data row, so the
        // CREATE TABLE below never meets an existing table.
        FbTestDb fixture({});
        QVERIFY2(fixture.isValid(), qPrintable(fixture.errorText()));
        IBPP::Database database = fixture.database();
        try {
            database.connect();
            runSql(database, QStringLiteral("CREATE TABLE GRAIN (ID INTEGER, NAME VARCHAR(40), ARRIVED DATE)"));
            runSql(database, QStringLiteral("INSERT INTO GRAIN VALUES (1, 'Пшеница', '01.03.2024')"));
            runSql(database, QStringLiteral("INSERT INTO GRAIN VALUES (2, 'Рожь', '05.03.2024')"));
            runSql(database, QStringLiteral("INSERT INTO GRAIN VALUES (3, 'Овёс ''Л''', '05.03.2024')"));
            runSql(database, QStringLiteral("INSERT INTO GRAIN VALUES (4, 'Партия 7', '10.06.2024')"));
        } catch (const IBPP::Exception &e) {
            QFAIL(e.what());
        }

        RpDataStorage storage;
        FakeParameter parameter(QStringLiteral("P"), value);
        QString error;
        QVERIFY(storage.prepare({&parameter}, &error));
        // Set before parse, which puts the number in the place of [PAGE].
        storage.setPageNumber(3);
        // The ORDER BY makes the comparison with the expected list exact where two rows match, as
        // for 05.03.2024.
        const RpBoundQuery bound = storage.parse(QStringLiteral("SELECT ID FROM GRAIN ") + query + " ORDER BY ID", error);
        QCOMPARE(selectIds(database, bound), ids);
        database.disconnect();
    }
};

WEM_TEST_MAIN(TestRpBoundQuery)
#include "tst_rpboundquery.moc"
