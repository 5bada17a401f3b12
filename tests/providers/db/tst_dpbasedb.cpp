// The production-database provider on a real database made from our schema file:
// attaching under the controller, the project's own statements with typed rows, the
// batch, product and module operations, and how quiet and loud failures are reported.
// Runs embedded and, as providers/db/dpbasedb@server, through a Firebird server.

#include "tests/support/basedbanswer.h"
#include "tests/support/classlogspy.h"
#include "tests/support/fakeprocessclient.h"
#include "tests/support/fbproviderfixture.h"
#include "tests/support/fbrows.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"
#include "tests/support/clockdrive.h"
#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "core/dataprovidersgroup.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemsettings.h"
#include "core/workerthreads.h"
#include "providers/db/dbfaults.h"
#include "providers/db/dpbasedb.h"
#include "providers/db/fb/exception.h"

#include <functional>
#include <memory>

namespace {

using FbRows::one;
using FbRows::rows;
using FbRows::run;
using wemtest::waitUntil;

// Compared whole with both the log entry and faultText() in failureIsQuietOrLoud, so the line
// breaks and the blank at the end belong to the expected text.
const QString failureTitle = QStringLiteral("База данных\nОшибка выполнения запроса.\n ");

// What a database label would keep of doQuery's rows.
class RowCollector : public QObject
{
public:
    // Rows stay in the order doQuery hands them over. Nothing clears the list, so a collector
    // passed to a second query keeps what the first one gave it.
    QList<QVector<QVariant>> rows;
    // Minus one or zero lets the query run to its end, because take() looks at the limit only when
    // it is above zero.
    int stopAfter = -1;

    // Static, since doQuery wants a plain function and hands back the receiver it was given. That
    // receiver must really be a RowCollector: the cast below is unchecked.
    static void take(QObject *receiver, QVector<QVariant> row, bool &stop)
    {
        auto *self = static_cast<RowCollector *>(receiver);
        self->rows.append(row);
        // The row is appended before the count is compared, so the row that stops the query is
        // kept. With stopAfter 2 the first row makes the size 1 and goes on, the second makes it 2
        // and raises the flag.
        if (self->stopAfter > 0 && self->rows.size() >= self->stopAfter)
            stop = true;
    }
};

// A provider together with a database file of its own, made from the production schema.
// Constructing it attaches nothing, so a test can first point the provider at another host or path
// and call the provider's own open().
struct Production : FbProviderFixture<DpBaseDB>
{
    Production()
        : FbProviderFixture(FbTestDb::productionSchema(), QStringLiteral("production.fdb"))
    {
    }
    // Hides the fixture's open() in order to hand it the setter that takes the database path for
    // this kind of provider.
    bool open() { return FbProviderFixture::open(&DpBaseDB::setDataBase); }
};

// A macro, because it has to declare p in the test itself and a failing QVERIFY2 must return from
// that test. On failure the message joins the file's error with the provider's fault and state
// texts.
#define OPEN_PRODUCTION(p)                                                                           \
    Production p;                                                                                    \
    QVERIFY2(p.open(), qPrintable(p.file.errorText() + p.provider->faultText() + p.provider->stateText()))

using Answer = DpBaseDB::Answer;

// Each named operation once, with harmless arguments, its answer waited for; doQuery, which
// answers at once, as if it had answered so.
BaseDbAnswer callOperation(DpBaseDB &provider, const QString &operation, bool quiet)
{
    // doQuery has its result when it returns and takes no Answer, so its BaseDbAnswer is filled in
    // by hand to let the callers check every operation in the same way.
    if (operation == QLatin1String("doQuery")) {
        RowCollector collector;
        BaseDbAnswer answer;
        // Read before the query runs: a closed provider counts as not asked, while a false from an
        // open one counts as Refused. Without this the two cases would look alike, as doQuery
        // returns false in both.
        answer.asked = provider.isOpen();
        answer.answered = answer.asked;
        answer.outcome = provider.doQuery("SELECT NAME FROM PRODUCT", &collector, RowCollector::take, quiet)
            ? DpBaseDB::Outcome::Done
            : DpBaseDB::Outcome::Refused;
        return answer;
    }
    // The lambdas below capture by value. Capturing the reference would try to copy the provider,
    // which a QObject forbids, so they copy this pointer instead.
    DpBaseDB *p = &provider;
    const QMap<QString, std::function<bool(QObject *, Answer)>> calls{
        {"doUpdate", [=](QObject *c, Answer a) { return p->doUpdate("UPDATE PRODUCT SET DESCR = NULL", quiet, c, a); }},
        {"doUpdate bound",
         [=](QObject *c, Answer a) {
             // The braces make a list of values, which selects the doUpdate overload with bound
             // parameters. The entry before this one goes through the overload that takes the
             // statement alone.
             return p->doUpdate("UPDATE PRODUCT SET DESCR = ?", {QStringLiteral("d")}, quiet, c, a);
         }},
        {"batchFindIdByDescr", [=](QObject *c, Answer a) { return p->batchFindIdByDescr("b", quiet, c, a); }},
        {"batchGetNewID", [=](QObject *c, Answer a) { return p->batchGetNewID(quiet, c, a); }},
        {"batchInsert", [=](QObject *c, Answer a) { return p->batchInsert(1, "b", WemClock::now(), quiet, c, a); }},
        {"productInsert", [=](QObject *c, Answer a) { return p->productInsert("p", "d", quiet, c, a); }},
        {"productGetNames", [=](QObject *c, Answer a) { return p->productGetNames(quiet, c, a); }},
        {"modulesChangeBatch", [=](QObject *c, Answer a) { return p->modulesChangeBatch(1, "M1", quiet, c, a); }},
        {"modulesChangeProduct",
         [=](QObject *c, Answer a) { return p->modulesChangeProduct("p", "M1", quiet, c, a); }},
    };
    // A name that is not in the map yields an empty std::function, so the operation names in the
    // data tables must match these keys exactly, including the blank in "doUpdate bound".
    return BaseDbAnswer::of(calls.value(operation));
}

// The answer of an operation on the production database, waited for.
#define DONE(call) QVERIFY(BaseDbAnswer::of([&](QObject *c, Answer a) { return call; }).done())

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row. Tests that need a database build their own Production, so rows, ids and dropped
// tables do not carry over from one to the next.
class TstDpBaseDB : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. If a check fails here, Qt Test does not run the test functions
    // at all.
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        QVERIFY(FbTestDb::writeStationLogin());
    }
    // Qt Test calls this before each test function and each data row, so time moved by
    // WemClock::advance in one of them does not shift the start of the next.
    void init() { WemClock::useTestClock(QDateTime(QDate(2026, 3, 4), QTime(10, 0, 0))); }

    // --- the component ---

    void answersItsInterfacesByNameAndId_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::newRow("process server") << "IWemProcessServer" << "wem.processcontroller.IWemProcessServer/1.0";
        QTest::newRow("database settings") << "IDPDBSettings" << "wem.dataprov.IDPDBSettings/1.0";
    }
    void answersItsInterfacesByNameAndId()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        DpBaseDB provider;
        void *byName = provider.qt_metacast(name.toLatin1().constData());
        // Checked before the comparison, because two null pointers would compare equal and an
        // interface unknown under both names would pass.
        QVERIFY(byName);
        // qobject_cast to an interface looks it up by its id, so the id has to lead to the same
        // address as the plain class name.
        QCOMPARE(provider.qt_metacast(id.toLatin1().constData()), byName);
    }

    void isRegisteredWithItsDefaults()
    {
        // createComponent finds the class by its name, so the classes must be registered first.
        registerComponentClasses();
        ComponentCreation outcome;
        std::unique_ptr<Component> made(createComponent("DpBaseDB", &outcome));
        // Also guards the lines below: when the creation fails the test returns here, before the
        // pointer is used.
        QCOMPARE(int(outcome), int(ComponentCreation::Created));
        QCOMPARE(made->property("title").toString(), QStringLiteral("База данных"));
        QCOMPARE(made->property("host").toString(), QStringLiteral("localhost"));
        for (const char *name : {"db", "dbUserName", "dbPassword"})
            QVERIFY2(made->property(name).toString().isEmpty(), name);
        DataProvidersGroup group;
        Component other;
        // The same component and the same second argument are tried on two parents, so the
        // difference in the answers comes from the type of the parent: a DataProvidersGroup takes
        // the provider, a plain Component does not.
        QVERIFY(made->canBeChildOf(&group, 1));
        QVERIFY(!made->canBeChildOf(&other, 1));
    }

    void runTimeSettingsWinOverTheProject_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("no keys: the project's values") << false;
        QTest::newRow("keys: the file's values") << true;
    }
    void runTimeSettingsWinOverTheProject()
    {
        QFETCH(bool, stored);
        // The flag becomes a digit in the name, production-0.ini or production-1.ini. Each row
        // thus has its own file, and keys stored by one cannot reach the row that expects none.
        const QString file = QStringLiteral("production-%1.ini").arg(stored);
        DpBaseDB provider;
        provider.setObjectName(QStringLiteral("Production"));
        provider.setHost(QStringLiteral("server1"));
        provider.setDataBase(QStringLiteral("p.fdb"));
        ProcessController controller;
        controller.setUp(file, QStringLiteral("admin.ini"), nullptr);
        // Written before start(), as the values are expected to have replaced the project's ones
        // as soon as start() returns.
        if (stored) {
            controller.projectSettings()->setValue(provider.fullName(), QStringLiteral("Host"), QStringLiteral("s2"));
            controller.projectSettings()->setValue(provider.fullName(), QStringLiteral("DataBase"),
                                                   QStringLiteral("p2.fdb"));
        }
        IDPDBSettings *settings = qobject_cast<IDPDBSettings *>(&provider);
        QVERIFY(settings);
        settings->saveRuntimeSettings(); // not started: nothing
        QVERIFY(!WemSettings().value(provider.fullName(), QStringLiteral("Host")).isValid());
        provider.start(&controller);
        // With stored keys the host is s2 although the project set server1; without them server1
        // stays.
        QCOMPARE(settings->host(), stored ? QStringLiteral("s2") : QStringLiteral("server1"));
        QCOMPARE(settings->dataBase(), stored ? QStringLiteral("p2.fdb") : QStringLiteral("p.fdb"));
        settings->setHost(QStringLiteral("s3"));
        settings->setDataBase(QStringLiteral("p3.fdb"));
        settings->saveRuntimeSettings();
        // A second settings object opens the file by name, so the check goes through the file and
        // not through the controller's own settings.
        WemSettings check;
        check.setFileName(file);
        QCOMPARE(check.value(provider.fullName(), QStringLiteral("Host")).toString(), QStringLiteral("s3"));
        QCOMPARE(check.value(provider.fullName(), QStringLiteral("DataBase")).toString(), QStringLiteral("p3.fdb"));
        // Locals are destroyed in reverse order, which takes the controller away before the
        // provider. The provider therefore has to stop while the controller it was started with
        // still exists.
        provider.workStop();
    }

    // --- attaching ---

    void attachesUnderTheController()
    {
        // OPEN_PRODUCTION is not used here, since the attach has to come from start() and the
        // controller and not from the fixture.
        Production p;
        QVERIFY2(p.file.isValid(), qPrintable(p.file.errorText()));
        p.provider->setHost(p.file.host());
        p.provider->setDataBase(p.file.path());
        ProcessController controller;
        controller.setUp(QStringLiteral("project.ini"), QStringLiteral("admin.ini"), nullptr);
        FakeProcessClient client;
        client.active = true;
        p.provider->start(&controller);
        controller.addClient(&client);
        controller.start();
        const bool working = waitUntil([&] {
            // Each poll moves the test clock on by a second, except while the fault text says that
            // an attach is under way. The real attach then uses up no test time, however long the
            // machine takes for it.
            if (!p.provider->isFault() || p.provider->faultText() != QStringLiteral("Подключение к базе данных."))
                WemClock::advance(1000);
            return controller.state() == ProcessController::Working;
        });
        QVERIFY2(working, qPrintable(p.provider->faultText()));
        QVERIFY(p.provider->isOpen());
        // The connecting text is gone from the provider once it is attached, so it is looked for
        // among the messages the client has gathered on the way.
        bool shown = false;
        for (const auto &message : client.messages)
            shown |= message.first == QStringLiteral("Подключение к базе данных.");
        QVERIFY(shown);
        controller.stop();
        p.provider->workStop();
        QVERIFY(!p.provider->isOpen());
    }

    // The server falls silent while the database is attached, with a query prepared on
    // it and the attachment of the reads off the GUI thread waiting: closing lets both go
    // on workers, and the screen waits for nothing.
    void closeWaitsForNoSilentServer()
    {
        // An embedded engine is not reached over the network, so there would be no connection for
        // the proxy to hold up.
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        Production p;
        QVERIFY2(p.file.isValid(), qPrintable(p.file.errorText()));
        // The host has the form name/port, and section 1 after the slash is the port:
        // localhost/3051 gives 3051.
        auto proxy = std::make_unique<StallingProxy>(quint16(p.file.host().section(QLatin1Char('/'), 1).toUInt()));
        QVERIFY(proxy->isListening());
        p.provider->setHost(proxy->firebirdHost());
        p.provider->setDataBase(p.file.path());
        p.provider->open();
        // Ends on success and on failure alike. A refused attach is then reported by the next line
        // with its own text and not as a plain timeout.
        QVERIFY(waitUntil([&] { return p.provider->isOpen() || !p.provider->isOnline(); }));
        QVERIFY2(p.provider->isOpen(), qPrintable(p.provider->faultText()));
        RowCollector collector;
        QVERIFY(p.provider->doQuery("SELECT NAME FROM PRODUCT", &collector, RowCollector::take, false));
        // A read off the GUI thread: its attachment waits for the next one.
        bool read = false;
        // A true here says that the query was accepted. Its result comes later through the
        // callback, which writes to a local variable, so the test has to wait for it before going
        // on.
        QVERIFY(p.provider->queryFirstValue("SELECT COUNT(*) FROM PRODUCT", &collector,
                                            [&](bool ok, const QVariant &) { read = ok; }, false));
        QVERIFY(waitUntil([&] { return read; }));
        proxy->stall();

        // The proxy is still silent when close() is called, so a detach made on this thread would
        // hold the event loop and show up in the measured stall.
        const qint64 stall = StallMeter::longestStallOf([&] { p.provider->close(); }, [&] { proxy.reset(); });
        // Does nothing if the release callback above has already run, since resetting an empty
        // unique_ptr has no effect.
        proxy.reset();
        QVERIFY2(stall < StallMeter::silentPeerBoundMs, qPrintable(QString::number(stall)));
        QVERIFY(!p.provider->isOpen());
    }

    void unreachableDatabaseIsAFaultAndIsTriedAgain()
    {
        Production p;
        QVERIFY2(p.file.isValid(), qPrintable(p.file.errorText()));
        ClassLogSpy log;
        // A path next to the real file where nothing exists yet. The first attempts fail because
        // of that, and copying the database there later is enough to let a retry succeed.
        const QString later = QFileInfo(p.file.path()).absolutePath() + QStringLiteral("/later.fdb");
        p.provider->setHost(p.file.host());
        p.provider->setDataBase(later);
        p.provider->open();
        // open() does not report the outcome itself; the failed attempt shows when the provider
        // goes offline.
        QVERIFY(waitUntil([&] { return !p.provider->isOnline(); }));
        QVERIFY(!p.provider->isOpen());
        QVERIFY(p.provider->isFault());
        QCOMPARE(p.provider->faultText(), QStringLiteral("Ошибка подключения к базе данных."));
        QCOMPARE(p.provider->stateText(), later);
        const QString connect = QStringLiteral("<< bool DpBaseDB::dbConnect(IBPP::Database&, QString, QString) >>");
        QCOMPARE(log.count(connect, QStringLiteral("База данных\n")), 1);
        // Every retry fails as the first did: the log has it once.
        for (int retry = 0; retry < 3; ++retry) {
            // Retries are driven by the test clock, so moving it by the retry interval stands in
            // for the real wait.
            WemClock::advance(FbAttacher::retryIntervalMs);
            QVERIFY(waitUntil([&] { return p.provider->faultText() == DbFaults::connectionFailed(); }));
        }
        QCOMPARE(log.count(connect), 1);
        // QFile::copy does not overwrite, so its success also shows that the failed attempts left
        // no file at this path.
        QVERIFY(QFile::copy(p.file.path(), later));
        WemClock::advance(FbAttacher::retryIntervalMs);
        QVERIFY(waitUntil([&] { return p.provider->isOpen(); }));
        QVERIFY(p.provider->isOnline());
        QVERIFY(!p.provider->isFault());
        QCOMPARE(log.count(connect, DbFaults::answersAgain(QStringLiteral("База данных"))), 1);
        // Two entries in all for the sender: one for the failure, however many retries followed,
        // and one for the recovery.
        QCOMPARE(log.count(connect), 2);
    }

    // The server falls silent after the attach: an operation is answered as not answered
    // once the server has had its time, without holding the screen; the provider names the
    // database in its state line, the log has it once however often it is asked, and once
    // more when the server answers again. A close answers what still waits.
    void operationsOfAServerFallingSilentAreNotAnswered()
    {
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        Production p;
        QVERIFY2(p.file.isValid(), qPrintable(p.file.errorText()));
        auto proxy = std::make_unique<StallingProxy>(p.serverPort());
        QVERIFY(proxy->isListening());
        p.provider->setHost(proxy->firebirdHost());
        p.provider->setDataBase(p.file.path());
        p.provider->open();
        QVERIFY(waitUntil([&] { return p.provider->isOpen() || !p.provider->isOnline(); }));
        QVERIFY2(p.provider->isOpen(), qPrintable(p.provider->faultText()));
        // The same change is used in two ways below: through BaseDbAnswer::of, which waits for the
        // answer, and through ask, which returns at once and leaves the outcome in the list.
        const auto change = [&](QObject *c, Answer a) {
            return p.provider->modulesChangeBatch(3, QStringLiteral("M1"), false, c, a);
        };
        // Proves that the operation works while the server still answers, so a later NotAnswered
        // can be put down to the silence.
        QVERIFY(BaseDbAnswer::of(change).done());

        proxy->stall();
        ClassLogSpy log;
        QObject context;
        // Outcomes are added as they arrive and not cleared, so the size tells which question has
        // been answered: one after the first, two after the second, three after the close.
        QList<DpBaseDB::Outcome> outcomes;
        const auto ask = [&] {
            return change(&context, [&](DpBaseDB::Outcome outcome, const QVariant &) { outcomes << outcome; });
        };
        // Started before the question is asked, so that a block inside the call itself is measured
        // together with the waiting.
        StallMeter meter;
        QVERIFY(ask());
        // The time allowed to the server runs on the test clock, which has to be moved for it to
        // pass. Twice the connect timeout leaves room for the answer to come, and the small steps
        // let the event loop run in between.
        QVERIFY(wemtest::advanceUntil([&] { return !outcomes.isEmpty(); }, 2 * FbAttacher::connectTimeoutMs, 50));
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        meter.stop();
        QCOMPARE(outcomes, QList<DpBaseDB::Outcome>{DpBaseDB::Outcome::NotAnswered});
        QVERIFY(p.provider->isFault());
        QCOMPARE(p.provider->faultText(), DbFaults::connectionFailed());
        QCOMPARE(p.provider->stateText(), p.file.path());
        QVERIFY(ask());
        // Waited for without moving the test clock: the second question must be answered without
        // another full timeout having to pass on it.
        QVERIFY(waitUntil([&] { return outcomes.size() == 2; }));
        QCOMPARE(outcomes.last(), DpBaseDB::Outcome::NotAnswered);
        const QString sender = QStringLiteral("<< bool DpBaseDB::modulesChangeBatch(int, QString, bool) >>");
        // Both unanswered questions came from the same operation, and the log still holds a single
        // entry for it.
        QCOMPARE(log.count(sender), 1);

        proxy->resume();
        bool done = false;
        // Asks anew on each pass, because an attempt made right after the resume may still go
        // unanswered. The result of the wait itself is not needed, as done is checked below.
        waitUntil([&] {
            done = BaseDbAnswer::of(change).done();
            return done;
        });
        QVERIFY(done);
        QVERIFY(!p.provider->isFault());
        QCOMPARE(log.count(sender, DbFaults::answersAgain(QStringLiteral("База данных"))), 1);
        QCOMPARE(log.count(sender), 2);

        proxy->stall();
        // The silence begins anew and this question is left open on purpose, so that close() finds
        // an operation still waiting.
        QVERIFY(ask());
        const qint64 stall = StallMeter::longestStallOf([&] { p.provider->close(); }, [&] { proxy.reset(); });
        QVERIFY2(stall < StallMeter::silentPeerBoundMs, qPrintable(QString::number(stall)));
        // The answer may arrive after close() has returned, so it is waited for. It has to come as
        // NotAnswered: a caller must not be left without any answer.
        QVERIFY(waitUntil([&] { return outcomes.size() == 3; }));
        QCOMPARE(outcomes.last(), DpBaseDB::Outcome::NotAnswered);
        proxy.reset();
    }

    // The names double as row names and as keys for callOperation.
    void operationsBeforeTheAttachAnswerFalseQuietly_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char *operation :
             {"doQuery", "doUpdate", "doUpdate bound", "batchFindIdByDescr", "batchGetNewID", "batchInsert",
              "productInsert", "productGetNames", "modulesChangeBatch", "modulesChangeProduct"})
            QTest::newRow(operation) << QString::fromLatin1(operation);
    }
    void operationsBeforeTheAttachAnswerFalseQuietly()
    {
        QFETCH(QString, operation);
        ClassLogSpy log;
        DpBaseDB provider;
        // Asked with quiet set to false, so the missing fault and the empty log below come from
        // the provider not being attached and not from the flag.
        QVERIFY(!callOperation(provider, operation, false).asked);
        QVERIFY(!provider.isFault());
        QVERIFY(provider.faultText().isEmpty());
        QVERIFY(log.entries().isEmpty());
    }

    // --- the project's statements ---

    void doQueryHandsTypedValues_data()
    {
        // The literal is pasted into the INSERT as it stands, so text and date values carry their
        // own quotes.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("literal");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("NULL") << "INTEGER" << "NULL" << QVariant();
        // Small integers arrive as int, the same type as INTEGER, since the type of the value is
        // compared too.
        QTest::newRow("SMALLINT") << "SMALLINT" << "-7" << QVariant(-7);
        QTest::newRow("INTEGER") << "INTEGER" << "2147483647" << QVariant(2147483647);
        QTest::newRow("BIGINT beyond 32 bits") << "BIGINT" << "9000000000123" << QVariant(qint64(9000000000123));
        QTest::newRow("NUMERIC with scale") << "NUMERIC(9, 2)" << "-1.25" << QVariant(-1.25);
        QTest::newRow("large DECIMAL") << "DECIMAL(18, 4)" << "12345678901.2345" << QVariant(12345678901.2345);
        // The scale decides the type: a NUMERIC with scale 0 arrives as a 64-bit integer, while
        // the ones above with digits after the point arrive as double.
        QTest::newRow("NUMERIC without scale") << "NUMERIC(18, 0)" << "123456789012" << QVariant(qint64(123456789012));
        QTest::newRow("FLOAT") << "FLOAT" << "0.5" << QVariant(0.5f);
        QTest::newRow("DOUBLE PRECISION") << "DOUBLE PRECISION" << "3.25e10" << QVariant(3.25e10);
        QTest::newRow("BOOLEAN true") << "BOOLEAN" << "TRUE" << QVariant(true);
        QTest::newRow("BOOLEAN false") << "BOOLEAN" << "FALSE" << QVariant(false);
        // The column is four characters wide, so 'ab' comes back with two blanks behind it; they
        // are not trimmed.
        QTest::newRow("CHAR keeps its blanks") << "CHAR(4) CHARACTER SET WIN1251" << "'ab'" << QVariant("ab  ");
        QTest::newRow("VARCHAR, cyrillic and quotes")
            << "VARCHAR(40) CHARACTER SET WIN1251" << "'Пшеница ''3 класс'' 100%_'"
            << QVariant(QStringLiteral("Пшеница '3 класс' 100%_"));
        // With dots the day comes first, so 02.03.2015 is the second of March.
        QTest::newRow("DATE") << "DATE" << "'02.03.2015'" << QVariant(QDate(2015, 3, 2));
        // The literal has 42 milliseconds and the expected value has none: doQuery hands out whole
        // seconds.
        QTest::newRow("TIME to the second") << "TIME" << "'07:05:03.042'" << QVariant(QTime(7, 5, 3));
        QTest::newRow("TIMESTAMP to the second") << "TIMESTAMP" << "'02.03.2015 07:05:03.042'"
                                                 << QVariant(QDateTime(QDate(2015, 3, 2), QTime(7, 5, 3)));
        // A BLOB arrives as an invalid QVariant, exactly like NULL, so the receiver cannot tell
        // the two apart.
        QTest::newRow("BLOB") << "BLOB SUB_TYPE TEXT" << "'text'" << QVariant();
    }
    void doQueryHandsTypedValues()
    {
        QFETCH(QString, column);
        QFETCH(QString, literal);
        QFETCH(QVariant, expected);
        OPEN_PRODUCTION(p);
        // These statements go through the fixture's own attachment straight to the driver, whose
        // exceptions would otherwise leave the test function.
        try {
            run(p.db, QStringLiteral("CREATE TABLE VALS (N INTEGER, V %1)").arg(column));
            run(p.db, QStringLiteral("INSERT INTO VALS (N, V) VALUES (1, %1)").arg(literal));
        }
        FB_CATCH_DRIVER
        RowCollector collector;
        QVERIFY(p.provider->doQuery(QStringLiteral("SELECT N, V FROM VALS"), &collector, RowCollector::take, false));
        QCOMPARE(collector.rows.size(), 1);
        const QVector<QVariant> row = collector.rows.first();
        QCOMPARE(row.size(), 2);
        QCOMPARE(row.at(0), QVariant(1));
        // Compared apart from the value, because QVariant converts between number types when
        // comparing: an int 5 equals a 64-bit 5, and a wrong type would slip through.
        QCOMPARE(row.at(1).userType(), expected.userType());
        QCOMPARE(row.at(1), expected);
    }

    void doQueryStopsOnTheFlag_data()
    {
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<int>("calls");
        QTest::newRow("stop at the first row") << 1 << 1;
        QTest::newRow("stop at the second") << 2 << 2;
        QTest::newRow("never stop") << -1 << 3;
    }
    void doQueryStopsOnTheFlag()
    {
        QFETCH(int, stopAfter);
        QFETCH(int, calls);
        OPEN_PRODUCTION(p);
        // The names c and a are not declared here: they are the parameters of the lambda that DONE
        // wraps around the call.
        DONE(p.provider->productInsert(QStringLiteral("Рожь"), QString(), false, c, a));
        DONE(p.provider->productInsert(QStringLiteral("Ячмень"), QString(), false, c, a));
        DONE(p.provider->productInsert(QStringLiteral("Пшеница"), QString(), false, c, a));
        RowCollector collector;
        collector.stopAfter = stopAfter;
        QVERIFY(p.provider->doQuery(QStringLiteral("SELECT NAME FROM PRODUCT ORDER BY NAME"), &collector,
                                    RowCollector::take, true));
        QCOMPARE(collector.rows.size(), calls);
        // Inserted last but first by name, so this shows that the rows come in the order the
        // statement asks for.
        QCOMPARE(collector.rows.first().first(), QVariant(QStringLiteral("Пшеница")));
    }

    void doQueryWithoutRowsCallsNothing()
    {
        OPEN_PRODUCTION(p);
        RowCollector collector;
        // An empty result is a success: the call returns true and the callback is not run.
        QVERIFY(p.provider->doQuery(QStringLiteral("SELECT NAME FROM PRODUCT"), &collector, RowCollector::take, false));
        QVERIFY(collector.rows.isEmpty());
    }

    void doQueryOnlyReads()
    {
        OPEN_PRODUCTION(p);
        DONE(p.provider->doUpdate(QStringLiteral("INSERT INTO MODULES (NAME, IDBATCH) VALUES ('M1', 5)"), false, c, a));
        RowCollector collector;
        // The collector is used again for the select below. A single row with 5 at the end
        // therefore shows both that the UPDATE changed nothing and that it handed over no row.
        QVERIFY(!p.provider->doQuery(QStringLiteral("UPDATE MODULES SET IDBATCH = 6"), &collector, RowCollector::take,
                                     true));
        QVERIFY(p.provider->doQuery(QStringLiteral("SELECT IDBATCH FROM MODULES"), &collector, RowCollector::take,
                                    true));
        QCOMPARE(collector.rows, (QList<QVector<QVariant>>{{QVariant(5)}}));
    }

    void boundUpdateTakesValuesAsData_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("row");
        // Values are bound to the question marks from left to right, here IDBATCH, IDPROD, NAME.
        // The expected row is read back as NAME|IDBATCH|IDPROD.
        const QString update = QStringLiteral("UPDATE MODULES SET IDBATCH = ?, IDPROD = ? WHERE NAME = ?");
        QTest::newRow("integers and a name") << update << QVariantList{7, 9, QStringLiteral("М'1")} << "М'1|7|9";
        // The number is the largest a signed 32-bit integer holds, passed as a 64-bit value. The
        // invalid QVariant is stored as NULL.
        QTest::newRow("a big and a NULL") << update << QVariantList{qint64(2147483647), QVariant(), QStringLiteral("М'1")}
                                          << "М'1|2147483647|<null>";
        // Pasted into the statement this text would make the condition true for every row. Bound,
        // it is compared as a name, matches none, and the row keeps 5 and 6. An update that
        // touches no row still answers Done.
        QTest::newRow("the value is no statement")
            << QStringLiteral("UPDATE MODULES SET IDBATCH = 1 WHERE NAME = ?")
            << QVariantList{QStringLiteral("x' OR '1' = '1")} << "М'1|5|6";
        QTest::newRow("a double into an integer") << update << QVariantList{2.0, 3.0f, QStringLiteral("М'1")}
                                                  << "М'1|2|3";
    }
    void boundUpdateTakesValuesAsData()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(QString, row);
        OPEN_PRODUCTION(p);
        try {
            // The doubled quote stands for one quote inside an SQL literal, so the stored name is
            // М'1.
            run(p.db, QStringLiteral("INSERT INTO MODULES (NAME, IDBATCH, IDPROD) VALUES ('М''1', 5, 6)"));
        }
        FB_CATCH_DRIVER
        DONE(p.provider->doUpdate(sql, values, false, c, a));
        QCOMPARE(one(p.db, QStringLiteral("SELECT NAME, IDBATCH, IDPROD FROM MODULES")), row);
    }

    void doQuerySeesWhatOthersCommitLater()
    {
        OPEN_PRODUCTION(p);
        const QString sql = QStringLiteral("SELECT NAME FROM PRODUCT ORDER BY NAME");
        RowCollector first;
        QVERIFY(p.provider->doQuery(sql, &first, RowCollector::take, false));
        QVERIFY(first.rows.isEmpty());
        try {
            // Inserted through another attachment after the provider has already run the same
            // select. The provider must not keep reading from the state it saw the first time.
            run(p.db, QStringLiteral("INSERT INTO PRODUCT (NAME) VALUES ('Овёс')"));
        }
        FB_CATCH_DRIVER
        RowCollector second;
        QVERIFY(p.provider->doQuery(sql, &second, RowCollector::take, false));
        QCOMPARE(second.rows, (QList<QVector<QVariant>>{{QVariant(QStringLiteral("Овёс"))}}));
        // A statement that fails leaves the next ones working.
        QVERIFY(!p.provider->doQuery(QStringLiteral("SELECT NOTHING FROM NOWHERE"), &second, RowCollector::take, true));
        RowCollector third;
        QVERIFY(p.provider->doQuery(sql, &third, RowCollector::take, false));
        // The failing select between them was given the second collector, so the equality also
        // shows that it added no row there.
        QCOMPARE(third.rows, second.rows);
    }

    void callbackMayQueryAgainOrDeleteTheProvider()
    {
        OPEN_PRODUCTION(p);
        // Through our own attachment: the provider's operations would attach a worker of
        // their own, which goes with the provider.
        try {
            run(p.db, {QStringLiteral("INSERT INTO PRODUCT (NAME) VALUES ('А')"),
                       QStringLiteral("INSERT INTO PRODUCT (NAME) VALUES ('Б')")});
        }
        FB_CATCH_DRIVER
        // A label whose callback runs the same select again, as a nested refresh would.
        struct Nested : QObject
        {
            // A plain pointer is enough here, as the provider outlives this part of the test.
            DpBaseDB *provider = nullptr;
            QStringList seen;
            static void take(QObject *receiver, QVector<QVariant> row, bool &)
            {
                auto *self = static_cast<Nested *>(receiver);
                self->seen << row.first().toString();
                // True after the first row only. The nested query then adds its own entry, so the
                // second row of the outer query brings the list to three and starts no further
                // query.
                if (self->seen.size() == 1) {
                    RowCollector inner;
                    self->provider->doQuery(QStringLiteral("SELECT NAME FROM PRODUCT ORDER BY NAME"), &inner,
                                            RowCollector::take, false);
                    self->seen << QStringLiteral("inner %1").arg(inner.rows.size());
                }
            }
        } nested;
        nested.provider = p.provider.get();
        QVERIFY(p.provider->doQuery(QStringLiteral("SELECT NAME FROM PRODUCT ORDER BY NAME"), &nested, Nested::take,
                                    false));
        // The entry Б after the inner one shows that the outer query goes on at its second row
        // although the same select was run to its end in between.
        QCOMPARE(nested.seen, (QStringList{QStringLiteral("А"), QStringLiteral("inner 2"), QStringLiteral("Б")}));

        // The provider deleted by the callback: its attachment stays until doQuery's own
        // statement is gone (freeing a statement while a worker detaches its attachment
        // took the process down), and goes then.
        const auto attachments = [&] {
            // Counts the user attachments other than the one asking. The row comes back as text,
            // hence the conversion.
            return FbRows::one(p.db, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS "
                                                    "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                                    "AND MON$SYSTEM_FLAG = 0"))
                .toInt();
        };
        struct Deleting : QObject
        {
            // Points to the fixture's unique_ptr and not to the provider, so that the callback can
            // delete the provider and leave the owner empty.
            std::unique_ptr<DpBaseDB> *provider = nullptr;
            std::function<int()> attachments;
            // Stays at -1 if the callback is not run, which cannot equal the positive count it is
            // compared with.
            int attachedInTheCallback = -1;
            static void take(QObject *receiver, QVector<QVariant>, bool &)
            {
                auto *self = static_cast<Deleting *>(receiver);
                self->provider->reset();
                // Gives a detach handed to a worker the time to finish before counting. Without
                // this wait the count could be unchanged merely because the detach was still on
                // its way.
                WorkerThreads::waitForAll(10000);
                self->attachedInTheCallback = self->attachments();
            }
        } deleting;
        deleting.provider = &p.provider;
        deleting.attachments = attachments;
        const int attachedBefore = attachments();
        QVERIFY(attachedBefore > 0);
        // Taken out beforehand because the owner is emptied during the call. After doQuery returns
        // this pointer dangles and must not be used.
        DpBaseDB *provider = p.provider.get();
        // False although a row was handed over: the provider was gone before the query could be
        // completed.
        QVERIFY(!provider->doQuery(QStringLiteral("SELECT NAME FROM PRODUCT"), &deleting, Deleting::take, false));
        QVERIFY(!p.provider);
        QCOMPARE(deleting.attachedInTheCallback, attachedBefore);
        QVERIFY(WorkerThreads::waitForAll(10000));
        // One fewer than before: the provider's attachment, held back during the callback, has
        // gone now.
        QCOMPARE(attachments(), attachedBefore - 1);
    }

    // --- batches, products, modules ---

    void batchesAreDrawnInsertedAndFound()
    {
        OPEN_PRODUCTION(p);
        const QString description = QStringLiteral("Партия '№7' 50%_");
        const auto find = [&](const QString &text) {
            return BaseDbAnswer::of([&](QObject *c, Answer a) { return p.provider->batchFindIdByDescr(text, true, c, a); });
        };
        const auto newId = [&] {
            return BaseDbAnswer::of([&](QObject *c, Answer a) { return p.provider->batchGetNewID(true, c, a); });
        };
        BaseDbAnswer answer = find(description);
        QVERIFY(answer.done());
        // Not finding a batch is an answer and no refusal: the operation is done and its value is
        // -1.
        QCOMPARE(answer.value, QVariant(-1));
        answer = newId();
        QVERIFY(answer.done());
        QCOMPARE(answer.value, QVariant(1));
        answer = newId();
        QVERIFY(answer.done());
        // Ids are drawn one after another even though no batch has been stored yet, so an id that
        // is not used is not handed out again.
        QCOMPARE(answer.value, QVariant(2));
        const QDateTime time(QDate(2015, 3, 2), QTime(7, 5, 3, 42));
        DONE(p.provider->batchInsert(2, description, time, true, c, a));
        answer = find(description);
        QVERIFY(answer.done());
        QCOMPARE(answer.value, QVariant(2));
        // "%" and "_" are no wildcards.
        answer = find(QStringLiteral("Партия%"));
        QVERIFY(answer.done());
        QCOMPARE(answer.value, QVariant(-1));
        try {
            // The stored time still has its 42 milliseconds, unlike times read through doQuery,
            // which are cut to the second.
            QCOMPARE(one(p.db, QStringLiteral("SELECT IDBATCH, DT, DESCR FROM BATCHES")),
                     QStringLiteral("2|02.03.2015 07:05:03.042|%1").arg(description));
        }
        FB_CATCH_DRIVER
        // The same id twice is the database's refusal.
        QVERIFY(BaseDbAnswer::of([&](QObject *c, Answer a) {
                    // The description differs from the stored one, so the repeated id 2 is what
                    // the database objects to.
                    return p.provider->batchInsert(2, QStringLiteral("другая"), time, true, c, a);
                }).refused());
    }

    void productsAreListedByName()
    {
        OPEN_PRODUCTION(p);
        const auto names = [&] {
            return BaseDbAnswer::of([&](QObject *c, Answer a) { return p.provider->productGetNames(false, c, a); });
        };
        BaseDbAnswer answer = names();
        QVERIFY(answer.done());
        // No products gives a done answer with an empty list, not a refusal.
        QCOMPARE(answer.value.toStringList(), QStringList());
        for (const QString &name : {QStringLiteral("Ячмень"), QStringLiteral("O'Brien"), QStringLiteral("Горох")})
            DONE(p.provider->productInsert(name, QStringLiteral("описание ") + name, false, c, a));
        answer = names();
        QVERIFY(answer.done());
        // The order differs from that of the insertion, and the name in Latin letters sorts before
        // the Cyrillic ones.
        QCOMPARE(answer.value.toStringList(),
                 (QStringList{QStringLiteral("O'Brien"), QStringLiteral("Горох"), QStringLiteral("Ячмень")}));
        try {
            QCOMPARE(one(p.db, QStringLiteral("SELECT DESCR FROM PRODUCT WHERE NAME = 'O''Brien'")),
                     QStringLiteral("описание O'Brien"));
        }
        FB_CATCH_DRIVER
    }

    void modulesTakeABatchAndAProduct_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("known product") << "Горох" << true << "Нория 1|7|2";
        // The batch is changed to 7 by a separate operation that succeeds in every row, so an
        // unknown product leaves only IDPROD at its old value 1.
        QTest::newRow("unknown product changes nothing") << "Овёс" << false << "Нория 1|7|1";
        QTest::newRow("a name like a pattern is no pattern") << "Гор%" << false << "Нория 1|7|1";
    }
    void modulesTakeABatchAndAProduct()
    {
        QFETCH(QString, product);
        QFETCH(bool, changed);
        QFETCH(QString, expected);
        OPEN_PRODUCTION(p);
        try {
            // Two modules with the same values, though the operations name only the first. The
            // second must still read 3 and 1 at the end, which shows that the change is limited to
            // the named module.
            run(p.db, {QStringLiteral("INSERT INTO MODULES (NAME, IDBATCH, IDPROD) VALUES ('Нория 1', 3, 1)"),
                       QStringLiteral("INSERT INTO MODULES (NAME, IDBATCH, IDPROD) VALUES ('Нория 2', 3, 1)")});
        }
        FB_CATCH_DRIVER
        DONE(p.provider->productInsert(QStringLiteral("Пшеница"), QString(), true, c, a));
        // Inserted second on purpose: its id is then 2 and differs from the 1 the module starts
        // with. Swapping the two inserts would break the expected 7|2.
        DONE(p.provider->productInsert(QStringLiteral("Горох"), QString(), true, c, a));
        ClassLogSpy log;
        DONE(p.provider->modulesChangeBatch(7, QStringLiteral("Нория 1"), false, c, a));
        const BaseDbAnswer change = BaseDbAnswer::of(
            [&](QObject *c, Answer a) { return p.provider->modulesChangeProduct(product, QStringLiteral("Нория 1"), false, c, a); });
        QCOMPARE(change.done(), changed);
        // Checked beside done(), as an operation that was not answered would not be done either;
        // an unknown product has to be a refusal.
        QCOMPARE(change.refused(), !changed);
        QCOMPARE(log.count(QStringLiteral("не найден")), changed ? 0 : 1);
        // Holds for an unknown product too, although the call was not quiet: a name that is not
        // found is logged but does not put the provider into fault.
        QVERIFY(!p.provider->isFault());
        try {
            QCOMPARE(rows(p.db, QStringLiteral("SELECT NAME, IDBATCH, IDPROD FROM MODULES ORDER BY NAME")),
                     (QStringList{expected, QStringLiteral("Нория 2|3|1")}));
        }
        FB_CATCH_DRIVER
    }

    // --- failures ---

    void failureIsQuietOrLoud_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("quiet");
        // Pairs of an operation and the signature the provider reports for it. The signatures are
        // expected texts and do not follow the parameters of the calls above, which take a context
        // and an Answer.
        const QStringList operations{
            "doQuery", "bool DpBaseDB::doQuery(QString, QObject*, DpBaseDB::FuncSetField, bool)",
            "doUpdate", "bool DpBaseDB::doUpdate(QString, QObject*, bool)",
            "doUpdate bound", "bool DpBaseDB::doUpdate(QString, QVariantList, QObject*, bool)",
            "batchFindIdByDescr", "bool DpBaseDB::batchFindIdByDescr(QString, int&, bool)",
            "batchGetNewID", "bool DpBaseDB::batchGetNewID(int&, bool)",
            "batchInsert", "bool DpBaseDB::batchInsert(int, QString, QDateTime, bool)",
            "productInsert", "bool DpBaseDB::productInsert(QString, QString, bool)",
            "productGetNames", "bool DpBaseDB::productGetNames(QStringList&, bool)",
            "modulesChangeBatch", "bool DpBaseDB::modulesChangeBatch(int, QString, bool)",
            "modulesChangeProduct", "bool DpBaseDB::modulesChangeProduct(QString, QString, bool)"};
        // Steps over the pairs and adds a loud and a quiet row for each, so the list must keep an
        // even number of entries.
        for (int i = 0; i < operations.size(); i += 2) {
            for (bool quiet : {false, true})
                QTest::addRow("%s %s", qPrintable(operations.at(i)), quiet ? "quiet" : "loud")
                    << operations.at(i) << operations.at(i + 1) << quiet;
        }
    }
    void failureIsQuietOrLoud()
    {
        QFETCH(QString, operation);
        QFETCH(QString, signature);
        QFETCH(bool, quiet);
        OPEN_PRODUCTION(p);
        try {
            // Dropped after the attach, so the connection is good and the statements are what
            // fails. The sequence goes as well, since drawing a batch id works without any stored
            // batch.
            run(p.db, {QStringLiteral("DROP TABLE PRODUCT"), QStringLiteral("DROP TABLE BATCHES"),
                       QStringLiteral("DROP TABLE MODULES"), QStringLiteral("DROP SEQUENCE GEN_BATCHES_ID")});
        }
        FB_CATCH_DRIVER
        ClassLogSpy log;
        QVERIFY(callOperation(*p.provider, operation, quiet).refused());
        // Expected in quiet rows as well: quiet keeps the failure from becoming a fault, not from
        // being logged.
        QCOMPARE(log.count(QStringLiteral("<< %1 >>").arg(signature), failureTitle), 1);
        QCOMPARE(log.entries().size(), 1);
        QCOMPARE(p.provider->isFault(), !quiet);
        // A statement that fails is no lost connection, so the provider stays online even when it
        // reports a fault.
        QVERIFY(p.provider->isOnline());
        QCOMPARE(p.provider->faultText(), quiet ? QString() : failureTitle);
        QCOMPARE(p.provider->stateText(), quiet ? QString() : signature);

        // The next operation that works clears the fault; the texts stay.
        RowCollector collector;
        // RDB$DATABASE is a system table with one row, so this select works although the project's
        // tables are gone.
        QVERIFY(p.provider->doQuery(QStringLiteral("SELECT 1 FROM RDB$DATABASE"), &collector, RowCollector::take, false));
        QVERIFY(!p.provider->isFault());
        // After a loud failure the signature is still there while isFault() is false again, so a
        // text alone does not mean that there is a fault now.
        QCOMPARE(p.provider->stateText(), quiet ? QString() : signature);
    }

    void productNamesAreEmptyAfterAFailure()
    {
        OPEN_PRODUCTION(p);
        try {
            run(p.db, QStringLiteral("DROP TABLE PRODUCT"));
        }
        FB_CATCH_DRIVER
        const BaseDbAnswer answer =
            BaseDbAnswer::of([&](QObject *c, Answer a) { return p.provider->productGetNames(true, c, a); });
        QVERIFY(answer.refused());
        // A caller that reads the value without looking at the outcome gets no names.
        QVERIFY(answer.value.toStringList().isEmpty());
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so the code moc
// generates for it has to be included after the class.
WEM_TEST_MAIN(TstDpBaseDB)
#include "tst_dpbasedb.moc"
