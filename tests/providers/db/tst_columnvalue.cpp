// The one conversion of a Firebird column to a Qt value (IBPP::columnValue) on a table
// with a column of every type the providers read, and the providers that read columns by
// their type (the production database, the report's SQL data set, the thermometry
// database, the routes database) showing the same value for the same column, each with
// its own reading of NULL. Runs embedded and, as providers/db/columnvalue@server,
// through a Firebird server.

#include "tests/support/fbtestdb.h"
#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "providers/db/dpbasedb.h"
#include "providers/db/fb/columnvalue.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "reports/engine/rpdatasetsql.h"
#include "routes/columnnode.h"
#include "routes/ibppdataprovider.h"
#include "thermo/dptermodb.h"

#include <memory>

using IBPP::ColumnType;

namespace {

// The environment variable wins over the directory built into the test. The built-in one is used
// only if the variable is not set at all.
QString kindsSchema()
{
    return qEnvironmentVariable("WEM_TEST_DATA", QStringLiteral(WEM_TEST_DATA_DIR)) + QStringLiteral("/columnvalue.sql");
}

// Row 1 and row 3 hold values, row 2 NULL in every column.
const QStringList valueColumns{"N15_2", "D18_4", "N4_1", "BIG", "INTV", "FLAG", "DBL", "FLT",
                               "VC",    "CH",    "DT",   "TM",  "TS",   "TXT"};

// Longer than one segment of a blob read, and not a whole number of them.
QString longText()
{
    // Every sentence carries its own number, so a lost, repeated or swapped piece of the blob
    // changes the text. The loop ends after the first whole sentence that brings the length to
    // 20000 characters or more.
    QString text;
    for (int i = 0; text.size() < 20000; ++i)
        text += QStringLiteral("Силос %1: пшеница, 3 класс. ").arg(i);
    return text;
}

// Writes the three rows that all the tests read; none of them changes the rows later. Exceptions
// pass to the caller, which turns them into a failed test.
void fillKinds(const IBPP::Database &database)
{
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.execute(QStringLiteral(
        "INSERT INTO KINDS (ID, N15_2, D18_4, N4_1, BIG, INTV, FLAG, DBL, FLT, VC, CH, DT, TM, TS, TXT, BOOLV, BIN) "
        "VALUES (1, -1234567890123.45, 12345678901.2345, -123.4, 9000000000123, -2147483648, 1, 3.25e10, 0.5, "
        "'Пшеница «Ёлка» ''3''', 'Рожь', '02.03.2015', '07:05:03.042', '02.03.2015 07:05:03.042', "
        "'Овёс, ''2'' класс', TRUE, x'00FF')"));
    // Only the key is given, which leaves the other columns NULL.
    statement.execute(QStringLiteral("INSERT INTO KINDS (ID) VALUES (2)"));
    statement.prepare(QStringLiteral(
        "INSERT INTO KINDS (ID, N15_2, D18_4, N4_1, BIG, INTV, FLAG, DBL, FLT, VC, CH, DT, TM, TS, TXT, BOOLV) "
        "VALUES (3, 0.05, -0.0001, 999.9, -9000000000123, 2147483647, 0, -1.5e-7, -2.25, '', 'ab', "
        "'29.02.2024', '23:59:59.999', '29.02.2024 00:00:00', ?, FALSE)"));
    // The long text goes in as the statement's one parameter, numbered from 1. BIN is not in this
    // insert, so row 3 has no value for it.
    statement.set(1, longText());
    statement.execute();
    // The readers and providers work in transactions of their own and would not see these rows
    // without the commit.
    transaction.commit();
}

// What the providers read with: a read-only transaction of our own.
struct Reader
{
    // Declared before the statement that works in it, so the statement is the first of the two to
    // be destroyed.
    IBPP::Transaction transaction;
    IBPP::Statement statement;

    // Leaves the statement on the row asked for, with the column as its only one, number 1. The
    // column name is put straight into the SQL, so it must be a plain identifier. The result of
    // fetch() is not checked: an id that is not in the table gives a Reader without a row, which
    // readingWithoutARowThrows relies on.
    Reader(const IBPP::Database &database, const QString &column, int id)
        : transaction(database, IBPP::AccessMode::Read)
    {
        transaction.start();
        // The statement can be bound only here, once the transaction has been started; until then
        // the member is an empty one.
        statement = IBPP::Statement(database, transaction);
        statement.execute(QStringLiteral("SELECT %1 FROM KINDS WHERE ID = %2").arg(column).arg(id));
        statement.fetch();
    }
    ~Reader() { transaction.rollback(); }
};

// Receives rows for throughProduction. The callback is a static function, so the collector itself
// travels as the receiver.
class RowCollector : public QObject
{
public:
    QVector<QVariant> first;
    int rows = 0;

    // Keeps the first row but counts them all, so the caller can tell one row from none or
    // several. The cast holds only while the receiver passed along is a RowCollector. The last
    // argument is left as it came.
    static void take(QObject *receiver, QVector<QVariant> row, bool &)
    {
        auto *self = static_cast<RowCollector *>(receiver);
        if (self->rows++ == 0)
            self->first = row;
    }
};

// The routes tables read a date, a time or a timestamp from the node's stamp.
QVariant routesNodeValue(const ColumnNode &node, ColumnType type)
{
    // Times are cut to whole seconds here, as columnValue cuts them, so that the two can be
    // compared. Other types come from the node's value as they are.
    switch (type) {
    case ColumnType::Date: return node.ts.date().toQDate();
    case ColumnType::Time: {
        const QTime time = node.ts.time().toQTime();
        // Building the time anew from its parts drops the milliseconds without rounding:
        // 23:59:59.999 becomes 23:59:59.
        return QTime(time.hour(), time.minute(), time.second());
    }
    case ColumnType::Timestamp: {
        const QDateTime stamp = node.ts.toQDateTime();
        // Takes off just the milliseconds, so 07:05:03.042 becomes 07:05:03 and the date cannot
        // change.
        return stamp.addMSecs(-stamp.time().msec());
    }
    default: return node.value;
    }
}

} // namespace

// The test functions share one database, filled once, the test's own connection to it and three
// providers that stay open throughout. The report's data set is the exception: throughReport makes
// a new one for each query.
class TstColumnValue : public QObject
{
    Q_OBJECT

    std::unique_ptr<FbTestDb> file;
    // The test's own connection, used to fill the table and by every Reader; the providers connect
    // for themselves.
    IBPP::Database db;
    std::unique_ptr<DpBaseDB> production;
    std::unique_ptr<DpTermoDB> thermo;
    std::shared_ptr<IBPPDataProvider> routes;

    // Asks the database for the column's type rather than keeping a second list of types here. Row
    // 1 will do, since the type belongs to the column and not to the row.
    ColumnType typeOf(const QString &column)
    {
        Reader reader(db, column, 1);
        return reader.statement.columnType(1);
    }

    // Each of the through... helpers returns a failure as a text in place of the value. The
    // caller's comparison then fails and shows that text, with no separate error path. This one
    // reads the collector right after the call, so it counts on the rows having been delivered
    // before doQuery returns.
    QVariant throughProduction(const QString &sql)
    {
        RowCollector collector;
        if (!production->doQuery(sql, &collector, RowCollector::take, false) || collector.rows != 1)
            return QStringLiteral("doQuery failed");
        return collector.first.value(0);
    }

    QVariant throughReport(const QString &sql, const QString &column)
    {
        RpDataSetSql set;
        set.setHostName(file->host());
        set.setDatabaseName(file->path());
        set.setUserName(file->user());
        set.setPassword(file->password());
        set.setQuery({sql});
        QString error;
        set.first(nullptr, error);
        const QVariant value = set.value(column, error);
        // An error text takes the place of the value, so it is never mistaken for a column that
        // reads as NULL.
        return error.isEmpty() ? value : QVariant(error);
    }

    // The value comes back through a callback, so this waits for it. The flag isNull is written
    // only when a row has been read; on a failure it keeps what the caller put in it, which is why
    // callers start it at the opposite of what they expect.
    QVariant throughThermo(const QString &sql, const QString &column, bool &isNull)
    {
        bool came = false;
        QString error;
        TermoDataSet rows;
        // Declared after the variables the callback writes to, so it is destroyed before them when
        // the function returns.
        QObject context;
        const bool asked = thermo->readDataSet(
            &context, sql, {}, [&](bool answered, bool ok, const TermoDataSet &read, const QString &why) {
                came = true;
                rows = read;
                // The reason counts only if the request was not answered or not carried out.
                // Should a failure bring an empty reason, the row count below still has to be
                // exactly one.
                error = answered && ok ? QString() : why;
            });
        if (!asked || !wemtest::waitUntil([&] { return came; }))
            return QStringLiteral("readDataSet not answered");
        if (!error.isEmpty() || rows.rowCount() != 1)
            return QStringLiteral("readDataSet failed: %1").arg(error);
        const QVariant value = rows.value(0, column, &error, &isNull);
        return error.isEmpty() ? value : QVariant(error);
    }

    // The nodes put in rows belong to the caller, so both ways out release them. The type tells
    // routesNodeValue whether to read the node's stamp or its value.
    QVariant throughRoutes(const QString &sql, ColumnType type)
    {
        QList<ColumnNode *> rows;
        if (!routes->query(sql, false, rows, {}) || rows.size() != 1) {
            releaseColumnChains(rows);
            return QStringLiteral("query failed");
        }
        // The value must be taken out before the release, which ends the life of the node it is
        // read from.
        const QVariant value = routesNodeValue(*rows.first(), type);
        releaseColumnChains(rows);
        return value;
    }

private slots:
    // The order matters: the file must exist before anything connects, and the rows are committed
    // before the providers open. A check that fails returns at once and leaves the later members
    // null.
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        QVERIFY(FbTestDb::writeStationLogin());
        WemClock::useTestClock();
        file = std::make_unique<FbTestDb>(QStringList{kindsSchema()}, QStringLiteral("kinds.fdb"));
        QVERIFY2(file->isValid(), qPrintable(file->errorText()));
        // Qt Test does not expect exceptions to leave a test function, so they are caught here, as
        // in the other tests, and reported through QFAIL.
        try {
            db = file->database();
            db.connect();
            fillKinds(db);
        } catch (const IBPP::Exception &e) {
            QFAIL(e.what());
        }
        production = std::make_unique<DpBaseDB>();
        production->setHost(file->host());
        production->setDataBase(file->path());
        production->open();
        thermo = std::make_unique<DpTermoDB>();
        thermo->setHost(file->host());
        thermo->setDataBase(file->path());
        thermo->open();
        // open() may return before the connection is up, so both providers are waited for
        // together; if either fails to open, the message joins the fault texts of both.
        QVERIFY2(wemtest::waitUntil([&] { return production->isOpen() && thermo->isOpen(); }),
                 qPrintable(production->faultText() + thermo->faultText()));
        routes = std::make_shared<IBPPDataProvider>(file->host(), file->path(), file->user(), file->password());
        QVERIFY(routes->connect());
    }

    // Also has to cope with an initTestCase that stopped halfway, hence the checks for null.
    void cleanupTestCase()
    {
        routes.reset();
        if (production)
            production->close();
        if (thermo)
            thermo->close();
        production.reset();
        thermo.reset();
        try {
            // The test's own connection is closed after the providers have gone. An exception here
            // is swallowed so that the clean-up reaches its last step.
            if (!db.isNull() && db.connected())
                db.disconnect();
        } catch (const IBPP::Exception &) {
        }
        // Goes last, since every connection above leads to this database.
        file.reset();
    }

    // The expected QVariant fixes the type as well as the value, so the literals are written with
    // care: 1 is an int, qlonglong(...) a 64-bit integer, 0.5f a float and 0.5 would be a double.
    void convertsEveryType_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("id");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("NUMERIC(15,2) keeps its cents") << "N15_2" << 1 << QVariant(-1234567890123.45);
        QTest::newRow("NUMERIC(15,2) small") << "N15_2" << 3 << QVariant(0.05);
        QTest::newRow("DECIMAL(18,4)") << "D18_4" << 1 << QVariant(12345678901.2345);
        QTest::newRow("DECIMAL(18,4) below one") << "D18_4" << 3 << QVariant(-0.0001);
        QTest::newRow("NUMERIC(4,1) in a SMALLINT") << "N4_1" << 1 << QVariant(-123.4);
        QTest::newRow("NUMERIC(4,1) at its top") << "N4_1" << 3 << QVariant(999.9);
        QTest::newRow("BIGINT beyond 32 bits") << "BIG" << 1 << QVariant(qlonglong(9000000000123));
        QTest::newRow("BIGINT negative") << "BIG" << 3 << QVariant(qlonglong(-9000000000123));
        // Written as a subtraction because 2147483648 does not fit an int, so its negation would
        // have a wider type.
        QTest::newRow("INTEGER lowest") << "INTV" << 1 << QVariant(int(-2147483647 - 1));
        QTest::newRow("INTEGER highest") << "INTV" << 3 << QVariant(2147483647);
        QTest::newRow("SMALLINT flag set") << "FLAG" << 1 << QVariant(1);
        QTest::newRow("SMALLINT flag clear") << "FLAG" << 3 << QVariant(0);
        QTest::newRow("DOUBLE PRECISION") << "DBL" << 1 << QVariant(3.25e10);
        QTest::newRow("DOUBLE PRECISION small") << "DBL" << 3 << QVariant(-1.5e-7);
        QTest::newRow("FLOAT") << "FLT" << 1 << QVariant(0.5f);
        QTest::newRow("FLOAT negative") << "FLT" << 3 << QVariant(-2.25f);
        QTest::newRow("VARCHAR in WIN1251") << "VC" << 1 << QVariant(QStringLiteral("Пшеница «Ёлка» '3'"));
        QTest::newRow("VARCHAR empty") << "VC" << 3 << QVariant(QStringLiteral(""));
        // A CHAR comes back at its full width of six: four letters and two blanks here, two
        // letters and four blanks in the next row.
        QTest::newRow("CHAR in WIN1251 keeps its blanks") << "CH" << 1 << QVariant(QStringLiteral("Рожь  "));
        QTest::newRow("CHAR padded") << "CH" << 3 << QVariant(QStringLiteral("ab    "));
        QTest::newRow("DATE") << "DT" << 1 << QVariant(QDate(2015, 3, 2));
        QTest::newRow("DATE of a leap day") << "DT" << 3 << QVariant(QDate(2024, 2, 29));
        QTest::newRow("TIME to the second") << "TM" << 1 << QVariant(QTime(7, 5, 3));
        // The stored time is 23:59:59.999; rounding to the nearest second would turn it into
        // midnight.
        QTest::newRow("TIME not rounded up") << "TM" << 3 << QVariant(QTime(23, 59, 59));
        QTest::newRow("TIMESTAMP to the second")
            << "TS" << 1 << QVariant(QDateTime(QDate(2015, 3, 2), QTime(7, 5, 3), Qt::LocalTime));
        QTest::newRow("TIMESTAMP at midnight")
            << "TS" << 3 << QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::LocalTime));
        QTest::newRow("text BLOB in WIN1251") << "TXT" << 1 << QVariant(QStringLiteral("Овёс, '2' класс"));
        QTest::newRow("text BLOB of many segments") << "TXT" << 3 << QVariant(longText());
        QTest::newRow("BOOLEAN true") << "BOOLV" << 1 << QVariant(true);
        QTest::newRow("BOOLEAN false") << "BOOLV" << 3 << QVariant(false);
        // Invalid like a NULL, yet the column does hold bytes, so this row also expects the NULL
        // flag to stay false. The rows below read the same column as a real NULL.
        QTest::newRow("binary BLOB has no value") << "BIN" << 1 << QVariant();
        // Adds a row for each of the 14 shared columns and for the two that only the converter is
        // tested on, all read from row 2.
        for (const QString &column : valueColumns + QStringList{"BOOLV", "BIN"})
            QTest::newRow(qPrintable(QStringLiteral("NULL in %1").arg(column))) << column << 2 << QVariant();
    }
    void convertsEveryType()
    {
        QFETCH(QString, column);
        QFETCH(int, id);
        QFETCH(QVariant, expected);
        try {
            Reader reader(db, column, id);
            bool isNull = false;
            const QVariant value = IBPP::columnValue(reader.statement, 1, &isNull);
            // Row 2 is the one with the NULLs, so the flag must be set for it and clear for rows 1
            // and 3.
            QCOMPARE(isNull, id == 2);
            // Checked on its own because QVariant can call values of different number types equal:
            // an int 1 equals a double 1.0.
            QCOMPARE(value.userType(), expected.userType());
            QCOMPARE(value, expected);
            // Without the flag the value is the same.
            QCOMPARE(IBPP::columnValue(reader.statement, 1), value);
        } catch (const IBPP::Exception &e) {
            QFAIL(e.what());
        }
    }

    // A caller that shows no value for a type leaves such a column unread; a NULL in it
    // still reads as NULL.
    void typesLeftOutHaveNoValue_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("id");
        QTest::newRow("text BLOB") << "TXT" << 1;
        QTest::newRow("NULL text BLOB") << "TXT" << 2;
        QTest::newRow("BOOLEAN") << "BOOLV" << 1;
    }
    // Leaves out both types at once, so the same call serves the BLOB and the BOOLEAN rows.
    void typesLeftOutHaveNoValue()
    {
        QFETCH(QString, column);
        QFETCH(int, id);
        try {
            Reader reader(db, column, id);
            bool isNull = false;
            const QVariant value =
                IBPP::columnValue(reader.statement, 1, &isNull, {ColumnType::Blob, ColumnType::Boolean});
            // The value is invalid in all three rows; only the flag tells a column left out (row
            // 1) from a NULL (row 2).
            QVERIFY(!value.isValid());
            QCOMPARE(isNull, id == 2);
            // A list without the column's type changes nothing.
            QCOMPARE(IBPP::columnValue(reader.statement, 1, nullptr, {ColumnType::Integer}),
                     IBPP::columnValue(reader.statement, 1));
        } catch (const IBPP::Exception &e) {
            QFAIL(e.what());
        }
    }

    // No row has the id 99, so the statement has been executed but stands on no row. Column 2 is
    // past the only column selected as well. The outer catch is for errors of the Reader itself,
    // which would otherwise look like the expected ones.
    void readingWithoutARowThrows()
    {
        try {
            Reader reader(db, QStringLiteral("INTV"), 99);
            QVERIFY_EXCEPTION_THROWN(IBPP::columnValue(reader.statement, 1), IBPP::Exception);
            QVERIFY_EXCEPTION_THROWN(IBPP::columnValue(reader.statement, 2), IBPP::Exception);
        } catch (const IBPP::Exception &e) {
            QFAIL(e.what());
        }
    }

    // The same column reads the same in every provider. The reports' and the
    // thermometry database's data sets once read a NUMERIC differently (the latter
    // rounded it to an integer and failed on a BIGINT beyond 32 bits), and the routes
    // database cut both to an int.
    void providersShowTheSameValue_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("id");
        // Row 2 is left out because the providers differ on NULL by design;
        // providersReadNullByTheirOwnRule covers it.
        for (int id : {1, 3}) {
            for (const QString &column : valueColumns) {
                // With the text BLOB skipped, 13 columns remain, read from two rows each: 26
                // cases.
                if (column != QLatin1String("TXT"))
                    QTest::newRow(qPrintable(QStringLiteral("%1 of row %2").arg(column).arg(id))) << column << id;
            }
        }
    }
    void providersShowTheSameValue()
    {
        QFETCH(QString, column);
        QFETCH(int, id);
        QVariant converted;
        try {
            // The Reader lives only in this block, so its transaction is rolled back before any
            // provider is asked.
            Reader reader(db, column, id);
            converted = IBPP::columnValue(reader.statement, 1);
        } catch (const IBPP::Exception &e) {
            QFAIL(e.what());
        }
        QVERIFY(converted.isValid());
        const QString sql = QStringLiteral("SELECT %1 FROM KINDS WHERE ID = %2").arg(column).arg(id);
        // Starts as true so that the check at the end passes only if the thermometry data set has
        // cleared it.
        bool isNull = true;
        // All four providers are asked, in this order, while the array is being filled; the
        // comparison starts afterwards. A provider that failed shows its error text as the value.
        const struct
        {
            const char *provider;
            QVariant value;
        } shown[] = {
            {"DpBaseDB", throughProduction(sql)},
            {"RpDataSetSql", throughReport(sql, column)},
            {"DpTermoDB", throughThermo(sql, column, isNull)},
            {"IBPPDataProvider", throughRoutes(sql, typeOf(column))},
        };
        for (const auto &one : shown) {
            // Both value and type must match: for N4_1 of row 3 each provider has to show 999.9 as
            // a double, and an integer 1000 or a text "999.9" would fail.
            QVERIFY2(one.value == converted && one.value.userType() == converted.userType(),
                     qPrintable(QStringLiteral("%1 shows %2 (%3), the column holds %4 (%5)")
                                    .arg(QLatin1String(one.provider), one.value.toString(),
                                         QLatin1String(one.value.typeName()), converted.toString(),
                                         QLatin1String(converted.typeName()))));
        }
        QVERIFY(!isNull);
    }

    // NULL is each caller's own: no value for a label's query, the integer 0 in a
    // report's SQL data set, no value flagged NULL in the thermometry data set (whose
    // report prints it empty), 0 or an empty text in the route tables.
    void providersReadNullByTheirOwnRule_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("routesValue");
        for (const QString &column : valueColumns) {
            // The integer 0 stands for all the number columns, the DOUBLE PRECISION and FLOAT ones
            // included. The character columns expect a value of type QString, the dates, times and
            // the text BLOB an invalid one.
            QVariant routesValue = 0;
            if (column == QLatin1String("VC") || column == QLatin1String("CH"))
                routesValue = QString();
            else if (QStringList{"DT", "TM", "TS", "TXT"}.contains(column))
                routesValue = QVariant();
            QTest::newRow(qPrintable(column)) << column << routesValue;
        }
    }
    void providersReadNullByTheirOwnRule()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, routesValue);
        const QString sql = QStringLiteral("SELECT %1 FROM KINDS WHERE ID = 2").arg(column);
        // This local value hides the member of the same name for the rest of the function;
        // throughProduction still uses the member.
        const QVariant production = throughProduction(sql);
        QVERIFY2(!production.isValid(), qPrintable(production.toString()));
        const QVariant report = throughReport(sql, column);
        // The type is compared first because a double 0.0 would pass the comparison with 0 alone.
        QCOMPARE(report.userType(), int(QMetaType::Int));
        QCOMPARE(report, QVariant(0));
        // Starts as false, so the check below passes only if the data set has flagged the NULL
        // itself.
        bool isNull = false;
        const QVariant thermoValue = throughThermo(sql, column, isNull);
        QVERIFY2(!thermoValue.isValid(), qPrintable(thermoValue.toString()));
        QVERIFY(isNull);
        QList<ColumnNode *> rows;
        QVERIFY(routes->query(sql, false, rows, {}));
        QCOMPARE(rows.size(), 1);
        // The value and the state of the stamp are copied out before the nodes are released. The
        // checks come after the release because a failing one returns from the function at once.
        const QVariant routed = rows.first()->value;
        const bool stampCleared = !rows.first()->ts.isValid();
        releaseColumnChains(rows);
        QCOMPARE(routed.userType(), routesValue.userType());
        QCOMPARE(routed, routesValue);
        // The stamp must be invalid for every column, not only for dates and times, so that a NULL
        // never shows a date.
        QVERIFY(stampCleared);
    }
};

WEM_TEST_MAIN(TstColumnValue)
#include "tst_columnvalue.moc"
