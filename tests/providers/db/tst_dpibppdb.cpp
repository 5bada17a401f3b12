// The message-database provider over our Firebird layer on real databases: attaching
// under the controller, storing messages, rules, journal, tag history, users and
// privileges, and how failures are reported. Runs embedded and, as
// providers/db/dpibppdb@server, through a Firebird server.

#include "tests/support/classlogspy.h"
#include "tests/support/failinghash.h"
#include "tests/support/fakeprocessclient.h"
#include "tests/support/fbrows.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/readonlyfolder.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"
#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/dataprovidersgroup.h"
#include "core/passwordhash.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemsettings.h"
#include "core/wemuser.h"
#include "core/workerthreads.h"
#include "messages/historyloader.h"
#include "messages/trendsviewer.h"
#include "messages/wemalarmmessage.h"
#include "providers/db/dpibppdb.h"
#include "providers/db/fbattacher.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "providers/db/messageschemewem.h"
#include "providers/db/stationdblogin.h"
#include "providers/db/wemmessagerule.h"
#include "providers/db/wemmessagetag.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>
#include <thread>
#include <memory>


#include <qcustomplot.h>

namespace {

// The line break and the blank at the front are part of the logged text, which the tests compare
// as it stands.
const QString notActive = QStringLiteral("\n База сообщений не активна.");
// The fault text after an attach has ended without success. While one is still running the text
// begins with Подключение, and several tests tell the two states apart by that.
const QString connectionFailed = QStringLiteral("Ошибка подключения к базе данных.");

using FbRows::one;
using FbRows::rows;
using FbRows::run;
using LogSpy = ClassLogSpy;

// Waits in real time for the attach worker, processing events; the test clock stands
// still, so no connect timeout interferes.
using wemtest::waitUntil;

// The provider with the second half of a password check reachable, so that a test can
// change the password between the check and the upgrade.
class TestedProvider : public DpIBPPDB
{
public:
    using DpIBPPDB::upgradePlainPassword;
};

// A message database and a tag archive of their own, and a provider on them that takes
// its database login from the station's file.
struct Station
{
    // The two databases are declared before the provider and the connections, so they are
    // destroyed after them, when nothing is attached to the files any more. Each is given a list
    // of schema files and the name of its own file.
    FbTestDb messages{{FbTestDb::messagesSchema()}, QStringLiteral("messages.fdb")};
    FbTestDb tags{{FbTestDb::tagArchiveSchema()}, QStringLiteral("tags.fdb")};
    TestedProvider provider;
    // Both connections stay null until connectOwn. A test that stops earlier, or that goes through
    // a relay, leaves them so, and the destructor allows for it.
    IBPP::Database mdb;
    IBPP::Database tdb;

    bool isValid() const { return messages.isValid() && tags.isValid(); }
    QString errorText() const { return messages.errorText() + tags.errorText(); }

    // Leaves the user and the password unset, which is what makes the provider fall back on the
    // station's login. It has to run before open, and a test that wants another host or path
    // changes it after this call.
    void configure()
    {
        provider.setHost(messages.host());
        provider.setDbMessages(messages.path());
        provider.setDbTags(tags.path());
    }
    // Our own connections beside the provider's, to set up and look at the rows.
    void connectOwn()
    {
        mdb = messages.database();
        mdb.connect();
        tdb = tags.database();
        tdb.connect();
    }
    // Runs when a failed check leaves the test early as well. The provider lets go first and then
    // the test's own connections, all before the members with the database files are destroyed; a
    // null handle must not be asked whether it is connected.
    ~Station()
    {
        provider.close();
        for (IBPP::Database *db : {&mdb, &tdb})
            if (!db->isNull() && db->connected())
                db->disconnect();
    }
};

// The messages handed over are written off the GUI thread; this waits until they are.
#define WRITTEN(station) QVERIFY(waitUntil([&] { return (station).provider.isJournalIdle(); }))

// The wait ends with either outcome, because isOnline turns false when the attach fails. A failed
// attach is therefore reported at once with its fault and state text and not after the full
// waiting time. The test's own connections follow last, when the provider is known to be open. As
// a macro it can end the test itself and leave the station in the test's scope.
#define OPEN_STATION(station)                                                            \
    Station station;                                                                     \
    QVERIFY2(station.isValid(), qPrintable(station.errorText()));                        \
    station.configure();                                                                 \
    station.provider.open();                                                             \
    QVERIFY2(waitUntil([&] { return station.provider.isOpen() || station.provider.isOnline() == false; }), \
             "the attach never ended");                                                  \
    QVERIFY2(station.provider.isOpen(), qPrintable(station.provider.faultText() + station.provider.stateText())); \
    station.connectOwn()

// As OPEN_STATION, the provider attached through a relay (proxy, a StallingProxy) that the
// test can silence; no own connections.
#define OPEN_STATION_THROUGH_RELAY(station, proxy)                                       \
    Station station;                                                                     \
    QVERIFY2(station.isValid(), qPrintable(station.errorText()));                        \
    auto proxy = std::make_unique<StallingProxy>(                                        \
        quint16(station.messages.host().section(QLatin1Char('/'), 1).toUInt()));         \
    QVERIFY(proxy->isListening());                                                       \
    station.configure();                                                                 \
    station.provider.setHost(proxy->firebirdHost());                                     \
    station.provider.open();                                                             \
    QVERIFY(waitUntil([&] { return station.provider.isOpen() || !station.provider.isOnline(); })); \
    QVERIFY2(station.provider.isOpen(), qPrintable(station.provider.faultText()))

// Stands directly behind a try block and turns a driver exception into a test failure that carries
// the engine's text. A failed QCOMPARE inside the block does not come this way: it returns from
// the test.
#define CATCH_DRIVER                                                                     \
    catch (const IBPP::Exception &e)                                                     \
    {                                                                                    \
        QFAIL(e.what());                                                                 \
    }

} // namespace

// Each test that needs rows makes a Station of its own, so no rows pass from one test to another.
// What the tests do share is the process: the test clock, the station's login file and the
// environment. A test that changes the login or the environment puts it back before its last
// checks.
class TstDpIBPPDB : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        // A database without a schema, made to learn the user and password in force here. If no
        // database can be made at all, the run fails at this point with the reason and not in
        // every test.
        FbTestDb probe({});
        QVERIFY2(probe.isValid(), qPrintable(probe.errorText()));
        FbTestDb::writeStationLogin(probe.user(), probe.password());
    }

    // --- component and connection ---

    // The server falls silent while both databases and a history reader are attached:
    // closing the provider and letting the reader go hand the attachments to workers, and
    // the screen waits for nothing.
    void closeWaitsForNoSilentServer()
    {
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        OPEN_STATION_THROUGH_RELAY(station, proxy);
        // A history reader that attached on a worker, through the same server.
        std::shared_ptr<TagHistoryReader> reader = station.provider.historyReader();
        QVERIFY(reader);
        bool read = false;
        // The tag does not exist, and that is enough: the read has to attach before it can find
        // that out. Joining at once is no problem, since the server still answers at this point.
        std::thread worker([&] {
            QVector<TagHistoryPoint> values;
            read = reader->read(QStringLiteral("нет"), QDateTime::currentDateTime().addSecs(-60),
                                QDateTime::currentDateTime(), values);
        });
        worker.join();
        QVERIFY(read);
        // By now three attachments go through the relay: the provider's two and the reader's one.
        // The silence meets the letting go of all of them.
        proxy->stall();
        const qint64 stall = StallMeter::longestStallOf(
            [&] {
                station.provider.close();
                // The worker has been joined, so this is the last use of the reader by the test,
                // and its attachment is given up inside the measured call.
                reader.reset();
            },
            [&] { proxy.reset(); });
        proxy.reset();
        QVERIFY2(stall < StallMeter::silentPeerBoundMs, qPrintable(QString::number(stall)));
        QVERIFY(!station.provider.isOpen());
    }

    // The server falls silent after the attach, as the login asks its questions: each
    // operation waits for its worker with the event loop turning, gives up after the time
    // a server has to answer, answers its failure value, and the state line names it. A
    // provider closed or deleted meanwhile ends the wait with nothing to tell.
    void theLoginsOperationsGiveUpOnASilentServer_data()
    {
        // The operation is the key of the call to make, the ending says how its wait is cut short,
        // and the state is the text expected in the state line. The state is empty where the
        // provider is closed or gone and has nothing to tell.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("state");
        // Some operations name themselves by their full signature and others by class and method.
        // The test compares the text as it stands, so the forms are not interchangeable.
        QTest::newRow("work place") << "work place" << "timeout"
                                    << "bool DpIBPPDB::requestPlaceId(const QString&, int&)";
        QTest::newRow("user id") << "user id" << "timeout" << "virtual int DpIBPPDB::getUserId(QString)";
        QTest::newRow("users") << "users" << "timeout" << "DpIBPPDB::getUsers";
        QTest::newRow("rights") << "rights" << "timeout" << "DpIBPPDB::getUserPrivileges";
        QTest::newRow("new user") << "new user" << "timeout" << "DpIBPPDB::addUser";
        QTest::newRow("closed meanwhile") << "work place" << "closed" << "";
        QTest::newRow("deleted meanwhile") << "user id" << "deleted" << "";
    }
    void theLoginsOperationsGiveUpOnASilentServer()
    {
        QFETCH(QString, operation);
        QFETCH(QString, ending);
        QFETCH(QString, state);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        Station station;
        QVERIFY2(station.isValid(), qPrintable(station.errorText()));
        auto proxy = std::make_unique<StallingProxy>(quint16(station.messages.host().section(QLatin1Char('/'), 1).toUInt()));
        QVERIFY(proxy->isListening());
        // The station supplies the databases here, and its own provider stays closed. The provider
        // under test lives on the heap because one of the endings deletes it in the middle of its
        // own call.
        auto provider = std::make_unique<DpIBPPDB>();
        provider->setHost(proxy->firebirdHost());
        provider->setDbMessages(station.messages.path());
        provider->setDbTags(station.tags.path());
        provider->open();
        QVERIFY(waitUntil([&] { return provider->isOpen() || !provider->isOnline(); }));
        QVERIFY2(provider->isOpen(), qPrintable(provider->faultText()));
        // Each call is reduced to whether it succeeded: an id other than -1, a list that is not
        // empty, or the operation's own true. The five failure values can then be checked as one.
        const QMap<QString, std::function<bool(DpIBPPDB &)>> calls{
            {"work place", [](DpIBPPDB &p) { return p.getPlaceId(QStringLiteral("Весовая"), true) != -1; }},
            {"user id", [](DpIBPPDB &p) { return p.getUserId(QStringLiteral("Иванов")) != -1; }},
            {"users", [](DpIBPPDB &p) { return !p.getLoginUsers().isEmpty(); }},
            {"rights", [](DpIBPPDB &p) { return !p.getLoginPrivileges(1).isEmpty(); }},
            {"new user",
             [](DpIBPPDB &p) { return p.addUser(QStringLiteral("Петров"), QStringLiteral("x"), QString()); }},
        };
        proxy->stall();
        // Runs while the operation is waiting. For a timeout it moves the test clock on in steps
        // of 50 ms until the answer time is used up; otherwise it closes or deletes the provider
        // under the waiting call. A second close or reset does no harm.
        const StallMeter::Meanwhile ender{[&] {
            if (ending == QLatin1String("timeout"))
                WemClock::advance(50);
            else if (ending == QLatin1String("closed") && provider)
                provider->close();
            else
                provider.reset();
        }};
        LogSpy log;
        bool answered = true;
        // Taken before the call, since the text needs the relay's address and the last function
        // handed to the meter destroys the relay.
        const QString noAnswer = FbAttacher::noAnswerText(proxy->firebirdHost());
        const qint64 stall = StallMeter::longestStallOf(
            [&] {
                // The reference is taken while the pointer still holds the provider. When the call
                // comes back the provider may be deleted, so an operation must not touch its own
                // members after a wait that ended that way.
                DpIBPPDB &asked = *provider;
                answered = calls.value(operation)(asked);
            },
            ender, [&] { proxy.reset(); });
        QVERIFY(!answered);
        QVERIFY2(stall < StallMeter::silentPeerBoundMs, qPrintable(QString::number(stall)));
        if (ending == QLatin1String("timeout")) {
            QVERIFY(provider->isFault());
            QCOMPARE(provider->faultText(), QStringLiteral("База сообщений.\nОшибка выполнения запроса.\n "));
            QCOMPARE(provider->stateText(), state);
            // One entry for the whole operation, with the server's address in its text. A silent
            // server is given one answer time and not three attempts.
            QCOMPARE(log.count(QStringLiteral("<< %1 >>").arg(state), noAnswer), 1);
        } else {
            // A wait ended by a close or by deletion is not the server's failure, so it leaves no
            // entry and, where the provider still exists, no fault.
            QCOMPARE(log.count(noAnswer), 0);
            QCOMPARE(bool(provider), ending == QLatin1String("closed"));
            if (provider)
                QVERIFY(!provider->isFault());
        }
        // Its connections closed, the server's workers let go.
        proxy.reset();
        // A worker can still be busy with the operation that was given up. The wait makes sure
        // that none is left running when the test and its databases go.
        provider.reset();
        QVERIFY(WorkerThreads::waitForAll(10000));
    }


    void answersItsInterfacesByNameAndId_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::newRow("process server") << "IWemProcessServer" << "wem.processcontroller.IWemProcessServer/1.0";
        QTest::newRow("user") << "IWemUser" << "wem.dataprovider.IWemUser/1.0";
        QTest::newRow("message store") << "IWemMessageStore" << "wem.dataprovider.IWemMessageStore/1.0";
        QTest::newRow("tag history") << "IWemTagHistory" << "wem.dataprovider.IWemTagHistory/1.0";
    }
    void answersItsInterfacesByNameAndId()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        DpIBPPDB provider;
        // The temporary byte array lives until the end of the full expression, so its pointer is
        // good for the length of the call and must not be kept.
        void *byName = provider.qt_metacast(name.toLatin1().constData());
        QVERIFY(byName);
        QCOMPARE(provider.qt_metacast(id.toLatin1().constData()), byName);
        QVERIFY(provider.qt_metacast("DpIBPPDB"));
        // The provider inherits from several interfaces, so besides the four looked up by name the
        // cast to its common provider base has to work as well.
        QVERIFY(qobject_cast<WemDataProvider *>(&provider));
    }

    void isRegisteredAndLivesOnlyInAProvidersFolder()
    {
        registerComponentClasses();
        ComponentCreation outcome;
        std::unique_ptr<Component> made(createComponent("DpIBPPDB", &outcome));
        QCOMPARE(int(outcome), int(ComponentCreation::Created));
        QCOMPARE(made->property("host").toString(), QStringLiteral("localhost"));
        for (const char *name : {"dbMessages", "dbTags", "dbUserName", "dbPassword"})
            QVERIFY2(made->property(name).toString().isEmpty(), name);
        DataProvidersGroup group;
        Component other;
        // A data providers group takes it as a child, a plain component does not.
        QVERIFY(made->canBeChildOf(&group, 1));
        QVERIFY(!made->canBeChildOf(&other, 1));
    }

    void attachesBothDatabasesUnderTheController()
    {
        Station station;
        QVERIFY2(station.isValid(), qPrintable(station.errorText()));
        // The project file names other databases; the run-time settings hold.
        station.provider.setHost(QStringLiteral("nowhere.invalid"));
        station.provider.setDbMessages(QStringLiteral("/no/such/messages.fdb"));
        station.provider.setObjectName(QStringLiteral("MessagesDb"));

        ProcessController controller;
        controller.setUp(QStringLiteral("project.ini"), QStringLiteral("admin.ini"), nullptr);
        // The full name is the section of the settings file and contains the object name. It is
        // therefore taken after setObjectName, or the values would be stored where start does not
        // look.
        const QString groupName = Component::fullName(&station.provider);
        controller.projectSettings()->setValue(groupName, QStringLiteral("Host"), station.messages.host());
        controller.projectSettings()->setValue(groupName, QStringLiteral("MessagesDB"), station.messages.path());
        controller.projectSettings()->setValue(groupName, QStringLiteral("TagsDB"), station.tags.path());
        FakeProcessClient client;
        client.active = true;
        // start reads the run-time values, so they have to be in the settings before it, and it
        // has to come before the controller starts its work. The path compared just below shows
        // that the values have been taken over.
        station.provider.start(&controller);
        controller.addClient(&client);
        controller.start();
        QCOMPARE(station.provider.dbMessages(), station.messages.path());

        const bool working = waitUntil([&] {
            // The clock stands while an attach is under way, or its timeout would end it.
            if (!station.provider.isFault()
                || !station.provider.faultText().startsWith(QStringLiteral("Подключение")))
                WemClock::advance(1000);
            return controller.state() == ProcessController::Working;
        });
        QVERIFY2(working, qPrintable(station.provider.faultText() + station.provider.stateText()));
        QVERIFY(station.provider.isOpen());
        QVERIFY(station.provider.isOnline());
        QVERIFY(!station.provider.isFault());
        QVERIFY(station.provider.isUserStoreActive());
        // The cast picks the isActive of the tag history interface, which answers for the tag
        // archive; the line above asks about the user store.
        QVERIFY(static_cast<IWemTagHistory &>(station.provider).isActive());
        bool sawMessages = false;
        bool sawTags = false;
        // The client has collected what the controller showed while starting, with the text as the
        // first part of each pair. Both databases have to have been announced, in whatever order.
        for (const auto &message : client.messages) {
            sawMessages |= message.first == QStringLiteral("Подключение к базе данных сообщений.");
            sawTags |= message.first == QStringLiteral("Подключение к базе данных тегов.");
        }
        QVERIFY(sawMessages && sawTags);

        controller.stop();
        // Stopping the controller is followed by the provider's own workStop, and after that both
        // databases must be closed.
        station.provider.workStop();
        QVERIFY(!station.provider.isOpen());
        QVERIFY(!station.provider.isUserStoreActive());
    }

    void startWithoutRunTimeSettingsKeepsTheProjectsValues()
    {
        DpIBPPDB provider;
        provider.setDbMessages(QStringLiteral("m.fdb"));
        provider.setDbTags(QStringLiteral("t.fdb"));
        ProcessController controller;
        controller.setUp(QStringLiteral("empty.ini"), QStringLiteral("admin.ini"), nullptr);
        provider.start(&controller);
        QCOMPARE(provider.host(), QStringLiteral("localhost"));
        QCOMPARE(provider.dbMessages(), QStringLiteral("m.fdb"));
        QCOMPARE(provider.dbTags(), QStringLiteral("t.fdb"));
        provider.setHost(QStringLiteral("server1"));
        // Writes the values in force, whether they came from the project or were set later. They
        // are read back through a second settings object, so the check sees the file and not the
        // provider's memory.
        provider.saveRuntimeSettings();
        WemSettings check;
        check.setFileName(QStringLiteral("empty.ini"));
        QCOMPARE(check.value(provider.fullName(), QStringLiteral("Host")).toString(), QStringLiteral("server1"));
        QCOMPARE(check.value(provider.fullName(), QStringLiteral("TagsDB")).toString(), QStringLiteral("t.fdb"));
        QCOMPARE(check.value(provider.fullName(), QStringLiteral("MessagesDB")).toString(), QStringLiteral("m.fdb"));
        provider.workStop();
    }

    void missingMessageDatabaseFaultsSkipsTagsAndRetriesByItself()
    {
        LogSpy log;
        Station station;
        QVERIFY2(station.isValid(), qPrintable(station.errorText()));
        station.configure();
        // A path beside the real database with no file behind it yet, so that the fault can be
        // mended later by copying a file there.
        const QString later = QFileInfo(station.messages.path()).absolutePath() + QStringLiteral("/later.fdb");
        station.provider.setDbMessages(later);
        station.provider.open();
        QVERIFY(station.provider.isFault()); // attaching
        // The fault is set during the attach as well, so it does not tell that the attempt has
        // ended. isOnline turning false does.
        QVERIFY(waitUntil([&] { return !station.provider.isOnline(); }));
        QVERIFY(station.provider.isFault());
        QCOMPARE(station.provider.faultText(), connectionFailed);
        QCOMPARE(station.provider.stateText(), later);
        QCOMPARE(log.count(QStringLiteral("DpIBPPDB::dbConnect")), 1);
        // The tag archive itself is there and could be opened. No entry about it shows that it is
        // not tried before the message database is open.
        QCOMPARE(log.count(QStringLiteral("База тегов.")), 0);
        // The login, which reads the users there, tells the operator which database did
        // not open and the engine's reason.
        const QString head = QStringLiteral("База сообщений не открыта: ") + later + QLatin1Char('\n');
        // The check looks for the engine's reason behind the heading and not in the whole text, so
        // that nothing in the path can stand in for it.
        const QString why = station.provider.noAnswerText();
        QVERIFY2(why.startsWith(head) && why.mid(head.size()).contains(QStringLiteral("No such file or directory")),
                 qPrintable(why));
        // A retry that fails as the first did is not logged again.
        for (int retry = 0; retry < 2; ++retry) {
            // Each turn makes one more retry due and waits for it to end. The log is counted after
            // both, when the entry of the first failure must still be the only one.
            WemClock::advance(DpIBPPDB::retryIntervalMs);
            QVERIFY(waitUntil([&] { return station.provider.faultText() == connectionFailed; }));
        }
        QCOMPARE(log.count(QStringLiteral("DpIBPPDB::dbConnect")), 1);

        // Nothing happens before the retry is due; then it attaches on its own.
        QVERIFY(QFile::copy(station.messages.path(), later));
        // The interval is split into all but its last millisecond and that last one. After the
        // first step nothing may have opened although the file is already there; the second step
        // makes the retry due.
        WemClock::advance(DpIBPPDB::retryIntervalMs - 1);
        QVERIFY(!station.provider.isUserStoreActive());
        WemClock::advance(1);
        QVERIFY(waitUntil([&] { return station.provider.isOpen(); }));
        QVERIFY(!station.provider.isFault());
        QVERIFY(station.provider.isOnline());
        QCOMPARE(log.count(QStringLiteral("DpIBPPDB::dbConnect"), QStringLiteral("База данных снова отвечает.")), 1);
        // The text has three forms in this test: the database and the reason after a failed
        // attach, nothing while the database is open, and a plain word that it is closed after
        // close.
        QCOMPARE(station.provider.noAnswerText(), QString());
        station.provider.close();
        QVERIFY(!station.provider.isOpen());
        QCOMPARE(station.provider.noAnswerText(), QStringLiteral("База сообщений закрыта."));
    }

    // A database whose file the engine may not write, as in a run folder on a read-only
    // file system, where the log cannot be written either: the controller's box names the
    // database and the engine's reason under its title, and the retries go on as for a
    // database that is not there.
    void aDatabaseRefusedForItsFilesRightsIsNamedWithTheReason()
    {
        if (FbTestDb::serverRun())
            QSKIP("the server opens the file, with its own rights");
        Station station;
        QVERIFY2(station.isValid(), qPrintable(station.errorText()));
        const QString folder = QFileInfo(station.messages.path()).absolutePath();
        {
            // The block ends the read-only state before the station is destroyed, whose files lie
            // in this folder. The provider is closed as the block's last step, so that nothing is
            // attached when the folder changes.
            ReadOnlyFolder readOnly(folder);
            if (!readOnly.isReadOnly())
                QSKIP(qPrintable(QStringLiteral("no read-only mount here: ") + readOnly.why()));
            // Makes sure that the folder really refuses writing before the engine is asked.
            // Otherwise a mount without effect would show up further down as a puzzling failure of
            // the provider.
            QFile probe(folder + QStringLiteral("/probe"));
            QVERIFY(!probe.open(QIODevice::WriteOnly));
            station.configure();
            LogSpy log;
            station.provider.open();
            QVERIFY(waitUntil([&] { return !station.provider.isOnline(); }));
            QCOMPARE(station.provider.faultText(), connectionFailed);
            const QString state = station.provider.stateText();
            QVERIFY2(state.startsWith(station.messages.path() + QLatin1Char('\n'))
                         && state.contains(QStringLiteral("no permission for read-write access")),
                     qPrintable(state));
            // The entry carries the same reason as the state text. Both are checked because on a
            // station where the log cannot be written, the state text is all that remains.
            QCOMPARE(log.count(QStringLiteral("База сообщений."), QStringLiteral("no permission for read-write access")),
                     1);
            WemClock::advance(DpIBPPDB::retryIntervalMs);
            QVERIFY(waitUntil([&] { return station.provider.faultText() == connectionFailed; }));
            // The retry must not shorten or replace the reason: the operator goes on seeing the
            // same text for as long as the rights stay as they are.
            QCOMPARE(station.provider.stateText(), state);
            station.provider.close();
        }
    }

    void hostThatDoesNotAnswerTimesOutWithoutBlocking()
    {
        LogSpy log;
        // Takes the connection and never answers, as a host behind a dead link.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // Holding the sockets keeps the links open and unanswered, and their number tells how many
        // attaches have been started.
        QList<QTcpSocket *> held;
        QObject::connect(&silent, &QTcpServer::newConnection, [&] {
            while (QTcpSocket *socket = silent.nextPendingConnection())
                held << socket;
        });
        DpIBPPDB provider;
        // The port is chosen by the system when the server starts to listen, so it is put behind
        // the slash of the host, the form the Firebird client takes.
        provider.setHost(QStringLiteral("127.0.0.1/%1").arg(silent.serverPort()));
        provider.setDbMessages(QStringLiteral("/db/messages.fdb"));
        provider.setDbTags(QStringLiteral("/db/tags.fdb"));
        // Measured in real time, since the test clock does not move during the call and would show
        // nothing.
        QElapsedTimer returned;
        returned.start();
        provider.open();
        QVERIFY2(returned.elapsed() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(returned.elapsed())));
        QVERIFY(provider.isFault());
        QCOMPARE(provider.faultText(), QStringLiteral("Подключение к базе данных сообщений."));
        // The worker's link must have arrived before the clock is moved. Only then does the
        // timeout meet an attach that is really hanging.
        QVERIFY(waitUntil([&] { return !held.isEmpty(); }));
        // Data operations fail at once meanwhile.
        QCOMPARE(provider.getUserId(QStringLiteral("x")), -1);
        QVERIFY(provider.getUsers().isEmpty());

        // The timeout works at once as the clock moves, with no event loop in between: the next
        // line already finds the provider offline. The worker itself cannot be stopped and goes on
        // waiting for the host.
        WemClock::advance(DpIBPPDB::connectTimeoutMs);
        QVERIFY(!provider.isOnline());
        QCOMPARE(provider.faultText(), connectionFailed);
        QCOMPARE(provider.stateText(), QStringLiteral("/db/messages.fdb"));
        QCOMPARE(log.count(QStringLiteral("не ответил")), 1);

        // The worker still waits for the host: a retry starts no second one.
        WemClock::advance(DpIBPPDB::retryIntervalMs);
        // Gives a second connection the chance to be noticed. The count stays at 1, because a
        // retry that finds the worker still busy starts no other.
        QCoreApplication::processEvents();
        QCOMPARE(held.size(), 1);
        // Once the host drops the link the worker ends, and the next retry tries again.
        held.first()->abort();
        // The worker ends in real time after its link breaks, and its end arrives as an event;
        // hence the short sleep and the event processing after it.
        QThread::msleep(200);
        QCoreApplication::processEvents();
        // The interval is advanced at each turn and not once, because the first retry that comes
        // due may still find the old worker running. A later one then starts the second attach.
        QVERIFY(waitUntil([&] {
            WemClock::advance(DpIBPPDB::retryIntervalMs);
            return held.size() >= 2;
        }));
        for (QTcpSocket *socket : held)
            socket->abort();
        provider.close();
        QVERIFY(!provider.isOpen());
        // Lets the last worker see its link closed before the server goes.
        QThread::msleep(200);
        QCoreApplication::processEvents();
        // The sockets are children of the server. Deleted here, while the server still lives, they
        // leave its list of children and are not deleted a second time.
        qDeleteAll(held);
    }

    void lostConnectionIsAttachedAgainByItself()
    {
        OPEN_STATION(station);
        // Deleting a row of this monitoring table makes Firebird end that attachment. The
        // condition spares the connection that runs the statement, so the provider loses its own
        // and the test keeps mdb.
        run(station.mdb, QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
        // The loss is noticed by the first operation after it. That operation answers its failure
        // value, and the provider counts as closed from then on.
        QVERIFY(station.provider.getUsers().isEmpty());
        QVERIFY(station.provider.isFault());
        QVERIFY(!station.provider.isOpen());
        QVERIFY(!station.provider.isUserStoreActive());
        WemClock::advance(DpIBPPDB::retryIntervalMs);
        QVERIFY(waitUntil([&] { return station.provider.isOpen(); }));
        run(station.mdb, QStringLiteral("INSERT INTO USERS (IDUSER, NAME) VALUES (1, 'u')"));
        QCOMPARE(station.provider.getUsers().value(QStringLiteral("u")), 1);
        QVERIFY(!station.provider.isFault());
    }

    void closeOfAProviderNeverOpenedDoesNothing()
    {
        LogSpy log;
        DpIBPPDB provider;
        provider.close();
        QVERIFY(!provider.isFault());
        // A provider that has not been opened is online, as after a close: the flag falls with a
        // failed attach.
        QVERIFY(provider.isOnline());
        QVERIFY(log.entries().isEmpty());
    }

    void operationsOnAClosedDatabaseFailAtOnce()
    {
        LogSpy log;
        DpIBPPDB provider;
        QVERIFY(!provider.isUserStoreActive());
        QVERIFY(provider.getUsers().isEmpty());
        QVERIFY(!provider.isUserPasswordCorrect(1, QString()));
        QVERIFY(!provider.addUser(QStringLiteral("a"), QStringLiteral("b"), QString()));
        QCOMPARE(provider.getUserId(QStringLiteral("a")), -1);
        QCOMPARE(provider.getPlaceId(QStringLiteral("a"), true), -1);
        QVERIFY(!provider.saveMessage(nullptr));
        // Objects on the stack, put into the lists to see what a refused read does with them. The
        // lists must come back as they were, and nothing in them may be deleted.
        WemMessageRule oldRule;
        WemMessageTag oldTag;
        QList<MessageRule *> rules{&oldRule};
        QList<MessageTag *> tags{&oldTag};
        QVERIFY(!provider.fillMessagesRules(tags, rules));
        QCOMPARE(rules.size(), 1);
        QCOMPARE(tags.size(), 1);
        QList<WemJournalRecord> records{WemJournalRecord()};
        // The answer is 0 for a journal that was not read; a successful read answers 1, whatever
        // the number of records.
        QCOMPARE(provider.fillMessagesJournal(records, QString(), QDateTime(), QDateTime(), QString(), QString(),
                                              QString(), QString(), QString()),
                 0);
        QCOMPARE(records.size(), 1);
        QVector<TagHistoryPoint> points{TagHistoryPoint(1, 2)};
        QVERIFY(!provider.getTagHistory(QStringLiteral("t"), QDateTime(), QDateTime(), points));
        QCOMPARE(points.size(), 1);
        QVERIFY(!provider.isFault());
        // Nine operations have been called above, the last of them on the tag archive. At least
        // eight entries must say that the message database is not active.
        QVERIFY(log.count(notActive) >= 8);
        QCOMPARE(log.count(QStringLiteral("virtual int DpIBPPDB::getUserId(QString)")), 1);
    }

    // --- failures ---

    void statementFailingEveryTimeIsReportedAfterThreeAttempts_data()
    {
        // Each row names a table to drop, the operation that needs it and whether it lies in the
        // tag archive. The row's own name picks the call to make, so it has to match a key of the
        // map in the test.
        QTest::addColumn<QString>("drop");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("tagsDb");
        QTest::newRow("users") << "DROP TABLE USERS" << "DpIBPPDB::getUsers" << false;
        // The login's forms run their attempts on a worker, and report as the others do.
        QTest::newRow("login's users") << "DROP TABLE USERS" << "DpIBPPDB::getUsers" << false;
        QTest::newRow("login's rights") << "DROP TABLE USERPREV" << "DpIBPPDB::getUserPrivileges" << false;
        QTest::newRow("new user") << "DROP TABLE USERS" << "DpIBPPDB::addUser" << false;
        QTest::newRow("journal") << "DROP TABLE MESSAGES" << "DpIBPPDB::fillMessagesJournal" << false;
        QTest::newRow("alarm event") << "DROP TABLE MESSAGES" << "DpIBPPDB::saveMessage" << false;
        QTest::newRow("rules") << "DROP TABLE MESTAGS" << "DpIBPPDB::fillMessagesRules" << false;
        QTest::newRow("rights") << "DROP TABLE USERPREV" << "DpIBPPDB::setUserPriveleges" << false;
        QTest::newRow("history") << "DROP TABLE TAGLIST" << "DpIBPPDB::getTagHistory" << true;
    }
    void statementFailingEveryTimeIsReportedAfterThreeAttempts()
    {
        QFETCH(QString, drop);
        QFETCH(QString, operation);
        QFETCH(bool, tagsDb);
        OPEN_STATION(station);
        try {
            // The table goes through the test's own connection. The provider stays attached and
            // meets the loss with its next statement, which then fails at each attempt.
            run(tagsDb ? station.tdb : station.mdb, drop);
        }
        CATCH_DRIVER
        WemMessageRule rule;
        // Message, tag and rule form a chain of pointers: the message finds its rule through its
        // tag. All three are on the test's stack and live until its end, longer than the write off
        // the GUI thread.
        rule.setId(7);
        WemMessageTag tag;
        tag.setId(9);
        tag.setRule(&rule);
        WemAlarmMessage message;
        message.setMessageTag(&tag);
        message.setTime(WemClock::now());
        QList<MessageRule *> rules;
        QList<MessageTag *> tags;
        QList<WemJournalRecord> records;
        QVector<TagHistoryPoint> points;
        // By row.
        const QMap<QString, std::function<bool()>> calls{
            {"users", [&] { return !station.provider.getUsers().isEmpty(); }},
            {"login's users", [&] { return !station.provider.getLoginUsers().isEmpty(); }},
            {"login's rights", [&] { return !station.provider.getLoginPrivileges(1).isEmpty(); }},
            {"new user",
             [&] { return station.provider.addUser(QStringLiteral("Петров"), QStringLiteral("x"), QString()); }},
            {"journal",
             [&] {
                 // Turns the answer of the journal into success or failure: 1 stands for a journal
                 // that was read.
                 return station.provider.fillMessagesJournal(records, QString(), WemClock::now().addDays(-1),
                                                             WemClock::now(), QString(), QString(), QString(),
                                                             QString(), QString())
                     == 1;
             }},
            // Accepted at once, written, or not, off the GUI thread.
            {"alarm event",
             [&] {
                 // saveMessage has only put the message in line when it returns true. Whether it
                 // was written shows afterwards, when the journal is idle and the provider is in
                 // fault or not.
                 return station.provider.saveMessage(&message)
                     && waitUntil([&] { return station.provider.isJournalIdle(); }) && !station.provider.isFault();
             }},
            {"rules", [&] { return station.provider.fillMessagesRules(tags, rules); }},
            {"rights", [&] { return station.provider.setUserPriveleges(1, {3}); }},
            {"history",
             [&] {
                 return station.provider.getTagHistory(QStringLiteral("t"), WemClock::now().addDays(-1),
                                                       WemClock::now(), points);
             }},
        };
        LogSpy log;
        // A row name without an entry in the map would yield an empty function, and calling that
        // throws. Each call must report failure, which is what the negation checks.
        QVERIFY(!calls.value(QString::fromLatin1(QTest::currentDataTag()))());
        const QString failure = QStringLiteral("%1\nОшибка выполнения запроса.\n ")
                                    .arg(tagsDb ? QStringLiteral("База тегов.") : QStringLiteral("База сообщений."));
        int attempts = 0;
        // An attempt counts when one entry holds both the sender and the failure text. Entries of
        // other senders, such as the one about the message not stored, are left out.
        for (const QString &entry : log.entries())
            attempts += entry.contains(QStringLiteral("<< %1 >>").arg(operation)) && entry.contains(failure) ? 1 : 0;
        QCOMPARE(attempts, 3);
        QVERIFY(station.provider.isFault());
        // In fault and yet online: the statement failed, but the connection is good and no new
        // attach is needed. After a lost connection the provider would no longer be open.
        QVERIFY(station.provider.isOnline());
        QCOMPARE(station.provider.faultText(), failure);
        QCOMPARE(station.provider.stateText(), operation);
        // The three attempts are logged one by one, but the loss of the message once, after the
        // last of them.
        if (operation == QLatin1String("DpIBPPDB::saveMessage"))
            QCOMPARE(log.count(QStringLiteral("Сообщение не сохранено.")), 1);

        // A later operation that works clears the fault.
        if (tagsDb) {
            // An empty table is enough: a tag without an entry is read successfully with no
            // points, and that success clears the fault.
            run(station.tdb, QStringLiteral("CREATE TABLE TAGLIST (TAGNAME VARCHAR(255), IDARC INTEGER, "
                                            "IDTAG INTEGER)"));
            QVERIFY(station.provider.getTagHistory(QStringLiteral("t"), WemClock::now().addDays(-1),
                                                   WemClock::now(), points));
        } else {
            // Reads the table of privileges, which no row of this test drops, so it works in each
            // of the message database's cases.
            station.provider.getAllPrivileges();
        }
        QVERIFY(!station.provider.isFault());
    }

    void getUserIdClearsTheFaultAndRecordsNone()
    {
        OPEN_STATION(station);
        run(station.mdb, QStringLiteral("DROP TABLE PREVILEGS"));
        // This failure serves to put the provider in fault, so that the next call has something to
        // clear.
        QVERIFY(station.provider.getAllPrivileges().isEmpty());
        QVERIFY(station.provider.isFault());
        // Here -1 means that there is no such user, and the statement itself worked. Further down
        // the same -1 stands for a failed statement, and the fault flag does not tell the two
        // apart: the log entry does.
        QCOMPARE(station.provider.getUserId(QStringLiteral("nobody")), -1);
        QVERIFY(!station.provider.isFault());
        run(station.mdb, QStringLiteral("DROP TABLE USERS"));
        LogSpy log;
        QCOMPARE(station.provider.getUserId(QStringLiteral("nobody")), -1);
        QVERIFY(!station.provider.isFault());
        // One entry, where the operations tested above leave one for each of three attempts.
        QCOMPARE(log.count(QStringLiteral("<< virtual int DpIBPPDB::getUserId(QString) >>")), 1);
    }

    // --- message storage ---

    void storesAnAlarmEvent_data()
    {
        QTest::addColumn<bool>("withScheme");
        QTest::addColumn<int>("userId");
        QTest::addColumn<int>("placeId");
        // The columns ACT, CLB, CLF, IDUSER and IDPLACE, joined with bars. A user or place of -1
        // is stored as null and not as a number.
        QTest::addColumn<QString>("expected");
        QTest::newRow("colours, user and place") << true << 4 << 2 << "A|255|65280|4|2";
        QTest::newRow("no user, no place: null") << true << -1 << -1 << "A|255|65280|<null>|<null>";
        QTest::newRow("no scheme colours") << false << 1 << 1 << "A|0|0|1|1";
    }
    void storesAnAlarmEvent()
    {
        QFETCH(bool, withScheme);
        QFETCH(int, userId);
        QFETCH(int, placeId);
        QFETCH(QString, expected);
        OPEN_STATION(station);
        WemMessageRule rule;
        rule.setId(12);
        WemMessageTag tag;
        tag.setId(34);
        tag.setRule(&rule);
        WemAlarmMessage message;
        message.setMessageTag(&tag);
        // The time has 890 ms, and the row holds 05:06:07.000: the milliseconds are dropped and
        // not rounded up to the next second.
        message.setTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890)));
        message.setUserId(userId);
        message.setPlaceId(placeId);
        message.setState(2);
        if (withScheme) {
            // The background goes to CLB and the text colour to CLF, so the expected row shows 255
            // before 65280. Without these two calls both columns are 0.
            message.scheme()->setBackgroundColorCode(255);
            message.scheme()->setTextColorCode(65280);
        }
        QVERIFY(station.provider.saveMessage(&message));
        // The message is accepted before it is written. Reading the row without this wait could
        // find an empty table.
        WRITTEN(station);
        QVERIFY(!station.provider.isFault());
        try {
            QCOMPARE(rows(station.mdb, QStringLiteral("SELECT DT, IDMSG, IDTAG, DATA FROM MESSAGES")),
                     QStringList{QStringLiteral("04.03.2026 05:06:07.000|12|34|<null>")});
            QCOMPARE(one(station.mdb, QStringLiteral("SELECT ACT, CLB, CLF, IDUSER, IDPLACE FROM MESSAGES")),
                     expected);
        }
        CATCH_DRIVER
    }

    void messageWithoutTagOrRuleIsReportedNotStored()
    {
        OPEN_STATION(station);
        LogSpy log;
        WemMessageTag tag; // no rule
        tag.setId(3);
        WemAlarmMessage message;
        message.setMessageTag(&tag);
        message.setTime(WemClock::now());
        // Refused within the call, unlike a message that cannot be written: without a rule there
        // is no id for the row, so nothing is put in line and the count below needs no wait.
        QVERIFY(!station.provider.saveMessage(&message));
        QCOMPARE(log.count(QStringLiteral("Сообщение не сохранено.")), 1);
        QCOMPARE(one(station.mdb, QStringLiteral("SELECT COUNT(*) FROM MESSAGES")), QStringLiteral("0"));
    }

    void storesOperatorMessagesUnderKindsAndPseudoTags()
    {
        OPEN_STATION(station);
        try {
            // An alarm rule with a small id. The kinds of operator messages share this table with
            // the rules and begin at 100000, which is what the queries below filter by.
            run(station.mdb, QStringLiteral("INSERT INTO MESLIST (IDMSG, NAME, ALARM) VALUES (5, 'Авария', 1)"));
            const QString kind = QStringLiteral("Пуск 'норийки' оператором");
            const QString object = QStringLiteral("Нория №1 'северная'");
            // The first colour is that of the text and the second that of the background. The
            // kind's row therefore shows 16711680 as CLB_INP and 255 as CLF_INP, the other way
            // round than here.
            station.provider.saveMessageText(kind, 255, 16711680, object, QStringLiteral("данные 'в кавычках'"), 3,
                                             -1);
            WRITTEN(station);
            QVERIFY(!station.provider.isFault());
            QCOMPARE(rows(station.mdb, QStringLiteral("SELECT IDMSG, NAME, ALARM, CLB_INP, CLF_INP, CLB_OUT, "
                                                      "CLF_OUT, CLB_ACK, CLF_ACK, EVENTTYPE, EVENTVAL FROM MESLIST "
                                                      "WHERE IDMSG >= 100000")),
                     QStringList{QStringLiteral("100000|%1|0|16711680|255|16777215|0|16777215|0|0|0").arg(kind)});
            // The object becomes a tag with a # in front of its name, so that it cannot be taken
            // for a tag of the process; the description keeps the plain name. The quotes in the
            // texts have to arrive unchanged.
            QCOMPARE(rows(station.mdb, QStringLiteral("SELECT IDMSG, TAGNAME, DESCR FROM MESTAGS")),
                     QStringList{QStringLiteral("100000|#%1|%1").arg(object)});
            // The join goes over IDTAG alone and so proves that the message points at the
            // pseudo-tag just made. User 3 is stored, and place -1 becomes null.
            QCOMPARE(rows(station.mdb, QStringLiteral("SELECT M.IDMSG, M.DATA, M.ACT, M.CLB, M.CLF, M.IDUSER, "
                                                      "M.IDPLACE, T.TAGNAME FROM MESSAGES M "
                                                      "JOIN MESTAGS T ON T.IDTAG = M.IDTAG")),
                     QStringList{QStringLiteral("100000|данные 'в кавычках'|M|16711680|255|3|<null>|#%1").arg(object)});

            // The same kind and object again, and a new kind about the same object.
            station.provider.saveMessageText(kind, 1, 2, object, QString(), -1, 6);
            // The new kind gets the next id, 100001, while the object's pseudo-tag is used again
            // although its own row still names the kind 100000. One object has one tag, however
            // many kinds speak of it.
            station.provider.saveMessageText(QStringLiteral("Стоп"), 1, 2, object, QString(), -1, -1);
            WRITTEN(station);
            QCOMPARE(one(station.mdb, QStringLiteral("SELECT COUNT(*) FROM MESLIST WHERE IDMSG >= 100000")),
                     QStringLiteral("2"));
            QCOMPARE(one(station.mdb, QStringLiteral("SELECT MAX(IDMSG) FROM MESLIST")), QStringLiteral("100001"));
            QCOMPARE(one(station.mdb, QStringLiteral("SELECT COUNT(*) FROM MESTAGS")), QStringLiteral("1"));
            // The colours of a kind are fixed when it is first stored. The second message asked
            // for 1 and 2 and still has 16711680 and 255 from the kind's row; the new kind takes
            // its colours from the call, so it shows 2 and 1.
            QCOMPARE(rows(station.mdb, QStringLiteral("SELECT IDMSG, CLB, CLF, IDPLACE FROM MESSAGES ORDER BY IDM")),
                     (QStringList{QStringLiteral("100000|16711680|255|<null>"), QStringLiteral("100000|16711680|255|6"),
                                  QStringLiteral("100001|2|1|<null>")}));
        }
        CATCH_DRIVER
    }

    void newKindIdComesAfterTheLargest_data()
    {
        QTest::addColumn<bool>("generator");
        QTest::addColumn<QString>("existing");
        // The id of the first new kind. Rules have small ids, so with 5 as the largest the kinds
        // begin at 100000; with a kind at 100040 the next one is 100041.
        QTest::addColumn<QString>("expected");
        QTest::newRow("generator, only rules") << true << "5" << "100000";
        // A row inserted by hand does not move the sequence, whose next value would then lie below
        // ids already in use. The largest id in the table has to count as well.
        QTest::newRow("generator behind the kinds") << true << "100040" << "100041";
        QTest::newRow("no generator, only rules") << false << "5" << "100000";
        QTest::newRow("no generator, kinds") << false << "100040" << "100041";
    }
    void newKindIdComesAfterTheLargest()
    {
        QFETCH(bool, generator);
        QFETCH(QString, existing);
        QFETCH(QString, expected);
        OPEN_STATION(station);
        try {
            // Without the sequence the provider has to work out the id from the table alone, with
            // the same result.
            if (!generator)
                run(station.mdb, QStringLiteral("DROP SEQUENCE GEN_MESLIST_KIND"));
            run(station.mdb, QStringLiteral("INSERT INTO MESLIST (IDMSG, NAME, ALARM) VALUES (%1, 'x', 0)").arg(existing));
            station.provider.saveMessageText(QStringLiteral("вид"), 0, 0, QStringLiteral("obj"), QString(), -1, -1);
            WRITTEN(station);
            QCOMPARE(one(station.mdb, QStringLiteral("SELECT IDMSG FROM MESLIST WHERE NAME = 'вид'")), expected);
            // The second kind shows that the numbering goes on from the first: 100001 after
            // 100000, or 100042 after 100041.
            station.provider.saveMessageText(QStringLiteral("вид 2"), 0, 0, QStringLiteral("obj"), QString(), -1, -1);
            WRITTEN(station);
            QCOMPARE(one(station.mdb, QStringLiteral("SELECT IDMSG FROM MESLIST WHERE NAME = 'вид 2'")),
                     QString::number(expected.toInt() + 1));
            QCOMPARE(one(station.mdb, QStringLiteral("SELECT COUNT(*) FROM MESSAGES")), QStringLiteral("2"));
        }
        CATCH_DRIVER
    }

    void longTextsAreCutAndAnEmptyObjectStoresNoMessage()
    {
        OPEN_STATION(station);
        // A letter that takes two bytes in UTF-8. A cut that counted bytes would keep about half
        // as many letters as one that counts characters, and the comparison below would fail.
        const QString object = QString(200, QChar(0x0416)); // Ж
        const QString data = QString(199, QLatin1Char('d')) + QLatin1Char('\'');
        station.provider.saveMessageText(QStringLiteral("вид"), 0, 0, object, data, -1, -1);
        WRITTEN(station);
        try {
            // The object is cut to 127 characters, and the # comes on top of that in the tag name,
            // which makes 128. The description has the 127 without it.
            QCOMPARE(one(station.mdb, QStringLiteral("SELECT TAGNAME, DESCR FROM MESTAGS")),
                     QStringLiteral("#%1|%1").arg(object.left(127)));
            // The apostrophe is the 200th character and falls away with the cut, so 127 plain
            // letters are left.
            QCOMPARE(one(station.mdb, QStringLiteral("SELECT DATA FROM MESSAGES")), data.left(127));
            station.provider.saveMessageText(QStringLiteral("вид 2"), 0, 0, QString(), data, -1, -1);
            WRITTEN(station);
            QCOMPARE(one(station.mdb, QStringLiteral("SELECT COUNT(*) FROM MESSAGES")), QStringLiteral("1"));
            // The kind of the second call has been stored although no message was: kinds come
            // first, and it is the missing object that stops the message.
            QCOMPARE(one(station.mdb, QStringLiteral("SELECT COUNT(*) FROM MESLIST")), QStringLiteral("2"));
        }
        CATCH_DRIVER
    }

    void operatorMessageThatCannotBeStoredIsReported_data()
    {
        QTest::addColumn<QString>("sabotage");
        QTest::addColumn<QString>("operation");
        // The database renames every new pseudo-tag, so it is never found again.
        QTest::newRow("pseudo-tag not found after its insert")
            << "CREATE TRIGGER RENAME_TAG FOR MESTAGS BEFORE INSERT AS BEGIN NEW.TAGNAME = 'x'; END"
            << "DpIBPPDB::saveMessage_local";
        QTest::newRow("no message table") << "DROP TABLE MESSAGES"
                                          << "DpIBPPDB::saveMessage_local";
        // The kind is handled in saveMessageText itself, the pseudo-tag and the message in
        // saveMessage_local. The state text names the step that failed, so this row expects
        // another name than the two before it.
        QTest::newRow("no kind table") << "DROP TABLE MESLIST" << "DpIBPPDB::saveMessageText";
    }
    void operatorMessageThatCannotBeStoredIsReported()
    {
        QFETCH(QString, sabotage);
        QFETCH(QString, operation);
        OPEN_STATION(station);
        run(station.mdb, sabotage);
        LogSpy log;
        station.provider.saveMessageText(QStringLiteral("вид"), 0, 0, QStringLiteral("Нория"), QString(), -1, -1);
        // The call returns nothing, so the outcome has to be read from the fault, the state text
        // and the log once the writing is over.
        WRITTEN(station);
        QVERIFY(station.provider.isFault());
        QCOMPARE(station.provider.stateText(), operation);
        QCOMPARE(log.count(QStringLiteral("База сообщений.\nОшибка выполнения запроса.")), 3);
        // The test clock stands still, so the time formatted here is the one the provider stamped
        // the message with. The entry names the time, the kind and the object, and it comes once
        // after three failed attempts.
        QCOMPARE(log.count(QStringLiteral("Сообщение не сохранено.\nВремя: %1\nПравило: вид\nТег: Нория")
                               .arg(WemClock::now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")))),
                 1);
    }

    void kindWithoutItsRowGetsDefaultColours()
    {
        OPEN_STATION(station);
        // A trigger takes the kind away again as soon as it is made.
        run(station.mdb, QStringLiteral("CREATE TRIGGER KEEP_NO_KIND FOR MESTAGS AFTER INSERT AS BEGIN "
                                        "DELETE FROM MESLIST WHERE IDMSG = NEW.IDMSG; END"));
        station.provider.saveMessageText(QStringLiteral("вид"), 5, 6, QStringLiteral("obj"), QString(), -1, -1);
        WRITTEN(station);
        // The colours are read from the kind's row, which is gone by then. The message is stored
        // all the same, with background 0 and text 16777215 and not with the 6 and 5 handed over.
        QCOMPARE(one(station.mdb, QStringLiteral("SELECT CLB, CLF FROM MESSAGES")), QStringLiteral("0|16777215"));
    }

    void workPlacesAreLookedUpAndCreated()
    {
        OPEN_STATION(station);
        const QString name = QStringLiteral("Пульт 'А'");
        // With false the place is looked up and not made: the answer is -1 and the table stays
        // empty. With true a missing place is inserted and its new id returned.
        QCOMPARE(station.provider.getPlaceId(name, false), -1);
        QCOMPARE(one(station.mdb, QStringLiteral("SELECT COUNT(*) FROM PLACES")), QStringLiteral("0"));
        const int id = station.provider.getPlaceId(name, true);
        QVERIFY(id >= 0);
        // Asking to create a place that exists already gives back its id; the table below must
        // hold one row.
        QCOMPARE(station.provider.getPlaceId(name, true), id);
        QCOMPARE(station.provider.getPlaceId(name, false), id);
        QCOMPARE(rows(station.mdb, QStringLiteral("SELECT ID, NAME FROM PLACES")),
                 QStringList{QStringLiteral("%1|%2").arg(id).arg(name)});
    }

    // --- rules and journal ---

    void loadsTheAlarmRulesWithTheirTags()
    {
        OPEN_STATION(station);
        // The rows of MESLIST are given by position: id, name, flags, then background and text
        // colour for each of three states, the test kind and the reference. The last rows are
        // there to be left out: a kind of operator messages, a pseudo-tag and a tag that belongs
        // to the kind.
        run(station.mdb,
            QStringList{
                QStringLiteral("INSERT INTO MESLIST VALUES (1, 'Перегрев', 9, 11, 12, 21, 22, 31, 32, 3, 1024)"),
                QStringLiteral("INSERT INTO MESLIST VALUES (2, 'Без тегов', 1, 0, 0, 0, 0, 0, 0, 0, 0)"),
                QStringLiteral("INSERT INTO MESLIST VALUES (100000, 'Вид', 0, 0, 0, 0, 0, 0, 0, 0, 0)"),
                QStringLiteral("INSERT INTO MESTAGS (IDTAG, IDMSG, TAGNAME, DESCR, IDPLACE) "
                               "VALUES (10, 1, 'T.Нория1', 'Нория ''1''', 4)"),
                QStringLiteral("INSERT INTO MESTAGS (IDTAG, IDMSG, TAGNAME, DESCR, IDPLACE) "
                               "VALUES (11, 1, 'T.Нория2', NULL, NULL)"),
                QStringLiteral("INSERT INTO MESTAGS (IDTAG, IDMSG, TAGNAME, DESCR) VALUES (12, 1, '#Нория1', 'x')"),
                QStringLiteral("INSERT INTO MESTAGS (IDTAG, IDMSG, TAGNAME, DESCR) VALUES (13, 100000, 'T.9', 'y')"),
            });
        WemMessageRule oldRule;
        // An object on the stack that is already in the list. A successful read replaces the
        // contents of the list without deleting what was there, or this test would free memory
        // that is not on the heap.
        QList<MessageRule *> rules{&oldRule};
        QList<MessageTag *> tags;
        QVERIFY(station.provider.fillMessagesRules(tags, rules));
        // Three rows of MESLIST give two rules, since 100000 is no alarm rule. Four rows of
        // MESTAGS give two tags: #Нория1 is a pseudo-tag, and T.9 belongs to the kind left out. A
        // rule without tags is kept.
        QCOMPARE(rules.size(), 2);
        QCOMPARE(tags.size(), 2);
        auto *first = static_cast<WemMessageRule *>(rules.at(0));
        auto *second = static_cast<WemMessageRule *>(rules.at(1));
        // The order of the rules is not promised, so they are told apart by id before they are
        // compared.
        if (first->id() != 1)
            std::swap(first, second);
        QCOMPARE(first->id(), 1);
        QCOMPARE(first->name(), QStringLiteral("Перегрев"));
        QCOMPARE(first->flags(), 9);
        QCOMPARE(first->testKind(), 3);
        QCOMPARE(first->reference(), 1024);
        // The test data is built so that the place of each colour can be worked out: state 2 has
        // background 21 and text 22. A mix-up of states or of the two colours would show at once.
        for (int state = 1; state <= 3; ++state) {
            QCOMPARE(first->textColorCode(state), state * 10 + 2);
            QCOMPARE(first->backgroundColorCode(state), state * 10 + 1);
        }
        QCOMPARE(second->name(), QStringLiteral("Без тегов"));
        auto *tagA = static_cast<WemMessageTag *>(tags.at(0));
        auto *tagB = static_cast<WemMessageTag *>(tags.at(1));
        if (tagA->id() != 10)
            std::swap(tagA, tagB);
        QCOMPARE(tagA->tagName(), QStringLiteral("T.Нория1"));
        QCOMPARE(tagA->description(), QStringLiteral("Нория '1'"));
        QCOMPARE(tagA->placeId(), 4);
        // The tag points at the very rule object in the other list, not at a copy of it. The two
        // lists therefore belong together, and the rules have to live as long as the tags use
        // them.
        QCOMPARE(tagA->rule(), first);
        // The index and the state are not read from the database: a tag starts without an index,
        // as -1, and in state 0.
        QCOMPARE(tagA->tagIndex(), -1);
        QCOMPARE(tagA->state(), 0);
        QCOMPARE(tagB->id(), 11);
        // Null in the row becomes an empty description and a place of -1.
        QVERIFY(tagB->description().isEmpty());
        QCOMPARE(tagB->placeId(), -1);
        // After a successful read the objects belong to the caller. The tags go first, since they
        // point at the rules.
        qDeleteAll(tags);
        qDeleteAll(rules);
    }

    void rulesOfADatabaseWithoutPlacesHavePlaceMinusOne()
    {
        OPEN_STATION(station);
        // Takes the column away to get the table of a database that has no places. The provider
        // has to do without it, and must not count its absence as a failed statement.
        run(station.mdb, QStringList{QStringLiteral("ALTER TABLE MESTAGS DROP IDPLACE"),
                                     QStringLiteral("INSERT INTO MESLIST (IDMSG, NAME, ALARM) VALUES (1, 'r', 1)"),
                                     QStringLiteral("INSERT INTO MESTAGS (IDMSG, TAGNAME, DESCR) VALUES (1, 't', 'd')")});
        QList<MessageRule *> rules;
        QList<MessageTag *> tags;
        QVERIFY(station.provider.fillMessagesRules(tags, rules));
        QCOMPARE(tags.size(), 1);
        QCOMPARE(tags.first()->placeId(), -1);
        QVERIFY(!station.provider.isFault());
        qDeleteAll(tags);
        qDeleteAll(rules);
    }

    // The message processing's read of the rules: off the GUI thread and answered later
    // with what fillMessagesRules reads. One that fails is answered as not read, puts the
    // provider in fault and is logged once however often it is asked again, until the
    // rules are read; a close answers a read that still waits.
    void rulesOfTheMessageProcessingAreAnsweredLater()
    {
        OPEN_STATION(station);
        run(station.mdb, QStringList{QStringLiteral("INSERT INTO MESLIST (IDMSG, NAME, ALARM) VALUES (1, 'Перегрев', 1)"),
                                     QStringLiteral("DROP TABLE MESTAGS")});
        // Collects what the last answer brought, and counts the answers, so that the test can wait
        // for exactly one more.
        struct Answered
        {
            int count = 0;
            bool read = false;
            QStringList names;
            QString error;
        } got;
        // The receiver for whose sake the answers are given. It is declared after got and so
        // destroyed before it, while the data the callback writes to still exists.
        QObject context;
        const auto ask = [&] {
            station.provider.requestMessagesRules(&context, [&](bool read, QList<MessageTag *> &tags,
                                                                QList<MessageRule *> &rules, const QString &error) {
                ++got.count;
                got.read = read;
                got.error = error;
                got.names.clear();
                for (const MessageRule *rule : rules)
                    got.names << rule->name();
                for (const MessageTag *tag : tags)
                    got.names << tag->tagName();
                // Takes nothing: the store deletes what is left.
            });
        };
        LogSpy log;
        for (int asked = 1; asked <= 3; ++asked) {
            ask();
            // The count has not moved yet when the request returns: the answer comes through the
            // event loop, so a caller may finish its own work first.
            QCOMPARE(got.count, asked - 1);
            QVERIFY(waitUntil([&] { return got.count == asked; }));
            QVERIFY(!got.read);
            QVERIFY(got.names.isEmpty());
            // The error handed to the callback is the engine's own text and names the missing
            // table, while the fault text of the provider stays general.
            QVERIFY2(got.error.contains(QStringLiteral("MESTAGS")), qPrintable(got.error));
        }
        QVERIFY(station.provider.isFault());
        QCOMPARE(station.provider.faultText(), QStringLiteral("База сообщений.\nОшибка выполнения запроса.\n "));
        QCOMPARE(station.provider.stateText(), QStringLiteral("DpIBPPDB::fillMessagesRules"));
        const QString sender = QStringLiteral("<< DpIBPPDB::fillMessagesRules >>");
        // Three requests have failed and one entry has been written. Reads that are repeated in
        // the background would otherwise fill the log for as long as the fault lasts.
        QCOMPARE(log.count(sender), 1);

        // The new table has no IDPLACE, so this read also takes the way for databases without
        // places.
        run(station.mdb, QStringLiteral("CREATE TABLE MESTAGS (IDTAG INTEGER, IDMSG INTEGER, TAGNAME VARCHAR(255), "
                                        "DESCR VARCHAR(255))"));
        run(station.mdb, QStringLiteral("INSERT INTO MESTAGS VALUES (10, 1, 'T.Нория1', 'Нория 1')"));
        ask();
        QVERIFY(waitUntil([&] { return got.count == 4; }));
        QVERIFY(got.read);
        QCOMPARE(got.names, (QStringList{QStringLiteral("Перегрев"), QStringLiteral("T.Нория1")}));
        QVERIFY(!station.provider.isFault());
        QCOMPARE(log.count(sender, QStringLiteral("Правила сообщений прочитаны.")), 1);
        // The whole story of the fault in two entries: its beginning and the reading of the rules
        // that ended it.
        QCOMPARE(log.count(sender), 2);

        ask();
        // Closed straight after the request, before its answer can have been delivered. The
        // request must still be answered, or the message processing would wait for it without end.
        station.provider.close();
        QVERIFY(waitUntil([&] { return got.count == 5; }));
        QVERIFY(!got.read);
        QCOMPARE(got.error, QStringLiteral("База сообщений закрыта."));
    }

    void journalListsFilteredRowsNewestFirst_data()
    {
        QTest::addColumn<QStringList>("filters"); // rule, description, data, user, place
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("ids");
        const QString end = QStringLiteral("01.02.2026 12:00:00");
        const QStringList none{"", "", "", "", ""};
        // Row 4 lies exactly on the upper bound and is included. Row 5 is missing although its
        // time fits, since no kind 777 exists, and row 6 lies before the lower bound.
        QTest::newRow("no filter, to inclusive") << none << end << QStringList{"4", "3", "2", "1"};
        // One second less at the upper end, and row 4 from 12:00:00 drops out.
        QTest::newRow("before the last second") << none << QStringLiteral("01.02.2026 11:59:59") << QStringList{"3", "2", "1"};
        // The blanks around the text are cut off, and upper and lower case count as equal, so this
        // finds Авария нории.
        QTest::newRow("rule name, any case")
            << QStringList{"  авария ", "", "", "", ""} << end << QStringList{"3", "1"};
        QTest::newRow("description") << QStringList{"", "нория", "", "", ""} << end << QStringList{"3", "1"};
        QTest::newRow("data with apostrophe")
            << QStringList{"", "", "'пуск'", "", ""} << end << QStringList{"4"};
        QTest::newRow("user excludes rows without user")
            << QStringList{"", "", "", "иван", ""} << end << QStringList{"1"};
        QTest::newRow("place") << QStringList{"", "", "", "", "пульт"} << end << QStringList{"3"};
        // One blank is a filter that any user's name meets, so rows 1 and 3 are found and rows 2
        // and 4, which have no user, are not. An empty text is no filter at all and would list all
        // four.
        QTest::newRow("blanks ask for any text, not for none")
            << QStringList{"", "", "", " ", ""} << end << QStringList{"3", "1"};
    }
    void journalListsFilteredRowsNewestFirst()
    {
        QFETCH(QStringList, filters);
        QFETCH(QString, to);
        QFETCH(QStringList, ids);
        OPEN_STATION(station);
        run(station.mdb,
            QStringList{
                QStringLiteral("INSERT INTO MESLIST (IDMSG, NAME, ALARM) VALUES (1, 'Авария нории', 1)"),
                QStringLiteral("INSERT INTO MESLIST (IDMSG, NAME, ALARM) VALUES (100000, 'Оператор', 0)"),
                QStringLiteral("INSERT INTO MESTAGS (IDTAG, IDMSG, TAGNAME, DESCR) VALUES (1, 1, 'T1', 'Нория 1')"),
                QStringLiteral("INSERT INTO MESTAGS (IDTAG, IDMSG, TAGNAME, DESCR) VALUES (2, 100000, '#З', 'Задвижка')"),
                QStringLiteral("INSERT INTO USERS (IDUSER, NAME) VALUES (1, 'Иванов')"),
                QStringLiteral("INSERT INTO USERS (IDUSER, NAME) VALUES (2, 'Петров')"),
                QStringLiteral("INSERT INTO PLACES (ID, NAME) VALUES (1, 'Пульт 1')"),
                QStringLiteral("INSERT INTO MESSAGES (IDM, DT, IDMSG, IDTAG, ACT, CLB, CLF, IDUSER, IDPLACE) "
                               "VALUES (1, '01.02.2026 10:00:00', 1, 1, 'A', 255, 0, 1, NULL)"),
                QStringLiteral("INSERT INTO MESSAGES (IDM, DT, IDMSG, IDTAG, ACT, CLB, CLF) "
                               "VALUES (2, '01.02.2026 10:30:00', 100000, 2, 'M', 0, 0)"),
                QStringLiteral("INSERT INTO MESSAGES (IDM, DT, IDMSG, IDTAG, ACT, CLB, CLF, IDUSER, IDPLACE) "
                               "VALUES (3, '01.02.2026 11:00:00.250', 1, 1, 'A', 0, 16777215, 2, 1)"),
                QStringLiteral("INSERT INTO MESSAGES (IDM, DT, IDMSG, IDTAG, DATA, ACT, CLB, CLF) "
                               "VALUES (4, '01.02.2026 12:00:00', 100000, 2, 'Команда ''Пуск''', 'M', 0, 0)"),
                // Its kind is gone, and one before the interval.
                QStringLiteral("INSERT INTO MESSAGES (IDM, DT, IDMSG, IDTAG, ACT, CLB, CLF) "
                               "VALUES (5, '01.02.2026 11:30:00', 777, 2, 'M', 0, 0)"),
                QStringLiteral("INSERT INTO MESSAGES (IDM, DT, IDMSG, IDTAG, ACT, CLB, CLF) "
                               "VALUES (6, '01.02.2026 07:59:59', 1, 1, 'A', 0, 0)"),
            });
        // The record already in the list must be gone after the read; left in place, it would show
        // up as one more id in the comparison.
        QList<WemJournalRecord> records{WemJournalRecord()};
        const QDateTime from(QDate(2026, 2, 1), QTime(8, 0));
        // The first text has no effect on the result: the rows are the same as without it.
        QCOMPARE(station.provider.fillMessagesJournal(records, QStringLiteral("ignored"), from,
                                                      QDateTime::fromString(to, QStringLiteral("dd.MM.yyyy hh:mm:ss")),
                                                      filters.at(0), filters.at(1), filters.at(2), filters.at(3),
                                                      filters.at(4)),
                 1);
        // The ids alone are compared first, which checks the choice and the order of the rows in
        // one go. The contents are looked at afterwards, where the filters of the data row let a
        // record through.
        QStringList got;
        for (const WemJournalRecord &record : records)
            got << QString::number(record.id);
        QCOMPARE(got, ids);
        for (const WemJournalRecord &record : records) {
            if (record.id == 3) {
                // Stored at 11:00:00.250 and read as 11:00:00, so the journal works with whole
                // seconds.
                QCOMPARE(record.dateTime, QDateTime(QDate(2026, 2, 1), QTime(11, 0)));
                QCOMPARE(record.ruleName, QStringLiteral("Авария нории"));
                QCOMPARE(record.tagDescription, QStringLiteral("Нория 1"));
                // The number is kept beside the colour made from it: 16777215 has all three colour
                // bytes full, which is white, and the background 0 is black.
                QCOMPARE(record.clf, 16777215);
                QCOMPARE(record.textColor, QColor(Qt::white));
                QCOMPARE(record.backColor, QColor(Qt::black));
                QCOMPARE(record.act, QStringLiteral("A"));
                QVERIFY(record.data.isEmpty());
                QCOMPARE(record.userName, QStringLiteral("Петров"));
                QCOMPARE(record.placeName, QStringLiteral("Пульт 1"));
            }
            if (record.id == 2) {
                QVERIFY(record.userName.isEmpty());
                QVERIFY(record.placeName.isEmpty());
            }
            // The code 255 fills the lowest byte, and that byte is red. Taken as the usual RRGGBB
            // it would come out blue.
            if (record.id == 1)
                QCOMPARE(record.backColor, QColor(Qt::red));
            if (record.id == 4)
                QCOMPARE(record.data, QStringLiteral("Команда 'Пуск'"));
        }
    }

    // --- tag history ---

    void readsTheHistoryOfATag_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("points"); // "second offset from 10:00:00 = value", ...
        // Points of two archives are merged by time: ARC1 holds column T5 and ARC2 column T1. The
        // null at 10:00:01 takes the last value of its own archive, 17, and not the 17.5 that ARC2
        // has half a second before. The rows at 09:59:59 and 10:00:04 lie outside.
        QTest::newRow("both bounds inclusive, in time order, carried over nulls")
            << "Силос.T" << "10:00:00" << "10:00:03"
            << "0=17, 0.5=17.5, 1=17, 1.25=-3, 2=4, 3=5";
        QTest::newRow("tag not archived") << "нет" << "10:00:00" << "10:00:03" << "";
        // An interval turned round is no error. It is read successfully and has no points.
        QTest::newRow("from after to") << "Силос.T" << "10:00:03" << "10:00:00" << "";
        QTest::newRow("exact tag name only") << "силос.t" << "10:00:00" << "10:00:03" << "";
    }
    void readsTheHistoryOfATag()
    {
        QFETCH(QString, tag);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, points);
        OPEN_STATION(station);
        run(station.tdb,
            QStringList{
                QStringLiteral("CREATE TABLE ARC1 (REC INTEGER, DT TIMESTAMP, T5 DOUBLE PRECISION, T6 INTEGER)"),
                QStringLiteral("CREATE TABLE ARC2 (REC INTEGER, DT TIMESTAMP, T1 NUMERIC(9,2))"),
            });
        // Firebird takes rows for a new table once its creation is committed, so the inserts come
        // in a second run. An entry of TAGLIST holds the tag, the archive's id and the number of
        // the column: 5 stands for T5.
        run(station.tdb,
            QStringList{
                QStringLiteral("INSERT INTO ARCLIST VALUES (1, 'ARC1')"),
                QStringLiteral("INSERT INTO ARCLIST VALUES (2, 'ARC2')"),
                QStringLiteral("INSERT INTO TAGLIST VALUES ('Силос.T', 1, 5)"),
                QStringLiteral("INSERT INTO TAGLIST VALUES ('Силос.T', 2, 1)"),
                QStringLiteral("INSERT INTO ARC1 VALUES (1, '01.02.2026 10:00:03', 5, 0)"),
                QStringLiteral("INSERT INTO ARC1 VALUES (2, '01.02.2026 10:00:00', 17, 0)"),
                QStringLiteral("INSERT INTO ARC1 VALUES (3, '01.02.2026 10:00:01', NULL, 0)"),
                QStringLiteral("INSERT INTO ARC1 VALUES (4, '01.02.2026 09:59:59', 1, 0)"),
                QStringLiteral("INSERT INTO ARC1 VALUES (5, '01.02.2026 10:00:04', 1, 0)"),
                QStringLiteral("INSERT INTO ARC2 VALUES (1, '01.02.2026 10:00:00.500', 17.5)"),
                QStringLiteral("INSERT INTO ARC2 VALUES (2, '01.02.2026 10:00:01.250', -3)"),
                QStringLiteral("INSERT INTO ARC2 VALUES (3, '01.02.2026 10:00:02', 4)"),
            });
        const QDate day(2026, 2, 1);
        // The point already there must disappear in each case, also where nothing is found. A
        // caller may hand in the same list again and again.
        QVector<TagHistoryPoint> values{TagHistoryPoint(9, 9)};
        QVERIFY(station.provider.getTagHistory(tag, QDateTime(day, QTime::fromString(from)),
                                               QDateTime(day, QTime::fromString(to)), values));
        // The x of a point is the time in seconds since the epoch, with the milliseconds as a
        // fraction. Less the 10:00:00 of that day, the row at 10:00:00.500 becomes 0.5.
        const double base = QDateTime(day, QTime(10, 0)).toMSecsSinceEpoch() / 1000.0;
        QStringList got;
        for (const TagHistoryPoint &point : values)
            got << QStringLiteral("%1=%2").arg(point.x() - base).arg(point.y());
        QCOMPARE(got.join(QStringLiteral(", ")), points);
        QVERIFY(!station.provider.isFault());
    }

    // The archive of readsTheHistoryOfATag, less its nulls and its second archive.
    static void fillSiloArchive(Station &station)
    {
        run(station.tdb, QStringLiteral("CREATE TABLE ARC1 (REC INTEGER, DT TIMESTAMP, T5 DOUBLE PRECISION)"));
        run(station.tdb,
            QStringList{
                QStringLiteral("INSERT INTO ARCLIST VALUES (1, 'ARC1')"),
                QStringLiteral("INSERT INTO TAGLIST VALUES ('Силос.T', 1, 5)"),
                QStringLiteral("INSERT INTO ARC1 VALUES (1, '01.02.2026 10:00:03', 5)"),
                QStringLiteral("INSERT INTO ARC1 VALUES (2, '01.02.2026 10:00:00', 17)"),
                QStringLiteral("INSERT INTO ARC1 VALUES (3, '01.02.2026 09:50:00', 1)"),
            });
    }

    void aReaderReadsTheArchiveOnAWorkerOverItsOwnAttachment()
    {
        OPEN_STATION(station);
        fillSiloArchive(station);
        // The interval of two hours holds all three rows of the archive, including the one at
        // 09:50:00, so both ways of reading have to bring three points.
        const QDateTime from(QDate(2026, 2, 1), QTime(9, 0));
        const QDateTime to(QDate(2026, 2, 1), QTime(11, 0));
        QVector<TagHistoryPoint> direct;
        QVERIFY(station.provider.getTagHistory(QStringLiteral("Силос.T"), from, to, direct));
        QCOMPARE(direct.size(), 3);

        std::shared_ptr<TagHistoryReader> reader = station.provider.historyReader();
        QVERIFY(reader);
        // The provider closes meanwhile: the reader has an attachment of its own.
        station.provider.close();
        // A closed provider hands out no new reader. One handed out earlier goes on working, as
        // the read below shows.
        QVERIFY(!station.provider.historyReader());
        QVector<TagHistoryPoint> onWorker;
        bool read = false;
        // The results are written by the worker and looked at after the join, so no lock is
        // needed.
        std::thread worker([&] { read = reader->read(QStringLiteral("Силос.T"), from, to, onWorker); });
        worker.join();
        QVERIFY(read);
        QCOMPARE(onWorker, direct);
        // Reading a tag that is not archived succeeds and empties the list, as getTagHistory does.
        QVector<TagHistoryPoint> none{TagHistoryPoint(1, 1)};
        QVERIFY(reader->read(QStringLiteral("нет"), from, to, none));
        QVERIFY(none.isEmpty());
    }

    // A screen's reader whose server has fallen silent before it attached: a trend or
    // the journal window asks again at every refresh, and every read fails after the time
    // a server has to answer. The log says so once as the fault begins and once as the
    // database answers again, not at every read meanwhile.
    void aReaderLogsASilentServerOnceAndItsReturn_data()
    {
        QTest::addColumn<bool>("journal");
        QTest::newRow("the journal's reader") << true;
        QTest::newRow("the archive's reader") << false;
    }
    void aReaderLogsASilentServerOnceAndItsReturn()
    {
        QFETCH(bool, journal);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        OPEN_STATION_THROUGH_RELAY(station, proxy);
        // Both readers are taken in both rows although one of them is used. Neither has attached
        // yet: that happens with the first read.
        const std::shared_ptr<JournalReader> journalReader = station.provider.journalReader();
        const std::shared_ptr<TagHistoryReader> archiveReader = station.provider.historyReader();
        QVERIFY(journalReader && archiveReader);
        // Called straight on the test's thread, so each call blocks until it has an answer or
        // gives up. The tag asked for does not exist, which is enough to tell whether the server
        // answers.
        const auto read = [&] {
            if (journal) {
                WemJournalQuery query;
                query.from = QDateTime::currentDateTime().addDays(-1);
                query.to = QDateTime::currentDateTime();
                QList<WemJournalRecord> records;
                return journalReader->read(query, records);
            }
            QVector<TagHistoryPoint> values;
            return archiveReader->read(QStringLiteral("нет"), QDateTime::currentDateTime().addSecs(-60),
                                       QDateTime::currentDateTime(), values);
        };
        const QString title = journal ? QStringLiteral("База сообщений.") : QStringLiteral("База тегов.");
        const QString failed = title + QStringLiteral("\nОшибка выполнения запроса.");
        const QString again = title + QStringLiteral("\nБаза данных снова отвечает.");
        LogSpy logs;
        // Silenced before the first read, so that it is the reader's attach that fails and not a
        // statement on a connection already made.
        proxy->stall();
        QVERIFY(!read());
        QVERIFY(!read());
        // Two reads have failed and one entry has been made. The second checks say that nothing
        // announces a return while the server is still silent.
        QVERIFY2(logs.count(failed) == 1, qPrintable(logs.entries().join('\n')));
        QCOMPARE(logs.count(again), 0);
        proxy->resume();
        // The same reader recovers by itself: the read after the silence attaches anew. Two reads
        // succeed, and the return is logged with the first of them.
        QVERIFY(read());
        QVERIFY(read());
        QVERIFY2(logs.count(again) == 1, qPrintable(logs.entries().join('\n')));
        QCOMPARE(logs.count(failed), 1);
        station.provider.close();
    }

    // A screen's reader whose server falls silent after it attached: the read waits on its
    // worker, and the screen's loader gives up on it after its answer time. The log says so
    // once, however many refreshes meet the silence, and once as the server answers again,
    // as it does for a server that refuses.
    void aReaderHeldSilentAfterItsAttachIsLoggedOnceAndItsReturn_data()
    {
        QTest::addColumn<bool>("journal");
        QTest::newRow("the journal's reader") << true;
        QTest::newRow("the archive's reader") << false;
    }
    void aReaderHeldSilentAfterItsAttachIsLoggedOnceAndItsReturn()
    {
        QFETCH(bool, journal);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        OPEN_STATION_THROUGH_RELAY(station, proxy);
        HistoryLoader loader;
        // The signal by which a window learns that its read was given up. It is counted apart from
        // the log, since the two could differ.
        QSignalSpy said(&loader, &HistoryLoader::noAnswer);
        const QDateTime to = QDateTime::currentDateTime();
        // Stands for one refresh of a screen. The same loader is used throughout, so it keeps its
        // reader and with it the attachment of the first load.
        const auto load = [&] {
            if (journal)
                loader.loadJournal(&station.provider, WemJournalQuery{to.addDays(-1), to, {}, {}, {}, {}, {}});
            else
                loader.loadTags(&station.provider, {QStringLiteral("нет")}, to.addSecs(-60), to);
        };
        // The first read attaches the reader through the relay.
        load();
        QVERIFY(waitUntil([&] { return !loader.isBusy(); }));
        const QString title = journal ? QStringLiteral("База сообщений.") : QStringLiteral("База тегов.");
        // The expected text includes the address of the relay and the loader's own answer time, so
        // the entry tells which server was silent and for how long it was waited for.
        const QString silent = title + QStringLiteral("\nОшибка выполнения запроса.\n ")
            + FbAttacher::noAnswerText(proxy->firebirdHost(), HistoryLoader::answerTimeoutMs);
        const QString again = title + QStringLiteral("\nБаза данных снова отвечает.");
        LogSpy logs;
        proxy->stall();
        load();
        // The question must have reached the silent relay before the time is moved. Otherwise the
        // answer time could run out on a read that had not been sent.
        QVERIFY(waitUntil([&] { return proxy->isAsked(); }));
        // Each turn lets one answer time pass, gives the loader the chance to react and asks
        // again, as a screen with a running refresh would do. The first read is still held by its
        // worker all the while.
        for (int refresh = 0; refresh < 3; ++refresh) {
            WemClock::advance(HistoryLoader::answerTimeoutMs);
            QCoreApplication::processEvents();
            load();
        }
        // One signal for three refreshes: the silence is one event for the window, not one for
        // each time it asks.
        QCOMPARE(said.count(), 1);
        QVERIFY2(logs.count(silent) == 1, qPrintable(logs.entries().join('\n')));
        QCOMPARE(logs.count(again), 0);
        proxy->resume();
        // The read that waited, then the last refresh.
        QVERIFY(waitUntil([&] { return !loader.isBusy(); }, 30000));
        // A fresh load after everything held up has come back. It must not log the return a second
        // time.
        load();
        QVERIFY(waitUntil([&] { return !loader.isBusy(); }));
        QVERIFY2(logs.count(again) == 1, qPrintable(logs.entries().join('\n')));
        QCOMPARE(logs.count(silent), 1);
        station.provider.close();
    }

    // The journal's or a trend's window closed and opened again while its server is
    // silent: every window reads with a reader of its own, and the one outage is logged
    // once, with the reason the first window met, and its end once.
    void aDatabaseHeldSilentIsLoggedOnceHoweverOftenItsWindowOpens_data()
    {
        QTest::addColumn<bool>("journal");
        QTest::newRow("the journal's windows") << true;
        QTest::newRow("the archive's windows") << false;
    }
    void aDatabaseHeldSilentIsLoggedOnceHoweverOftenItsWindowOpens()
    {
        QFETCH(bool, journal);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        OPEN_STATION_THROUGH_RELAY(station, proxy);
        const QDateTime to = QDateTime::currentDateTime();
        const auto load = [&](HistoryLoader &window) {
            if (journal)
                window.loadJournal(&station.provider, WemJournalQuery{to.addDays(-1), to, {}, {}, {}, {}, {}});
            else
                window.loadTags(&station.provider, {QStringLiteral("нет")}, to.addSecs(-60), to);
        };
        {
            // One window is opened and closed while the server still answers. The silence that
            // follows is then a change, and its beginning has to be logged.
            HistoryLoader window;
            load(window);
            QVERIFY(waitUntil([&] { return !window.isBusy(); }));
        }
        const QString title = journal ? QStringLiteral("База сообщений.") : QStringLiteral("База тегов.");
        const QString failed = title + QStringLiteral("\nОшибка выполнения запроса.");
        const QString silent = failed + QStringLiteral("\n ")
            + FbAttacher::noAnswerText(proxy->firebirdHost(), HistoryLoader::answerTimeoutMs);
        const QString again = title + QStringLiteral("\nБаза данных снова отвечает.");
        LogSpy logs;
        proxy->stall();
        // Each turn is a window of its own with a loader and a reader of its own, destroyed at the
        // end of the turn while its read may still be waiting. What is remembered about the outage
        // must therefore not live in the loader or the reader.
        for (int opened = 0; opened < 4; ++opened) {
            HistoryLoader window;
            QSignalSpy said(&window, &HistoryLoader::noAnswer);
            load(window);
            // The first window has to have its question under way before the clock moves, as its
            // reason is the one expected in the log.
            if (opened == 0)
                QVERIFY(waitUntil([&] { return proxy->isAsked(); }));
            WemClock::advance(HistoryLoader::answerTimeoutMs);
            QCoreApplication::processEvents();
            // Each window tells its own user about the silence once, although the log keeps a
            // single entry for all of them.
            QCOMPARE(said.count(), 1);
        }
        // The longer text begins with the shorter one, so a count of 1 for both means that they
        // are the same entry and that no second one with another reason exists.
        QVERIFY2(logs.count(failed) == 1 && logs.count(silent) == 1, qPrintable(logs.entries().join('\n')));
        proxy->resume();
        // The first window after the outage. Its read and those left over from the closed windows
        // may end in any order, and whichever comes first may announce the return.
        HistoryLoader window;
        load(window);
        QVERIFY(waitUntil([&] { return !window.isBusy(); }, 30000));
        // The reads of the windows closed meanwhile end too, answered or refused.
        QVERIFY(WorkerThreads::waitForAll(30000));
        // Delivers what the workers have sent last, so that a second entry about the return would
        // be in the log before it is counted.
        QCoreApplication::processEvents();
        QVERIFY2(logs.count(again) == 1, qPrintable(logs.entries().join('\n')));
        QCOMPARE(logs.count(failed), 1);
        station.provider.close();
    }

    void aViewerDrawsTheProvidersArchiveWithoutBlocking()
    {
        OPEN_STATION(station);
        fillSiloArchive(station);
        TrendsViewer viewer;
        viewer.setTagHistory(&station.provider);
        viewer.addGraph(QStringLiteral("Силос.T"), QStringLiteral("T"), Qt::blue);
        QSignalSpy refreshed(&viewer, &TrendsViewer::trendsRefreshed);
        // Setting the end time starts the load. The viewer reports that it is loading when the
        // call returns, and the curve comes later with the signal.
        viewer.setEndTime(QDateTime(QDate(2026, 2, 1), QTime(10, 5)));
        QVERIFY(viewer.isLoading());
        QVERIFY(refreshed.wait(30000));
        // Three points mean that the time shown reaches back from 10:05 at least to the row at
        // 09:50:00. They are in order of time, so the last is the 5 from 10:00:03.
        QCOMPARE(viewer.plot()->graph(0)->data()->size(), 3);
        QCOMPARE(viewer.plot()->graph(0)->data()->at(2)->value, 5.0);
        // The axis spans the values found, from the smallest, 1, to the largest, 17, with no
        // margin added.
        QCOMPARE(viewer.plot()->yAxis->range().lower, 1.0);
        QCOMPARE(viewer.plot()->yAxis->range().upper, 17.0);
    }

    void archiveNamesThatAreNoPlainIdentifierAreRefused_data()
    {
        // An entry of TAGLIST: the tag, the id of its archive and the number of its column. In
        // turn the rows have an archive that is not listed, one whose listed name is more than a
        // name, and no column number.
        QTest::addColumn<QString>("tagRow");
        QTest::newRow("no ARCLIST partner") << "('t', 99, 5)";
        QTest::newRow("statement in the name") << "('t', 3, 5)";
        QTest::newRow("no column number") << "('t', 1, NULL)";
    }
    void archiveNamesThatAreNoPlainIdentifierAreRefused()
    {
        QFETCH(QString, tagRow);
        OPEN_STATION(station);
        run(station.tdb, QStringLiteral("CREATE TABLE ARC1 (REC INTEGER, DT TIMESTAMP, T5 INTEGER)"));
        run(station.tdb, QStringList{QStringLiteral("INSERT INTO ARCLIST VALUES (1, 'ARC1')"),
                                     QStringLiteral("INSERT INTO ARCLIST VALUES (3, 'ARC1 UNION SELECT 1,CURRENT_TIMESTAMP,1 "
                                                    "FROM RDB$DATABASE')"),
                                     QStringLiteral("INSERT INTO TAGLIST VALUES %1").arg(tagRow)});
        LogSpy log;
        QVector<TagHistoryPoint> values;
        // A very wide interval. If the listed name went into the query as it stands, the extra row
        // it asks for, stamped with the current time, would lie inside and appear among the
        // values.
        QVERIFY(!station.provider.getTagHistory(QStringLiteral("t"), QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                                                QDateTime(QDate(2100, 1, 1), QTime(0, 0)), values));
        QVERIFY(values.isEmpty());
        QVERIFY(station.provider.isFault());
        QCOMPARE(station.provider.stateText(), QStringLiteral("DpIBPPDB::getTagHistory"));
        // A bad entry is treated like a failing statement: it is tried three times and logged each
        // time, and the provider ends up in fault.
        QCOMPARE(log.count(QStringLiteral("База тегов.\nОшибка выполнения запроса.")), 3);
    }

    // --- users and privileges ---

    void addsUsersWithHashedPasswordsAndChecksThem()
    {
        OPEN_STATION(station);
        LogSpy log;
        // The apostrophe shows that the password passes through the statements unharmed, and the
        // mixed case gives the comparison with toUpper something to differ in.
        const QString password = QStringLiteral("Секрет'1");
        QVERIFY(station.provider.addUser(QStringLiteral("Иванов"), password, QStringLiteral("смена 'А'")));
        const QMap<QString, int> users = station.provider.getUsers();
        QCOMPARE(users.keys(), QStringList{QStringLiteral("Иванов")});
        const int id = users.value(QStringLiteral("Иванов"));
        QCOMPARE(station.provider.getUserId(QStringLiteral("Иванов")), id);
        // User names are told apart by case, so this is another user, and an unknown one.
        QCOMPARE(station.provider.getUserId(QStringLiteral("иванов")), -1);
        const QString stored = one(station.mdb, QStringLiteral("SELECT PSW FROM USERS"));
        QVERIFY(PasswordHash::isHashed(stored));
        QCOMPARE(one(station.mdb, QStringLiteral("SELECT INFO FROM USERS")), QStringLiteral("смена 'А'"));

        QVERIFY(station.provider.isUserPasswordCorrect(id, password));
        QVERIFY(!station.provider.isUserPasswordCorrect(id, password.toUpper()));
        QVERIFY(!station.provider.isUserPasswordCorrect(id, password + QLatin1Char(' ')));
        // An id that does not exist is refused with an empty password too. No row must not be
        // taken for a row with an empty password.
        QVERIFY(!station.provider.isUserPasswordCorrect(id + 100, QString()));
        QVERIFY(!station.provider.isUserPasswordCorrect(id + 100, password));

        QVERIFY(station.provider.setUserPsw(id, QStringLiteral("новый")));
        QVERIFY(PasswordHash::isHashed(one(station.mdb, QStringLiteral("SELECT PSW FROM USERS"))));
        QVERIFY(station.provider.isUserPasswordCorrect(id, QStringLiteral("новый")));
        // After the change the old password has to fail, which shows that the hash was replaced
        // and not just added to.
        QVERIFY(!station.provider.isUserPasswordCorrect(id, password));

        QVERIFY(!station.provider.addUser(QString(), password, QString()));
        QVERIFY(station.provider.remUser(id));
        QVERIFY(station.provider.getUsers().isEmpty());
        // Goes through all entries of the test, including those of refused checks and the refused
        // user, for either password in clear text.
        for (const QString &entry : log.entries()) {
            QVERIFY2(!entry.contains(password) && !entry.contains(QStringLiteral("новый")), qPrintable(entry));
        }
    }

    // A new password whose hash could not be made (memory ran out) is written nowhere: an
    // empty PSW would be a user without a password. A write fails as a failed query does,
    // a plain password's upgrade leaves the plain value; the log says why, never the
    // password.
    void aPasswordWithoutItsHashIsNotWritten_data()
    {
        QTest::addColumn<QString>("operation"); // the state text of a failed write
        QTest::newRow("new user") << "DpIBPPDB::addUser";
        QTest::newRow("new password") << "DpIBPPDB::setUserPsw";
        QTest::newRow("plain password's upgrade") << "";
    }
    void aPasswordWithoutItsHashIsNotWritten()
    {
        QFETCH(QString, operation);
        OPEN_STATION(station);
        // The row that must come through unchanged. It is also the user whose password two of the
        // cases try to write.
        run(station.mdb, QStringLiteral("INSERT INTO USERS (IDUSER, NAME, PSW) VALUES (7, 'old', 'старый')"));
        LogSpy log;
        {
            // Hashing fails while this object lives. The block ends before the rows are read, so
            // nothing after it runs under the failure.
            const FailingHash failing;
            if (operation == QLatin1String("DpIBPPDB::addUser"))
                QVERIFY(!station.provider.addUser(QStringLiteral("Петров"), QStringLiteral("новый"), QString()));
            else if (operation == QLatin1String("DpIBPPDB::setUserPsw"))
                QVERIFY(!station.provider.setUserPsw(7, QStringLiteral("новый")));
            else
                station.provider.upgradePlainPassword(7, QStringLiteral("старый"), PasswordHash::maxHashLength);
        }
        // One comparison for the three cases: no second user has been added, and the password of
        // the first is still the old plain text.
        QCOMPARE(rows(station.mdb, QStringLiteral("SELECT IDUSER, NAME, PSW FROM USERS")),
                 QStringList{QStringLiteral("7|old|старый")});
        QCOMPARE(log.count(QStringLiteral("Хэш нового пароля не получен: не хватило памяти.")), 1);
        // Logged once, where a failing statement would leave three entries: trying again is no
        // help when there is nothing to write.
        QCOMPARE(log.count(QStringLiteral("хэш пароля не получен, пароль не записан")), 1);
        QVERIFY(!log.entries().join(QString()).contains(QStringLiteral("новый")));
        // A new user or password that could not be written is a fault. An upgrade that could not
        // be made is none, because the user has been checked and can go on using the plain value.
        QCOMPARE(station.provider.isFault(), !operation.isEmpty());
        if (!operation.isEmpty()) {
            QCOMPARE(station.provider.faultText(), QStringLiteral("База сообщений.\nОшибка выполнения запроса.\n "));
            QCOMPARE(station.provider.stateText(), operation);
        }
    }

    void emptyNameIsRefusedWithoutALogLine()
    {
        OPEN_STATION(station);
        LogSpy log;
        QVERIFY(!station.provider.addUser(QString(), QStringLiteral("p"), QStringLiteral("i")));
        QVERIFY(log.entries().isEmpty());
        QCOMPARE(one(station.mdb, QStringLiteral("SELECT COUNT(*) FROM USERS")), QStringLiteral("0"));
    }

    void plainPasswordOfAnOlderDatabaseIsCheckedAndHashed_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("correct");
        QTest::newRow("equal") << "Пароль" << "Пароль" << true;
        QTest::newRow("other case") << "Пароль" << "пароль" << false;
        QTest::newRow("empty matches empty") << "" << "" << true;
        QTest::newRow("empty given, stored not") << "x" << "" << false;
        QTest::newRow("stored empty, given not") << "" << "x" << false;
    }
    void plainPasswordOfAnOlderDatabaseIsCheckedAndHashed()
    {
        QFETCH(QString, stored);
        QFETCH(QString, given);
        QFETCH(bool, correct);
        OPEN_STATION(station);
        // The value goes in as a parameter, so that the stored text is exactly that of the data
        // row, the empty one included, with nothing quoted or changed on the way.
        IBPP::Transaction transaction(station.mdb);
        transaction.start();
        IBPP::Statement statement(station.mdb, transaction);
        statement.prepare(QStringLiteral("INSERT INTO USERS (IDUSER, NAME, PSW) VALUES (7, 'old', ?)"));
        statement.set(1, stored);
        statement.execute();
        transaction.commit();

        // A correct plain password is replaced by its hash in the same call. After a wrong one the
        // row has to stay as it was, since the text that was typed is not the password.
        QCOMPARE(station.provider.isUserPasswordCorrect(7, given), correct);
        const QString now = one(station.mdb, QStringLiteral("SELECT PSW FROM USERS"));
        QCOMPARE(PasswordHash::isHashed(now), correct);
        if (!correct)
            QCOMPARE(now, stored);
        // The hash answers as the plain value did.
        QCOMPARE(station.provider.isUserPasswordCorrect(7, given), correct);
    }

    void passwordChangedBetweenTheCheckAndTheUpgradeStands()
    {
        OPEN_STATION(station);
        run(station.mdb, QStringLiteral("INSERT INTO USERS (IDUSER, NAME, PSW) VALUES (7, 'old', 'старый')"));
        // The check has read the plain password; an administrator sets a new one before
        // the upgrade writes its hash.
        QVERIFY(station.provider.setUserPsw(7, QStringLiteral("новый")));
        // The upgrade is given the plain value that was checked and may write if the row still
        // holds it. Here the row has the hash of новый by now; writing without that condition
        // would bring the old password back.
        station.provider.upgradePlainPassword(7, QStringLiteral("старый"), PasswordHash::maxHashLength);
        QVERIFY(station.provider.isUserPasswordCorrect(7, QStringLiteral("новый")));
        QVERIFY(!station.provider.isUserPasswordCorrect(7, QStringLiteral("старый")));
        QVERIFY(!station.provider.isFault());
    }

    void plainPasswordStaysWhereTheColumnIsTooNarrow()
    {
        OPEN_STATION(station);
        // Replaces the table by one whose password column has 20 characters, too few for a hash. A
        // hash cut to that length would fit no password any more and lock the user out.
        run(station.mdb, QStringLiteral("DROP TABLE USERS"));
        run(station.mdb, QStringList{QStringLiteral("CREATE TABLE USERS (IDUSER INTEGER, NAME VARCHAR(64), "
                                                    "PSW VARCHAR(20), INFO VARCHAR(255))")});
        run(station.mdb, QStringLiteral("INSERT INTO USERS VALUES (1, 'old', 'тайна77', NULL)"));
        LogSpy log;
        // The check itself succeeds although the hash cannot be stored. The narrow column is
        // mentioned in the log, without the password, and is no fault.
        QVERIFY(station.provider.isUserPasswordCorrect(1, QStringLiteral("тайна77")));
        QCOMPARE(one(station.mdb, QStringLiteral("SELECT PSW FROM USERS")), QStringLiteral("тайна77"));
        QCOMPARE(log.count(QStringLiteral("слишком узкое")), 1);
        QVERIFY(!log.entries().join(QString()).contains(QStringLiteral("тайна77")));
        QVERIFY(!station.provider.isFault());
    }

    void createsThePrivilegesOfTheRightsListOnce()
    {
        OPEN_STATION(station);
        QVERIFY(station.provider.createUserPriveleges());
        const QStringList &list = userRightsList();
        // As many rows as the list has entries, numbered from 1 to that number. The entry with
        // index 0 has the id 1.
        QCOMPARE(one(station.mdb, QStringLiteral("SELECT COUNT(*), MIN(IDPREV), MAX(IDPREV) FROM PREVILEGS")),
                 QStringLiteral("%1|1|%1").arg(list.size()));
        for (int i = 0; i < list.size(); ++i) {
            const QString entry = list.at(i);
            // An entry is a name and a description with a semicolon between them: a;b is stored as
            // a and b. Without a semicolon the whole entry serves as both, so a becomes a and a.
            const int separator = entry.indexOf(QLatin1Char(';'));
            const QString expected = separator < 0 ? entry + QLatin1Char('|') + entry
                                                   : entry.left(separator) + QLatin1Char('|') + entry.mid(separator + 1);
            QCOMPARE(one(station.mdb, QStringLiteral("SELECT NAME, INFO FROM PREVILEGS WHERE IDPREV = %1").arg(i + 1)),
                     expected);
            QCOMPARE(station.provider.getPrivById(i + 1), separator < 0 ? entry : entry.left(separator));
        }
        QCOMPARE(station.provider.getAllPrivileges().size(), list.size());
        // A changed row stays as it is; nothing is inserted twice.
        run(station.mdb, QStringLiteral("UPDATE PREVILEGS SET NAME = 'свой' WHERE IDPREV = 2"));
        // The second call finds all ids present and inserts nothing, so the name changed by hand
        // survives it.
        QVERIFY(station.provider.createUserPriveleges());
        QCOMPARE(one(station.mdb, QStringLiteral("SELECT COUNT(*) FROM PREVILEGS")), QString::number(list.size()));
        QCOMPARE(station.provider.getPrivById(2), QStringLiteral("свой"));
        QVERIFY(station.provider.getPrivById(99).isEmpty());
    }

    void grantsAndWithdrawsRightsAsOneUnit()
    {
        OPEN_STATION(station);
        QVERIFY(station.provider.setUserPriveleges(4, {3, 5}));
        QCOMPARE(station.provider.getUserPrivileges(4),
                 (QList<WemUser::Privilege>{WemUser::ZAPUSK_MARSH, WemUser::CHANNELS}));
        // An empty list is granted successfully and changes nothing. It does not take away the two
        // rights the user has.
        QVERIFY(station.provider.setUserPriveleges(4, {}));
        // Right 5 is held already: the whole list is refused.
        QVERIFY(!station.provider.setUserPriveleges(4, {7, 5}));
        // Right 7 comes before the refused 5 in the list and is not kept either: still two rows, 3
        // and 5.
        QCOMPARE(one(station.mdb, QStringLiteral("SELECT COUNT(*) FROM USERPREV")), QStringLiteral("2"));
        QVERIFY(station.provider.isFault());
        // Right 8 is not held, and withdrawing it is no error. Right 3 goes, which leaves 5, and
        // the success clears the fault of the refused grant.
        QVERIFY(station.provider.resetUserPriveleges(4, {3, 8}));
        QCOMPARE(rows(station.mdb, QStringLiteral("SELECT IDUSER, IDPREV FROM USERPREV")),
                 QStringList{QStringLiteral("4|5")});
        QVERIFY(!station.provider.isFault());
        // Removing a user leaves its rights.
        run(station.mdb, QStringLiteral("INSERT INTO USERS (IDUSER, NAME) VALUES (4, 'u')"));
        QVERIFY(station.provider.remUser(4));
        // The row for right 5 is still there after the user has gone, so a later user with the
        // same id would have that right.
        QCOMPARE(station.provider.getUserPrivileges(4).size(), 1);
    }

    // --- the station's side ---

    void loginComesFromTheStationFileWhenTheProjectHasNone()
    {
        if (!FbTestDb::serverRun())
            QSKIP("the embedded engine checks no password");
        Station station;
        QVERIFY2(station.isValid(), qPrintable(station.errorText()));
        station.configure();
        const StationDbLogin good = StationDbLogin::read();
        // A wrong password in the station's file. That the attach now fails proves that the file
        // was read, since the project sets no login here.
        FbTestDb::writeStationLogin(good.user, good.password + QStringLiteral("x"));
        station.provider.open();
        QVERIFY(waitUntil([&] { return !station.provider.isOnline() || station.provider.isOpen(); }));
        QVERIFY(!station.provider.isOpen());
        QCOMPARE(station.provider.faultText(), connectionFailed);
        // The project's own values win over the station's.
        station.provider.close();
        // The file still holds the wrong password at this point, so a successful attach can come
        // from nothing but these two values.
        station.provider.setDbUserName(good.user);
        station.provider.setDbPassword(good.password);
        station.provider.open();
        const bool open = waitUntil([&] { return station.provider.isOpen(); });
        // Put back before the result is checked: a failed QVERIFY returns at once and would leave
        // the wrong login to the tests that follow.
        FbTestDb::writeStationLogin(good.user, good.password);
        QVERIFY(open);
    }

    void embeddedEngineGetsALockFolderOfItsOwn()
    {
        const QByteArray before = qgetenv("FIREBIRD_LOCK");
        // The variable has to be away, because a folder named there already would be used as it
        // is. The old value goes back right after the call, before any check can leave the test.
        qunsetenv("FIREBIRD_LOCK");
        const QString folder = DpIBPPDB::prepareEmbeddedEngine();
        const QString set = qEnvironmentVariable("FIREBIRD_LOCK");
        qputenv("FIREBIRD_LOCK", before);
        QVERIFY(!folder.isEmpty());
        // The variable holds the path with the separators of the platform, while the returned one
        // has forward slashes, so one is converted before they are compared.
        QCOMPARE(QDir::fromNativeSeparators(set), folder);
        const QFileInfo info(folder);
        QVERIFY(info.isDir() && info.isWritable());
        // Group and others may neither read nor write in the folder. The mask picks out those four
        // rights, and none of them may be left over.
        QCOMPARE(info.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup
                                       | QFileDevice::WriteGroup),
                 QFileDevice::Permissions());
        // A folder set already is kept.
        QCOMPARE(DpIBPPDB::prepareEmbeddedEngine(), QString::fromLocal8Bit(before));
    }
};

WEM_TEST_MAIN(TstDpIBPPDB)
#include "tst_dpibppdb.moc"
