// Our schema files of the message database and the tag archive: the tables and columns
// the providers use, WIN1251 texts wide enough for what the program writes, the keys the
// database assigns, and the generator of text-message kinds.

#include "tests/support/fbtestdb.h"
#include "tests/support/wemtest.h"

#include "providers/db/fb/database.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// Column name and kind, in the table's order: "IDM INTEGER", "DATA VARCHAR", ...
QStringList columnsOf(const IBPP::Database &database, const QString &table)
{
    // The caller must have connected the database already. A driver exception is left to the
    // calling test's own catch clause, and this transaction lives only as long as the call.
    IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    // A column's type is kept with its domain, so each column is joined to RDB$FIELDS through
    // RDB$FIELD_SOURCE. The catalogue pads names with blanks, hence the TRIM. Ordering by position
    // makes the result comparable with an expected list as a whole.
    statement.prepare(QStringLiteral(
        "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION"));
    // The name is compared as the catalogue stores it, in upper case for a table made without
    // quotes. A name that matches nothing is no error: the list comes back empty, and the callers
    // rely on that.
    statement.set(1, table);
    statement.execute();
    QStringList columns;
    while (statement.fetch()) {
        QString name;
        int type = 0;
        int subtype = 0;
        int scale = 0;
        statement.get(1, name);
        statement.get(2, type);
        statement.get(3, subtype);
        statement.get(4, scale);
        QString kind;
        // These are the catalogue's numeric type codes. Only the kind is told, not the length. A
        // code without a case keeps its number in the text, so that a failed comparison shows what
        // was found.
        switch (type) {
        case 7: kind = QStringLiteral("SMALLINT"); break;
        case 8: kind = QStringLiteral("INTEGER"); break;
        // NUMERIC columns can share the 64-bit storage of BIGINT; scale and subtype tell them
        // apart. NUMERIC(18,2) has scale -2, and NUMERIC(18,0) has scale 0 but subtype 1, so both
        // come out as NUMERIC.
        case 16: kind = (scale == 0 && subtype == 0) ? QStringLiteral("BIGINT") : QStringLiteral("NUMERIC"); break;
        case 14: kind = QStringLiteral("CHAR"); break;
        case 37: kind = QStringLiteral("VARCHAR"); break;
        case 35: kind = QStringLiteral("TIMESTAMP"); break;
        default: kind = QStringLiteral("type %1").arg(type); break;
        }
        // The same holds for 32-bit storage: a NUMERIC(9,2) column has type 8 with scale -2, and
        // the INTEGER chosen in the switch is replaced here.
        if (type == 8 && scale != 0)
            kind = QStringLiteral("NUMERIC");
        columns << name + QLatin1Char(' ') + kind;
    }
    transaction.commit();
    return columns;
}

} // namespace

// Closes a test whose whole body is a function try block. The test's locals, the fixture among
// them, are already destroyed when this handler runs, so it may use only the exception. Other
// exception types pass through.
#define FAIL_ON_DRIVER_EXCEPTION                                                         \
    catch (const IBPP::Exception &e)                                                     \
    {                                                                                    \
        QFAIL(e.what());                                                                 \
    }

// Declares both `fixture` and the named database in the caller's scope, so it can stand once per
// scope and not as the body of an unbraced if. The fixture comes first and therefore outlives the
// database handle. QVERIFY2 returns on failure, so the macro fits only functions returning void.
// The caller supplies the last semicolon.
#define OPEN_DATABASE(database, schema)                                                  \
    FbTestDb fixture({schema});                                                          \
    QVERIFY2(fixture.isValid(), fixture.errorText().toUtf8().constData());               \
    IBPP::Database database = fixture.database();                                        \
    database.connect()

// Checks the schemas in two ways: by asking the system tables how columns are declared, and by
// running statements like the program's. Each test works on a fixture database of its own, which
// the key and generator tests need, as they expect the first values ever handed out. A slot ending
// in _data feeds its rows to the test of the same name.
class TstFbSchema : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void tablesHaveTheColumnsTheProvidersUse_data();
    void tablesHaveTheColumnsTheProvidersUse();
    void everyTextColumnIsWin1251();
    void textColumnsHoldWhatTheProgramWrites_data();
    void textColumnsHoldWhatTheProgramWrites();
    void databaseAssignsTheKeys_data();
    void databaseAssignsTheKeys();
    void textMessageKindsStartAt100000();
    void messageTimesTakeDayFirstText();
    void grantsGoInWithoutAColumnListOnce();
    void schemaFilesRunInIsql_data();
    void schemaFilesRunInIsql();
};

void TstFbSchema::initTestCase()
{
    WEM_FB_INIT_TEST_CASE();
}

void TstFbSchema::tablesHaveTheColumnsTheProvidersUse_data()
{
    // QFETCH finds these columns by name at run time, so a name or type changed here must be
    // changed in the test as well.
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    const QString messages = FbTestDb::messagesSchema();
    const QString archive = FbTestDb::tagArchiveSchema();
    // The lists are complete and in table order: a column added, dropped, moved or changed in kind
    // fails its row. Widths are left to textColumnsHoldWhatTheProgramWrites.
    QTest::newRow("MESSAGES") << messages << "MESSAGES"
                              << QStringList{"IDM INTEGER", "DT TIMESTAMP", "IDMSG INTEGER", "IDTAG INTEGER",
                                             "DATA VARCHAR", "ACT CHAR", "CLB INTEGER", "CLF INTEGER",
                                             "IDUSER INTEGER", "IDPLACE INTEGER"};
    QTest::newRow("MESLIST") << messages << "MESLIST"
                             << QStringList{"IDMSG INTEGER", "NAME VARCHAR", "ALARM INTEGER", "CLB_INP INTEGER",
                                            "CLF_INP INTEGER", "CLB_OUT INTEGER", "CLF_OUT INTEGER",
                                            "CLB_ACK INTEGER", "CLF_ACK INTEGER", "EVENTTYPE INTEGER",
                                            "EVENTVAL INTEGER"};
    QTest::newRow("MESTAGS") << messages << "MESTAGS"
                             << QStringList{"IDTAG INTEGER", "IDMSG INTEGER", "TAGNAME VARCHAR", "DESCR VARCHAR",
                                            "IDPLACE INTEGER"};
    QTest::newRow("USERS") << messages << "USERS"
                           << QStringList{"IDUSER INTEGER", "NAME VARCHAR", "PSW VARCHAR", "INFO VARCHAR"};
    QTest::newRow("PREVILEGS") << messages << "PREVILEGS"
                               << QStringList{"IDPREV INTEGER", "NAME VARCHAR", "INFO VARCHAR"};
    // The order matters in use too: grants are inserted without a column list, so the first value
    // lands in IDUSER and the second in IDPREV.
    QTest::newRow("USERPREV") << messages << "USERPREV" << QStringList{"IDUSER INTEGER", "IDPREV INTEGER"};
    QTest::newRow("PLACES") << messages << "PLACES" << QStringList{"ID INTEGER", "NAME VARCHAR"};
    QTest::newRow("TAGLIST") << archive << "TAGLIST"
                             << QStringList{"TAGNAME VARCHAR", "IDARC INTEGER", "IDTAG INTEGER"};
    QTest::newRow("ARCLIST") << archive << "ARCLIST" << QStringList{"IDARC INTEGER", "ARCNAME VARCHAR"};
    const QString production = FbTestDb::productionSchema();
    QTest::newRow("BATCHES") << production << "BATCHES"
                             << QStringList{"IDBATCH INTEGER", "DT TIMESTAMP", "DESCR VARCHAR"};
    QTest::newRow("PRODUCT") << production << "PRODUCT" << QStringList{"IDPROD INTEGER", "NAME VARCHAR", "DESCR VARCHAR"};
    QTest::newRow("MODULES") << production << "MODULES"
                             << QStringList{"NAME VARCHAR", "IDBATCH INTEGER", "IDPROD INTEGER"};
    // The look-up reads the id first and the state third.
    QTest::newRow("BUNKS") << FbTestDb::bunkersSchema() << "BUNKS"
                           << QStringList{"ID_BUNK INTEGER", "NAME VARCHAR", "ID_STATE INTEGER"};
}

void TstFbSchema::tablesHaveTheColumnsTheProvidersUse()
try {
    QFETCH(QString, schema);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    OPEN_DATABASE(database, schema);
    // A missing table shows up here as an empty list, not as a driver exception.
    QCOMPARE(columnsOf(database, table), columns);
} FAIL_ON_DRIVER_EXCEPTION

void TstFbSchema::everyTextColumnIsWin1251()
try {
    // The loop body is a scope of its own, so every schema gets a new fixture and the macro can
    // declare its names again. The first failed check ends the whole test, and the schemas after
    // it are not looked at.
    for (const QString &schema : {FbTestDb::messagesSchema(), FbTestDb::tagArchiveSchema(),
                                  FbTestDb::productionSchema(), FbTestDb::bunkersSchema()}) {
        OPEN_DATABASE(database, schema);
        IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
        transaction.start();
        IBPP::Statement statement(database, transaction);
        // Types 14 and 37 are CHAR and VARCHAR; blobs are not looked at. COALESCE counts a column
        // with a null system flag as the schema's own. The LEFT JOIN keeps a column without a
        // known character set in the result, where an inner join would drop it from the check
        // unseen.
        statement.execute(QStringLiteral(
            "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME), TRIM(CS.RDB$CHARACTER_SET_NAME) "
            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
            "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
            "WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0 AND F.RDB$FIELD_TYPE IN (14, 37)"));
        int texts = 0;
        while (statement.fetch()) {
            QString column;
            QString charSet;
            statement.get(1, column);
            statement.get(2, charSet);
            QVERIFY2(charSet == QLatin1String("WIN1251"), qUtf8Printable(column + QLatin1Char(' ') + charSet));
            ++texts;
        }
        // Without this, a schema for which the query finds no text column would pass with nothing
        // checked.
        QVERIFY(texts > 0);
        transaction.commit();
    }
} FAIL_ON_DRIVER_EXCEPTION

void TstFbSchema::textColumnsHoldWhatTheProgramWrites_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    // The least width needed, not the declared one: for 128, a column of 128 or 255 characters
    // passes and one of 127 fails.
    QTest::addColumn<int>("characters");
    const QString messages = FbTestDb::messagesSchema();
    QTest::newRow("salted password hash") << messages << "USERS" << "PSW" << 128;
    QTest::newRow("operator message text") << messages << "MESSAGES" << "DATA" << 127;
    // One character for the # and 127 for the name make 128; the description takes the name alone,
    // so 127 is enough there.
    QTest::newRow("# and an object name") << messages << "MESTAGS" << "TAGNAME" << 128;
    QTest::newRow("object name as description") << messages << "MESTAGS" << "DESCR" << 127;
    QTest::newRow("alarm or operator message") << messages << "MESSAGES" << "ACT" << 1;
    QTest::newRow("archive table name") << FbTestDb::tagArchiveSchema() << "ARCLIST" << "ARCNAME" << 31;
    // A USERS table exists in the message schema as well, which is why the rows name their schema
    // and not just the table.
    QTest::newRow("user store password hash") << FbTestDb::userExSchema() << "USERS" << "PSW" << 128;
}

void TstFbSchema::textColumnsHoldWhatTheProgramWrites()
try {
    QFETCH(QString, schema);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, characters);
    OPEN_DATABASE(database, schema);
    IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    // RDB$CHARACTER_LENGTH counts characters, whereas RDB$FIELD_LENGTH counts bytes, so the
    // comparison holds whatever the character set.
    statement.prepare(QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
                                     "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                     "WHERE RF.RDB$RELATION_NAME = ? AND RF.RDB$FIELD_NAME = ?"));
    statement.set(1, table);
    statement.set(2, column);
    statement.execute();
    // A missing table or column gives no row and fails here, before a length of 0 could be
    // compared.
    QVERIFY(statement.fetch());
    int length = 0;
    statement.get(1, length);
    QVERIFY2(length >= characters, qUtf8Printable(QStringLiteral("%1 characters").arg(length)));
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbSchema::databaseAssignsTheKeys_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    // The one column the test fills. The key and the rest are left out of the insert, so the table
    // has to accept a row with nothing else given.
    QTest::addColumn<QString>("column");
    const QString messages = FbTestDb::messagesSchema();
    QTest::newRow("messages") << messages << "MESSAGES" << "IDM" << "DATA";
    QTest::newRow("message tags") << messages << "MESTAGS" << "IDTAG" << "TAGNAME";
    QTest::newRow("users") << messages << "USERS" << "IDUSER" << "NAME";
    QTest::newRow("work places") << messages << "PLACES" << "ID" << "NAME";
    QTest::newRow("products") << FbTestDb::productionSchema() << "PRODUCT" << "IDPROD" << "NAME";
    QTest::newRow("bunkers") << FbTestDb::bunkersSchema() << "BUNKS" << "ID_BUNK" << "NAME";
}

void TstFbSchema::databaseAssignsTheKeys()
try {
    QFETCH(QString, schema);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, column);
    OPEN_DATABASE(database, schema);
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    // Names cannot be bound as parameters, so they are put into the text; only the value is bound.
    // The messages row gives INSERT INTO MESSAGES (DATA) VALUES (?).
    statement.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column));
    for (const char *text : {"first", "second"}) {
        statement.set(1, QString::fromLatin1(text));
        statement.execute();
    }
    // Runs in the transaction of the inserts, which sees its own uncommitted rows. Both places of
    // %1 take the key's name.
    statement.execute(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(key, table));
    QList<int> keys;
    while (statement.fetch()) {
        int id = 0;
        statement.get(1, id);
        keys << id;
    }
    // Exactly 1 and 2: the table must start empty and its key must count from 1 in steps of one. A
    // row put in by the schema itself would break this.
    QCOMPARE(keys, QList<int>({1, 2}));
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbSchema::textMessageKindsStartAt100000()
try {
    OPEN_DATABASE(database, FbTestDb::messagesSchema());
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    // RDB$DATABASE has a single row, so each execution draws exactly one value from the generator.
    statement.prepare(QStringLiteral("SELECT NEXT VALUE FOR GEN_MESLIST_KIND FROM RDB$DATABASE"));
    QList<int> ids;
    for (int i = 0; i < 2; ++i) {
        statement.execute();
        QVERIFY(statement.fetch());
        int id = 0;
        statement.get(1, id);
        ids << id;
    }
    // Two values are drawn so that the step is checked along with the start.
    QCOMPARE(ids, QList<int>({100000, 100001}));
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbSchema::messageTimesTakeDayFirstText()
try {
    OPEN_DATABASE(database, FbTestDb::messagesSchema());
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    // Firebird reads a date with dots as day.month.year. Here both 05 and 03 could be a month, so
    // a swapped reading would not be refused but would give 3 May, which the comparison with 5
    // March catches.
    statement.execute(QStringLiteral("INSERT INTO MESSAGES (DT, IDMSG, IDTAG, ACT, CLB, CLF, IDUSER, IDPLACE) "
                                     "VALUES ('05.03.2024 17:08:09', 100000, 1, 'M', 16777215, 0, null, null);"));
    statement.execute(QStringLiteral("SELECT DT, IDUSER FROM MESSAGES"));
    QVERIFY(statement.fetch());
    IBPP::Timestamp dt;
    statement.get(1, dt);
    QCOMPARE(dt.toQDateTime(), QDateTime(QDate(2024, 3, 5), QTime(17, 8, 9)));
    // The null written for the user must come back as null, not as user 0.
    QVERIFY(statement.isNull(2));
    transaction.commit();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbSchema::grantsGoInWithoutAColumnListOnce()
try {
    OPEN_DATABASE(database, FbTestDb::messagesSchema());
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.prepare(QStringLiteral("insert into userprev values (?,?)"));
    // The two values differ on purpose: if the columns were swapped, the select for user 4 would
    // find no row.
    statement.set(1, 4);
    statement.set(2, 3);
    statement.execute();
    statement.execute(QStringLiteral("SELECT IDPREV FROM USERPREV WHERE IDUSER = 4"));
    QVERIFY(statement.fetch());
    int right = 0;
    statement.get(1, right);
    QCOMPARE(right, 3);
    // The select has taken the statement's place, so the insert is prepared anew before the same
    // pair is tried again.
    statement.prepare(QStringLiteral("insert into userprev values (?,?)"));
    statement.set(1, 4);
    statement.set(2, 3);
    // The table itself must refuse a duplicate grant. The macro catches the expected exception, so
    // it does not reach the catch clause that would fail the test.
    QVERIFY_EXCEPTION_THROWN(statement.execute(), IBPP::Exception);
    transaction.rollback();
} FAIL_ON_DRIVER_EXCEPTION

void TstFbSchema::schemaFilesRunInIsql_data()
{
    QTest::addColumn<QString>("schema");
    // A table that must exist once isql has run the file.
    QTest::addColumn<QString>("table");
    QTest::newRow("messages") << FbTestDb::messagesSchema() << "PLACES";
    QTest::newRow("tag archive") << FbTestDb::tagArchiveSchema() << "TAGLIST";
    QTest::newRow("production") << FbTestDb::productionSchema() << "MODULES";
    QTest::newRow("bunkers") << FbTestDb::bunkersSchema() << "BUNKS";
}

void TstFbSchema::schemaFilesRunInIsql()
try {
    QFETCH(QString, schema);
    QFETCH(QString, table);
    // isql is given a bare file path with no host and no password, which suits the embedded engine
    // and not a server.
    if (FbTestDb::serverRun())
        QSKIP("isql runs embedded only here");
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        QSKIP("isql-fb is not installed (firebird3.0-utils)");
    // The empty list leaves the database without a schema, so a table found at the end can only
    // have come from isql.
    FbTestDb fixture(QStringList{});
    QVERIFY2(fixture.isValid(), fixture.errorText().toUtf8().constData());
    QProcess process;
    // With -bail isql stops at the first error and ends with a failure code; without it, it would
    // go on to the next statement. The database to attach to comes last.
    process.start(isql, {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"),
                         QStringLiteral("SYSDBA"), QStringLiteral("-i"), schema, fixture.path()});
    // Also false when isql could not be started at all, not only after the minute has run out.
    QVERIFY(process.waitForFinished(60000));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             process.readAllStandardError().constData());
    // Connected only now that isql has ended and its own attachment to the file is gone.
    IBPP::Database database = fixture.database();
    database.connect();
    QVERIFY(!columnsOf(database, table).isEmpty());
} FAIL_ON_DRIVER_EXCEPTION

WEM_TEST_MAIN(TstFbSchema)
#include "tst_fbschema.moc"
