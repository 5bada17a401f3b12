// The message-database provider over Qt's SQL driver on real databases: attaching under
// the controller, its faults and alarms, connections of its own per instance, what it
// does where it differs from DpIBPPDB, and both providers on one database. Runs embedded
// and, as providers/db/dpfirebirddb@server, through a Firebird server.

#include "tests/support/classlogspy.h"
#include "tests/support/failinghash.h"
#include "tests/support/fakeprocessclient.h"
#include "tests/support/fbrows.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/forkedstep.h"
#include "tests/support/clockdrive.h"
#include "tests/support/modalscript.h"
#include "tests/support/silentserver.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"
#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "core/dataprovidersgroup.h"
#include "core/passwordhash.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemsettings.h"
#include "core/workerthreads.h"
#include "messages/historyloader.h"
#include "messages/trendsviewer.h"
#include "messages/wemalarmmessage.h"
#include "providers/db/dbfaults.h"
#include "providers/db/dpfirebirddb.h"
#include "providers/db/dpibppdb.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fbattacher.h"
#include "providers/db/messageschemewem.h"
#include "providers/db/stationdblogin.h"
#include "providers/db/wemmessagerule.h"
#include "providers/db/wemmessagetag.h"

#include <QApplication>
#include <QLabel>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <memory>

#include <qcustomplot.h>

namespace {

using FbRows::one;
using FbRows::rows;
using FbRows::run;
using wemtest::waitUntil;

const QString connectionText = QStringLiteral(" невозможно установить соединение c \n базой сообщений");

QString failedConnection(const QString &path)
{
    return QStringLiteral(" невозможно установить соединение c \n") + path;
}

bool sameAttempt(DpFirebirdDB &provider)
{
    return provider.isOpen() || !provider.isOnline();
}

// The provider with the second half of a password check reachable, so that a test can
// change the password between the check and the upgrade.
class TestedProvider : public DpFirebirdDB
{
public:
    using DpFirebirdDB::upgradePlainPassword;
};

// A message database and a tag archive of their own, a provider on them that takes its
// login from the station's file, and our own attachments beside it.
struct Station
{
    FbTestDb messages{{FbTestDb::messagesSchema()}, QStringLiteral("messages.fdb")};
    FbTestDb tags{{FbTestDb::tagArchiveSchema()}, QStringLiteral("tags.fdb")};
    std::unique_ptr<TestedProvider> provider = std::make_unique<TestedProvider>();
    IBPP::Database mdb;
    IBPP::Database tdb;

    bool isValid() const { return messages.isValid() && tags.isValid(); }
    QString errorText() const { return messages.errorText() + tags.errorText(); }

    void configure(DpFirebirdDB &p) const
    {
        p.setHost(messages.host());
        p.setDbMessages(messages.path());
        p.setDbTags(tags.path());
    }
    // The provider opened on the databases, at the host given where it is not the server's
    // own (a relay to it).
    bool openProvider(const QString &host = QString())
    {
        configure(*provider);
        if (!host.isEmpty())
            provider->setHost(host);
        provider->open();
        return waitUntil([&] { return sameAttempt(*provider); }) && provider->isOpen();
    }
    // The test server's port, for a relay to it.
    quint16 serverPort() const { return quint16(messages.host().section('/', 1).toUInt()); }
    // A relay to the test server, and the provider configured to go through it.
    std::unique_ptr<StallingProxy> relayed()
    {
        auto proxy = std::make_unique<StallingProxy>(serverPort());
        configure(*provider);
        provider->setHost(proxy->firebirdHost());
        return proxy;
    }
    void connectOwn()
    {
        mdb = messages.database();
        mdb.connect();
        tdb = tags.database();
        tdb.connect();
    }
    ~Station()
    {
        provider.reset();
        for (IBPP::Database *db : {&mdb, &tdb}) {
            try {
                if (!db->isNull() && db->connected())
                    db->disconnect();
            } catch (const IBPP::Exception &) {
            }
        }
    }
};

#define OPEN_STATION(station)                                                                        \
    Station station;                                                                                 \
    QVERIFY2(station.isValid(), qPrintable(station.errorText()));                                    \
    QVERIFY2(station.openProvider(), qPrintable(station.provider->faultText()));                     \
    try {                                                                                            \
        station.connectOwn();                                                                        \
    } catch (const IBPP::Exception &e) {                                                             \
        QFAIL(e.what());                                                                             \
    }

// A controller ticking on the test clock with an active client, as a running project has.
struct Running
{
    ProcessController controller;
    FakeProcessClient client;

    explicit Running(Component &provider)
    {
        controller.setUp(QStringLiteral("project.ini"), QStringLiteral("admin.ini"), nullptr);
        client.active = true;
        provider.start(&controller);
        controller.addClient(&client);
        controller.start();
    }
    ~Running() { controller.stop(); }
    bool shown(const QString &title) const
    {
        for (const auto &message : client.messages)
            if (message.first == title)
                return true;
        return false;
    }
};

// The alarms of a provider, each checked to come outside the controller's tick.
struct Alarms
{
    ModalScript modals;
    int inTick = 0;

    Alarms(int count, const ProcessController *controller = nullptr)
    {
        for (int i = 0; i < count; ++i)
            modals.answer([this, controller](QDialog *) {
                if (controller && controller->isInTick())
                    ++inTick;
                return 1;
            });
    }
};

// Runs one of the provider's data operations by name on the rows that
// aServerFallenSilentAfterTheAttachHoldsNoCall seeds: whether it answered its failure value.
bool dpFirebirdDBCallFails(DpFirebirdDB &provider, const QString &operation)
{
    IWemUser &users = provider;
    if (operation == QLatin1String("getUsers"))
        return provider.getUsers().isEmpty();
    if (operation == QLatin1String("getLoginUsers"))
        return users.getLoginUsers().isEmpty();
    if (operation == QLatin1String("getUserPrivileges"))
        return provider.getUserPrivileges(1).isEmpty();
    if (operation == QLatin1String("getLoginPrivileges"))
        return users.getLoginPrivileges(1).isEmpty();
    if (operation == QLatin1String("getAllPrivileges"))
        return provider.getAllPrivileges().isEmpty();
    if (operation == QLatin1String("getPrivById"))
        return provider.getPrivById(3).isEmpty();
    if (operation == QLatin1String("addUser"))
        return !provider.addUser(QStringLiteral("Петров"), QStringLiteral("p"), QString());
    if (operation == QLatin1String("remUser"))
        return !provider.remUser(1);
    if (operation == QLatin1String("setUserPsw"))
        return !provider.setUserPsw(1, QStringLiteral("p"));
    if (operation == QLatin1String("setUserPriveleges"))
        return !provider.setUserPriveleges(1, {4});
    if (operation == QLatin1String("resetUserPriveleges"))
        return !provider.resetUserPriveleges(1, {3});
    if (operation == QLatin1String("createUserPriveleges"))
        return !provider.createUserPriveleges();
    if (operation == QLatin1String("fillMessagesRules")) {
        QList<MessageTag *> tags;
        QList<MessageRule *> rules;
        const bool filled = provider.fillMessagesRules(tags, rules);
        qDeleteAll(tags);
        qDeleteAll(rules);
        return !filled;
    }
    if (operation == QLatin1String("fillMessagesJournal")) {
        QList<WemJournalRecord> records;
        return provider.fillMessagesJournal(records, QString(), WemClock::now().addDays(-1), WemClock::now(),
                                            QString(), QString(), QString(), QString(), QString())
            == -2;
    }
    if (operation == QLatin1String("searchMesTag"))
        return provider.searchMesTag(QStringLiteral("N1.Sost")) == -2;
    if (operation == QLatin1String("getTagHistory")) {
        QVector<TagHistoryPoint> values;
        return !provider.getTagHistory(QStringLiteral("Silo1.T"), WemClock::now().addDays(-1), WemClock::now(),
                                       values);
    }
    qFatal("no such operation");
    return false;
}

// What the message processing's reads of the rules were answered: how often, and the last
// answer, the rules' names and then their tags'.
struct DpFirebirdDBRulesAsked
{
    int count = 0;
    bool read = false;
    QString error;
    QStringList names;

    void ask(DpFirebirdDB &provider, QObject *context)
    {
        provider.requestMessagesRules(context, [this](bool wasRead, QList<MessageTag *> &tags,
                                                      QList<MessageRule *> &rules, const QString &why) {
            ++count;
            read = wasRead;
            error = why;
            names.clear();
            for (const MessageRule *rule : rules)
                names << rule->name();
            for (const MessageTag *tag : tags)
                names << tag->tagName();
            // Takes nothing: the provider deletes what is left.
        });
    }
};

QMessageBox *shownMessageBox(const QString &title)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible() && box->windowTitle() == title)
            return box;
    }
    return nullptr;
}

} // namespace

class TstDpFirebirdDB : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        QVERIFY(FbTestDb::writeStationLogin());
        PasswordHash::setIterations(1000);
    }
    void init() { WemClock::useTestClock(); }

    // --- the component ---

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
        DpFirebirdDB provider;
        void *byName = provider.qt_metacast(name.toLatin1().constData());
        QVERIFY(byName);
        QCOMPARE(provider.qt_metacast(id.toLatin1().constData()), byName);
        QVERIFY(provider.qt_metacast("DpFirebirdDB"));
    }

    void isRegisteredWithItsDefaults()
    {
        registerComponentClasses();
        ComponentCreation outcome;
        std::unique_ptr<Component> made(createComponent("DpFirebirdDB", &outcome));
        QCOMPARE(int(outcome), int(ComponentCreation::Created));
        QCOMPARE(made->property("host").toString(), QStringLiteral("localhost"));
        QCOMPARE(made->property("dbMessages").toString(), QStringLiteral("C://WEM/WEMMES.FDB"));
        QCOMPARE(made->property("dbTags").toString(), QStringLiteral("C://WEM/WEMTAG.FDB"));
        // No password in the project: the station's own, else the documented default.
        QVERIFY(made->property("dbUserName").toString().isEmpty());
        QVERIFY(made->property("dbPassword").toString().isEmpty());
        QCOMPARE(DpFirebirdDB::defaultUser(), QStringLiteral("SYSDBA"));
        QCOMPARE(DpFirebirdDB::defaultPassword(), QStringLiteral("pinewoods"));
        DataProvidersGroup group;
        Component other;
        QVERIFY(made->canBeChildOf(&group, 1));
        QVERIFY(!made->canBeChildOf(&other, 1));
        auto *provider = qobject_cast<DpFirebirdDB *>(made.get());
        QVERIFY(provider->stateText().isEmpty());
        QVERIFY(!provider->isFault());
        QVERIFY(provider->isOnline());
        QVERIFY(!provider->isOpen());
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
        const QString file = QStringLiteral("settings-%1.ini").arg(stored);
        DpFirebirdDB provider;
        provider.setObjectName(QStringLiteral("Messages"));
        provider.setHost(QStringLiteral("server1"));
        provider.setDbMessages(QStringLiteral("m.fdb"));
        provider.setDbTags(QStringLiteral("t.fdb"));
        provider.setDbUserName(QStringLiteral("plant"));
        ProcessController controller;
        controller.setUp(file, QStringLiteral("admin.ini"), nullptr);
        const QString group = provider.fullName();
        if (stored) {
            controller.projectSettings()->setValue(group, QStringLiteral("Host"), QStringLiteral("server2"));
            controller.projectSettings()->setValue(group, QStringLiteral("MessagesDB"), QStringLiteral("m2.fdb"));
            controller.projectSettings()->setValue(group, QStringLiteral("TagsDB"), QStringLiteral("t2.fdb"));
        }
        provider.start(&controller);
        QCOMPARE(provider.host(), stored ? QStringLiteral("server2") : QStringLiteral("server1"));
        QCOMPARE(provider.dbMessages(), stored ? QStringLiteral("m2.fdb") : QStringLiteral("m.fdb"));
        QCOMPARE(provider.dbTags(), stored ? QStringLiteral("t2.fdb") : QStringLiteral("t.fdb"));

        provider.setHost(QStringLiteral("server3"));
        provider.saveRuntimeSettings();
        WemSettings check;
        check.setFileName(file);
        QCOMPARE(check.value(group, QStringLiteral("Host")).toString(), QStringLiteral("server3"));
        QCOMPARE(check.value(group, QStringLiteral("MessagesDB")).toString(), provider.dbMessages());
        QCOMPARE(check.value(group, QStringLiteral("TagsDB")).toString(), provider.dbTags());
        // The login is never a run-time setting.
        QVERIFY(!check.value(group, QStringLiteral("User")).isValid());
        QCOMPARE(provider.dbUserName(), QStringLiteral("plant"));
        provider.workStop();
    }

    void emptyLoginComesFromTheStationThenTheDefault_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("expected");
        // "user/password" each.
        QTest::newRow("the project's own") << "plant/secret" << "st/stpw" << "plant/secret";
        QTest::newRow("empty: the station's") << "/" << "st/stpw" << "st/stpw";
        QTest::newRow("half and half") << "plant/" << "st/stpw" << "plant/stpw";
        QTest::newRow("neither: the default") << "/" << "/" << "SYSDBA/pinewoods";
    }
    void emptyLoginComesFromTheStationThenTheDefault()
    {
        QFETCH(QString, project);
        QFETCH(QString, station);
        QFETCH(QString, expected);
        const StationDbLogin before = StationDbLogin::read();
        QSettings ini(StationDbLogin::fileName(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Firebird/User"), station.section(QLatin1Char('/'), 0, 0));
        ini.setValue(QStringLiteral("Firebird/Password"), station.section(QLatin1Char('/'), 1));
        ini.sync();
        const StationDbLogin login =
            StationDbLogin::resolve(project.section(QLatin1Char('/'), 0, 0), project.section(QLatin1Char('/'), 1),
                                    StationDbLogin{DpFirebirdDB::defaultUser(), DpFirebirdDB::defaultPassword()});
        ini.setValue(QStringLiteral("Firebird/User"), before.user);
        ini.setValue(QStringLiteral("Firebird/Password"), before.password);
        ini.sync();
        QCOMPARE(login.user + QLatin1Char('/') + login.password, expected);
    }

    void wrongStationPasswordFailsAndTheProjectsWins()
    {
        if (!FbTestDb::serverRun())
            QSKIP("the embedded engine checks no password");
        Station station;
        QVERIFY2(station.isValid(), qPrintable(station.errorText()));
        const StationDbLogin good = StationDbLogin::read();
        QSettings ini(StationDbLogin::fileName(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Firebird/Password"), good.password + QStringLiteral("x"));
        ini.sync();
        Alarms alarms(1);
        const bool opened = station.openProvider();
        ini.setValue(QStringLiteral("Firebird/Password"), good.password);
        ini.sync();
        QVERIFY(!opened);
        QVERIFY(waitUntil([&] { return alarms.modals.pending() == 0; }));
        QCOMPARE(station.provider->faultText(), failedConnection(station.messages.path()));
        station.provider->close();
        ini.setValue(QStringLiteral("Firebird/Password"), good.password + QStringLiteral("x"));
        ini.sync();
        station.provider->setDbUserName(good.user);
        station.provider->setDbPassword(good.password);
        station.provider->open();
        const bool open = waitUntil([&] { return station.provider->isOpen(); });
        ini.setValue(QStringLiteral("Firebird/Password"), good.password);
        ini.sync();
        QVERIFY(open);
    }

    // --- attaching ---

    void attachesBothDatabasesUnderTheController()
    {
        Station station;
        QVERIFY2(station.isValid(), qPrintable(station.errorText()));
        station.configure(*station.provider);
        Running running(*station.provider);
        QStringList stateTexts;
        const bool working = waitUntil([&] {
            stateTexts << station.provider->stateText();
            // The clock stands while an attach is under way, or its timeout would end it.
            if (!station.provider->isFault() || !station.provider->faultText().startsWith(QStringLiteral("Подключение")))
                WemClock::advance(1000);
            return running.controller.state() == ProcessController::Working;
        });
        QVERIFY2(working, qPrintable(station.provider->faultText()));
        QVERIFY(station.provider->isOpen());
        QVERIFY(station.provider->isOnline());
        QVERIFY(!station.provider->isFault());
        QVERIFY(running.shown(QStringLiteral("Подключение к базе сообщений...")));
        QVERIFY(running.shown(QStringLiteral("Подключение к базе тегов...")));
        stateTexts.removeAll(QString());
        QVERIFY(stateTexts.isEmpty());

        station.provider->workStop();
        QVERIFY(!station.provider->isOpen());
        QVERIFY(!station.provider->isUserStoreActive());
    }

    void wrongMessagePathAlarmsOnceAndLeavesTheTagArchive()
    {
        Station station;
        QVERIFY2(station.isValid(), qPrintable(station.errorText()));
        ClassLogSpy log;
        station.configure(*station.provider);
        const QString later = QFileInfo(station.messages.path()).absolutePath() + QStringLiteral("/later.fdb");
        station.provider->setDbMessages(later);
        Running running(*station.provider);
        Alarms alarms(1, &running.controller);
        QVERIFY(waitUntil([&] {
            if (!station.provider->isFault() || !station.provider->faultText().startsWith(QStringLiteral("Подключение")))
                WemClock::advance(1000);
            return !station.provider->isOnline() && alarms.modals.pending() == 0;
        }));
        QCOMPARE(alarms.modals.seen().size(), 1);
        QCOMPARE(alarms.modals.seen().first().title, QStringLiteral("2"));
        QVERIFY2(alarms.modals.seen().first().text.startsWith(QStringLiteral("Ошибка: ")),
                 qPrintable(alarms.modals.seen().first().text));
        QCOMPARE(alarms.inTick, 0);
        QVERIFY(station.provider->isFault());
        QCOMPARE(station.provider->faultText(), failedConnection(later));
        QVERIFY(station.provider->stateText().isEmpty());
        QCOMPARE(log.count(later, QStringLiteral("DpFirebirdDB::connectDatabase")), 1);
        // The login, which reads the users there, tells the operator which database did
        // not open and the engine's reason.
        const QString head = QStringLiteral("База сообщений не открыта: ") + later + QLatin1Char('\n');
        const QString why = station.provider->noAnswerText();
        QVERIFY2(why.startsWith(head) && why.mid(head.size()).contains(QStringLiteral("No such file or directory")),
                 qPrintable(why));
        // The tag archive is not tried while the message database is missing.
        QVERIFY(!running.shown(QStringLiteral("Подключение к базе тегов...")));
        QVERIFY(!QSqlDatabase::contains(station.provider->tagsConnectionName()));

        // The retries fail again without a second alarm; once the file is there they attach.
        for (int i = 0; i < 3; ++i) {
            WemClock::advance(FbAttacher::retryIntervalMs);
            QVERIFY(waitUntil([&] { return !station.provider->isFault() || !station.provider->isOnline(); }));
        }
        QCOMPARE(alarms.modals.seen().size(), 1);
        QVERIFY(QFile::copy(station.messages.path(), later));
        const bool working = waitUntil([&] {
            if (!station.provider->isFault() || !station.provider->faultText().startsWith(QStringLiteral("Подключение")))
                WemClock::advance(1000);
            return running.controller.state() == ProcessController::Working;
        });
        QVERIFY(working);
        QVERIFY(station.provider->isOpen());
        QCOMPARE(station.provider->noAnswerText(), QString());
        QCOMPARE(alarms.modals.seen().size(), 1);
        station.provider->workStop();
    }

    // The tag archive cannot be opened for a while: the call that finds it so closes it,
    // and the next open attaches the tag archive alone, the message database staying in use.
    void repeatedOpenAttachesOnlyWhatIsMissing()
    {
        Station station;
        QVERIFY2(station.isValid(), qPrintable(station.errorText()));
        QVERIFY2(station.openProvider(), qPrintable(station.provider->faultText()));
        // The attachments that showed the server answering are let go off the GUI thread.
        QVERIFY(WorkerThreads::waitForAll(10000));
        const QString away = station.tags.path() + QStringLiteral(".away");
        QVERIFY(QFile::rename(station.tags.path(), away));
        QVector<TagHistoryPoint> values;
        QVERIFY(!station.provider->getTagHistory(QStringLiteral("Silo1.T"), QDateTime(), QDateTime(), values));
        QVERIFY(QFile::rename(away, station.tags.path()));
        QVERIFY(!station.provider->isOpen());
        QVERIFY(station.provider->isUserStoreActive());
        station.provider->open();
        QCOMPARE(station.provider->faultText(), QStringLiteral("Подключение к базе тегов..."));
        QVERIFY(station.provider->isUserStoreActive());
        QVERIFY(waitUntil([&] { return station.provider->isOpen(); }));
        QVERIFY(!station.provider->getTagHistory(QStringLiteral("Silo1.T"), QDateTime(), QDateTime(), values));
        QCOMPARE(station.provider->faultText(), QStringLiteral("не найден архив..."));
        QVERIFY(!station.provider->isFault());
    }

    // Every call attaches a connection of its own: attachments the server dropped between
    // two calls cost the next one nothing. A link cut while a call waits for the server
    // fails that call, closes the database, and the retries attach it again by themselves.
    void lostConnectionIsAttachedAgainByItself_data()
    {
        QTest::addColumn<bool>("duringTheCall");
        QTest::newRow("attachments dropped between calls") << false;
        QTest::newRow("link cut during a call") << true;
    }
    void lostConnectionIsAttachedAgainByItself()
    {
        QFETCH(bool, duringTheCall);
        if (duringTheCall && !FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        Station station;
        QVERIFY2(station.isValid(), qPrintable(station.errorText()));
        std::unique_ptr<StallingProxy> proxy;
        station.configure(*station.provider);
        if (duringTheCall) {
            proxy = std::make_unique<StallingProxy>(station.serverPort());
            QVERIFY(proxy->isListening());
            station.provider->setHost(proxy->firebirdHost());
        }
        station.provider->open();
        QVERIFY(waitUntil([&] { return sameAttempt(*station.provider); }));
        QVERIFY2(station.provider->isOpen(), qPrintable(station.provider->faultText()));
        try {
            station.connectOwn();
            run(station.mdb, QStringLiteral("INSERT INTO USERS (IDUSER, NAME) VALUES (1, 'u')"));
            if (!duringTheCall)
                run(station.mdb,
                    QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
        }
        FB_CATCH_DRIVER
        if (!duringTheCall) {
            QCOMPARE(station.provider->getUsers().value(QStringLiteral("u")), 1);
            QVERIFY(!station.provider->isFault());
            QVERIFY(station.provider->isOpen());
            return;
        }
        proxy->holdAnswers();
        QTimer::singleShot(200, [&] { proxy->cut(); });
        QVERIFY(station.provider->getUsers().isEmpty());
        QVERIFY(station.provider->isFault());
        QVERIFY(!station.provider->isOpen());
        QVERIFY(!station.provider->isUserStoreActive());
        proxy->resume();
        WemClock::advance(FbAttacher::retryIntervalMs);
        QVERIFY(waitUntil([&] { return station.provider->isOpen(); }));
        QCOMPARE(station.provider->getUsers().value(QStringLiteral("u")), 1);
        QVERIFY(!station.provider->isFault());
    }

    void eachInstanceHasConnectionsOfItsOwn()
    {
        OPEN_STATION(first);
        Station second;
        QVERIFY2(second.isValid(), qPrintable(second.errorText()));
        QVERIFY(second.openProvider());
        QVERIFY(first.provider->messagesConnectionName() != second.provider->messagesConnectionName());
        QVERIFY(first.provider->tagsConnectionName() != second.provider->tagsConnectionName());
        QVERIFY(first.provider->messagesConnectionName().startsWith(QStringLiteral("MESDB")));
        QVERIFY(first.provider->tagsConnectionName().startsWith(QStringLiteral("TAGDB")));

        QVERIFY(first.provider->addUser(QStringLiteral("Первый"), QStringLiteral("1"), QString()));
        QVERIFY(second.provider->addUser(QStringLiteral("Второй"), QStringLiteral("2"), QString()));
        QCOMPARE(first.provider->getUsers().keys(), QStringList{QStringLiteral("Первый")});
        QCOMPARE(second.provider->getUsers().keys(), QStringList{QStringLiteral("Второй")});

        // An instance that goes leaves no connection behind; the other goes on.
        const QStringList prefixes{second.provider->messagesConnectionName() + QLatin1Char('.'),
                                   second.provider->tagsConnectionName() + QLatin1Char('.')};
        second.provider.reset();
        QVERIFY(waitUntil([&] {
            for (const QString &name : QSqlDatabase::connectionNames())
                for (const QString &prefix : prefixes)
                    if (name.startsWith(prefix))
                        return false;
            return true;
        }));
        QCOMPARE(first.provider->getUsers().keys(), QStringList{QStringLiteral("Первый")});
    }

    void missingDriverIsAFaultSayingSo()
    {
        Station station;
        QVERIFY2(station.isValid(), qPrintable(station.errorText()));
        station.configure(*station.provider);
        DpFirebirdDB::setSqlDriver(QStringLiteral("QNOSUCHDRIVER"));
        Alarms alarms(1);
        station.provider->open();
        QVERIFY(waitUntil([&] { return alarms.modals.pending() == 0; }));
        // The retries find it missing again, and say nothing new.
        WemClock::advance(FbAttacher::retryIntervalMs);
        QCoreApplication::processEvents();
        DpFirebirdDB::setSqlDriver(QStringLiteral("QIBASE"));
        QCOMPARE(alarms.modals.seen().size(), 1);
        QCOMPARE(alarms.modals.seen().first().text, QStringLiteral("Bad driver"));
        QCOMPARE(alarms.modals.seen().first().title, QStringLiteral("2"));
        QVERIFY(station.provider->isFault());
        QVERIFY(!station.provider->isOnline());
        QVERIFY(!station.provider->isOpen());
        QVERIFY(station.provider->faultText().contains(QStringLiteral("QNOSUCHDRIVER")));
        QVERIFY(!QSqlDatabase::contains(station.provider->messagesConnectionName()));

        // With the driver back the next retry attaches.
        WemClock::advance(FbAttacher::retryIntervalMs);
        QVERIFY(waitUntil([&] { return station.provider->isOpen(); }));
        QVERIFY(!station.provider->isFault());
    }

    void silentServerFailsWithinSecondsWithoutBlocking()
    {
        // Takes the connection and never answers, as a host behind a dead link.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> held;
        QObject::connect(&silent, &QTcpServer::newConnection, [&] {
            while (QTcpSocket *socket = silent.nextPendingConnection())
                held << socket;
        });
        auto provider = std::make_unique<DpFirebirdDB>();
        provider->setHost(QStringLiteral("127.0.0.1/%1").arg(silent.serverPort()));
        provider->setDbMessages(QStringLiteral("/db/messages.fdb"));
        Alarms alarms(1);
        QElapsedTimer returned;
        returned.start();
        provider->open();
        QVERIFY2(returned.elapsed() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(returned.elapsed())));
        QVERIFY(provider->isFault());
        QCOMPARE(provider->faultText(), QStringLiteral("Подключение к базе сообщений..."));
        QVERIFY(waitUntil([&] { return !held.isEmpty(); }));
        QVERIFY(provider->getUsers().isEmpty());

        WemClock::advance(FbAttacher::connectTimeoutMs);
        QVERIFY(waitUntil([&] { return alarms.modals.pending() == 0; }));
        QVERIFY(!provider->isOnline());
        QCOMPARE(provider->faultText(), failedConnection(QStringLiteral("/db/messages.fdb")));
        QVERIFY(alarms.modals.seen().first().text.contains(QStringLiteral("не ответил")));
        // The driver, which would wait on its own, was never asked.
        QVERIFY(!QSqlDatabase::contains(provider->messagesConnectionName()));

        // Further retries wait for the worker still held; no second alarm.
        WemClock::advance(FbAttacher::retryIntervalMs);
        QCoreApplication::processEvents();
        QCOMPARE(held.size(), 1);
        QCOMPARE(alarms.modals.seen().size(), 1);
        provider->close();
        for (QTcpSocket *socket : held)
            socket->abort();
        // Lets the worker see its link closed before the server goes.
        QThread::msleep(200);
        QCoreApplication::processEvents();
        qDeleteAll(held);
    }

    // A server that the direct attach reaches, the provider attaches: its worker's open
    // through the Qt driver, which follows the direct attach, reaches it too. One server
    // answers the handshake after 4.5 s, within the attach's connect timeout; one is
    // behind a link of a second's round trip. The direct attach of each database is told as
    // timed out first (its alarm) and taken late. The clock moves only while the link holds
    // an answer, so the provider's bounds see the link's delays and nothing of the machine's
    // load.
    void aServerTheDirectAttachReachesIsAttached_data()
    {
        QTest::addColumn<int>("handshakeMs");
        QTest::addColumn<int>("roundTripMs");
        QTest::newRow("handshake answered after 4.5 s") << 4500 << 0;
        QTest::newRow("1 s round trip") << 1000 << 1000;
    }
    void aServerTheDirectAttachReachesIsAttached()
    {
        QFETCH(int, handshakeMs);
        QFETCH(int, roundTripMs);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        Station station;
        QVERIFY2(station.isValid(), qPrintable(station.errorText()));
        std::unique_ptr<StallingProxy> proxy = station.relayed();
        QVERIFY(proxy->isListening());
        proxy->slowFirstAnswer(handshakeMs);
        proxy->slowAnswers(roundTripMs);
        const auto linkStands = [&] { return !proxy->holdsAnswerAhead(); };
        DpFirebirdDB &provider = *station.provider;
        // One alarm for each database's direct attach given up on at its timeout.
        Alarms alarms(2);
        const qint64 start = WemClock::elapsedMs();
        provider.open();
        const bool attached =
            wemtest::advanceUntilHeld([&] { return provider.isOpen(); }, linkStands, 120000, 10, 30000);
        QVERIFY2(attached, qPrintable(QStringLiteral("%1 after %2 ms of the link")
                                          .arg(provider.faultText())
                                          .arg(WemClock::elapsedMs() - start)));
        QVERIFY(!provider.isFault());
        QCOMPARE(alarms.modals.seen().size(), 2);
        for (const ModalScript::Seen &alarm : alarms.modals.seen())
            QVERIFY2(alarm.text.contains(FbAttacher::noAnswerText(proxy->firebirdHost())), qPrintable(alarm.text));
        provider.close();
        // The detaches go over the link too.
        QVERIFY(wemtest::advanceUntilHeld([] { return WorkerThreads::running() == 0; }, linkStands, 60000, 10, 30000));
        proxy.reset();
    }

    // --- failures of the data operations ---

    void failedOperationRecordsItsFixedText_data()
    {
        QTest::addColumn<QString>("sabotage");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("fault");
        // Pseudo-tags afterwards, for the operator messages.
        QTest::addColumn<int>("pseudoTags");
        QTest::newRow("users") << "DROP TABLE USERS" << "getUsers" << connectionText << 0;
        QTest::newRow("add user") << "DROP TABLE USERS" << "addUser"
                                  << " невозможно добавить пользователя \n база сообщений" << 0;
        QTest::newRow("remove user") << "DROP TABLE USERS" << "remUser"
                                     << " невозможно удалить пользователя \n база сообщений" << 0;
        QTest::newRow("password") << "DROP TABLE USERS" << "setUserPsw"
                                  << " невозможно сменить пароль пользователя \n база сообщений" << 0;
        QTest::newRow("grant") << "DROP TABLE USERPREV" << "setUserPriveleges"
                               << " невозможно установить правило для пользователя \n база сообщений" << 0;
        QTest::newRow("withdraw") << "DROP TABLE USERPREV" << "resetUserPriveleges"
                                  << " невозможно снять правило для пользователя \n база сообщений" << 0;
        QTest::newRow("privileges") << "DROP TABLE PREVILEGS" << "createUserPriveleges"
                                    << " невозможно добавить привилегию \n база сообщений" << 0;
        QTest::newRow("rules") << "DROP TABLE MESLIST" << "fillMessagesRules" << connectionText << 0;
        QTest::newRow("journal") << "DROP TABLE MESSAGES" << "fillMessagesJournal" << connectionText << 0;
        QTest::newRow("alarm event") << "DROP TABLE MESSAGES" << "saveMessage" << connectionText << 0;
        // The object's pseudo-tag is there, but reading it fails: no second one, no message.
        QTest::newRow("pseudo-tag look-up")
            << "DROP TABLE MESTAGS;CREATE TABLE MESTAGS (IDMSG INTEGER, TAGNAME VARCHAR(255) CHARACTER SET WIN1251, "
               "DESCR VARCHAR(255) CHARACTER SET WIN1251, IDPLACE INTEGER, IDTAG COMPUTED BY (1 / 0));"
               "INSERT INTO MESTAGS (IDMSG, TAGNAME, DESCR) VALUES (7, '#Нория 1', 'Нория 1')"
            << "saveMessageText"
            << "DpFirebirdDB::searchMesTag\n Ошибка выполнения запроса.\n SELECT IDTAG FROM MESTAGS WHERE TAGNAME = ?"
            << 1;
        // The pseudo-tag and the row are written as one: the failed row takes its new
        // pseudo-tag back with it.
        QTest::newRow("operator message") << "DROP TABLE MESSAGES" << "saveMessageText"
                                          << "DpFirebirdDB::saveMessage\n Ошибка выполнения запроса.\n INSERT INTO "
                                             "MESSAGES (DT, IDMSG, IDTAG, ACT, CLB, CLF, DATA) VALUES (?, ?, ?, ?, ?, "
                                             "?, ?) RETURNING IDM" << 0;
    }
    void failedOperationRecordsItsFixedText()
    {
        QFETCH(QString, sabotage);
        QFETCH(QString, operation);
        QFETCH(QString, fault);
        QFETCH(int, pseudoTags);
        OPEN_STATION(station);
        DpFirebirdDB &provider = *station.provider;
        try {
            run(station.mdb, QStringLiteral("INSERT INTO MESLIST (IDMSG, NAME, ALARM) VALUES (7, 'Авария', 1)"));
            for (const QString &statement : sabotage.split(QLatin1Char(';')))
                run(station.mdb, statement);
        }
        FB_CATCH_DRIVER
        ClassLogSpy log;
        WemMessageRule rule;
        rule.setId(7);
        rule.setName(QStringLiteral("Авария"));
        WemMessageTag tag;
        tag.setId(9);
        tag.setTagName(QStringLiteral("N1.Sost"));
        tag.setRule(&rule);
        WemAlarmMessage message;
        message.setMessageTag(&tag);
        message.setTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        QList<MessageRule *> rules;
        QList<MessageTag *> tags;
        QList<WemJournalRecord> records;
        if (operation == QLatin1String("getUsers")) {
            QVERIFY(provider.getUsers().isEmpty());
        } else if (operation == QLatin1String("addUser")) {
            QVERIFY(!provider.addUser(QStringLiteral("u"), QStringLiteral("p"), QString()));
        } else if (operation == QLatin1String("remUser")) {
            QVERIFY(!provider.remUser(1));
        } else if (operation == QLatin1String("setUserPsw")) {
            QVERIFY(!provider.setUserPsw(1, QStringLiteral("p")));
        } else if (operation == QLatin1String("setUserPriveleges")) {
            QVERIFY(!provider.setUserPriveleges(1, {3}));
        } else if (operation == QLatin1String("resetUserPriveleges")) {
            QVERIFY(!provider.resetUserPriveleges(1, {3}));
        } else if (operation == QLatin1String("createUserPriveleges")) {
            QVERIFY(!provider.createUserPriveleges());
        } else if (operation == QLatin1String("fillMessagesRules")) {
            QVERIFY(!provider.fillMessagesRules(tags, rules));
        } else if (operation == QLatin1String("fillMessagesJournal")) {
            QCOMPARE(provider.fillMessagesJournal(records, QString(), message.dateTime().addDays(-1),
                                                  message.dateTime(), QString(), QString(), QString(), QString(),
                                                  QString()),
                     -2);
        } else if (operation == QLatin1String("saveMessage")) {
            // Accepted at once; the failure comes from the journal's worker.
            QVERIFY(provider.saveMessage(&message));
            QVERIFY(waitUntil([&] { return provider.isJournalIdle(); }));
            QCOMPARE(log.count(QStringLiteral("Сообщение не сохранено."), QStringLiteral("04.03.2026 05:06:07")), 1);
            QCOMPARE(log.count(QStringLiteral("Правило: 7 Авария"), QStringLiteral("Тег: 9 N1.Sost")), 1);
        } else if (operation == QLatin1String("saveMessageText")) {
            provider.saveMessageText(QStringLiteral("Пуск"), 0, 0, QStringLiteral("Нория 1"), QString(), -1, -1);
            QVERIFY(waitUntil([&] { return provider.isJournalIdle(); }));
            QCOMPARE(log.count(QStringLiteral("Сообщение не сохранено."), QStringLiteral("Нория 1")), 1);
            try {
                QCOMPARE(one(station.mdb, QStringLiteral("SELECT COUNT(*) FROM MESTAGS")), QString::number(pseudoTags));
            }
            FB_CATCH_DRIVER
        } else {
            QFAIL("no such operation");
        }
        QVERIFY(provider.isFault());
        QVERIFY(provider.isOnline());
        QCOMPARE(provider.faultText(), fault);
        QVERIFY(provider.stateText().isEmpty());
        // The next operation that works clears the fault, and the text stays.
        QVector<TagHistoryPoint> none;
        QVERIFY(!provider.getTagHistory(QStringLiteral("Silo9.T"), message.dateTime(), message.dateTime(), none));
        QVERIFY(!provider.isFault());
    }

    // A journal larger than the worker's memory holds fails as a read of the journal does,
    // and the log says why, not that the database is out of reach. The journal is read in a
    // child whose memory ends some tens of megabytes above the test's.
    void aJournalReadThatRunsOutOfMemoryIsLoggedSo()
    {
        // The embedded engine sorts the journal in the child's memory: the engine, not the
        // worker, runs out first, and the read fails as a query the server refused.
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        Station station;
        QVERIFY2(station.isValid(), qPrintable(station.errorText()));
        // Sixty thousand messages of three texts of 255 characters: some 100 MB as records.
        try {
            IBPP::Database db = station.messages.database();
            db.connect();
            run(db, QStringList{
                        QStringLiteral("INSERT INTO MESLIST (IDMSG, NAME, ALARM) VALUES (7, LPAD('', 255, 'п'), 1)"),
                        QStringLiteral("INSERT INTO MESTAGS (IDTAG, IDMSG, TAGNAME, DESCR) "
                                       "VALUES (9, 7, 'N1.Sost', LPAD('', 255, 'т'))"),
                        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 60000) DO BEGIN "
                                       "INSERT INTO MESSAGES (DT, IDMSG, IDTAG, DATA, ACT) "
                                       "VALUES ('2026-03-04 05:06:07', 7, 9, LPAD('', 255, 'д'), '1'); "
                                       "I = I + 1; END END"),
                    });
            db.disconnect();
        }
        FB_CATCH_DRIVER
        QVERIFY(WorkerThreads::waitForAll(30000));
        const ForkedStep child = ForkedStep::run(
            [&] {
                if (!station.openProvider())
                    return QByteArray("not opened");
                ClassLogSpy log;
                QList<WemJournalRecord> records;
                const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
                const int read = station.provider->fillMessagesJournal(records, QString(), at.addDays(-1), at,
                                                                      QString(), QString(), QString(), QString(),
                                                                      QString());
                // The entries that say why, those of a database out of reach, the fault.
                return QStringLiteral("%1|%2|%3|%4")
                    .arg(read)
                    .arg(log.count(QStringLiteral("DpFirebirdDB::fillMessagesJournal"),
                                   QStringLiteral("База сообщений\nОшибка выполнения запроса.\n не хватило памяти")))
                    .arg(log.count(QStringLiteral("не отвечает")))
                    .arg(station.provider->faultText())
                    .toUtf8();
            },
            180000, qint64(64) << 20);
        QVERIFY2(child.returned(), qPrintable(child.description()));
        QCOMPARE(QString::fromUtf8(child.output()), QStringLiteral("-2|1|0|%1").arg(connectionText));
    }


    void kindThatCannotBeMadeIsShownInABox()
    {
        OPEN_STATION(station);
        try {
            run(station.mdb, QStringLiteral("DROP TABLE MESLIST"));
        }
        FB_CATCH_DRIVER
        ClassLogSpy log;
        station.provider->saveMessageText(QStringLiteral("Пуск"), 0, 0, QStringLiteral("Нория 1"), QString(), -1, -1);
        QVERIFY(waitUntil([&] { return station.provider->isJournalIdle(); }));
        QMessageBox *box = shownMessageBox(QStringLiteral("SaveMessageText"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Ошибка при сохранении сообщения!"));
        box->close();
        QCOMPARE(station.provider->faultText(), connectionText);
        QCOMPARE(log.count(QStringLiteral("Сообщение не сохранено."), QStringLiteral("Нория 1")), 1);
        try {
            QCOMPARE(one(station.mdb, QStringLiteral("SELECT COUNT(*) FROM MESSAGES")), QStringLiteral("0"));
        }
        FB_CATCH_DRIVER
    }

    void operatorMessageOnAClosedDatabaseIsReported()
    {
        DpFirebirdDB provider;
        ClassLogSpy log;
        provider.saveMessageText(QStringLiteral("Пуск"), 0, 0, QStringLiteral("Нория 1"), QString(), -1, -1);
        QVERIFY(provider.isFault());
        QCOMPARE(provider.faultText(), QStringLiteral(" невозможно установить соединение c \n базой "));
        QCOMPARE(log.count(QStringLiteral("Сообщение не сохранено."), QStringLiteral("Нория 1")), 1);
        QCOMPARE(provider.searchMesTag(QStringLiteral("#x")), -3);
        QCOMPARE(provider.faultText(), QStringLiteral("DpFirebirdDB::searchMesTag\n База сообщений не активна."));
        QList<WemJournalRecord> records;
        QCOMPARE(provider.fillMessagesJournal(records, QString(), QDateTime(), QDateTime(), QString(), QString(),
                                              QString(), QString(), QString()),
                 -1);
    }

    // The server falls silent once the provider has attached: each call that the login, the
    // message processing and the screens make is given up after the time a server has to
    // answer, the screen never waiting meanwhile; the call answers its failure value (a
    // write is not reported as done), and the fault names the database that does not answer.
    void aServerFallenSilentAfterTheAttachHoldsNoCall_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("database");
        for (const char *operation :
             {"getUsers", "getLoginUsers", "getUserPrivileges", "getLoginPrivileges", "getAllPrivileges",
              "getPrivById", "addUser", "remUser", "setUserPsw", "setUserPriveleges", "resetUserPriveleges",
              "createUserPriveleges", "fillMessagesRules", "fillMessagesJournal", "searchMesTag"})
            QTest::newRow(operation) << operation << "База сообщений";
        QTest::newRow("getTagHistory") << "getTagHistory" << "База тегов";
    }
    void aServerFallenSilentAfterTheAttachHoldsNoCall()
    {
        QFETCH(QString, operation);
        QFETCH(QString, database);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        Station station;
        QVERIFY2(station.isValid(), qPrintable(station.errorText()));
        try {
            station.connectOwn();
            run(station.mdb, {QStringLiteral("INSERT INTO USERS (IDUSER, NAME, PSW) VALUES (1, 'Иванов', 'x')"),
                              QStringLiteral("INSERT INTO PREVILEGS (IDPREV, NAME, INFO) VALUES (3, 'Пуск', 'Пуск')"),
                              QStringLiteral("INSERT INTO USERPREV (IDUSER, IDPREV) VALUES (1, 3)"),
                              QStringLiteral("INSERT INTO MESLIST (IDMSG, NAME, ALARM) VALUES (7, 'Авария', 1)"),
                              QStringLiteral("INSERT INTO MESTAGS (IDMSG, TAGNAME, DESCR) VALUES (7, 'N1.Sost', 'N1')")});
        }
        FB_CATCH_DRIVER
        auto proxy = std::make_unique<StallingProxy>(station.serverPort());
        QVERIFY(proxy->isListening());
        QVERIFY2(station.openProvider(proxy->firebirdHost()), qPrintable(station.provider->faultText()));
        proxy->stall();
        // The test clock runs while the call waits, so that its server is given up on.
        const StallMeter::Meanwhile clock{[] { WemClock::advance(20); }};
        bool failed = false;
        const qint64 stall = StallMeter::longestStallOf(
            [&] { failed = dpFirebirdDBCallFails(*station.provider, operation); }, clock, [&] { proxy.reset(); },
            5000);
        QVERIFY2(stall < StallMeter::silentPeerBoundMs, qPrintable(QString::number(stall)));
        QVERIFY(failed);
        QVERIFY(station.provider->isFault());
        QVERIFY2(station.provider->faultText().startsWith(database + QStringLiteral(" не отвечает.")),
                 qPrintable(station.provider->faultText()));
        // Its connections closed, the server's workers let go.
        proxy.reset();
        QVERIFY(WorkerThreads::waitForAll(10000));
    }

    // The message processing's rules are read on the worker and answered later, never
    // inside the call, with what fillMessagesRules reads. A read that fails is answered as
    // not read with the driver's reason, puts the provider in fault, and is logged once
    // however often it is asked again, until the rules are read.
    void rulesOfTheMessageProcessingAreAnsweredLater()
    {
        OPEN_STATION(station);
        DpFirebirdDB &provider = *station.provider;
        try {
            run(station.mdb, QStringLiteral("DROP TABLE MESLIST"));
        }
        FB_CATCH_DRIVER
        ClassLogSpy log;
        DpFirebirdDBRulesAsked got;
        QObject context;
        const QString sender = QStringLiteral("<< DpFirebirdDB::fillMessagesRules >>");
        for (int asked = 1; asked <= 3; ++asked) {
            got.ask(provider, &context);
            QCOMPARE(got.count, asked - 1);
            QVERIFY(waitUntil([&] { return got.count == asked; }));
            QVERIFY(!got.read);
            QVERIFY(got.names.isEmpty());
            QVERIFY2(got.error.startsWith(QStringLiteral("База сообщений\nОшибка выполнения запроса.\n "))
                         && got.error.contains(QStringLiteral("MESLIST")),
                     qPrintable(got.error));
        }
        QVERIFY(provider.isFault());
        QCOMPARE(provider.faultText(), connectionText);
        QCOMPARE(log.count(sender), 1);
        // A statement that failed lets go of nothing.
        QVERIFY(provider.isOpen());

        try {
            run(station.mdb, {QStringLiteral("CREATE TABLE MESLIST (IDMSG INTEGER NOT NULL, NAME VARCHAR(255) "
                                             "CHARACTER SET WIN1251, ALARM INTEGER, CLB_INP INTEGER, CLF_INP "
                                             "INTEGER, CLB_OUT INTEGER, CLF_OUT INTEGER, CLB_ACK INTEGER, CLF_ACK "
                                             "INTEGER, EVENTTYPE INTEGER, EVENTVAL INTEGER)")});
            run(station.mdb, {QStringLiteral("INSERT INTO MESLIST (IDMSG, NAME, ALARM) VALUES (7, 'Авария', 1)"),
                              QStringLiteral("INSERT INTO MESTAGS (IDMSG, TAGNAME, DESCR) VALUES (7, 'N1.Sost', 'N1')")});
        }
        FB_CATCH_DRIVER
        got.ask(provider, &context);
        QCOMPARE(got.count, 3);
        QVERIFY(waitUntil([&] { return got.count == 4; }));
        QVERIFY2(got.read, qPrintable(got.error));
        QCOMPARE(got.names, (QStringList{QStringLiteral("Авария"), QStringLiteral("N1.Sost")}));
        QVERIFY(!provider.isFault());
        QCOMPARE(log.count(sender, QStringLiteral("Правила сообщений прочитаны.")), 1);
        QCOMPARE(log.count(sender), 2);
    }

    // A read still out when its provider is closed or deleted is answered then, once, as
    // not read, since the worker forgets it; one whose asker has gone is answered never.
    void aRulesReadStillOutIsAnsweredOnce_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("answers");
        QTest::newRow("the provider closed") << "close" << 1;
        QTest::newRow("the provider deleted") << "delete" << 1;
        QTest::newRow("the asker gone") << "asker" << 0;
    }
    void aRulesReadStillOutIsAnsweredOnce()
    {
        QFETCH(QString, meanwhile);
        QFETCH(int, answers);
        OPEN_STATION(station);
        try {
            run(station.mdb, QStringLiteral("INSERT INTO MESLIST (IDMSG, NAME, ALARM) VALUES (7, 'Авария', 1)"));
        }
        FB_CATCH_DRIVER
        DpFirebirdDBRulesAsked got;
        auto context = std::make_unique<QObject>();
        got.ask(*station.provider, context.get());
        if (meanwhile == QLatin1String("close"))
            station.provider->close();
        else if (meanwhile == QLatin1String("delete"))
            station.provider.reset();
        else
            context.reset();
        QCOMPARE(got.count, 0);
        // The worker's read ends meanwhile; its answer would come with the events that follow.
        QVERIFY(WorkerThreads::waitForAll(10000));
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(got.count, answers);
        if (answers) {
            QVERIFY(!got.read);
            QCOMPARE(got.error, QStringLiteral("База сообщений закрыта."));
        }
    }

    // The server falls silent after the attach: a read of the rules returns at once and the
    // screen never waits; it is answered "not read", naming the server, once the server has
    // had its time to answer, and so is a read asked again meanwhile, logged once. Once the
    // server answers, a read asked again brings the rules.
    void rulesOfAServerFallenSilentAreAnsweredWithoutWaitingForIt()
    {
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        Station station;
        QVERIFY2(station.isValid(), qPrintable(station.errorText()));
        try {
            station.connectOwn();
            run(station.mdb, {QStringLiteral("INSERT INTO MESLIST (IDMSG, NAME, ALARM) VALUES (7, 'Авария', 1)"),
                              QStringLiteral("INSERT INTO MESTAGS (IDMSG, TAGNAME, DESCR) VALUES (7, 'N1.Sost', 'N1')")});
        }
        FB_CATCH_DRIVER
        auto proxy = std::make_unique<StallingProxy>(station.serverPort());
        QVERIFY(proxy->isListening());
        const QString server = proxy->firebirdHost();
        DpFirebirdDB &provider = *station.provider;
        QVERIFY2(station.openProvider(server), qPrintable(provider.faultText()));

        ClassLogSpy log;
        const QString sender = QStringLiteral("<< DpFirebirdDB::fillMessagesRules >>");
        DpFirebirdDBRulesAsked got;
        QObject context;
        proxy->stall();
        StallMeter meter;
        qint64 askedMs = -1;
        {
            StallingProxyRescue rescue(proxy, 5000);
            QElapsedTimer asking;
            asking.start();
            got.ask(provider, &context);
            askedMs = asking.elapsed();
            const int answeredInTheCall = got.count;
            QTest::qWait(20);
            // Each read opens a connection of its own, which the stalled relay holds.
            WemClock::advance(QtSqlWorker::openTimeoutMs - 1);
            QTest::qWait(20);
            const int answeredInTime = got.count;
            WemClock::advance(1);
            const bool answeredAfterTheTime = waitUntil([&] { return got.count == 1; }, 2000);
            got.ask(provider, &context);
            const int answeredAgainInTheCall = got.count;
            const bool answeredAgain = waitUntil([&] { return got.count == 2; }, 2000);
            QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
            QCOMPARE(answeredInTheCall, 0);
            QCOMPARE(answeredInTime, 0);
            QVERIFY(answeredAfterTheTime);
            QCOMPARE(answeredAgainInTheCall, 1);
            QVERIFY(answeredAgain);
        }
        meter.stop();
        QVERIFY2(askedMs < StallMeter::silentPeerBoundMs, qPrintable(QString::number(askedMs)));
        QVERIFY(proxy);
        QVERIFY(!got.read);
        QVERIFY(got.names.isEmpty());
        QCOMPARE(got.error, DbFaults::notAnswered(QStringLiteral("База сообщений"),
                                                  FbAttacher::noAnswerText(server, QtSqlWorker::openTimeoutMs)));
        QVERIFY(provider.isFault());
        QCOMPARE(provider.faultText(), got.error);
        QCOMPARE(log.count(sender), 1);

        proxy->resume();
        // The worker given up on lets go once its server has answered it.
        QElapsedTimer askingAgain;
        askingAgain.start();
        while (!got.read && askingAgain.elapsed() < 30000) {
            const int before = got.count;
            got.ask(provider, &context);
            QVERIFY(waitUntil([&] { return got.count == before + 1; }));
            if (!got.read)
                QTest::qWait(10);
        }
        QVERIFY2(got.read, qPrintable(got.error));
        QCOMPARE(got.names, (QStringList{QStringLiteral("Авария"), QStringLiteral("N1.Sost")}));
        QVERIFY(!provider.isFault());
        QCOMPARE(log.count(sender, DbFaults::answersAgain(QStringLiteral("База сообщений"))), 1);
        QCOMPARE(log.count(sender), 2);
        provider.close();
        proxy.reset();
        QVERIFY(WorkerThreads::waitForAll(10000));
    }

    // --- tag history ---

    void tagHistory_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("answer");
        // "seconds:value" in the order the points come; "fault" when the answer records one.
        QTest::addColumn<QStringList>("points");
        QTest::addColumn<QString>("fault");
        const QString none;
        QTest::newRow("points in time order, fractions kept")
            << "Silo1.T" << true << QStringList{"0:1.5", "60:2.25", "120:-3", "180:4"} << none;
        QTest::newRow("an empty value carries the last one on")
            << "Silo2.T" << true << QStringList{"0:0", "60:7", "120:7", "180:30"} << none;
        QTest::newRow("the first archive of the tag only") << "Both.T" << true
                                                           << QStringList{"0:1.5", "60:2.25", "120:-3", "180:4"}
                                                           << none;
        QTest::newRow("unknown tag") << "Silo9.T" << false << QStringList{} << "не найден архив...";
        QTest::newRow("archive name with SQL text") << "Evil.T" << false << QStringList{} << " ошибка запроса значений";
        QTest::newRow("archive column that is no number") << "Column.T" << false << QStringList{}
                                                          << " ошибка запроса значений";
        QTest::newRow("no archive row") << "Ghost.T" << false << QStringList{} << " ошибка запроса значений";
    }
    void tagHistory()
    {
        QFETCH(QString, tag);
        QFETCH(bool, answer);
        QFETCH(QStringList, points);
        QFETCH(QString, fault);
        OPEN_STATION(station);
        const QDateTime start(QDate(2026, 3, 1), QTime(0, 0, 0));
        try {
            run(station.tdb, QStringLiteral("CREATE TABLE ARC_MIN (REC INTEGER, DT TIMESTAMP, T1 NUMERIC(9, 2), "
                                            "T2 INTEGER)"));
            run(station.tdb, QStringLiteral("CREATE TABLE ARC_OTHER (REC INTEGER, DT TIMESTAMP, T1 INTEGER)"));
            run(station.tdb, QStringLiteral("CREATE TABLE VICTIM (X INTEGER)"));
            run(station.tdb,
                {QStringLiteral("INSERT INTO ARCLIST (IDARC, ARCNAME) VALUES (1, 'ARC_MIN')"),
                 QStringLiteral("INSERT INTO ARCLIST (IDARC, ARCNAME) VALUES (2, 'ARC_OTHER')"),
                 QStringLiteral("INSERT INTO ARCLIST (IDARC, ARCNAME) VALUES (3, 'ARC_MIN; DELETE FROM VICTIM')"),
                 QStringLiteral("INSERT INTO TAGLIST (TAGNAME, IDARC, IDTAG) VALUES ('Silo1.T', 1, 1)"),
                 QStringLiteral("INSERT INTO TAGLIST (TAGNAME, IDARC, IDTAG) VALUES ('Silo2.T', 1, 2)"),
                 QStringLiteral("INSERT INTO TAGLIST (TAGNAME, IDARC, IDTAG) VALUES ('Both.T', 1, 1)"),
                 QStringLiteral("INSERT INTO TAGLIST (TAGNAME, IDARC, IDTAG) VALUES ('Both.T', 2, 1)"),
                 QStringLiteral("INSERT INTO TAGLIST (TAGNAME, IDARC, IDTAG) VALUES ('Evil.T', 3, 1)"),
                 QStringLiteral("INSERT INTO TAGLIST (TAGNAME, IDARC, IDTAG) VALUES ('Column.T', 1, NULL)"),
                 QStringLiteral("INSERT INTO TAGLIST (TAGNAME, IDARC, IDTAG) VALUES ('Ghost.T', 9, 1)"),
                 QStringLiteral("INSERT INTO VICTIM (X) VALUES (1)")});
            // Written out of time order; the second tag's first and third values are empty.
            const QStringList archive{"2, 120, -3, NULL", "0, 0, 1.5, NULL", "3, 180, 4, 30", "1, 60, 2.25, 7"};
            for (const QString &row : archive) {
                const QStringList v = row.split(QStringLiteral(", "));
                run(station.tdb, QStringLiteral("INSERT INTO ARC_MIN (REC, DT, T1, T2) VALUES (%1, '%2', %3, %4)")
                                     .arg(v.at(0), start.addSecs(v.at(1).toInt()).toString("dd.MM.yyyy hh:mm:ss"),
                                          v.at(2), v.at(3)));
            }
            run(station.tdb, QStringLiteral("INSERT INTO ARC_OTHER (REC, DT, T1) VALUES (0, '%1', 99)")
                                 .arg(start.addSecs(30).toString("dd.MM.yyyy hh:mm:ss")));
        }
        FB_CATCH_DRIVER
        QVector<TagHistoryPoint> values{TagHistoryPoint(-1, -1)};
        QCOMPARE(station.provider->getTagHistory(tag, start, start.addSecs(3600), values), answer);
        QStringList got;
        for (const TagHistoryPoint &point : values)
            got << QStringLiteral("%1:%2").arg(point.x() - start.toSecsSinceEpoch()).arg(point.y());
        QCOMPARE(got, points);
        if (!fault.isEmpty())
            QCOMPARE(station.provider->faultText(), fault);
        // The worker's reader reads the same points; a tag without an archive is no failure
        // there, only an empty line.
        std::shared_ptr<TagHistoryReader> reader = station.provider->historyReader();
        QVERIFY(reader);
        QVector<TagHistoryPoint> read{TagHistoryPoint(-1, -1)};
        QCOMPARE(reader->read(tag, start, start.addSecs(3600), read),
                 answer || fault == QStringLiteral("не найден архив..."));
        QCOMPARE(read, values);
        // An unknown tag records no fault; a table that cannot be read does.
        QCOMPARE(station.provider->isFault(), !answer && fault != QStringLiteral("не найден архив..."));
        try {
            QCOMPARE(one(station.tdb, QStringLiteral("SELECT COUNT(*) FROM VICTIM")), QStringLiteral("1"));
        }
        FB_CATCH_DRIVER
    }

    // The server falls silent between the attach that shows it answers and what follows:
    // the detach of that attachment goes off the GUI thread, and so does the worker's own
    // open, given up after the time a server has to answer; the screen never waits, and
    // the operator is told once. With the driver missing the worker's open never comes to
    // the server.
    void theServerFallenSilentAfterTheAttachHoldsNothingUp_data()
    {
        QTest::addColumn<bool>("driverMissing");
        QTest::newRow("the attachment let go, the driver missing") << true;
        QTest::newRow("the worker's own open") << false;
    }
    void theServerFallenSilentAfterTheAttachHoldsNothingUp()
    {
        QFETCH(bool, driverMissing);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        Station station;
        QVERIFY2(station.isValid(), qPrintable(station.errorText()));
        std::unique_ptr<StallingProxy> proxy = station.relayed();
        QVERIFY(proxy->isListening());
        struct DriverBack
        {
            ~DriverBack() { DpFirebirdDB::setSqlDriver(QStringLiteral("QIBASE")); }
        } driverBack;
        // The attach's worker is then the only one.
        QVERIFY(WorkerThreads::waitForAll(10000));
        station.provider->open();
        // Its outcome waits in the event queue once the worker has ended.
        QElapsedTimer attaching;
        attaching.start();
        while (WorkerThreads::running() > 0 && attaching.elapsed() < 30000)
            QThread::msleep(1);
        QCOMPARE(WorkerThreads::running(), 0);
        proxy->stall();
        if (driverMissing)
            DpFirebirdDB::setSqlDriver(QStringLiteral("QNOSUCHDRIVER"));
        Alarms alarms(1);
        // The test clock runs, so that the worker's open is given up on.
        StallMeter::Meanwhile clock;
        if (!driverMissing)
            clock.step = [] { WemClock::advance(20); };
        const qint64 stall = StallMeter::longestStallOf(
            [&] { waitUntil([&] { return !station.provider->isOnline() && alarms.modals.pending() == 0; }); },
            clock, [&] { proxy.reset(); }, 5000);
        QVERIFY2(stall < StallMeter::silentPeerBoundMs, qPrintable(QString::number(stall)));
        QVERIFY(!station.provider->isOnline());
        QVERIFY(!station.provider->isOpen());
        QCOMPARE(alarms.modals.seen().size(), 1);
        if (driverMissing) {
            QVERIFY(station.provider->faultText().contains(QStringLiteral("QNOSUCHDRIVER")));
        } else {
            QCOMPARE(station.provider->faultText(), failedConnection(station.messages.path()));
            QVERIFY2(alarms.modals.seen().first().text.contains(QStringLiteral("не ответил")),
                     qPrintable(alarms.modals.seen().first().text));
        }
        // Its connections closed, the server's worker lets go.
        proxy.reset();
        QVERIFY(WorkerThreads::waitForAll(10000));
    }

    void aTrendOnAnArchiveGoneSilentNeitherStallsNorGoesUnsaid()
    {
        OPEN_STATION(station);
        SilentServer silent;
        QVERIFY(silent.isListening());
        // The archive's server stops answering once the provider is attached: every new
        // attachment to it hangs.
        station.provider->setHost(QStringLiteral("127.0.0.1/%1").arg(silent.port()));
        auto viewer = std::make_unique<TrendsViewer>();
        viewer->setTagHistory(station.provider.get());
        viewer->addGraph(QStringLiteral("Silo1.T"), QStringLiteral("T"), Qt::red);
        viewer->show();
        QCoreApplication::processEvents();
        StallMeter meter;
        QVERIFY(wemtest::advanceUntil([&] { return viewer->statusLabel()->isVisible(); },
                                      HistoryLoader::answerTimeoutMs * 2));
        QCOMPARE(viewer->statusLabel()->text(), HistoryLoader::noAnswerText());
        QVERIFY(silent.connectionCount() >= 1);
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        meter.stop();
        viewer.reset();
    }

    // A trend refreshing every second reads over one attachment of its own, the same from
    // one refresh to the next, and shows each second's new row.
    void aRefreshingTrendKeepsOneArchiveAttachment()
    {
        OPEN_STATION(station);
        try {
            run(station.tdb, QStringLiteral("CREATE TABLE ARC_MIN (REC INTEGER, DT TIMESTAMP, T1 INTEGER)"));
            run(station.tdb, {QStringLiteral("INSERT INTO ARCLIST (IDARC, ARCNAME) VALUES (1, 'ARC_MIN')"),
                              QStringLiteral("INSERT INTO TAGLIST (TAGNAME, IDARC, IDTAG) VALUES ('Silo1.T', 1, 1)")});
        }
        FB_CATCH_DRIVER
        const auto attachments = [&] {
            return rows(station.tdb, QStringLiteral("SELECT MON$ATTACHMENT_ID FROM MON$ATTACHMENTS WHERE "
                                                    "MON$SYSTEM_FLAG = 0 AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                                    "ORDER BY 1"));
        };
        QStringList providers;
        try {
            providers = attachments();
        }
        FB_CATCH_DRIVER
        WemClock::useTestClock(QDateTime(QDate(2026, 3, 4), QTime(8, 0, 0)));
        TrendsViewer viewer;
        viewer.setTagHistory(station.provider.get());
        viewer.addGraph(QStringLiteral("Silo1.T"), QStringLiteral("T"), Qt::red);
        viewer.setRefreshPeriod(1);
        QSignalSpy refreshed(&viewer, &TrendsViewer::trendsRefreshed);
        QStringList kept;
        for (int second = 1; second <= 4; ++second) {
            QStringList now;
            try {
                run(station.tdb, QStringLiteral("INSERT INTO ARC_MIN (REC, DT, T1) VALUES (%1, '%2', %3)")
                                     .arg(second)
                                     .arg(WemClock::now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")))
                                     .arg(second * 10));
                WemClock::advance(1000);
                QVERIFY(waitUntil([&] { return refreshed.count() == second; }));
                now = attachments();
            }
            FB_CATCH_DRIVER
            QCOMPARE(viewer.plot()->graph(0)->data()->size(), second);
            QCOMPARE(viewer.plot()->graph(0)->data()->at(second - 1)->value, second * 10.0);
            QVERIFY(viewer.statusLabel()->isHidden());
            if (second == 1) {
                kept = now;
                // The provider's own ones and the reader's.
                QCOMPARE(kept.size(), providers.size() + 1);
            }
            QCOMPARE(now, kept);
        }
    }

    void historyOfAClosedArchiveSaysSo()
    {
        DpFirebirdDB provider;
        QVERIFY(!provider.historyReader());
        QVector<TagHistoryPoint> values{TagHistoryPoint(1, 1)};
        QVERIFY(!provider.getTagHistory(QStringLiteral("t"), QDateTime(), QDateTime(), values));
        QVERIFY(values.isEmpty());
        QCOMPARE(provider.faultText(), QStringLiteral(" невозможно установить соединение c \n базой тэгов"));
        QVERIFY(!provider.isFault());
    }

    // A loaded server takes its time over every call of a read (a week of a tag's history,
    // fetched in many round trips), so that the whole read takes far longer than the answer
    // time, but it answers all along: the read comes whole, and the screen is held up by
    // none of it. Should the server fall silent midway through the rows, the read fails the
    // answer time after its last answer, naming the database.
    void aSlowServerIsWaitedForWhileItAnswers_data()
    {
        QTest::addColumn<int>("silentAfterCalls");
        QTest::newRow("answers all along: read whole") << 0;
        // The attach and the two statements take about the first ten calls; each call after
        // them is one fetch of rows, whose answer the read has taken once the next is out.
        QTest::newRow("falls silent midway through the rows: given up after its last answer") << 16;
    }
    void aSlowServerIsWaitedForWhileItAnswers()
    {
        QFETCH(int, silentAfterCalls);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        // A week of minutes.
        constexpr int points = 7 * 24 * 60;
        constexpr int everyAnswerMs = 500;
        // The clock's pace while the server is silent.
        constexpr int silentStepMs = 5;
        const QDateTime start(QDate(2026, 3, 1), QTime(0, 0, 0));
        Station station;
        QVERIFY2(station.isValid(), qPrintable(station.errorText()));
        try {
            station.connectOwn();
            run(station.tdb, QStringLiteral("CREATE TABLE ARC_MIN (REC INTEGER, DT TIMESTAMP, T1 NUMERIC(9, 2))"));
            run(station.tdb, {QStringLiteral("INSERT INTO ARCLIST (IDARC, ARCNAME) VALUES (1, 'ARC_MIN')"),
                              QStringLiteral("INSERT INTO TAGLIST (TAGNAME, IDARC, IDTAG) VALUES ('Silo1.T', 1, 1)"),
                              QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
                                             "WHILE (I < %1) DO BEGIN "
                                             "INSERT INTO ARC_MIN (REC, DT, T1) VALUES (:I, DATEADD(:I MINUTE TO "
                                             "TIMESTAMP '%2'), MOD(:I, 100)); I = I + 1; END END")
                                  .arg(points)
                                  .arg(start.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))});
        }
        FB_CATCH_DRIVER
        auto proxy = std::make_unique<StallingProxy>(station.serverPort());
        QVERIFY(proxy->isListening());
        const QString host = proxy->firebirdHost();
        QVERIFY2(station.openProvider(host), qPrintable(station.provider->faultText()));
        // The open's detach and its worker's close are over before the relay slows down: a
        // call of theirs that the relay held, its connection closed, would never be answered,
        // and the clock would wait for it.
        QVERIFY(WorkerThreads::waitForAll(10000));

        proxy->slowAnswers(everyAnswerMs);
        // The clock moves on by the server's time for each call once the call is out, and not
        // again before its answer has passed; once the server is silent, at a steady pace.
        int calls = 0;
        qint64 silentSince = -1;
        const StallMeter::Meanwhile clock{[&] {
            if (silentSince >= 0) {
                WemClock::advance(silentStepMs);
                return;
            }
            if (proxy->callsHeld() <= calls || proxy->callsAnswered() < calls)
                return;
            // The call after the last answer is out: the read has taken that answer.
            if (calls > 0 && calls == silentAfterCalls) {
                silentSince = WemClock::elapsedMs();
                return;
            }
            ++calls;
            if (calls == silentAfterCalls)
                proxy->slowAnswers(24 * 3600 * 1000);
            WemClock::advance(everyAnswerMs);
        }};
        QVector<TagHistoryPoint> values;
        bool read = false;
        qint64 failedAfter = -1;
        // The whole read takes seconds of real time on a busy machine: the rescue comes only
        // once a GUI thread that waited on the relay would have stood still far longer.
        const qint64 stall = StallMeter::longestStallOf(
            [&] {
                read = station.provider->getTagHistory(QStringLiteral("Silo1.T"), start, start.addDays(7), values);
                if (silentSince >= 0)
                    failedAfter = WemClock::elapsedMs() - silentSince;
            },
            clock, [&] { proxy->cut(); }, 30000);
        QVERIFY2(stall < StallMeter::silentPeerBoundMs, qPrintable(QString::number(stall)));
        if (silentAfterCalls > 0) {
            QVERIFY(!read);
            QVERIFY(values.isEmpty());
            QVERIFY2(failedAfter >= FbAttacher::connectTimeoutMs, qPrintable(QString::number(failedAfter)));
            QVERIFY2(failedAfter < FbAttacher::connectTimeoutMs + everyAnswerMs, qPrintable(QString::number(failedAfter)));
            QVERIFY(station.provider->isFault());
            QCOMPARE(station.provider->faultText(),
                     DbFaults::notAnswered(QStringLiteral("База тегов"), FbAttacher::noAnswerText(host)));
        } else {
            QVERIFY2(read, qPrintable(station.provider->faultText()));
            QCOMPARE(values.size(), points);
            QCOMPARE(values.last().y(), double((points - 1) % 100));
            QVERIFY2(calls * everyAnswerMs > 2 * FbAttacher::connectTimeoutMs, qPrintable(QString::number(calls)));
            QVERIFY(!station.provider->isFault());
        }
        proxy.reset();
        QVERIFY(WorkerThreads::waitForAll(10000));
    }

    // --- both providers on one database ---

    void bothProvidersReadWhatTheOtherStored()
    {
        OPEN_STATION(station);
        DpIBPPDB ibpp;
        ibpp.setHost(station.messages.host());
        ibpp.setDbMessages(station.messages.path());
        ibpp.setDbTags(station.tags.path());
        ibpp.open();
        QVERIFY(waitUntil([&] { return ibpp.isOpen() || !ibpp.isOnline(); }));
        QVERIFY(ibpp.isOpen());
        DpFirebirdDB &qt = *station.provider;

        // Users, password hashes and privileges.
        QVERIFY(qt.addUser(QStringLiteral("Иванов"), QStringLiteral("Пароль1"), QStringLiteral("смена 'А'")));
        QVERIFY(ibpp.addUser(QStringLiteral("Петров"), QStringLiteral("Пароль2"), QString()));
        QCOMPARE(qt.getUsers(), ibpp.getUsers());
        const int ivanov = ibpp.getUserId(QStringLiteral("Иванов"));
        const int petrov = ibpp.getUserId(QStringLiteral("Петров"));
        QVERIFY(ibpp.isUserPasswordCorrect(ivanov, QStringLiteral("Пароль1")));
        QVERIFY(qt.isUserPasswordCorrect(petrov, QStringLiteral("Пароль2")));
        QVERIFY(!qt.isUserPasswordCorrect(petrov, QStringLiteral("Пароль1")));
        QVERIFY(qt.setUserPsw(petrov, QStringLiteral("Новый")));
        QVERIFY(ibpp.isUserPasswordCorrect(petrov, QStringLiteral("Новый")));
        QVERIFY(qt.createUserPriveleges());
        QVERIFY(ibpp.createUserPriveleges());
        QCOMPARE(ibpp.getAllPrivileges(), qt.getAllPrivileges());
        QVERIFY(qt.setUserPriveleges(ivanov, {3, 5}));
        QVERIFY(ibpp.setUserPriveleges(petrov, {7}));
        QCOMPARE(ibpp.getUserPrivileges(ivanov), qt.getUserPrivileges(ivanov));
        QCOMPARE(qt.getUserPrivileges(petrov), (QList<WemUser::Privilege>{WemUser::Privilege(7)}));

        // Operator messages: one kind and one pseudo-tag, whoever stored first.
        WemClock::useTestClock(QDateTime(QDate(2026, 3, 4), QTime(8, 0, 0)));
        // Each writes off the GUI thread: one after the other, as two stations would.
        const auto written = [&] { return waitUntil([&] { return ibpp.isJournalIdle() && qt.isJournalIdle(); }); };
        ibpp.saveMessageText(QStringLiteral("Пуск"), 255, 65535, QStringLiteral("Нория 1"), QStringLiteral("первый"),
                             -1, -1);
        QVERIFY(written());
        WemClock::advance(1000);
        qt.saveMessageText(QStringLiteral("Пуск"), 1, 2, QStringLiteral("Нория 1"), QStringLiteral("второй"), -1, -1);
        QVERIFY(written());
        WemClock::advance(1000);
        qt.saveMessageText(QStringLiteral("Стоп"), 1, 2, QStringLiteral("Нория 1"), QStringLiteral("третий"), -1, -1);
        QVERIFY(written());
        WemClock::advance(1000);
        ibpp.saveMessageText(QStringLiteral("Сброс"), 1, 2, QStringLiteral("Нория 1"), QString(), -1, -1);
        QVERIFY(written());
        QVERIFY(!qt.isFault());
        try {
            QCOMPARE(rows(station.mdb, QStringLiteral("SELECT IDMSG, NAME FROM MESLIST WHERE IDMSG >= 100000 "
                                                      "ORDER BY IDMSG")),
                     (QStringList{"100000|Пуск", "100001|Стоп", "100002|Сброс"}));
            QCOMPARE(one(station.mdb, QStringLiteral("SELECT COUNT(*) FROM MESTAGS")), QStringLiteral("1"));
        }
        FB_CATCH_DRIVER

        // Alarm events; and the journal reads alike through both.
        WemMessageRule rule;
        rule.setId(100000);
        WemMessageTag tag;
        tag.setRule(&rule);
        WemAlarmMessage message;
        message.setMessageTag(&tag);
        try {
            tag.setId(one(station.mdb, QStringLiteral("SELECT IDTAG FROM MESTAGS")).toInt());
        }
        FB_CATCH_DRIVER
        message.setTime(WemClock::now().addSecs(1));
        message.scheme()->setBackgroundColorCode(255);
        QVERIFY(qt.saveMessage(&message));
        QVERIFY(written());
        message.setTime(WemClock::now().addSecs(2));
        QVERIFY(ibpp.saveMessage(&message));
        QVERIFY(written());
        QList<WemJournalRecord> fromQt;
        QList<WemJournalRecord> fromIbpp;
        const QDateTime from = WemClock::now().addSecs(-60);
        const QDateTime to = WemClock::now().addSecs(60);
        QCOMPARE(qt.fillMessagesJournal(fromQt, QString(), from, to, QString(), QString(), QString(), QString(),
                                        QString()),
                 2);
        ibpp.fillMessagesJournal(fromIbpp, QString(), from, to, QString(), QString(), QString(), QString(), QString());
        QCOMPARE(fromQt.size(), 6);
        QCOMPARE(fromIbpp.size(), fromQt.size());
        for (int i = 0; i < fromQt.size(); ++i) {
            QCOMPARE(fromQt.at(i).id, fromIbpp.at(i).id);
            QCOMPARE(fromQt.at(i).dateTime, fromIbpp.at(i).dateTime);
            QCOMPARE(fromQt.at(i).ruleName, fromIbpp.at(i).ruleName);
            QCOMPARE(fromQt.at(i).tagDescription, fromIbpp.at(i).tagDescription);
            QCOMPARE(fromQt.at(i).data, fromIbpp.at(i).data);
            QCOMPARE(fromQt.at(i).act, fromIbpp.at(i).act);
            QCOMPARE(fromQt.at(i).clb, fromIbpp.at(i).clb);
            QCOMPARE(fromQt.at(i).clf, fromIbpp.at(i).clf);
        }
        ibpp.close();
    }

    void plainPasswordIsReplacedByItsHash_data()
    {
        QTest::addColumn<int>("columnChars");
        QTest::addColumn<bool>("hashed");
        QTest::newRow("wide column") << 128 << true;
        QTest::newRow("column too narrow for a hash") << 20 << false;
    }
    void plainPasswordIsReplacedByItsHash()
    {
        QFETCH(int, columnChars);
        QFETCH(bool, hashed);
        OPEN_STATION(station);
        try {
            if (columnChars != 128)
                run(station.mdb, {QStringLiteral("ALTER TABLE USERS DROP PSW"),
                                  QStringLiteral("ALTER TABLE USERS ADD PSW VARCHAR(%1) CHARACTER SET WIN1251")
                                      .arg(columnChars)});
            run(station.mdb, QStringLiteral("INSERT INTO USERS (IDUSER, NAME, PSW) VALUES (4, 'Старый', 'Пароль1')"));
        }
        FB_CATCH_DRIVER
        ClassLogSpy log;
        QVERIFY(!station.provider->isUserPasswordCorrect(4, QStringLiteral("пароль1")));
        QVERIFY(station.provider->isUserPasswordCorrect(4, QStringLiteral("Пароль1")));
        QString stored;
        try {
            stored = one(station.mdb, QStringLiteral("SELECT PSW FROM USERS WHERE IDUSER = 4"));
        }
        FB_CATCH_DRIVER
        QCOMPARE(PasswordHash::isHashed(stored), hashed);
        QCOMPARE(log.count(QStringLiteral("слишком узкое")), hashed ? 0 : 1);
        // Either way the password still opens the door, and only it.
        QVERIFY(station.provider->isUserPasswordCorrect(4, QStringLiteral("Пароль1")));
        QVERIFY(!station.provider->isUserPasswordCorrect(4, stored + QStringLiteral("x")));
    }

    // A new password whose hash could not be made (memory ran out) is written nowhere: an
    // empty PSW would be a user without a password. The write fails with its fixed text,
    // and the log says why, never the password.
    void aPasswordWithoutItsHashIsNotWritten_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("fault");
        QTest::newRow("new user") << "addUser" << " невозможно добавить пользователя \n база сообщений";
        QTest::newRow("new password") << "setUserPsw" << " невозможно сменить пароль пользователя \n база сообщений";
    }
    void aPasswordWithoutItsHashIsNotWritten()
    {
        QFETCH(QString, operation);
        QFETCH(QString, fault);
        OPEN_STATION(station);
        try {
            run(station.mdb, QStringLiteral("INSERT INTO USERS (IDUSER, NAME, PSW) VALUES (7, 'old', 'старый')"));
        }
        FB_CATCH_DRIVER
        ClassLogSpy log;
        {
            const FailingHash failing;
            if (operation == QLatin1String("addUser"))
                QVERIFY(!station.provider->addUser(QStringLiteral("Петров"), QStringLiteral("новый"), QString()));
            else
                QVERIFY(!station.provider->setUserPsw(7, QStringLiteral("новый")));
        }
        try {
            QCOMPARE(rows(station.mdb, QStringLiteral("SELECT IDUSER, NAME, PSW FROM USERS")),
                     QStringList{QStringLiteral("7|old|старый")});
        }
        FB_CATCH_DRIVER
        QCOMPARE(log.count(QStringLiteral("Хэш нового пароля не получен: не хватило памяти.")), 1);
        QCOMPARE(log.count(QStringLiteral("Хэш пароля не получен: пароль не записан.")), 1);
        QVERIFY(!log.entries().join(QString()).contains(QStringLiteral("новый")));
        QVERIFY(station.provider->isFault());
        QCOMPARE(station.provider->faultText(), fault);
    }

    void passwordChangedBetweenTheCheckAndTheUpgradeStands()
    {
        OPEN_STATION(station);
        try {
            run(station.mdb, QStringLiteral("INSERT INTO USERS (IDUSER, NAME, PSW) VALUES (7, 'old', 'старый')"));
        }
        FB_CATCH_DRIVER
        // The check has read the plain password; an administrator sets a new one before
        // the upgrade writes its hash.
        QVERIFY(station.provider->setUserPsw(7, QStringLiteral("новый")));
        station.provider->upgradePlainPassword(7, QStringLiteral("старый"));
        QVERIFY(station.provider->isUserPasswordCorrect(7, QStringLiteral("новый")));
        QVERIFY(!station.provider->isUserPasswordCorrect(7, QStringLiteral("старый")));
        QVERIFY(!station.provider->isFault());
    }
};

WEM_TEST_MAIN(TstDpFirebirdDB)
#include "tst_dpfirebirddb.moc"
