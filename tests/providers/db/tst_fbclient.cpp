// The Firebird layer under the database providers: connections, transactions, statements
// with bound parameters, every column type, WIN1251 texts. Runs embedded and, as
// providers/db/fbclient@server, through a Firebird server.

#include "tests/support/fbtestdb.h"
#include "tests/support/wemtest.h"

#include "core/cp1251.h"
#include "providers/db/fb/database.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"

#include <limits>

using IBPP::ColumnType;

namespace {

// WEM_TEST_DATA, when set, replaces the directory compiled in, so the script can be found where
// the built-in path does not hold. The default steps in only when the variable is unset: one set
// to an empty value gives "/fbclient.sql".
QString itemsSchema()
{
    return qEnvironmentVariable("WEM_TEST_DATA", QStringLiteral(WEM_TEST_DATA_DIR)) + QStringLiteral("/fbclient.sql");
}

// Runs one statement in a write transaction of its own.
void run(const IBPP::Database &database, const QString &sql)
{
    // The database must be connected already. If execute throws, commit is passed over and the
    // transaction, still started, rolls back as it leaves scope, so a failed statement leaves no
    // row; the exception goes on to the calling test.
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.execute(sql);
    transaction.commit();
}

// Counts in a read transaction of its own, so it sees committed rows only. That is what lets the
// tests use it to tell a commit from a rollback. On a lost or closed attachment it throws, which
// lostAttachmentReportsNotConnected relies on.
int countItems(const IBPP::Database &database)
{
    IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.execute(QStringLiteral("SELECT COUNT(*) FROM ITEMS"));
    // COUNT(*) without grouping gives exactly one row, so -1 can come back only if no row was
    // fetched, and it never equals an expected count.
    int count = -1;
    if (statement.fetch())
        statement.get(1, count);
    transaction.commit();
    return count;
}

// The server's own text of a stored value, to see what the database holds rather than
// what the layer reads back.
QString serverText(const IBPP::Statement &writer, const QString &expression, int id)
{
    // Shares the writer's transaction, since the row is usually not committed yet and a
    // transaction of its own would not see it. A separate statement keeps the writer's prepared
    // text and bindings as they are.
    IBPP::Statement statement(writer.database(), writer.transaction());
    // The expression goes into the text because a column name cannot be bound; only the id is a
    // parameter. The cast makes the server do the formatting, so a STAMPV of 7:08:09.123 on 5
    // March 2024 comes as "2024-03-05 07:08:09.1230".
    statement.prepare(QStringLiteral("SELECT CAST(%1 AS VARCHAR(40)) FROM ITEMS WHERE ID = ?").arg(expression));
    statement.set(1, id);
    statement.execute();
    QString text;
    if (statement.fetch())
        statement.get(1, text);
    // Stays a null QString when no row has that id, so a comparison with any expected text that is
    // not empty fails.
    return text;
}

} // namespace

// Makes `database`, connected, on a fresh copy of the test schema.
#define OPEN_ITEMS_DATABASE(database)                                                    \
    FbTestDb fixture({itemsSchema()});                                                   \
    QVERIFY2(fixture.isValid(), fixture.errorText().toUtf8().constData());               \
    IBPP::Database database = fixture.database();                                        \
    database.connect()

// A driver exception that nobody expected fails the test with the driver's message.
#define FAIL_ON_DRIVER_EXCEPTION                                                         \
    catch (const IBPP::Exception &e)                                                     \
    {                                                                                    \
        QFAIL(e.what());                                                                 \
    }

// Each test makes a fixture of its own, so none depends on the rows or generator values another
// left behind; that is why fixed ids such as 1 and 2 can be expected. Slots ending in _data fill
// the table from which Qt Test runs the slot of the same name once per row. Most bodies are
// function try blocks: by the time the handler reports the driver's message, the test's handles
// have already been destroyed.
class TstFbClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void connectsAndDisconnects();
    // A copied Database is a second handle on the same attachment, not a second attachment:
    // disconnecting either one closes both. Tests that need two attachments therefore ask the
    // fixture for another Database and connect that.
    void copiesShareOneAttachment();
    // Checks what an error from the driver carries: a message naming the file, the layer's call as
    // its context, the SQL code and an engine code. The handle must stay unconnected after the
    // failure.
    void missingDatabaseThrowsTheDriversMessage();
    void wrongPasswordThrowsTheDriversMessage();
    void lostAttachmentReportsNotConnected();

    // The same insert ends both ways: one row is left after the commit, none after the rollback.
    void commitKeepsAndRollbackDropsTheRows_data();
    void commitKeepsAndRollbackDropsTheRows();
    // Covers the two ways a transaction ends without being told to: its last handle goes out of
    // scope, or its database is disconnected. Both must drop the uncommitted row, and the handles
    // that survive a disconnect must work again after a connect.
    void destroyedOrDisconnectedTransactionsRollBack();
    // The enum travels through the data table as an int, which Qt Test can store without
    // registering a type, and is cast back where the reader is made.
    void isolationDecidesWhatAnUncommittedChangeDoes_data();
    void isolationDecidesWhatAnUncommittedChangeDoes();
    // The write must be refused by the engine, which a non-zero engine code shows; errors the
    // layer raises by itself carry 0, as conversionsThatMakeNoSenseAreRefused checks.
    void readOnlyTransactionRefusesWrites();
    // Every misuse here must end in an IBPP::Exception: a transaction not started, one belonging
    // to another database, one already over, and handles that were made empty.
    void statementNeedsAStartedTransactionOfItsDatabase();

    void textsRoundTripInWin1251_data();
    void textsRoundTripInWin1251();
    // An overlong text must fail as a whole rather than be cut to fit and stored.
    void textLongerThanTheColumnIsRefused();
    void nullsBindAndReadAsNull_data();
    void nullsBindAndReadAsNull();
    void integersRoundTrip_data();
    void integersRoundTrip();
    void fractionsAndScaledNumbersRoundTrip_data();
    void fractionsAndScaledNumbersRoundTrip();
    // A number that does not fit the caller's int must throw instead of wrapping or being cut, and
    // must leave the caller's variable as it was.
    void integerOutOfRangeIsRefused();
    void columnsDescribeTheirTypes_data();
    void columnsDescribeTheirTypes();
    void timestampsKeepTheirMilliseconds_data();
    void timestampsKeepTheirMilliseconds();
    void datesAndTimesRoundTrip_data();
    void datesAndTimesRoundTrip();
    // Firebird keeps times in ten-thousandths of a second, one digit finer than QTime, so
    // IBPP::Time has to carry the extra digit that a trip through QTime loses.
    void timesKeepTenThousandthsOfASecond();
    // Dates written with dots are read day first, whether they stand in the SQL text or are bound
    // as a text parameter to a timestamp column.
    void timestampColumnsTakeDayFirstText();
    void conversionsThatMakeNoSenseAreRefused_data();
    void conversionsThatMakeNoSenseAreRefused();

    // Looks columns up by position, by alias and by own name, in any letter case, and pins which
    // one wins when an alias equals another column's name.
    void readsColumnsByNameOrPosition();
    // A cursor can be closed early or run again while still open; in both cases the next execute
    // starts from the first row and needs no new prepare.
    void closedCursorRunsAgainFromTheStart();
    // Ending the transaction ends the open cursor but not the prepared statement, which runs again
    // as soon as the transaction has been started anew.
    void cursorEndsWithItsTransaction();
    // A row is current only between a successful fetch and the next one. Before the first fetch
    // and after the last, get must throw rather than hand out stale or empty data.
    void readingWithoutACurrentRowIsRefused();
    // Bindings outlive an execute, so a caller need set only the parameters that change between
    // runs.
    void preparedStatementRunsAgainWithItsParameters();
    // Parameters count from 1, and all of them must be bound before execute. The layer must name
    // the missing one and refuse positions the statement does not have.
    void unboundOrUnknownParameterIsRefused();
    // Generator values are taken outside transaction control: each execute of the select takes a
    // new number, and no rollback returns it.
    void generatorsHandOutNextValues();
    // An INSERT with RETURNING has its row ready after execute, with no cursor to fetch from. The
    // other tests use this to learn the id of the row they have just written.
    void insertReturningGivesItsRowAtOnce();
};

// Qt Test calls this once before all other slots; a failure or skip raised here keeps the tests
// from running at all.
void TstFbClient::initTestCase()
{
    WEM_FB_INIT_TEST_CASE();
}

// Walks one handle through its whole life: unconnected as the fixture hands it out, connected,
// closed, closed again and connected anew. The fixture's database is also checked for the dialect
// and character set that the text and number tests build on.
void TstFbClient::connectsAndDisconnects()
try {
    FbTestDb fixture({itemsSchema()});
    QVERIFY2(fixture.isValid(), fixture.errorText().toUtf8().constData());
    IBPP::Database database = fixture.database();
    QVERIFY(!database.isNull());
    QVERIFY(!database.connected());
    database.connect();
    QVERIFY(database.connected());
    QCOMPARE(database.dialect(), 3);
    QCOMPARE(database.charSet(), QStringLiteral("WIN1251"));
    QCOMPARE(countItems(database), 0);
    database.disconnect();
    QVERIFY(!database.connected());
    // Closing a closed database must do nothing; a throw would end in the handler and fail the
    // test. The same handle must then be able to connect again.
    database.disconnect();
    database.connect();
    QVERIFY(database.connected());
    // An empty handle may be asked for its state without harm, whereas connect() on it throws, as
    // statementNeedsAStartedTransactionOfItsDatabase checks.
    QVERIFY(IBPP::Database().isNull());
    QVERIFY(!IBPP::Database().connected());
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::copiesShareOneAttachment()
try {
    OPEN_ITEMS_DATABASE(database);
    IBPP::Database copy = database;
    QVERIFY(copy.connected());
    copy.disconnect();
    QVERIFY(!database.connected());
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::missingDatabaseThrowsTheDriversMessage()
{
    FbTestDb fixture({itemsSchema()});
    QVERIFY2(fixture.isValid(), fixture.errorText().toUtf8().constData());
    // The path lies in the fixture's own directory, so only the file is missing and the error must
    // be about it and not about the directory.
    const QString missing = QFileInfo(fixture.path()).absolutePath() + QStringLiteral("/missing.fdb");
    IBPP::Database database(fixture.host(), missing, fixture.user(), fixture.password(), QString(),
                            QStringLiteral("WIN1251"));
    // The exception is expected here, so it is caught on the spot to look inside it. QFAIL leaves
    // the test at once if connect succeeds.
    try {
        database.connect();
        QFAIL("connected to a database that does not exist");
    } catch (const IBPP::Exception &e) {
        QVERIFY2(e.message().contains(missing), e.what());
        QCOMPARE(e.context(), QStringLiteral("Database::connect"));
        QCOMPARE(e.sqlCode(), -902);
        QVERIFY(e.engineCode() != 0);
    }
    QVERIFY(!database.connected());
}

// A refused login must bring the server's own words about user name and password without giving
// the password away.
void TstFbClient::wrongPasswordThrowsTheDriversMessage()
{
    if (!FbTestDb::serverRun())
        QSKIP("the embedded engine checks no password");
    FbTestDb fixture({itemsSchema()});
    QVERIFY2(fixture.isValid(), fixture.errorText().toUtf8().constData());
    // The wrong password is the right one with a letter added, so looking for the right one in the
    // message below would find either of them.
    IBPP::Database database(fixture.host(), fixture.path(), fixture.user(), fixture.password() + QStringLiteral("x"),
                            QString(), QStringLiteral("WIN1251"));
    try {
        database.connect();
        QFAIL("connected with a wrong password");
    } catch (const IBPP::Exception &e) {
        QVERIFY2(e.message().contains(QStringLiteral("user name and password")), e.what());
        QVERIFY2(!e.message().contains(fixture.password()), "the password shows in the message");
    }
    QVERIFY(!database.connected());
}

// One attachment is ended from outside by a second one. The handle of the lost one must survive
// the clean-up, report the loss on its next use, then say it is not connected, and be able to
// connect again.
void TstFbClient::lostAttachmentReportsNotConnected()
try {
    OPEN_ITEMS_DATABASE(database);
    int attachmentId = 0;
    {
        IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
        transaction.start();
        IBPP::Statement statement(database, transaction);
        // CURRENT_CONNECTION is the number of the attachment that asks, so it must be read through
        // `database` itself, before the loss.
        statement.execute(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
        QVERIFY(statement.fetch());
        statement.get(1, attachmentId);
        transaction.commit();
    }
    // Started before the loss on purpose: the rollback below then has a transaction to end whose
    // attachment is gone.
    IBPP::Transaction open(database);
    open.start();
    IBPP::Database other = fixture.database();
    other.connect();
    {
        IBPP::Transaction transaction(other);
        transaction.start();
        IBPP::Statement statement(other, transaction);
        // Deleting an attachment's row from this monitoring table makes Firebird shut that
        // attachment down. It takes a second attachment, because the first one is the victim.
        statement.prepare(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?"));
        statement.set(1, attachmentId);
        statement.execute();
        transaction.commit();
    }
    // Cleaning up after the loss must not throw in its turn.
    open.rollback();
    QVERIFY(!open.started());
    // Order matters: countItems tries to work on the dead attachment and must throw, and only then
    // is connected() asked. The test does not claim that the handle notices the loss before a call
    // has failed.
    QVERIFY_EXCEPTION_THROWN(countItems(database), IBPP::Exception);
    QVERIFY(!database.connected());
    database.connect();
    QCOMPARE(countItems(database), 0);
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::commitKeepsAndRollbackDropsTheRows_data()
{
    QTest::addColumn<bool>("commit");
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("commit") << true << 1;
    QTest::newRow("rollback") << false << 0;
}

// Follows started() through a transaction's life and counts the rows from outside once it is over.
void TstFbClient::commitKeepsAndRollbackDropsTheRows()
try {
    QFETCH(bool, commit);
    QFETCH(int, rowsAfter);
    OPEN_ITEMS_DATABASE(database);
    IBPP::Transaction transaction(database, IBPP::AccessMode::Write, IBPP::Isolation::ReadCommittedNoRecordVersion,
                                  IBPP::LockResolution::NoWait);
    QVERIFY(!transaction.started());
    transaction.start();
    QVERIFY(transaction.started());
    IBPP::Statement statement(database, transaction);
    statement.execute(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES ('one')"));
    if (commit)
        transaction.commit();
    else
        transaction.rollback();
    QVERIFY(!transaction.started());
    QCOMPARE(countItems(database), rowsAfter);
    // With no transaction running, commit is an error because there is nothing to keep, while
    // rollback does nothing. Clean-up code can thus call rollback without asking first.
    QVERIFY_EXCEPTION_THROWN(transaction.commit(), IBPP::Exception);
    transaction.rollback();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::destroyedOrDisconnectedTransactionsRollBack()
try {
    OPEN_ITEMS_DATABASE(database);
    {
        // The inner block destroys the transaction before the rows are counted; nothing else ends
        // it.
        IBPP::Transaction transaction(database);
        transaction.start();
        IBPP::Statement statement(database, transaction);
        statement.execute(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES ('dropped with the handle')"));
    }
    QCOMPARE(countItems(database), 0);

    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.execute(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES ('dropped with the attachment')"));
    // Disconnecting rolls back the open transaction and must also reset its handle, or started()
    // would go on answering true for a transaction that no longer exists.
    database.disconnect();
    QVERIFY(!transaction.started());
    database.connect();
    QCOMPARE(countItems(database), 0);
    // Transaction and statement are the same objects as before the disconnect. Of the three
    // inserts only this one is committed, so the count is 1.
    transaction.start();
    statement.execute(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES ('kept')"));
    transaction.commit();
    QCOMPARE(countItems(database), 1);
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::isolationDecidesWhatAnUncommittedChangeDoes_data()
{
    QTest::addColumn<int>("isolation");
    QTest::addColumn<bool>("conflict");
    QTest::newRow("read committed without record versions: conflict at once")
        << int(IBPP::Isolation::ReadCommittedNoRecordVersion) << true;
    QTest::newRow("read committed with record versions: last committed value")
        << int(IBPP::Isolation::ReadCommittedRecordVersion) << false;
    QTest::newRow("concurrency: the snapshot's value") << int(IBPP::Isolation::Concurrency) << false;
}

// A writer on its own attachment changes INTV from 1 to 2 and does not commit. Depending on its
// isolation the reader either gets a conflict or the committed 1, never the 2. Once the writer has
// committed, a new reader transaction must see 2 under each of the three isolations.
void TstFbClient::isolationDecidesWhatAnUncommittedChangeDoes()
try {
    QFETCH(int, isolation);
    QFETCH(bool, conflict);
    OPEN_ITEMS_DATABASE(database);
    run(database, QStringLiteral("INSERT INTO ITEMS (ID, INTV) VALUES (1, 1)"));

    IBPP::Database writerDb = fixture.database();
    writerDb.connect();
    IBPP::Transaction writer(writerDb);
    writer.start();
    IBPP::Statement change(writerDb, writer);
    change.execute(QStringLiteral("UPDATE ITEMS SET INTV = 2 WHERE ID = 1"));

    // NoWait is essential: writer and reader live in one thread, so a reader waiting for the
    // writer's lock would wait for a commit that can only come after it.
    IBPP::Transaction reader(database, IBPP::AccessMode::Read, IBPP::Isolation(isolation),
                             IBPP::LockResolution::NoWait);
    reader.start();
    IBPP::Statement read(database, reader);
    int value = 0;
    // The conflict may show at execute or at fetch, so both stand inside the try. The handler
    // accepts the exception only for the row that expects a conflict.
    try {
        read.execute(QStringLiteral("SELECT INTV FROM ITEMS WHERE ID = 1"));
        QVERIFY(read.fetch());
        read.get(1, value);
        QVERIFY2(!conflict, "read a row that another transaction is changing");
        QCOMPARE(value, 1);
    } catch (const IBPP::Exception &e) {
        QVERIFY2(conflict, e.what());
        QVERIFY(!e.message().isEmpty());
    }
    // The reader must end whether it read or failed. A concurrency transaction would otherwise
    // keep its old snapshot and go on seeing 1 after the writer's commit.
    reader.rollback();

    writer.commit();
    reader.start();
    read.execute(QStringLiteral("SELECT INTV FROM ITEMS WHERE ID = 1"));
    QVERIFY(read.fetch());
    read.get(1, value);
    QCOMPARE(value, 2);
    reader.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::readOnlyTransactionRefusesWrites()
try {
    OPEN_ITEMS_DATABASE(database);
    IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    try {
        statement.execute(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES ('x')"));
        QFAIL("a read-only transaction wrote a row");
    } catch (const IBPP::Exception &e) {
        QVERIFY(e.engineCode() != 0);
        QVERIFY(!e.message().isEmpty());
    }
    transaction.rollback();
    QCOMPARE(countItems(database), 0);
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::statementNeedsAStartedTransactionOfItsDatabase()
try {
    OPEN_ITEMS_DATABASE(database);
    IBPP::Transaction transaction(database);
    IBPP::Statement statement(database, transaction);
    QVERIFY_EXCEPTION_THROWN(statement.prepare(QStringLiteral("SELECT ID FROM ITEMS")), IBPP::Exception);

    // `other` is a handle apart from `database`, although both lead to the same file. Pairing it
    // with the first one's transaction must fail in the constructor already, before any SQL is
    // given.
    IBPP::Database other = fixture.database();
    QVERIFY_EXCEPTION_THROWN(IBPP::Statement(other, transaction), IBPP::Exception);
    QVERIFY_EXCEPTION_THROWN(IBPP::Statement().execute(), IBPP::Exception);
    QVERIFY_EXCEPTION_THROWN(IBPP::Transaction().start(), IBPP::Exception);
    QVERIFY_EXCEPTION_THROWN(IBPP::Database().connect(), IBPP::Exception);

    // Once started, the transaction lets the same prepare through. After the commit neither the
    // prepared select nor a new text may run until it is started again.
    transaction.start();
    statement.prepare(QStringLiteral("SELECT ID FROM ITEMS"));
    transaction.commit();
    QVERIFY_EXCEPTION_THROWN(statement.execute(), IBPP::Exception);
    QVERIFY_EXCEPTION_THROWN(statement.execute(QStringLiteral("COMMIT")), IBPP::Exception);
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::textsRoundTripInWin1251_data()
{
    // `readBack` is a column of its own because a fixed width column returns more than was
    // written.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");
    const QString cyrillic = QStringLiteral("Пуск конвейера №1 — ёЁ ЖЩЪ «склад»");
    QTest::newRow("cyrillic") << "NAME" << cyrillic << cyrillic;
    // Quotes, a semicolon and a comment mark would break a statement built by pasting; as a bound
    // parameter they are plain characters.
    const QString apostrophes = QStringLiteral("O'Brien's ''quoted'' ' ; --");
    QTest::newRow("apostrophes") << "NAME" << apostrophes << apostrophes;
    const QString long200 = QString(200, QChar(0x0416)); // Ж: 200 bytes in WIN1251
    QTest::newRow("200 characters") << "NAME" << long200 << long200;
    // QString("") is empty but not null. Comparing texts cannot tell the two apart in Qt, so the
    // isNull check in the test is what proves this row.
    QTest::newRow("empty text is no null") << "NAME" << QString("") << QString("");
    QTest::newRow("trailing blanks stay") << "NAME" << "ab  " << "ab  ";
    // CODE is four characters wide: the two letters written come back followed by two blanks, four
    // bytes in all.
    QTest::newRow("fixed width text comes padded") << "CODE" << QStringLiteral("Ая") << QStringLiteral("Ая  ");
}

// Writes the text as a parameter, finds the row again by the same text, and compares both the
// characters and the number of bytes stored.
void TstFbClient::textsRoundTripInWin1251()
try {
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    OPEN_ITEMS_DATABASE(database);
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.prepare(QStringLiteral("INSERT INTO ITEMS (%1) VALUES (?) RETURNING ID").arg(column));
    statement.set(1, text);
    statement.execute();
    int id = 0;
    QVERIFY(statement.get(1, id));

    // One arg() call fills every %1 in the text. For CODE the search still finds its row, as SQL
    // comparison disregards the blanks that pad the shorter side.
    statement.prepare(QStringLiteral("SELECT %1, OCTET_LENGTH(%1), ID FROM ITEMS WHERE %1 = ?").arg(column));
    statement.set(1, text);
    statement.execute();
    QVERIFY2(statement.fetch(), "the text bound as a parameter does not find its own row");
    // A get that reports success but writes nothing would leave "unset" behind and be caught, even
    // where the expected text is empty.
    QString value = QStringLiteral("unset");
    QVERIFY(statement.get(1, value));
    QVERIFY(!statement.isNull(1));
    QCOMPARE(value, readBack);
    int bytes = -1;
    statement.get(2, bytes);
    // WIN1251 takes one byte per character, so the 200 letters must count 200 bytes; stored as
    // UTF-8 they would count 400.
    QCOMPARE(bytes, toCp1251(readBack).size());
    int foundId = 0;
    statement.get(3, foundId);
    QCOMPARE(foundId, id);
    QVERIFY(!statement.fetch());
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::textLongerThanTheColumnIsRefused()
try {
    OPEN_ITEMS_DATABASE(database);
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.prepare(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES (?)"));
    // NAME holds 255 characters, so 256 is the shortest text that is too long. Binding it must
    // succeed; the refusal comes only from execute, inside the try.
    statement.set(1, QString(256, QLatin1Char('x')));
    try {
        statement.execute();
        QFAIL("a text longer than its column was stored");
    } catch (const IBPP::Exception &e) {
        QVERIFY2(e.message().contains(QStringLiteral("truncation")), e.what());
    }
    transaction.rollback();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::nullsBindAndReadAsNull_data()
{
    QTest::addColumn<QString>("column");
    for (const char *column : {"NAME", "CODE", "SMALLV", "INTV", "BIGV", "FLOATV", "DOUBLEV", "NUMERICV", "DECIMALV",
                               "DATEV", "TIMEV", "STAMPV"})
        QTest::newRow(column) << QString::fromLatin1(column);
}

// Reading a null must return false and leave the caller's variable untouched, for every type of
// column. Callers can therefore preset a default and ignore the result.
void TstFbClient::nullsBindAndReadAsNull()
try {
    QFETCH(QString, column);
    OPEN_ITEMS_DATABASE(database);
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    // A value first, then null: the null must win.
    statement.prepare(QStringLiteral("INSERT INTO ITEMS (%1) VALUES (?)").arg(column));
    // The text "1" is no date, but it is never sent: setNull replaces the binding before execute,
    // for the date columns too.
    statement.set(1, QStringLiteral("1"));
    statement.setNull(1);
    statement.execute();

    statement.prepare(QStringLiteral("SELECT %1 FROM ITEMS WHERE %1 IS NULL").arg(column));
    statement.execute();
    QVERIFY(statement.fetch());
    QVERIFY(statement.isNull(1));
    QVERIFY(statement.isNull(column));
    // Picks a variable of the type that fits the column. Each case presets a value no null should
    // overwrite, and the default branch fails for a column type that has no case yet.
    switch (statement.columnType(1)) {
    case ColumnType::String: {
        QString value = QStringLiteral("unchanged");
        QVERIFY(!statement.get(column, value));
        QCOMPARE(value, QStringLiteral("unchanged"));
        break;
    }
    // DECIMALV arrives here and NUMERICV in the Largeint case, because scaled numbers are stored
    // as integers with a scale.
    case ColumnType::Smallint:
    case ColumnType::Integer: {
        int value = 77;
        QVERIFY(!statement.get(column, value));
        QCOMPARE(value, 77);
        break;
    }
    case ColumnType::Largeint: {
        qint64 value = 77;
        QVERIFY(!statement.get(column, value));
        QCOMPARE(value, qint64(77));
        break;
    }
    case ColumnType::Float:
    case ColumnType::Double: {
        double value = 7.5;
        QVERIFY(!statement.get(column, value));
        QCOMPARE(value, 7.5);
        break;
    }
    case ColumnType::Date: {
        IBPP::Date value(2001, 2, 3);
        QVERIFY(!statement.get(column, value));
        QCOMPARE(value.toQDate(), QDate(2001, 2, 3));
        break;
    }
    case ColumnType::Time: {
        IBPP::Time value(4, 5, 6);
        QVERIFY(!statement.get(column, value));
        QCOMPARE(value.toQTime(), QTime(4, 5, 6));
        break;
    }
    case ColumnType::Timestamp: {
        IBPP::Timestamp value(IBPP::Date(2001, 2, 3), IBPP::Time(4, 5, 6));
        QVERIFY(!statement.get(column, value));
        QCOMPARE(value.toQDateTime(), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
        break;
    }
    default:
        QFAIL("unexpected column type");
    }
    QVERIFY(!statement.fetch());
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::integersRoundTrip_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<qint64>("value");
    QTest::newRow("smallint lowest") << "SMALLV" << qint64(-32768);
    QTest::newRow("integer highest") << "INTV" << qint64(std::numeric_limits<int>::max());
    QTest::newRow("integer lowest") << "INTV" << qint64(std::numeric_limits<int>::min());
    // This is 2^53 + 1. A double would round it to 9007199254740992, so the row fails if the value
    // passes through floating point anywhere on its way.
    QTest::newRow("bigint beyond a double's integers") << "BIGV" << qint64(9007199254740993LL);
    QTest::newRow("bigint lowest") << "BIGV" << std::numeric_limits<qint64>::min();
    // Small enough for an int, so it is bound and read through the int overloads although its
    // column is 64 bits wide.
    QTest::newRow("bigint small enough for an int") << "BIGV" << qint64(-5);
}

// Checks the write by the server's own text and the read separately, so two errors that cancel
// each other out cannot pass unseen.
void TstFbClient::integersRoundTrip()
try {
    QFETCH(QString, column);
    QFETCH(qint64, value);
    // Chooses the overload of set, and later whether an int read is tried as well. Values beyond
    // int are read only as qint64, since an int read of them must throw.
    const bool fitsInt = value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    OPEN_ITEMS_DATABASE(database);
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.prepare(QStringLiteral("INSERT INTO ITEMS (%1) VALUES (?) RETURNING ID").arg(column));
    if (fitsInt)
        statement.set(1, int(value));
    else
        statement.set(1, value);
    statement.execute();
    int id = 0;
    statement.get(1, id);
    QCOMPARE(serverText(statement, column, id), QString::number(value));

    statement.prepare(QStringLiteral("SELECT %1 FROM ITEMS").arg(column));
    statement.execute();
    QVERIFY(statement.fetch());
    qint64 wide = 0;
    QVERIFY(statement.get(1, wide));
    QCOMPARE(wide, value);
    if (fitsInt) {
        int narrow = 0;
        QVERIFY(statement.get(column, narrow));
        QCOMPARE(qint64(narrow), value);
    }
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::fractionsAndScaledNumbersRoundTrip_data()
{
    // `asInt` is what an int read must give: rounded to the nearest, not cut. So 1.5 gives 2,
    // 12345.67 gives 12346 and 1.234 gives 1.
    QTest::addColumn<QString>("column");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("asInt");
    QTest::newRow("double") << "DOUBLEV" << 3.14159265358979 << "3.14159265358979" << 3;
    QTest::newRow("float") << "FLOATV" << 1.5 << "1.5" << 2;
    QTest::newRow("numeric(15,2)") << "NUMERICV" << 12345.67 << "12345.67" << 12346;
    // -2.5 lies midway between -2 and -3 and must give -3; cutting the fraction, or rounding
    // halves up, would give -2.
    QTest::newRow("numeric, negative half rounds away from zero") << "NUMERICV" << -2.5 << "-2.50" << -3;
    QTest::newRow("decimal(9,3)") << "DECIMALV" << 1.234 << "1.234" << 1;
}

void TstFbClient::fractionsAndScaledNumbersRoundTrip()
try {
    QFETCH(QString, column);
    QFETCH(double, value);
    QFETCH(QString, stored);
    QFETCH(int, asInt);
    OPEN_ITEMS_DATABASE(database);
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.prepare(QStringLiteral("INSERT INTO ITEMS (%1) VALUES (?) RETURNING ID").arg(column));
    statement.set(1, value);
    statement.execute();
    int id = 0;
    statement.get(1, id);
    // Compared as numbers, because the server may write a different count of digits than the
    // table: "1.5" and "1.500000" are the same value.
    QCOMPARE(serverText(statement, column, id).toDouble(), stored.toDouble());

    statement.prepare(QStringLiteral("SELECT %1 FROM ITEMS").arg(column));
    statement.execute();
    QVERIFY(statement.fetch());
    double real = 0;
    QVERIFY(statement.get(1, real));
    // QCOMPARE lets doubles differ by a tiny relative amount, so the last bits lost in scaling a
    // NUMERIC to and fro do not fail the test.
    QCOMPARE(real, value);
    float single = 0;
    QVERIFY(statement.get(1, single));
    QCOMPARE(single, float(value));
    int integer = 0;
    QVERIFY(statement.get(1, integer));
    QCOMPARE(integer, asInt);
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::integerOutOfRangeIsRefused()
try {
    OPEN_ITEMS_DATABASE(database);
    // 1099511627776 is 2^40: too large for an int, well within a qint64. 1e300 is beyond either of
    // them.
    run(database, QStringLiteral("INSERT INTO ITEMS (BIGV, DOUBLEV) VALUES (1099511627776, 1e300)"));
    IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.execute(QStringLiteral("SELECT BIGV, DOUBLEV FROM ITEMS"));
    QVERIFY(statement.fetch());
    int value = 5;
    QVERIFY_EXCEPTION_THROWN(statement.get(1, value), IBPP::Exception);
    QVERIFY_EXCEPTION_THROWN(statement.get(2, value), IBPP::Exception);
    QCOMPARE(value, 5);
    // The refused reads must not spoil the current row: the same column is read again here, this
    // time into a type that holds it.
    qint64 wide = 0;
    statement.get(1, wide);
    QCOMPARE(wide, Q_INT64_C(1099511627776));
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::columnsDescribeTheirTypes_data()
{
    // Size is in bytes for the binary types and the declared length for the two text columns.
    // Scale is a power of ten: with -2, the number 12345.67 is held as the integer 1234567.
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("size");
    QTest::newRow("varchar") << "NAME" << int(ColumnType::String) << 0 << 255;
    QTest::newRow("char") << "CODE" << int(ColumnType::String) << 0 << 4;
    QTest::newRow("smallint") << "SMALLV" << int(ColumnType::Smallint) << 0 << 2;
    QTest::newRow("integer") << "INTV" << int(ColumnType::Integer) << 0 << 4;
    QTest::newRow("bigint") << "BIGV" << int(ColumnType::Largeint) << 0 << 8;
    QTest::newRow("float") << "FLOATV" << int(ColumnType::Float) << 0 << 4;
    QTest::newRow("double") << "DOUBLEV" << int(ColumnType::Double) << 0 << 8;
    // NUMERIC(15,2) needs a 64-bit integer while DECIMAL(9,3) below fits 32 bits, so the two
    // report different types besides their scales.
    QTest::newRow("numeric(15,2)") << "NUMERICV" << int(ColumnType::Largeint) << -2 << 8;
    QTest::newRow("decimal(9,3)") << "DECIMALV" << int(ColumnType::Integer) << -3 << 4;
    QTest::newRow("date") << "DATEV" << int(ColumnType::Date) << 0 << 4;
    QTest::newRow("time") << "TIMEV" << int(ColumnType::Time) << 0 << 4;
    QTest::newRow("timestamp") << "STAMPV" << int(ColumnType::Timestamp) << 0 << 8;
}

void TstFbClient::columnsDescribeTheirTypes()
try {
    QFETCH(QString, column);
    QFETCH(int, type);
    QFETCH(int, scale);
    QFETCH(int, size);
    OPEN_ITEMS_DATABASE(database);
    IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    // Preparing is enough to describe the columns; nothing is executed. The aliased ID in front
    // puts the tested column at position 2 and gives one column whose name and alias differ.
    statement.prepare(QStringLiteral("SELECT ID AS KEY_, %1 FROM ITEMS").arg(column));
    QCOMPARE(statement.columns(), 2);
    QCOMPARE(statement.parameters(), 0);
    QCOMPARE(int(statement.columnType(2)), type);
    QCOMPARE(statement.columnScale(2), scale);
    QCOMPARE(statement.columnSize(2), size);
    QCOMPARE(statement.columnName(2), column);
    QCOMPARE(statement.columnAlias(2), column);
    QCOMPARE(statement.columnTable(2), QStringLiteral("ITEMS"));
    QCOMPARE(statement.columnName(1), QStringLiteral("ID"));
    QCOMPARE(statement.columnAlias(1), QStringLiteral("KEY_"));
    // Positions run from 1 to columns(), here 2, so both neighbours of that range must throw.
    QVERIFY_EXCEPTION_THROWN(statement.columnType(3), IBPP::Exception);
    QVERIFY_EXCEPTION_THROWN(statement.columnType(0), IBPP::Exception);
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::timestampsKeepTheirMilliseconds_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("stored");
    // The server writes four decimals, so 123 milliseconds must show as .1230.
    QTest::newRow("milliseconds") << QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 123)) << "2024-03-05 07:08:09.1230";
    QTest::newRow("midnight") << QDateTime(QDate(2024, 1, 1), QTime(0, 0)) << "2024-01-01 00:00:00.0000";
    QTest::newRow("last millisecond of a year") << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999))
                                                << "1999-12-31 23:59:59.9990";
    QTest::newRow("leap day") << QDateTime(QDate(2024, 2, 29), QTime(12, 0, 0, 500)) << "2024-02-29 12:00:00.5000";
    QTest::newRow("Firebird's day zero") << QDateTime(QDate(1858, 11, 17), QTime(0, 0)) << "1858-11-17 00:00:00.0000";
    // Dates before day zero have a negative day number, while the time of day still counts forward
    // from midnight. Mixing the two up would shift the date or the time.
    QTest::newRow("before day zero") << QDateTime(QDate(1800, 2, 3), QTime(4, 5, 6, 7)) << "1800-02-03 04:05:06.0070";
}

// Writes a timestamp, checks the server's text of it, finds the row by an equal bound timestamp,
// then reads the one column in three ways.
void TstFbClient::timestampsKeepTheirMilliseconds()
try {
    QFETCH(QDateTime, value);
    QFETCH(QString, stored);
    OPEN_ITEMS_DATABASE(database);
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.prepare(QStringLiteral("INSERT INTO ITEMS (STAMPV) VALUES (?) RETURNING ID"));
    statement.set(1, IBPP::Timestamp::fromQDateTime(value));
    statement.execute();
    int id = 0;
    statement.get(1, id);
    QCOMPARE(serverText(statement, QStringLiteral("STAMPV"), id), stored);

    statement.prepare(QStringLiteral("SELECT STAMPV FROM ITEMS WHERE STAMPV = ?"));
    statement.set(1, IBPP::Timestamp::fromQDateTime(value));
    statement.execute();
    QVERIFY(statement.fetch());
    IBPP::Timestamp timestamp;
    QVERIFY(statement.get(1, timestamp));
    QCOMPARE(timestamp.toQDateTime(), value);
    // A timestamp may be read as its date or its time alone. The reverse has limits: a DATE column
    // read as a time is refused, as conversionsThatMakeNoSenseAreRefused shows.
    IBPP::Date date;
    QVERIFY(statement.get(1, date));
    QCOMPARE(date.toQDate(), value.date());
    IBPP::Time time;
    QVERIFY(statement.get(1, time));
    QCOMPARE(time.toQTime(), value.time());
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::datesAndTimesRoundTrip_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("storedDate");
    QTest::addColumn<QString>("storedTime");
    // The first and last rows are the ends of Firebird's date range, years 1 to 9999.
    QTest::newRow("first day, midnight") << QDate(1, 1, 1) << QTime(0, 0) << "0001-01-01" << "00:00:00.0000";
    QTest::newRow("last day, last millisecond") << QDate(9999, 12, 31) << QTime(23, 59, 59, 999) << "9999-12-31"
                                                << "23:59:59.9990";
    QTest::newRow("leap day") << QDate(2024, 2, 29) << QTime(12, 34, 56, 789) << "2024-02-29" << "12:34:56.7890";
}

void TstFbClient::datesAndTimesRoundTrip()
try {
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QString, storedDate);
    QFETCH(QString, storedTime);
    OPEN_ITEMS_DATABASE(database);
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.prepare(QStringLiteral("INSERT INTO ITEMS (DATEV, TIMEV) VALUES (?, ?) RETURNING ID"));
    statement.set(1, IBPP::Date::fromQDate(date));
    statement.set(2, IBPP::Time::fromQTime(time));
    statement.execute();
    int id = 0;
    statement.get(1, id);
    QCOMPARE(serverText(statement, QStringLiteral("DATEV"), id), storedDate);
    QCOMPARE(serverText(statement, QStringLiteral("TIMEV"), id), storedTime);

    statement.execute(QStringLiteral("SELECT DATEV, TIMEV FROM ITEMS"));
    QVERIFY(statement.fetch());
    IBPP::Date readDate;
    QVERIFY(statement.get(QStringLiteral("DATEV"), readDate));
    QCOMPARE(readDate.toQDate(), date);
    QCOMPARE(readDate.year(), date.year());
    IBPP::Time readTime;
    QVERIFY(statement.get(QStringLiteral("TIMEV"), readTime));
    QCOMPARE(readTime.toQTime(), time);
    // A DATE column read as a timestamp must come with its time set to midnight, not with whatever
    // the variable held.
    IBPP::Timestamp midnight;
    QVERIFY(statement.get(QStringLiteral("DATEV"), midnight));
    QCOMPARE(midnight.toQDateTime(), QDateTime(date, QTime(0, 0)));
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::timesKeepTenThousandthsOfASecond()
try {
    OPEN_ITEMS_DATABASE(database);
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.prepare(QStringLiteral("INSERT INTO ITEMS (TIMEV) VALUES (?) RETURNING ID"));
    // The fourth argument counts ten-thousandths of a second, so 4567 means 0.4567 s.
    statement.set(1, IBPP::Time(1, 2, 3, 4567));
    statement.execute();
    int id = 0;
    statement.get(1, id);
    QCOMPARE(serverText(statement, QStringLiteral("TIMEV"), id), QStringLiteral("01:02:03.4567"));
    statement.execute(QStringLiteral("SELECT TIMEV FROM ITEMS"));
    QVERIFY(statement.fetch());
    IBPP::Time time;
    statement.get(1, time);
    QCOMPARE(time, IBPP::Time(1, 2, 3, 4567));
    // 0.4567 s is 456.7 ms; the conversion to QTime drops the last digit and does not round up to
    // 457.
    QCOMPARE(time.toQTime(), QTime(1, 2, 3, 456));
    QVERIFY_EXCEPTION_THROWN(statement.set(1, IBPP::Time(24, 0, 0)), IBPP::Exception);
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::timestampColumnsTakeDayFirstText()
try {
    OPEN_ITEMS_DATABASE(database);
    // 05.03 would also be a valid date month first, so this row proves the order: it must be 5
    // March, not 3 May. Here the server converts a literal; the second row sends its text as a
    // parameter.
    run(database, QStringLiteral("INSERT INTO ITEMS (ID, STAMPV) VALUES (1, '05.03.2024 07:08:09')"));
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.prepare(QStringLiteral("INSERT INTO ITEMS (ID, STAMPV) VALUES (2, ?)"));
    statement.set(1, QStringLiteral("31.12.2023 23:59:58"));
    statement.execute();
    statement.execute(QStringLiteral("SELECT STAMPV FROM ITEMS ORDER BY ID"));
    IBPP::Timestamp timestamp;
    QVERIFY(statement.fetch());
    statement.get(1, timestamp);
    QCOMPARE(timestamp.toQDateTime(), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    QVERIFY(statement.fetch());
    statement.get(1, timestamp);
    QCOMPARE(timestamp.toQDateTime(), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)));
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::conversionsThatMakeNoSenseAreRefused_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("target");
    QTest::newRow("text as number") << "NAME" << "int";
    QTest::newRow("text as date") << "NAME" << "date";
    QTest::newRow("number as text") << "INTV" << "text";
    QTest::newRow("date as time") << "DATEV" << "time";
    QTest::newRow("time as date") << "TIMEV" << "date";
    QTest::newRow("timestamp as number") << "STAMPV" << "double";
}

// Asks for each column through the overload that `target` names. The refusal must come from the
// layer and name the column, so that a caller can find the faulty read.
void TstFbClient::conversionsThatMakeNoSenseAreRefused()
try {
    QFETCH(QString, column);
    QFETCH(QString, target);
    OPEN_ITEMS_DATABASE(database);
    // NAME holds "12", which could be parsed as a number. The int read must be refused all the
    // same, so the rule goes by the column's type and not by its content.
    run(database, QStringLiteral("INSERT INTO ITEMS (NAME, INTV, DATEV, TIMEV, STAMPV) "
                                 "VALUES ('12', 12, '2024-01-02', '03:04:05', '2024-01-02 03:04:05')"));
    IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.execute(QStringLiteral("SELECT %1 FROM ITEMS").arg(column));
    QVERIFY(statement.fetch());
    try {
        if (target == QLatin1String("int")) {
            int value;
            statement.get(1, value);
        } else if (target == QLatin1String("double")) {
            double value;
            statement.get(1, value);
        } else if (target == QLatin1String("text")) {
            QString value;
            statement.get(1, value);
        } else if (target == QLatin1String("date")) {
            IBPP::Date value;
            statement.get(1, value);
        } else {
            IBPP::Time value;
            statement.get(1, value);
        }
        QFAIL("read a column as a type it cannot become");
    } catch (const IBPP::Exception &e) {
        // Code 0 marks an error the layer raised itself; Firebird has reported nothing, as the row
        // was fetched without trouble.
        QCOMPARE(e.engineCode(), 0L);
        QVERIFY2(e.message().contains(column), e.what());
    }
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::readsColumnsByNameOrPosition()
try {
    OPEN_ITEMS_DATABASE(database);
    run(database, QStringLiteral("INSERT INTO ITEMS (ID, NAME, CODE, INTV) VALUES (7, 'seven', 'S', 70)"));
    IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    // CODE is deliberately there twice: as the alias of INTV at position 3 and as a column's own
    // name at position 4. Reading "CODE" must give 70 from INTV and not the text 'S'.
    statement.execute(QStringLiteral("SELECT ID, NAME AS LABEL, INTV AS CODE, CODE FROM ITEMS"));
    QVERIFY(statement.fetch());
    QCOMPARE(statement.columnNum(QStringLiteral("label")), 2);
    // Not aliased to anything else, the column's own name finds it.
    QCOMPARE(statement.columnNum(QStringLiteral("NAME")), 2);
    // An alias wins over another column's own name.
    QCOMPARE(statement.columnNum(QStringLiteral("CODE")), 3);
    int id = 0;
    QVERIFY(statement.get(QStringLiteral("Id"), id));
    QCOMPARE(id, 7);
    QString byName;
    QString byPosition;
    statement.get(QStringLiteral("LABEL"), byName);
    statement.get(2, byPosition);
    QCOMPARE(byName, QStringLiteral("seven"));
    QCOMPARE(byPosition, byName);
    int code = 0;
    statement.get(QStringLiteral("CODE"), code);
    QCOMPARE(code, 70);
    try {
        // A misspelt or absent name must throw and be named in the message, not read as null; `id`
        // keeps its 7, as checked below.
        statement.get(QStringLiteral("IDPLACE"), id);
        QFAIL("read a column that the select does not have");
    } catch (const IBPP::Exception &e) {
        QVERIFY2(e.message().contains(QStringLiteral("IDPLACE")), e.what());
    }
    QVERIFY_EXCEPTION_THROWN(statement.isNull(QStringLiteral("IDPLACE")), IBPP::Exception);
    QCOMPARE(id, 7);
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::closedCursorRunsAgainFromTheStart()
try {
    OPEN_ITEMS_DATABASE(database);
    // RDB$DATABASE is a system table with exactly one row, so each select adds one row and the
    // whole makes ids 1, 2 and 3.
    run(database, QStringLiteral("INSERT INTO ITEMS (ID) SELECT 1 FROM RDB$DATABASE UNION ALL "
                                 "SELECT 2 FROM RDB$DATABASE UNION ALL SELECT 3 FROM RDB$DATABASE"));
    IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.prepare(QStringLiteral("SELECT ID FROM ITEMS ORDER BY ID"));
    // Reads from the cursor's present place to its end, so a result of 1, 2, 3 proves that the
    // cursor really began anew.
    auto readAll = [&statement]() {
        QList<int> ids;
        int id = 0;
        while (statement.fetch()) {
            statement.get(1, id);
            ids << id;
        }
        return ids;
    };

    statement.execute();
    QVERIFY(statement.fetch());
    statement.close();
    // Fetching from a closed cursor is an error, unlike fetching past the end, which just returns
    // false again as the check after readAll shows.
    QVERIFY_EXCEPTION_THROWN(statement.fetch(), IBPP::Exception);
    statement.execute();
    QCOMPARE(readAll(), QList<int>({1, 2, 3}));
    QVERIFY(!statement.fetch());

    // Running it again with its cursor open starts over as well.
    statement.execute();
    QVERIFY(statement.fetch());
    statement.execute();
    QCOMPARE(readAll(), QList<int>({1, 2, 3}));
    statement.close();
    statement.close();
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::cursorEndsWithItsTransaction()
try {
    OPEN_ITEMS_DATABASE(database);
    run(database, QStringLiteral("INSERT INTO ITEMS (ID) VALUES (1)"));
    IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.execute(QStringLiteral("SELECT ID FROM ITEMS"));
    transaction.commit();
    QVERIFY_EXCEPTION_THROWN(statement.fetch(), IBPP::Exception);
    transaction.start();
    statement.execute();
    QVERIFY(statement.fetch());
    transaction.commit();
    // The commit has already ended the cursor, so this close finds nothing to do and must not
    // throw.
    statement.close();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::readingWithoutACurrentRowIsRefused()
try {
    OPEN_ITEMS_DATABASE(database);
    run(database, QStringLiteral("INSERT INTO ITEMS (ID) VALUES (1)"));
    IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.execute(QStringLiteral("SELECT ID FROM ITEMS"));
    int id = 0;
    QVERIFY_EXCEPTION_THROWN(statement.get(1, id), IBPP::Exception);
    QVERIFY(statement.fetch());
    QVERIFY(statement.get(1, id));
    // The failed fetch also takes away the current row; otherwise the get below would quietly
    // return the last id once more.
    QVERIFY(!statement.fetch());
    QVERIFY_EXCEPTION_THROWN(statement.get(1, id), IBPP::Exception);
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::preparedStatementRunsAgainWithItsParameters()
try {
    OPEN_ITEMS_DATABASE(database);
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.prepare(QStringLiteral("INSERT INTO ITEMS (NAME, INTV) VALUES (?, ?)"));
    QCOMPARE(statement.parameters(), 2);
    for (int i = 1; i <= 3; ++i) {
        statement.set(1, QStringLiteral("row %1").arg(i));
        statement.set(2, i);
        statement.execute();
    }
    // Nothing is bound anew, so the values of the last round go in again: "row 3" and 3. Then only
    // the second parameter becomes null, and the name still stays.
    statement.execute();
    statement.setNull(2);
    statement.execute();
    transaction.commit();

    transaction.start();
    // COALESCE shows the null as 0, so the last row reads "row 3=0"; the preset -1 would show if a
    // get wrote nothing.
    statement.execute(QStringLiteral("SELECT NAME, COALESCE(INTV, 0) FROM ITEMS ORDER BY ID"));
    QStringList rows;
    while (statement.fetch()) {
        QString name;
        int number = -1;
        statement.get(1, name);
        statement.get(2, number);
        rows << QStringLiteral("%1=%2").arg(name).arg(number);
    }
    QCOMPARE(rows, QStringList({"row 1=1", "row 2=2", "row 3=3", "row 3=3", "row 3=0"}));
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::unboundOrUnknownParameterIsRefused()
try {
    OPEN_ITEMS_DATABASE(database);
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.prepare(QStringLiteral("INSERT INTO ITEMS (NAME, INTV) VALUES (?, ?)"));
    statement.set(1, QStringLiteral("only the first"));
    try {
        statement.execute();
        QFAIL("ran with a parameter left unbound");
    } catch (const IBPP::Exception &e) {
        QVERIFY2(e.message().contains(QStringLiteral("parameter 2")), e.what());
    }
    QVERIFY_EXCEPTION_THROWN(statement.set(0, 1), IBPP::Exception);
    QVERIFY_EXCEPTION_THROWN(statement.set(3, 1), IBPP::Exception);
    QVERIFY_EXCEPTION_THROWN(statement.setNull(3), IBPP::Exception);
    // A new prepare forgets the bindings of the one before.
    statement.set(2, 5);
    // Both parameters were bound by now, so execute would succeed if prepare kept them. That it
    // throws proves that they are gone, though the text is the same.
    statement.prepare(QStringLiteral("INSERT INTO ITEMS (NAME, INTV) VALUES (?, ?)"));
    QVERIFY_EXCEPTION_THROWN(statement.execute(), IBPP::Exception);
    transaction.rollback();
    QCOMPARE(countItems(database), 0);
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::generatorsHandOutNextValues()
try {
    OPEN_ITEMS_DATABASE(database);
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.prepare(QStringLiteral("SELECT NEXT VALUE FOR GEN_ITEMS FROM RDB$DATABASE"));
    QList<qint64> values;
    for (int i = 0; i < 2; ++i) {
        statement.execute();
        QVERIFY(statement.fetch());
        qint64 value = 0;
        statement.get(1, value);
        values << value;
    }
    QCOMPARE(values, QList<qint64>({1, 2}));
    // A step of 0 reads the generator without moving it, so the answer is the last number handed
    // out.
    statement.execute(QStringLiteral("SELECT GEN_ID(GEN_ITEMS, 0) FROM RDB$DATABASE"));
    QVERIFY(statement.fetch());
    int current = 0;
    statement.get(1, current);
    QCOMPARE(current, 2);
    // A rolled back transaction does not give its numbers back.
    transaction.rollback();
    transaction.start();
    statement.execute(QStringLiteral("SELECT NEXT VALUE FOR GEN_ITEMS FROM RDB$DATABASE"));
    QVERIFY(statement.fetch());
    statement.get(1, current);
    QCOMPARE(current, 3);
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbClient::insertReturningGivesItsRowAtOnce()
try {
    OPEN_ITEMS_DATABASE(database);
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.prepare(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES (?) RETURNING ID, NAME"));
    QList<int> ids;
    // One prepare serves both inserts, and each execute must replace the returned row; a row left
    // from the first run would show "first" and 1 again.
    for (const char *name : {"first", "second"}) {
        statement.set(1, QString::fromLatin1(name));
        statement.execute();
        int id = 0;
        QVERIFY(statement.get(QStringLiteral("ID"), id));
        QString stored;
        statement.get(2, stored);
        QCOMPARE(stored, QString::fromLatin1(name));
        ids << id;
    }
    QCOMPARE(ids, QList<int>({1, 2}));
    // execute has already delivered the only row and opened no cursor, so a fetch is refused
    // rather than answered with false.
    QVERIFY_EXCEPTION_THROWN(statement.fetch(), IBPP::Exception);
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

WEM_TEST_MAIN(TstFbClient)
#include "tst_fbclient.moc"
