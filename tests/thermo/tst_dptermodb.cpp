// The thermometry database provider on real databases: creating a missing database and
// the schema objects an older one lacks, storing and trimming rows per suspension, the
// history from the plant's archive tables or from our own, and the data sets. Runs
// embedded and, as thermo/dptermodb@server, through a Firebird server.

#include "tests/support/fakeprocessclient.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/stallmeter.h"
#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/dataprovidersgroup.h"
#include "core/processcontroller.h"
#include "core/wemsettings.h"
#include "core/workerthreads.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "thermo/dptermodb.h"
#include "thermo/termovalue.h"

#include "core/wemclock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <memory>

namespace {

// The exact fault text a failed attach must leave; tests compare it whole with faultText(), while
// stateText() then holds the database path.
const QString connectionFailed = QStringLiteral("Ошибка подключения к базе данных.");
// Local midnight that the tests count from: day.addSecs(3600) prints as "01.01 01:00:00" in
// rowsOf() and as "01 01" in pointsOf().
const QDateTime day(QDate(2026, 1, 1), QTime(0, 0));

// The folder comes from the environment variable WEM_TEST_DATA; unset, the name resolves against
// the current directory.
QString archiveFixture()
{
    return QDir(QString::fromLocal8Bit(qgetenv("WEM_TEST_DATA"))).filePath(QStringLiteral("thermoarchive.sql"));
}

// Runs the statements in order in one transaction and commits once at the end. A database
// exception leaves before the commit and goes to the caller, so callers wrap the call in try and
// CATCH_FB.
void runSql(const IBPP::Database &database, const QStringList &sql)
{
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    for (const QString &text : sql)
        statement.execute(text);
    transaction.commit();
}

// Rows of a select, columns joined by "|", NULL as "-"; numbers as they print.
QStringList rowsOf(const IBPP::Database &database, const QString &sql)
{
    // A new transaction for each call, so that it sees what the provider has committed up to now
    // and not an older snapshot.
    IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.execute(sql);
    QStringList result;
    while (statement.fetch()) {
        QStringList columns;
        // Statement columns count from 1, not 0.
        for (int c = 1; c <= statement.columns(); ++c) {
            // NULL is tested before the type, so a NULL in a column of any type prints as "-" and
            // never reaches a get().
            if (statement.isNull(c)) {
                columns << QStringLiteral("-");
            } else if (statement.columnType(c) == IBPP::ColumnType::Timestamp) {
                IBPP::Timestamp time;
                statement.get(c, time);
                // Year and milliseconds are dropped: a row stored at 01:00:00.700 compares as
                // "01.01 01:00:00".
                columns << time.toQDateTime().toString(QStringLiteral("dd.MM hh:mm:ss"));
            } else if (statement.columnType(c) == IBPP::ColumnType::String) {
                QString text;
                statement.get(c, text);
                columns << text;
            } else {
                // Whatever is neither a timestamp nor a string is read as a double and printed
                // with up to six significant digits: 21.5 gives "21.5", an integer 3010 gives
                // "3010", but 1000000 would give "1e+06".
                double number = 0;
                statement.get(c, number);
                columns << QString::number(number);
            }
        }
        result << columns.join(QLatin1Char('|'));
    }
    transaction.commit();
    return result;
}

// Takes the one number of a one-column select through its printed form, so it suits small counts;
// a select without rows gives -1, which no real count can equal.
int countOf(const IBPP::Database &database, const QString &sql)
{
    const QStringList rows = rowsOf(database, sql);
    return rows.isEmpty() ? -1 : rows.first().toInt();
}

// Looks the name up in a Firebird system table, where unquoted identifiers are kept in upper case,
// so names must be passed that way. The arguments go into the SQL as they are and must hold no
// quote.
bool schemaObjectExists(const IBPP::Database &database, const QString &table, const QString &field,
                        const QString &name)
{
    return countOf(database, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = '%3'").arg(table, field, name)) == 1;
}

// Collects what the class logger emits from the moment it is constructed; where a test creates it
// decides whether the messages of the connect are included.
struct LogLines
{
    // Held by pointer because QSignalSpy needs its sender when constructed, and the logger is set
    // up only in the constructor's body.
    std::unique_ptr<QSignalSpy> spy;
    LogLines()
    {
        initClassLogger(QString());
        for (int type : {InfoMessage, WarningMessage, ErrorMessage})
            classLogger()->addSender(QString(), type);
        spy = std::make_unique<QSignalSpy>(classLogger(), &ClassLogger::saveToLog);
    }
    // The first signal argument of each message, joined by line breaks, so a test can search or
    // count a text that spans several lines, such as a heading and the line after it.
    QString all() const
    {
        QStringList lines;
        for (const QList<QVariant> &call : *spy)
            lines << call.at(0).toString();
        return lines.join(QLatin1Char('\n'));
    }
};

// A provider on a database of the test (empty login: the station's) and our own
// connection beside it.
struct TermoStation
{
    // Declared first and therefore destroyed last: the test database outlives the provider and the
    // second connection that use it.
    FbTestDb db;
    DpTermoDB provider;
    IBPP::Database own;

    // Only points the provider at the database; nothing is attached until open(). A test may still
    // set another path in between. An empty list gives a database without the thermometry tables.
    explicit TermoStation(const QStringList &schema)
        : db(schema, QStringLiteral("thermo.fdb"))
    {
        provider.setHost(db.host());
        provider.setDataBase(db.path());
    }
    ~TermoStation()
    {
        // The provider lets go first, then our connection, which a test may never have made or may
        // have disconnected already; hence both checks.
        provider.close();
        if (!own.isNull() && own.connected())
            own.disconnect();
    }
    // Opens and waits for the attach to end; true when connected.
    bool open()
    {
        // Returns before the attach has ended; the result arrives while waitUntil() below runs.
        provider.open();
        // A fault of an earlier attempt stays until an attach works: wait for this one.
        const QString attaching = QStringLiteral("Подключение к базе данных термометрии.");
        // The text decides, not isFault(), which may be set all through a retry. The wait ends
        // when the provider is open or the "attaching" text has given way to another one; running
        // out of time counts as not connected.
        if (!wemtest::waitUntil([&] { return provider.isOpen() || provider.faultText() != attaching; }))
            return false;
        return provider.isOpen();
    }
    // Connects on first use and then returns the same connection. It tests only for null, so after
    // own.disconnect() a test must assign an empty IBPP::Database before calling this again, or it
    // gets the disconnected one back. Connecting may throw, so call it where an exception is
    // handled or not expected.
    IBPP::Database &ownConnection()
    {
        if (own.isNull()) {
            own = db.database();
            own.connect();
        }
        return own;
    }
    // The rows of one suspension, oldest first, each as time and six readings; the ID settles the
    // order of rows with equal times. The name goes straight into the SQL, so it must contain no
    // quote.
    QStringList temperatureRows(const QString &name)
    {
        return rowsOf(ownConnection(),
                      QStringLiteral("SELECT T.DT, T.T1, T.T2, T.T3, T.T4, T.T5, T.T6 FROM TEMPERATURE T "
                                     "JOIN PDV P ON P.ID = T.IDPDV WHERE P.NAME = '%1' ORDER BY T.DT, T.ID")
                          .arg(name));
    }
};

// A macro and not a function because QVERIFY2 returns from the function it stands in: here that
// ends the test itself. It also declares the station in the test's scope. A schema list with a
// comma in it needs parentheses around it, as the preprocessor does not treat braces as grouping.
#define OPEN_TERMO(station, schema)                                                            \
    TermoStation station(schema);                                                              \
    QVERIFY2(station.db.isValid(), qPrintable(station.db.errorText()));                        \
    QVERIFY2(station.open(), qPrintable(station.provider.faultText() + station.provider.stateText()))

// Follows a try block. QFAIL records the driver's text and returns from the test, so the lines
// after it run only when the database calls succeeded.
#define CATCH_FB                                                                               \
    catch (const IBPP::Exception &e)                                                           \
    {                                                                                          \
        QFAIL(e.what());                                                                       \
    }

// What a data set read answered, once it came.
struct DataSetRead
{
    // Set by the callback alone, so false means no answer arrived. The next two differ: a query
    // the database refuses is answered but not ok, while a failed attach or a close gives not
    // answered.
    bool came = false;
    bool answered = false;
    bool ok = false;
    TermoDataSet rows;
    QString error;
};

// Turns the asynchronous read into a blocking one: asks, then runs the wait until the callback has
// filled the result.
DataSetRead readRows(DpTermoDB &provider, const QString &sql, const QVariantList &values = {})
{
    DataSetRead read;
    QObject context;
    const bool asked = provider.readDataSet(
        &context, sql, values, [&read](bool answered, bool ok, const TermoDataSet &rows, const QString &error) {
            // The braces fill the fields in the order they are declared, so reordering DataSetRead
            // changes what this stores.
            read = {true, answered, ok, rows, error};
        });
    // A request turned down at once never calls back; without this check a read on a closed
    // provider would sit out the whole wait.
    if (asked)
        wemtest::waitUntil([&read] { return read.came; });
    return read;
}

// Point x is seconds since the epoch, printed as local day and hour, and y is the temperature:
// 21.5 at 08:00 on the 1st gives "01 08=21.5". Minutes do not show, so expected points should lie
// on different hours.
QStringList pointsOf(const QVector<QPointF> &series)
{
    QStringList points;
    for (const QPointF &point : series)
        points << QStringLiteral("%1=%2")
                      .arg(QDateTime::fromSecsSinceEpoch(qint64(point.x())).toString(QStringLiteral("dd hh")))
                      .arg(point.y());
    return points;
}

} // namespace

// The clock and the logger are shared by the whole process, so a test that changes the clock
// affects what follows; init() runs before every test function and data row and sets the test
// clock again.
class TstDpTermoDB : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        // Must come before any provider opens: TermoStation sets no user or password, so the
        // attach depends on this stored login.
        QVERIFY(FbTestDb::writeStationLogin());
    }
    // The attach's timeout runs on the test clock: a loaded server takes what it takes
    // unless a test moves the clock.
    void init() { WemClock::useTestClock(); }

    void isAProviderWithItsInterfaces()
    {
        // Creation by class name works only for registered classes, so this comes before
        // createComponent().
        registerComponentClasses();
        ComponentCreation outcome;
        std::unique_ptr<Component> made(createComponent("DpTermoDB", &outcome));
        QCOMPARE(int(outcome), int(ComponentCreation::Created));
        QCOMPARE(made->property("host").toString(), QStringLiteral("localhost"));
        DataProvidersGroup group;
        Component other;
        QVERIFY(made->canBeChildOf(&group, 1));
        QVERIFY(!made->canBeChildOf(&other, 1));
        // Asks for each interface by its identifier string. Renaming an identifier, or dropping
        // the interface from the class's Q_INTERFACES, makes the result null and fails here.
        QVERIFY(made->qt_metacast("wem.processcontroller.IWemProcessServer/1.0"));
        QVERIFY(made->qt_metacast("wem.dataprov.IDPDBSettings/1.0"));
        QVERIFY(made->qt_metacast("wem.dataprovider.IWemTermoHistory/1.0"));
    }

    // --- connection and schema ---

    void createsAMissingDatabaseAndLaterOnlyAttaches()
    {
        LogLines log;
        TermoStation station({});
        QVERIFY2(station.db.isValid(), qPrintable(station.db.errorText()));
        // The station's own database lends only its host, login and folder; the provider is
        // pointed at a file beside it that does not exist yet.
        const QString path = QFileInfo(station.db.path()).dir().filePath(QStringLiteral("new.fdb"));
        station.provider.setDataBase(path);
        QVERIFY2(station.open(), qPrintable(log.all()));
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(log.all().contains(QStringLiteral("База данных создана")));
        QVERIFY(!station.provider.isFault());
        // Storing directly after the connect shows that the tables were made along with the file.
        QVERIFY(station.provider.storeTemperature(day, QStringLiteral("P1"), {21.5f}, 10));

        station.provider.close();
        QVERIFY(!station.provider.isOpen());
        // Drops the messages of the first connect; otherwise its "created" line would still be
        // found by the check after the second one.
        log.spy->clear();
        QVERIFY(station.open());
        QVERIFY(!log.all().contains(QStringLiteral("База данных создана")));
        WemTermoHistory history;
        // The row stored before the close is still there, so the second open did not make the
        // database anew. Start and end are the same moment as the row's time, which shows that
        // both bounds are inclusive.
        QVERIFY(station.provider.getTermoHistory(QStringLiteral("P1"), 1, day, day, history));
        QCOMPARE(pointsOf(history.value(0)), QStringList{"01 00=21.5"});
        try {
            // Built by hand because ownConnection() would take the fixture's database, not the new
            // file.
            station.own = IBPP::Database(station.db.host(), path, station.db.user(), station.db.password(),
                                         QString(), QStringLiteral("WIN1251"));
            station.own.connect();
            QCOMPARE(countOf(station.own, QStringLiteral("SELECT COUNT(*) FROM TEMPERATURE")), 1);
            QVERIFY(schemaObjectExists(station.own, QStringLiteral("RDB$INDICES"), QStringLiteral("RDB$INDEX_NAME"),
                                       QStringLiteral("TEMPERATURE_IDPDV_DT")));
        }
        CATCH_FB
    }

    void connectAddsTheSchemaObjectsADatabaseLacks()
    {
        // An older database: the whole schema but the index.
        TermoStation station({FbTestDb::thermoSchema()});
        QVERIFY2(station.db.isValid(), qPrintable(station.db.errorText()));
        try {
            // Removing the index from a full schema leaves exactly one object for the connect to
            // add.
            runSql(station.ownConnection(), {QStringLiteral("DROP INDEX TEMPERATURE_IDPDV_DT")});
            station.own.disconnect();
        }
        CATCH_FB
        QVERIFY(station.open());
        // The old connection was disconnected but is not null, so it is replaced by an empty one
        // to make ownConnection() connect again.
        station.own = IBPP::Database();
        QVERIFY(schemaObjectExists(station.ownConnection(), QStringLiteral("RDB$INDICES"),
                                   QStringLiteral("RDB$INDEX_NAME"), QStringLiteral("TEMPERATURE_IDPDV_DT")));
    }

    // Provokes an error in the middle of the schema work and checks three things: the connect
    // fails with a fault, nothing of the partial schema stays, and a later connect still succeeds.
    void aFailingSchemaStatementFailsTheConnectAndKeepsNothing()
    {
        LogLines log;
        TermoStation station({});
        QVERIFY2(station.db.isValid(), qPrintable(station.db.errorText()));
        try {
            // A table PDV without NAME: its unique index cannot be made.
            runSql(station.ownConnection(), {QStringLiteral("CREATE TABLE PDV (X INTEGER)")});
            station.own.disconnect();
        }
        CATCH_FB
        QVERIFY(!station.open());
        QVERIFY(!station.provider.isOnline());
        QVERIFY(station.provider.isFault());
        QCOMPARE(station.provider.faultText(), connectionFailed);
        QCOMPARE(station.provider.stateText(), station.db.path());
        QVERIFY(log.all().contains(QStringLiteral("База термометрии.")));
        // One transaction: none of the objects before the failing one stayed.
        station.own = IBPP::Database();
        // TEMPERATURE stands for the objects the connect would have made; our PDV table was
        // committed separately and is still there.
        QVERIFY(!schemaObjectExists(station.ownConnection(), QStringLiteral("RDB$RELATIONS"),
                                    QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("TEMPERATURE")));

        // Once the obstacle is gone the next connect completes the schema.
        try {
            // Uses the connection that the check above has just opened, so own is not null and
            // needs no ownConnection().
            runSql(station.own, {QStringLiteral("DROP TABLE PDV")});
            station.own.disconnect();
        }
        CATCH_FB
        QVERIFY(station.open());
        QVERIFY(station.provider.isOnline());
        QVERIFY(station.provider.storeTemperature(day, QStringLiteral("P1"), {1.0f}, 10));
    }

    void aDatabaseThatCannotBeMadeIsAConnectionFault()
    {
        TermoStation station({});
        QVERIFY2(station.db.isValid(), qPrintable(station.db.errorText()));
        // The parent folders do not exist, so the server can neither find the file nor create it.
        const QString path = QFileInfo(station.db.path()).dir().filePath(QStringLiteral("no/such/folder/t.fdb"));
        station.provider.setDataBase(path);
        QVERIFY(!station.open());
        QCOMPARE(station.provider.faultText(), connectionFailed);
        QCOMPARE(station.provider.stateText(), path);
        QVERIFY(!QFileInfo::exists(path));
        // Nothing to store into, nothing to read.
        QVERIFY(!station.provider.storeTemperature(day, QStringLiteral("P1"), {1.0f}, 10));
        // Starts with one point so that the check below proves a failed read empties the caller's
        // history and does not leave old points in it.
        WemTermoHistory history{QVector<QPointF>{QPointF(1, 1)}};
        QVERIFY(!station.provider.getTermoHistory(QStringLiteral("P1"), 3, day, day, history));
        QVERIFY(history.isEmpty());
        // The data set's own attach fails as well, and says why.
        const DataSetRead read = readRows(station.provider, QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        // The provider has failed to attach but was not closed, so the read is accepted and its
        // failure comes through the callback. After close() there is no callback at all, as the
        // last test shows.
        QVERIFY(read.came);
        QVERIFY(!read.answered);
        QVERIFY(!read.error.isEmpty());
    }

    // Each retry fails alike until the cause goes: the log tells the fault as it begins
    // and as it ends, not at every retry.
    void aFailedAttachIsRetriedUntilClosed()
    {
        WemClock::useTestClock();
        {
            // The inner block makes the station close and go away while the test clock is still in
            // force, before the real clock returns.
            LogLines log;
            TermoStation station({});
            QVERIFY2(station.db.isValid(), qPrintable(station.db.errorText()));
            // The missing folder is the obstacle: making it later lets the same path succeed
            // without touching the provider.
            const QString folder = QFileInfo(station.db.path()).dir().filePath(QStringLiteral("later"));
            const QString path = folder + QStringLiteral("/thermo.fdb");
            station.provider.setDataBase(path);
            QVERIFY(!station.open());
            QVERIFY(station.provider.isFault());
            const QString attaching = QStringLiteral("Подключение к базе данных термометрии.");
            // Moves the clock by one retry interval, which starts the next attempt at once: the
            // fault text is already back to "attaching" on the next line, before any event has
            // been waited for.
            WemClock::advance(FbAttacher::retryIntervalMs);
            QCOMPARE(station.provider.faultText(), attaching);
            QVERIFY(wemtest::waitUntil([&] { return station.provider.faultText() != attaching; }));
            QVERIFY(!station.provider.isOpen());
            // Two attempts have failed by now, yet the heading of the fault stands in the log
            // once.
            QVERIFY2(log.all().count(QStringLiteral("База термометрии.\n")) == 1, qPrintable(log.all()));
            // The cause goes away; the provider attaches by itself, as the controller waits
            // for it without opening it again.
            QVERIFY(QDir().mkpath(folder));
            WemClock::advance(FbAttacher::retryIntervalMs);
            // The attempt is under way but has not succeeded, so the earlier fault still holds;
            // only the finished attach clears it.
            QVERIFY(station.provider.isFault());
            QVERIFY(wemtest::waitUntil([&] { return station.provider.isOpen(); }));
            QVERIFY(!station.provider.isFault());
            QVERIFY2(log.all().count(QStringLiteral("База термометрии.\nБаза данных снова отвечает.")) == 1,
                     qPrintable(log.all()));
            QVERIFY(station.provider.storeTemperature(day, QStringLiteral("P1"), {1.0f}, 10));

            // Closed, it stays closed.
            station.provider.close();
            // Twice the interval leaves room for a retry timer that close() forgot to stop;
            // processing events would then let it show.
            WemClock::advance(FbAttacher::retryIntervalMs * 2);
            QCoreApplication::processEvents();
            QVERIFY(!station.provider.isOpen());
            QVERIFY(!station.provider.isFault());
        }
        WemClock::useRealClock();
    }

    void runsUnderTheControllerWithItsRunTimeSettings()
    {
        // The controller's cycle on the real clock, as at a station.
        WemClock::useRealClock();
        TermoStation station({FbTestDb::thermoSchema()});
        QVERIFY2(station.db.isValid(), qPrintable(station.db.errorText()));
        // The project file names another database; the run-time settings hold.
        station.provider.setHost(QStringLiteral("nowhere.invalid"));
        // Host and path that cannot work: if the settings written below were not applied, the
        // controller would never reach Working.
        station.provider.setDataBase(QStringLiteral("/no/such/thermo.fdb"));
        station.provider.setObjectName(QStringLiteral("ThermoDb"));
        ProcessController controller;
        controller.setUp(QStringLiteral("thermo-project.ini"), QStringLiteral("admin.ini"), nullptr);
        // The settings group is the component's full name, so the object name is set before this
        // is asked for.
        const QString group = Component::fullName(&station.provider);
        // Written before the provider's start(), so that the values are in place when it takes up
        // its run-time settings.
        controller.projectSettings()->setValue(group, QStringLiteral("Host"), station.db.host());
        controller.projectSettings()->setValue(group, QStringLiteral("DataBase"), station.db.path());
        FakeProcessClient client;
        client.active = true;
        station.provider.start(&controller);
        controller.addClient(&client);
        controller.start();
        QCOMPARE(station.provider.dataBase(), station.db.path());
        // Reaching Working shows that the controller drove the provider to an open connection; the
        // test itself never calls open().
        QVERIFY2(wemtest::waitUntil([&] { return controller.state() == ProcessController::Working; }),
                 qPrintable(station.provider.faultText() + station.provider.stateText()));
        QVERIFY(station.provider.isOpen());
        QVERIFY(!station.provider.isFault());
        // Looks through all messages the client got, because the "connecting" one has been
        // followed by others by the time the work runs.
        bool sawConnecting = false;
        for (const auto &message : client.messages)
            sawConnecting |= message.first == QStringLiteral("Подключение к базе данных термометрии.");
        QVERIFY(sawConnecting);

        station.provider.setHost(QStringLiteral("server1"));
        station.provider.saveRuntimeSettings();
        // A second settings object reads the file itself, so the check proves that the values were
        // written out and not merely kept in the controller's memory.
        WemSettings check;
        check.setFileName(QStringLiteral("thermo-project.ini"));
        QCOMPARE(check.value(group, QStringLiteral("Host")).toString(), QStringLiteral("server1"));
        QCOMPARE(check.value(group, QStringLiteral("DataBase")).toString(), station.db.path());
        controller.stop();
        station.provider.workStop();
        QVERIFY(!station.provider.isOpen());
    }

    void aServerThatDoesNotAnswerTimesOutWithoutFreezing()
    {
        WemClock::useTestClock();
        LogLines log;
        // Takes the connection and never answers, as a host behind a dead link.
        QTcpServer silent;
        // No port is given, so the system picks a free one; the provider's host below carries it
        // after a slash, in Firebird's host/port form.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> held;
        // Accepted sockets are kept open and never written to, which leaves the client waiting for
        // a reply; the count of them is also the count of connections the provider has made.
        QObject::connect(&silent, &QTcpServer::newConnection, [&] {
            while (QTcpSocket *socket = silent.nextPendingConnection())
                held << socket;
        });
        {
            DpTermoDB provider;
            provider.setHost(QStringLiteral("127.0.0.1/%1").arg(silent.serverPort()));
            provider.setDataBase(QStringLiteral("/db/thermo.fdb"));
            QElapsedTimer returned;
            returned.start();
            provider.open();
            // Measures open() alone, in real time: it must return although the host stays silent,
            // because the calling thread would otherwise be frozen for as long as the attach
            // takes.
            QVERIFY2(returned.elapsed() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(returned.elapsed())));
            QVERIFY(provider.isFault());
            // Waits until the worker has really connected, so that the timeout below hits an
            // attach in progress and not one yet to begin.
            QVERIFY(wemtest::waitUntil([&] { return !held.isEmpty(); }));
            // Meanwhile nothing waits for the attachment.
            QVERIFY(!provider.storeTemperature(day, QStringLiteral("P1"), {1.0f}, 10));
            // Time passes only through this call, so the timeout strikes here and the checks after
            // it need no waiting.
            WemClock::advance(DpTermoDB::connectTimeoutMs);
            QVERIFY(!provider.isOnline());
            QCOMPARE(provider.faultText(), connectionFailed);
            QCOMPARE(provider.stateText(), QStringLiteral("/db/thermo.fdb"));
            QVERIFY(log.all().contains(QStringLiteral("не ответил")));
            // The worker still waits for the host: another open starts no second one.
            provider.open();
            QCoreApplication::processEvents();
            // One connection held means one worker: a second attach would have shown up as a
            // second socket.
            QCOMPARE(held.size(), 1);
            // Cuts the link, so that the worker stuck in the attach gets an error and can end.
            for (QTcpSocket *socket : held)
                socket->abort();
            provider.close();
            // Lets the worker see its link closed before the server goes.
            QThread::msleep(200);
            QCoreApplication::processEvents();
        }
        // The sockets are children of the server object. Deleting them here, while it still
        // exists, takes them off its list, so they are not deleted twice.
        qDeleteAll(held);
        WemClock::useRealClock();
    }

    // --- store ---

    void storesOneRowPerCallAndTrimsPerSuspension()
    {
        OPEN_TERMO(station, {FbTestDb::thermoSchema()});
        DpTermoDB &p = station.provider;
        // The extra 700 ms do not appear in the expected rows, since rowsOf() prints whole
        // seconds.
        const QDateTime t1 = day.addSecs(3600).addMSecs(700);
        QVERIFY(p.storeTemperature(t1, QStringLiteral("A"), {21.5f, 3010.0f}, 2));
        QVERIFY(p.storeTemperature(t1, QStringLiteral("B"), {5.0f}, 2));
        QVERIFY(p.storeTemperature(day.addSecs(7200), QStringLiteral("A"), {22.0f}, 2));
        // Readings that were not given are stored as 0, not as NULL: two readings fill T1 and T2
        // and leave 0 in T3 to T6.
        QCOMPARE(station.temperatureRows(QStringLiteral("A")),
                 (QStringList{"01.01 01:00:00|21.5|3010|0|0|0|0", "01.01 02:00:00|22|0|0|0|0|0"}));
        // The third time pushes the oldest out; the other suspension keeps its row.
        QVERIFY(p.storeTemperature(day.addSecs(10800), QStringLiteral("A"), {23.0f}, 2));
        // With a limit of 2, the rows of 01:00 and 02:00 plus the new one of 03:00 make three, so
        // 01:00 goes. B has a row of that same 01:00 and keeps it, because the limit counts for
        // each suspension by itself.
        QCOMPARE(station.temperatureRows(QStringLiteral("A")),
                 (QStringList{"01.01 02:00:00|22|0|0|0|0|0", "01.01 03:00:00|23|0|0|0|0|0"}));
        QCOMPARE(station.temperatureRows(QStringLiteral("B")).size(), 1);
        // Four stores under two names make two entries: a name is added at its first store and
        // used again after that.
        QCOMPARE(countOf(station.ownConnection(), QStringLiteral("SELECT COUNT(*) FROM PDV")), 2);
        QVERIFY(!p.isFault());
    }

    // Trimming removes whole times, not single rows. With a limit of 3, the two rows of 00:00 and
    // the one of 00:01 fit; the row of 00:02 makes four, both rows of 00:00 go together, and two
    // are left, fewer than the limit allows.
    void rowsOfOneTimeGoTogether()
    {
        OPEN_TERMO(station, {FbTestDb::thermoSchema()});
        DpTermoDB &p = station.provider;
        QVERIFY(p.storeTemperature(day, QStringLiteral("A"), {1.0f}, 3));
        QVERIFY(p.storeTemperature(day, QStringLiteral("A"), {2.0f}, 3));
        QVERIFY(p.storeTemperature(day.addSecs(60), QStringLiteral("A"), {3.0f}, 3));
        QCOMPARE(station.temperatureRows(QStringLiteral("A")).size(), 3);
        QVERIFY(p.storeTemperature(day.addSecs(120), QStringLiteral("A"), {4.0f}, 3));
        QCOMPARE(station.temperatureRows(QStringLiteral("A")),
                 (QStringList{"01.01 00:01:00|3|0|0|0|0|0", "01.01 00:02:00|4|0|0|0|0|0"}));
    }

    void oddReadingsNamesAndLimits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVector<float>>("values");
        QTest::addColumn<int>("maxRows");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("logged");
        // Refused with false, and the row stored earlier, shown as "x", is untouched.
        QTest::newRow("no readings store nothing") << "A" << QVector<float>() << 10 << false << QStringList{"x"}
                                                   << QString();
        // The table has six reading columns, so the seventh value is dropped with a log message
        // while the store still succeeds.
        QTest::newRow("seven readings store six")
            << "A" << QVector<float>{1, 2, 3, 4, 5, 6, 7} << 10 << true
            << QStringList{"x", "01.01 00:01:00|1|2|3|4|5|6"} << "сохранены первые 6";
        QTest::newRow("a limit of 0 trims nothing")
            << "A" << QVector<float>{9} << 0 << true << QStringList{"x", "01.01 00:01:00|9|0|0|0|0|0"} << QString();
        QTest::newRow("a negative limit trims nothing")
            << "A" << QVector<float>{9} << -5 << true << QStringList{"x", "01.01 00:01:00|9|0|0|0|0|0"} << QString();
        // This row and the next sit on both sides of the length limit: 20 characters are stored,
        // 21 are refused and logged.
        QTest::newRow("twenty characters fit") << "ABCDEFGHIJKLMNOPQRST" << QVector<float>{9} << 10 << true
                                               << QStringList{"01.01 00:01:00|9|0|0|0|0|0"} << QString();
        QTest::newRow("twenty-one are refused") << "ABCDEFGHIJKLMNOPQRSTU" << QVector<float>{9} << 10 << false
                                                << QStringList() << "длиннее 20 символов";
        // Twenty characters, 14 of them Cyrillic, would take 34 bytes in UTF-8; that it is stored
        // shows the limit counts characters.
        QTest::newRow("Cyrillic names fit in twenty") << "Силос-12 подвеска 7б" << QVector<float>{9} << 10 << true
                                                      << QStringList{"01.01 00:01:00|9|0|0|0|0|0"} << QString();
    }

    void oddReadingsNamesAndLimits()
    {
        QFETCH(QString, name);
        QFETCH(QVector<float>, values);
        QFETCH(int, maxRows);
        QFETCH(bool, stored);
        QFETCH(QStringList, rows);
        QFETCH(QString, logged);
        OPEN_TERMO(station, {FbTestDb::thermoSchema()});
        // Created after the connect, so that only messages of the stores are collected.
        LogLines log;
        DpTermoDB &p = station.provider;
        // "A" has one row before; "x" stands for it.
        QVERIFY(p.storeTemperature(day, QStringLiteral("A"), {0.5f}, 10));
        QCOMPARE(p.storeTemperature(day.addSecs(60), name, values, maxRows), stored);
        QStringList found = station.temperatureRows(name);
        // Replaces the printed form of the earlier row by "x". Tests under another name have no
        // such row, so their expected lists lack it.
        found.replaceInStrings(QStringLiteral("01.01 00:00:00|0.5|0|0|0|0|0"), QStringLiteral("x"));
        QCOMPARE(found, rows);
        if (!logged.isEmpty())
            QVERIFY2(log.all().contains(logged), qPrintable(log.all()));
        // A refused name is no database fault: the other suspensions go on.
        QVERIFY(!p.isFault());
        QVERIFY(p.storeTemperature(day.addSecs(120), QStringLiteral("B"), {1.0f}, 10));
    }

    void aLostDatabaseFailsTheStoreAndSetsTheFault()
    {
        OPEN_TERMO(station, {FbTestDb::thermoSchema()});
        LogLines log;
        DpTermoDB &p = station.provider;
        QVERIFY(p.storeTemperature(day, QStringLiteral("A"), {1.0f}, 10));
        try {
            // Another attachment shuts the provider's down, as a server restart would.
            runSql(station.ownConnection(),
                   {QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION")});
        }
        CATCH_FB
        QVERIFY(!p.storeTemperature(day.addSecs(60), QStringLiteral("A"), {2.0f}, 10));
        QVERIFY(p.isFault());
        // A failed statement sets the fault but leaves the provider online, unlike a failed
        // attach, which does both: a reader of the state must check the two separately.
        QVERIFY(p.isOnline());
        QVERIFY(log.all().contains(QStringLiteral("Ошибка выполнения запроса.")));
        // Under a sender of its class, which a filter key can enable; no key enables an empty one.
        QVERIFY2(log.all().contains(QRegularExpression(
                     QStringLiteral("<< [^\n]*DpTermoDB::[^\n]* >>\n[^\n]*\nОшибка выполнения запроса\\."))),
                 qPrintable(log.all()));
        // Still one row: the failed store left nothing behind.
        QCOMPARE(station.temperatureRows(QStringLiteral("A")).size(), 1);
        // A new connection clears the fault and stores again.
        p.close();
        QVERIFY(station.open());
        QVERIFY(!p.isFault());
        QVERIFY(p.storeTemperature(day.addSecs(60), QStringLiteral("A"), {2.0f}, 10));
        QCOMPARE(station.temperatureRows(QStringLiteral("A")).size(), 2);
    }

    // --- history ---

    void historyReadsThePlantsArchiveTables_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("sensors");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("series");
        // One string for each sensor, its points joined by semicolons. The second sensor has no
        // point at 09 where the others do, as a NULL reading is skipped and not drawn as 0.
        QTest::newRow("three sensors, NULLs give no point")
            << "СК1-П1" << 3 << true
            << QStringList{"01 08=21.5;01 09=-3.5;01 10=23", "01 08=20;01 10=21", "01 08=19;01 09=19.5;01 10=20"};
        QTest::newRow("another suspension") << "СК1-П2" << 1 << true << QStringList{"01 09=10"};
        // An unknown name is no error: the read succeeds and still gives one empty series for each
        // sensor asked for.
        QTest::newRow("an unknown name") << "П9" << 2 << true << QStringList{"", ""};
        // The read fails on the column that is missing, so the result is false, but points taken
        // before that stay: the first row's three readings are there and the fourth series is
        // empty.
        QTest::newRow("more sensors than columns")
            << "СК1-П1" << 4 << false << QStringList{"01 08=21.5", "01 08=20", "01 08=19", ""};
    }

    void historyReadsThePlantsArchiveTables()
    {
        QFETCH(QString, name);
        QFETCH(int, sensors);
        QFETCH(bool, result);
        QFETCH(QStringList, series);
        // The parentheses keep the comma inside the list from splitting the macro's arguments.
        OPEN_TERMO(station, (QStringList{FbTestDb::thermoSchema(), archiveFixture()}));
        // Our own table is not read while the plant's archive is there.
        QVERIFY(station.provider.storeTemperature(day.addSecs(9 * 3600), name.left(20), {99.0f}, 10));
        WemTermoHistory history;
        QCOMPARE(station.provider.getTermoHistory(name, sensors, day, day.addSecs(10 * 3600).addMSecs(999), history),
                 result);
        QStringList found;
        for (const QVector<QPointF> &one : qAsConst(history))
            found << pointsOf(one).join(QLatin1Char(';'));
        QCOMPARE(found, series);
    }

    void historyFallsBackToTheStationsOwnRows()
    {
        OPEN_TERMO(station, {FbTestDb::thermoSchema()});
        DpTermoDB &p = station.provider;
        QVERIFY(p.storeTemperature(day.addSecs(3600), QStringLiteral("P1"), {21.5f, TermoValue::ShortCircuit}, 10));
        QVERIFY(p.storeTemperature(day.addSecs(7200), QStringLiteral("P1"), {22.0f, 18.0f}, 10));
        QVERIFY(p.storeTemperature(day.addSecs(7200), QStringLiteral("P2"), {5.0f}, 10));
        // Lies a day after the start, outside the range asked for, so 30 must not appear in any
        // series.
        QVERIFY(p.storeTemperature(day.addDays(1), QStringLiteral("P1"), {30.0f, 30.0f}, 10));
        WemTermoHistory history;
        // Eight sensors are asked for although our table holds six. Here that succeeds with empty
        // series at the end, whereas the archive tables report failure. The row at the very end of
        // the range, 02:00, is included.
        QVERIFY(p.getTermoHistory(QStringLiteral("P1"), 8, day, day.addSecs(7200), history));
        QCOMPARE(history.size(), 8);
        QCOMPARE(pointsOf(history[0]), (QStringList{"01 01=21.5", "01 02=22"}));
        // A status code is no temperature to plot.
        QCOMPARE(pointsOf(history[1]), QStringList{"01 02=18"});
        // The third reading was never given, was stored as 0 and is therefore plotted as 0; only
        // status codes are left out.
        QCOMPARE(pointsOf(history[2]), (QStringList{"01 01=0", "01 02=0"}));
        // Index 6 is the seventh sensor, the first one without a column.
        QVERIFY(history[6].isEmpty());
    }

    // --- data sets ---

    // The provider closes (a logout, the end of work) while a report's read is out: the
    // read is answered once, as not answered, so the report page does not wait for ever.
    void aDataSetReadOutAtTheCloseIsAnsweredOnce()
    {
        OPEN_TERMO(station, {FbTestDb::thermoSchema()});
        DpTermoDB &p = station.provider;
        int answers = 0;
        DataSetRead read;
        QObject context;
        QVERIFY(p.readDataSet(&context, QStringLiteral("SELECT COUNT(*) FROM PDV"), {},
                              [&](bool answered, bool ok, const TermoDataSet &rows, const QString &error) {
                                  ++answers;
                                  read = {true, answered, ok, rows, error};
                              }));
        p.close();
        // close() does not run the callback itself: the answer is delivered later by the event
        // loop, so a caller is not re-entered while it is closing.
        QCOMPARE(answers, 0);
        QVERIFY(wemtest::waitUntil([&] { return read.came; }));
        QVERIFY(!read.answered);
        QCOMPARE(read.error, QStringLiteral("База данных термометрии закрыта."));
        // Lets the worker finish its query and then delivers whatever it posted; a late second
        // answer would raise the count above 1.
        QVERIFY(WorkerThreads::waitForAll(10000));
        QCoreApplication::processEvents();
        QCOMPARE(answers, 1);
    }

    void dataSetsRunWithBoundValues()
    {
        OPEN_TERMO(station, {FbTestDb::thermoSchema()});
        DpTermoDB &p = station.provider;
        QVERIFY(p.storeTemperature(day.addSecs(60), QStringLiteral("P1"), {21.5f}, 10));
        QVERIFY(p.storeTemperature(day.addSecs(120), QStringLiteral("P1"), {22.5f}, 10));
        // The quote in the name is deliberate: pasted into the SQL text it would end the string
        // early.
        QVERIFY(p.storeTemperature(day.addSecs(120), QStringLiteral("P'2"), {3.0f}, 10));
        QString error;
        const QString sql = QStringLiteral("SELECT P.NAME, T.DT, T.T1, T.T2 AS SENSOR2, T.ID FROM TEMPERATURE T "
                                           "JOIN PDV P ON P.ID = T.IDPDV WHERE P.NAME = ? AND T.DT >= ? ORDER BY T.DT");
        // The values take the places of the question marks in order: the name first, then the
        // earliest time.
        DataSetRead read = readRows(p, sql, {QStringLiteral("P1"), day});
        QVERIFY2(read.answered && read.ok, qPrintable(read.error));
        const TermoDataSet &rows = read.rows;
        QCOMPARE(rows.rowCount(), 2);
        // Column names are found whatever their case: "name" finds NAME.
        QCOMPARE(rows.value(0, QStringLiteral("name"), &error), QVariant(QStringLiteral("P1")));
        QCOMPARE(rows.value(0, QStringLiteral("DT"), &error), QVariant(day.addSecs(60)));
        QCOMPARE(rows.value(0, QStringLiteral("T1"), &error).toFloat(), 21.5f);
        QCOMPARE(int(rows.value(0, QStringLiteral("ID"), &error).type()), int(QVariant::Int));
        QCOMPARE(rows.value(1, QStringLiteral("T1"), &error).toFloat(), 22.5f);
        // An alias is found before a column's own name.
        QCOMPARE(rows.value(1, QStringLiteral("sensor2"), &error).toFloat(), 0.0f);
        // The successful reads above all shared this string, and none of them wrote to it.
        QVERIFY(error.isEmpty());
        // Starts as true so that false afterwards can only have been set by the call.
        bool isNull = true;
        QCOMPARE(rows.value(1, QStringLiteral("T1"), &error, &isNull).toFloat(), 22.5f);
        QVERIFY(!isNull);
        // An unknown column gives an empty string and an error text, whereas a row beyond the last
        // gives an invalid value.
        QCOMPARE(rows.value(0, QStringLiteral("NOPE"), &error), QVariant(QString()));
        QVERIFY(error.startsWith(QStringLiteral("Ошибка получения данных.\n")));
        QVERIFY2(error.contains(QStringLiteral("NOPE")), qPrintable(error));
        // No row beyond the last.
        QVERIFY(!rows.value(2, QStringLiteral("T1"), nullptr).isValid());

        // A quote in a value is a value, not SQL.
        read = readRows(p, sql, {QStringLiteral("P'2"), day});
        QVERIFY(read.answered && read.ok);
        QCOMPARE(read.rows.rowCount(), 1);
        QCOMPARE(read.rows.value(0, QStringLiteral("T1"), nullptr).toFloat(), 3.0f);
        read = readRows(p, sql, {QStringLiteral("P9"), day});
        QVERIFY(read.answered && read.ok);
        // No matching row is a success with an empty set, not an error.
        QCOMPARE(read.rows.rowCount(), 0);
        QVERIFY(read.error.isEmpty());
        // A NULL is no value, and says so.
        read = readRows(p, QStringLiteral("SELECT CAST(NULL AS INTEGER) AS N FROM RDB$DATABASE"));
        // isNull is still false from the earlier read, so finding it true below proves that this
        // read set it.
        QVERIFY(read.answered && read.ok);
        QVERIFY(!read.rows.value(0, QStringLiteral("N"), nullptr, &isNull).isValid());
        QVERIFY(isNull);
        // The database refuses the query: answered, not done, with the driver's text.
        read = readRows(p, QStringLiteral("SELECT FROM"));
        // The connection worked and the statement did not, so the read counts as answered; ok and
        // the error text carry the refusal.
        QVERIFY(read.answered);
        QVERIFY(!read.ok);
        QVERIFY(!read.error.isEmpty());

        // Closed, it reads nothing and answers nothing.
        p.close();
        // The request is turned down at once, so readRows() returns without waiting and came keeps
        // its initial false.
        read = readRows(p, sql, {QStringLiteral("P1"), day});
        QVERIFY(!read.came);
    }
};

// Supplies main() for the test program. The moc include after it is needed because the Q_OBJECT
// class is declared in a .cpp file, and it must follow the class.
WEM_TEST_MAIN(TstDpTermoDB)
#include "tst_dptermodb.moc"
