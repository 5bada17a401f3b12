// The bunker-state provider on a real database made from our schema file: finding and
// creating bunkers with their standard-output traces, reading and storing states, three
// attempts for a statement that keeps failing, and the connection texts. Runs embedded
// and, as providers/db/dpibpbunkdb@server, through a Firebird server.

#include "tests/support/stdoutcapture.h"
#include "tests/support/classlogspy.h"
#include "tests/support/fakeprocessclient.h"
#include "tests/support/fbproviderfixture.h"
#include "tests/support/fbrows.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/readonlyfolder.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"
#include "tests/support/stdoutcapture.h"
#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "core/dataprovidersgroup.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemsettings.h"
#include "providers/db/dbfaults.h"
#include "providers/db/dpibpbunkdb.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

using FbRows::one;
using FbRows::rows;
using FbRows::run;
using wemtest::waitUntil;

// Gives a test three handles: file is the database on disk, provider is the object under test, and
// db is a connection beside it. Rows are checked through db, so a provider that answers wrongly
// cannot hide it by reading back its own mistake.
struct Bunkers : FbProviderFixture<DpIBPBunkDB>
{
    Bunkers()
        : FbProviderFixture(FbTestDb::bunkersSchema(), QStringLiteral("bunkers.fdb"))
    {
    }
    // Hides the base's open so that a test need not name the setter. The base takes it as a
    // pointer to member because the property that holds the database path belongs to the provider
    // class.
    bool open() { return FbProviderFixture::open(&DpIBPBunkDB::setDbPath); }
};

// A macro and not a function, because QVERIFY2 returns from the function it stands in: inside a
// helper it would leave the helper alone and the test would run on with a closed database. It also
// declares the variable in the caller's scope, so it needs a scope where that name is free.
#define OPEN_BUNKERS(b)                                                                              \
    Bunkers b;                                                                                       \
    QVERIFY2(b.open(), qPrintable(b.file.errorText() + b.provider->faultText()))

// Sender texts as the log carries them; the tests put them between << and >> to count the entries
// of one sender. They are compared letter for letter, so a change to what the provider logs as its
// sender has to be made here too.
const QString selectSender = QStringLiteral("bool DpIBPBunkDB::select_bunk_with_state(QString&, int&, int&)");
const QString updateSender = QStringLiteral("bool DpIBPBunkDB::update_bunk_db(int&, int&)");

} // namespace

class TstDpIBPBunkDB : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        // The tests that open the provider by hand set its host and path and no user or password,
        // so the login has to be in place before the first of them runs.
        QVERIFY(FbTestDb::writeStationLogin());
    }
    // Qt Test calls this before each test function and each data row. On the test clock a retry
    // comes due when a test advances the time, not while it waits for a worker in real time.
    void init() { WemClock::useTestClock(); }

    // --- the component ---

    void isRegisteredWithItsDefaults()
    {
        // The class is created by its name below, which needs the registration first.
        registerComponentClasses();
        ComponentCreation outcome;
        std::unique_ptr<Component> made(createComponent("DpIBPBunkDB", &outcome));
        QCOMPARE(int(outcome), int(ComponentCreation::Created));
        QCOMPARE(made->property("host").toString(), QStringLiteral("localhost"));
        for (const char *name : {"dbPath", "dbUserName", "dbPassword"})
            QVERIFY2(made->property(name).toString().isEmpty(), name);
        // qt_metacast answers with an untyped pointer, so it has to point at the interface's own
        // part of the object already. Getting the same pointer for the class name and for the
        // interface id shows that both lead to one place.
        void *byName = made->qt_metacast("IWemProcessServer");
        QVERIFY(byName);
        QCOMPARE(made->qt_metacast("wem.processcontroller.IWemProcessServer/1.0"), byName);
        DataProvidersGroup group;
        Component other;
        QVERIFY(made->canBeChildOf(&group, 1));
        QVERIFY(!made->canBeChildOf(&other, 1));
        auto *provider = qobject_cast<DpIBPBunkDB *>(made.get());
        QCOMPARE(provider->stateText(), QStringLiteral("none_info"));
        QVERIFY(!provider->isFault());
    }

    void runTimeSettingsWinOverTheProject()
    {
        DpIBPBunkDB provider;
        provider.setObjectName(QStringLiteral("Bunkers"));
        provider.setHost(QStringLiteral("server1"));
        provider.setDbPath(QStringLiteral("b.fdb"));
        ProcessController controller;
        controller.setUp(QStringLiteral("bunkers.ini"), QStringLiteral("admin.ini"), nullptr);
        // Only the path has a run-time value, under the section named by the provider's full name.
        // After start the path has therefore changed from b.fdb to b2.fdb, while the host, which
        // has no entry, is still server1.
        controller.projectSettings()->setValue(provider.fullName(), QStringLiteral("BunksDB"), QStringLiteral("b2.fdb"));
        StdoutCapture out;
        provider.start(&controller);
        QCOMPARE(provider.host(), QStringLiteral("server1"));
        QCOMPARE(provider.dbPath(), QStringLiteral("b2.fdb"));
        provider.workStop();
        // The capture begins before start, so the two traces are those of start and workStop
        // together.
        QCOMPARE(out.text().count(QStringLiteral("void DpIBPBunkDB::closeDBBunks()\n")), 2);
    }

    // --- connection ---

    // The server falls silent while the database is attached: closing lets the
    // attachment go on a worker, and the screen waits for nothing.
    void closeWaitsForNoSilentServer()
    {
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        Bunkers b;
        QVERIFY2(b.file.isValid(), qPrintable(b.file.errorText()));
        auto proxy = std::make_unique<StallingProxy>(quint16(b.file.host().section(QLatin1Char('/'), 1).toUInt()));
        QVERIFY(proxy->isListening());
        b.provider->setHost(proxy->firebirdHost());
        b.provider->setDbPath(b.file.path());
        b.provider->open();
        QVERIFY(waitUntil([&] { return b.provider->isOpen() || !b.provider->isOnline(); }));
        QVERIFY2(b.provider->isOpen(), qPrintable(b.provider->faultText()));
        // Silenced after the attach has succeeded, so that the silence meets the closing and not
        // the opening.
        proxy->stall();
        // The second function drops the relay. The reset that follows covers the case where it has
        // not run; on an empty pointer it does nothing.
        const qint64 stall = StallMeter::longestStallOf([&] { b.provider->close(); }, [&] { proxy.reset(); });
        proxy.reset();
        QVERIFY2(stall < StallMeter::silentPeerBoundMs, qPrintable(QString::number(stall)));
        QVERIFY(!b.provider->isOpen());
    }

    void attachesUnderTheController()
    {
        Bunkers b;
        QVERIFY2(b.file.isValid(), qPrintable(b.file.errorText()));
        b.provider->setHost(b.file.host());
        b.provider->setDbPath(b.file.path());
        ProcessController controller;
        controller.setUp(QStringLiteral("project.ini"), QStringLiteral("admin.ini"), nullptr);
        FakeProcessClient client;
        client.active = true;
        StdoutCapture out;
        b.provider->start(&controller);
        controller.addClient(&client);
        controller.start();
        const bool working = waitUntil([&] {
            // The controller needs the time to pass before it reaches its working state, but while
            // the fault text says that an attach is under way the clock has to stand. Otherwise
            // the connect timeout would run out in test time before the worker had finished in
            // real time.
            if (!b.provider->isFault() || !b.provider->faultText().startsWith(QStringLiteral("Подключение")))
                WemClock::advance(1000);
            return controller.state() == ProcessController::Working;
        });
        QVERIFY2(working, qPrintable(b.provider->faultText()));
        QVERIFY(b.provider->isOpen());
        bool shown = false;
        for (const auto &message : client.messages)
            shown |= message.first == QStringLiteral("Подключение к базе данных состояний бункеров.");
        QVERIFY(shown);
        controller.stop();
        QVERIFY(out.text().contains(QStringLiteral("virtual void DpIBPBunkDB::open()\n")));
    }

    void unreachableDatabaseIsTriedAgainAndIsAFaultUntilClosed()
    {
        Bunkers b;
        QVERIFY2(b.file.isValid(), qPrintable(b.file.errorText()));
        ClassLogSpy log;
        // A path in the same folder as the real database but with no file behind it. The folder
        // exists, so copying the database there later is enough to make the path good.
        const QString missing = QFileInfo(b.file.path()).absolutePath() + QStringLiteral("/missing.fdb");
        b.provider->setHost(b.file.host());
        b.provider->setDbPath(missing);
        b.provider->open();
        QVERIFY(waitUntil([&] { return !b.provider->isOnline(); }));
        QVERIFY(!b.provider->isOpen());
        QVERIFY(b.provider->isFault());
        QCOMPARE(b.provider->faultText(), QStringLiteral("Ошибка подключения к базе данных."));
        // The controller's box names the database it could not attach.
        QCOMPARE(b.provider->stateText(), missing);
        const QString connect = QStringLiteral("<< BunksDB::dbConnect >>");
        QCOMPARE(log.count(connect, missing + QLatin1Char('\n')), 1);
        // The controller opened it once; it tries again by itself, and a retry that fails as
        // the first did is not logged again.
        for (int retry = 0; retry < 3; ++retry) {
            // During an attach the fault text speaks of connecting, so waiting for the failure
            // text again is waiting for this retry to end.
            WemClock::advance(FbAttacher::retryIntervalMs);
            QVERIFY(waitUntil([&] { return b.provider->faultText() == DbFaults::connectionFailed(); }));
        }
        QCOMPARE(log.count(connect), 1);
        // A valid database appears under the path that failed. Nothing calls open again: the next
        // retry has to find it.
        QVERIFY(QFile::copy(b.file.path(), missing));
        WemClock::advance(FbAttacher::retryIntervalMs);
        QVERIFY(waitUntil([&] { return b.provider->isOpen(); }));
        QVERIFY(!b.provider->isFault());
        QCOMPARE(b.provider->stateText(), QStringLiteral("none_info"));
        QCOMPARE(log.count(connect, DbFaults::answersAgain(QStringLiteral("База данных BunksDB"))), 1);
        // Creating a bunker shows that the new connection really takes statements. A bunker just
        // made has state 0, which is also the answer.
        QCOMPARE(b.provider->ensureBunk(QStringLiteral("Бункер 1")), 0);
        // A failure lasts until the next close.
        b.provider->close();
        b.provider->setDbPath(missing + QStringLiteral(".gone"));
        b.provider->open();
        QVERIFY(waitUntil([&] { return !b.provider->isOnline(); }));
        QVERIFY(b.provider->isFault());
        b.provider->close();
        QVERIFY(!b.provider->isFault());
        // isOnline says that no attach has failed, not that a database is open: a closed provider
        // is online and not open. Code that needs a connection has to ask isOpen.
        QVERIFY(b.provider->isOnline());
    }

    // A database whose file the engine may not write, as in a run folder on a read-only
    // file system, where the log cannot be written either: the controller's box names the
    // database and the engine's reason under its title, retry after retry.
    void aDatabaseRefusedForItsFilesRightsIsNamedWithTheReason()
    {
        if (FbTestDb::serverRun())
            QSKIP("the server opens the file, with its own rights");
        Bunkers b;
        QVERIFY2(b.file.isValid(), qPrintable(b.file.errorText()));
        const QString folder = QFileInfo(b.file.path()).absolutePath();
        {
            // The block ends the life of the read-only folder before that of the fixture, whose
            // database file lies in it. The provider is closed inside the block for the same
            // reason.
            ReadOnlyFolder readOnly(folder);
            if (!readOnly.isReadOnly())
                QSKIP(qPrintable(QStringLiteral("no read-only mount here: ") + readOnly.why()));
            b.provider->setHost(b.file.host());
            b.provider->setDbPath(b.file.path());
            b.provider->open();
            QVERIFY(waitUntil([&] { return !b.provider->isOnline(); }));
            QCOMPARE(b.provider->faultText(), DbFaults::connectionFailed());
            const QString state = b.provider->stateText();
            // The path stands alone on the first line and the engine's reason follows. For the
            // missing file in the test above, the state text is the path and nothing more.
            QVERIFY2(state.startsWith(b.file.path() + QLatin1Char('\n'))
                         && state.contains(QStringLiteral("no permission for read-write access")),
                     qPrintable(state));
            WemClock::advance(FbAttacher::retryIntervalMs);
            QVERIFY(waitUntil([&] { return b.provider->faultText() == DbFaults::connectionFailed(); }));
            QCOMPARE(b.provider->stateText(), state);
            b.provider->close();
        }
    }

    // --- bunkers ---

    void ensureBunkFindsOrCreates_data()
    {
        QTest::addColumn<QString>("name");
        // The state of the bunker found, 0 for one just created, or -1 where nothing could be
        // looked up or made.
        QTest::addColumn<int>("answer");
        // What it writes to standard output; "#" stands for the id of the found bunker.
        QTest::addColumn<QString>("trace");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("known, state 2") << "Бункер 1" << 2 << "Bunk found Бункер 1 id = #, state =2\n" << 2;
        QTest::newRow("unknown") << "Бункер 3" << 0 << "Bunk not found \n added bunker Бункер 3\n" << 3;
        // With a pattern match this name would find Бункер 1 and answer its state 2. The expected
        // 0 and a third row show that names are compared for equality.
        QTest::newRow("percent is no wildcard") << "Бункер %" << 0 << "Bunk not found \n added bunker Бункер %\n" << 3;
        QTest::newRow("underscore is no wildcard") << "Бункер _" << 0 << "Bunk not found \n added bunker Бункер _\n"
                                                   << 3;
        QTest::newRow("apostrophe") << "O'Brien" << 5 << "Bunk found O'Brien id = #, state =5\n" << 2;
        // An empty name is refused before anything is traced or inserted, so the two rows made by
        // the test stay the only ones.
        QTest::newRow("empty name") << "" << -1 << "" << 2;
    }
    void ensureBunkFindsOrCreates()
    {
        QFETCH(QString, name);
        QFETCH(int, answer);
        QFETCH(QString, trace);
        QFETCH(int, rowsAfter);
        OPEN_BUNKERS(b);
        QString id;
        try {
            run(b.db, {QStringLiteral("INSERT INTO BUNKS (NAME, ID_STATE) VALUES ('Бункер 1', 2)"),
                       QStringLiteral("INSERT INTO BUNKS (NAME, ID_STATE) VALUES ('O''Brien', 5)")});
            // The apostrophe is doubled for the SQL literal, so O'Brien is looked up as
            // 'O''Brien'. For a name that is not there the result does not matter, because the
            // traces of those rows hold no # to replace.
            id = one(b.db, QStringLiteral("SELECT ID_BUNK FROM BUNKS WHERE NAME = '%1'")
                               .arg(QString(name).replace(QLatin1Char('\''), QStringLiteral("''"))));
        }
        FB_CATCH_DRIVER
        StdoutCapture out;
        QCOMPARE(b.provider->ensureBunk(name), answer);
        QCOMPARE(out.text(), QString(trace).replace(QLatin1Char('#'), id));
        try {
            QCOMPARE(one(b.db, QStringLiteral("SELECT COUNT(*) FROM BUNKS")), QString::number(rowsAfter));
            // In a fresh database the two rows inserted above have the ids 1 and 2, so a greater
            // id belongs to the bunker the provider made.
            if (rowsAfter == 3)
                QCOMPARE(rows(b.db, QStringLiteral("SELECT NAME, ID_STATE FROM BUNKS WHERE ID_BUNK > 2")),
                         QStringList{name + QStringLiteral("|0")});
        }
        FB_CATCH_DRIVER
        // Once made it is found.
        if (answer >= 0)
            QCOMPARE(b.provider->ensureBunk(name), answer);
    }

    void statesAreReadAndStored_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("after");
        QTest::newRow("known bunker") << "Бункер 1" << 2 << true << 4;
        // An unknown bunker reads as 0, the same answer as a known one in state 0, while -1 is
        // kept for an empty name or a failed look-up. Storing a state does not create the bunker.
        QTest::newRow("unknown bunker changes nothing") << "Бункер 9" << 0 << false << 0;
        QTest::newRow("a pattern is no pattern") << "Бункер _" << 0 << false << 0;
        QTest::newRow("empty name") << "" << -1 << false << -1;
    }
    void statesAreReadAndStored()
    {
        QFETCH(QString, name);
        QFETCH(int, before);
        QFETCH(bool, stored);
        QFETCH(int, after);
        OPEN_BUNKERS(b);
        try {
            run(b.db, {QStringLiteral("INSERT INTO BUNKS (NAME, ID_STATE) VALUES ('Бункер 1', 2)"),
                       QStringLiteral("INSERT INTO BUNKS (NAME, ID_STATE) VALUES ('Бункер 2', 3)")});
        }
        FB_CATCH_DRIVER
        ClassLogSpy log;
        QCOMPARE(b.provider->getBunkState(name), before);
        QCOMPARE(b.provider->setBunkState(name, 4), stored);
        QCOMPARE(b.provider->getBunkState(name), after);
        // Not finding a bunker is an ordinary answer, not a failure: it leaves no log entry and no
        // fault.
        QVERIFY(log.entries().isEmpty());
        QVERIFY(!b.provider->isFault());
        try {
            // The second bunker keeps its 3 in each row of the table, so the update touches the
            // named bunker and no other.
            QCOMPARE(rows(b.db, QStringLiteral("SELECT NAME, ID_STATE FROM BUNKS ORDER BY ID_BUNK")),
                     (QStringList{QStringLiteral("Бункер 1|%1").arg(stored ? 4 : 2), QStringLiteral("Бункер 2|3")}));
        }
        FB_CATCH_DRIVER
    }

    void lockedBunkerIsTriedThreeTimesAndNeverDoubled()
    {
        OPEN_BUNKERS(b);
        // Another station changes the bunker and has not committed yet.
        IBPP::Transaction other(b.db);
        // The update stays uncommitted until the rollback further down. The open change is what
        // makes the provider's look-up and its update fail, so the transaction has to outlive
        // those calls.
        try {
            run(b.db, QStringLiteral("INSERT INTO BUNKS (NAME, ID_STATE) VALUES ('Бункер 1', 2)"));
            other.start();
            IBPP::Statement statement(b.db, other);
            statement.execute(QStringLiteral("UPDATE BUNKS SET ID_STATE = 3 WHERE NAME = 'Бункер 1'"));
        }
        FB_CATCH_DRIVER
        ClassLogSpy log;
        StdoutCapture out;
        // The look-up fails: not knowing is no missing bunker.
        QCOMPARE(b.provider->ensureBunk(QStringLiteral("Бункер 1")), -1);
        QCOMPARE(log.count(QStringLiteral("<< %1 >>").arg(selectSender), QStringLiteral("Ошибка запроса к базе  данных")),
                 3);
        QCOMPARE(b.provider->getBunkState(QStringLiteral("Бункер 1")), -1);
        // The state is refused already because the look-up for the id fails, so this call says
        // nothing about the update statement itself.
        QVERIFY(!b.provider->setBunkState(QStringLiteral("Бункер 1"), 5));
        QVERIFY(!b.provider->isFault());
        // The update itself meets the lock as well.
        log.clear();
        // Called directly with the id of the only bunker, since through setBunkState the failing
        // look-up would end the work before the update was tried.
        QVERIFY(!b.provider->update_bunk_db(1, 5));
        QCOMPARE(log.count(QStringLiteral("<< %1 >>").arg(updateSender), QStringLiteral("BunksDB")), 3);
        QCOMPARE(out.text().count(QStringLiteral(" can`t update bunker \n")), 3);
        other.rollback();
        try {
            // One row with the old state: the failed look-up has not led to a second bunker of the
            // same name, and neither the 3 that was rolled back nor the refused 5 was stored.
            QCOMPARE(rows(b.db, QStringLiteral("SELECT NAME, ID_STATE FROM BUNKS")), QStringList{"Бункер 1|2"});
        }
        FB_CATCH_DRIVER
        QVERIFY(b.provider->setBunkState(QStringLiteral("Бункер 1"), 5));
        QCOMPARE(b.provider->getBunkState(QStringLiteral("Бункер 1")), 5);
    }
};

WEM_TEST_MAIN(TstDpIBPBunkDB)
#include "tst_dpibpbunkdb.moc"
