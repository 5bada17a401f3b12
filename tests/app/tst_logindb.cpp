// Login against real Firebird databases made from our schema files: the classic login
// by password against the message database, the extended login by password and by
// card against the extended user store with its mirror row in the message database,
// and the journal records they leave; and an extended login whose store's server keeps
// silent. Runs embedded and, as app/logindb@server, through a Firebird server.

#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "providers/db/dpibppdb.h"
#include "providers/db/stationdblogin.h"
#include "tests/app/stationstore.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/modalscript.h"
#include "tests/support/silentserver.h"
#include "tests/support/stallmeter.h"
#include "users/dpfbuserex.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

const QString place = QStringLiteral("Весовая");

using wemtest::waitUntil;

// A project whose message database and extended user store are real databases.
struct DbStation
{
    FbTestDb messagesDb{{FbTestDb::messagesSchema()}, QStringLiteral("messages.fdb")};
    FbTestDb tagsDb{{FbTestDb::tagArchiveSchema()}, QStringLiteral("tags.fdb")};
    FbTestDb usersDb{{FbTestDb::userExSchema()}, QStringLiteral("userex.fdb")};
    DpIBPPDB provider;
    DpFBUserEx userEx;
    Station station;

    DbStation()
    {
        provider.setHost(messagesDb.host());
        provider.setDbMessages(messagesDb.path());
        provider.setDbTags(tagsDb.path());
        userEx.setHost(usersDb.host());
        userEx.setDbName(usersDb.path());
        userEx.setUserName(usersDb.user());
        userEx.setPassword(usersDb.password());
        station.screens->setUserInfoProvider(&provider);
        station.screens->setUserEx(&userEx);
    }
    ~DbStation()
    {
        userEx.disconnectUserDb();
        provider.close();
    }
    bool isValid() const { return messagesDb.isValid() && tagsDb.isValid() && usersDb.isValid(); }
    QString errorText() const { return messagesDb.errorText() + tagsDb.errorText() + usersDb.errorText(); }
    QList<WemJournalRecord> journal()
    {
        QList<WemJournalRecord> records;
        // The journal is written off the GUI thread: what was handed over comes first.
        wemtest::waitUntil([&] { return provider.isJournalIdle(); });
        provider.fillMessagesJournal(records, QString(), WemClock::now().addDays(-1), WemClock::now().addDays(1),
                                     QString(), QString(), QString(), QString(), QString());
        return records;
    }
};

#define OPEN_DB_STATION(s)                                                                   \
    DbStation s;                                                                             \
    QVERIFY2(s.isValid(), qPrintable(s.errorText()));                                        \
    s.provider.open();                                                                       \
    QVERIFY2(waitUntil([&] { return s.provider.isOpen() || !s.provider.isOnline(); }),         \
             "the attach never ended");                                                      \
    QVERIFY2(s.provider.isOpen(), qPrintable(s.provider.faultText() + s.provider.stateText()))

} // namespace

class TestLoginDb : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        // The database providers take their login from the station's file.
        QVERIFY(FbTestDb::writeStationLogin());
        QVERIFY(QDir().mkpath("logs"));
        QFile ini("logger.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[INFO]\nVisualProject=1\n[ERR]\nDpIBPPDB=1\nDpFBUserEx=1\n");
        ini.close();
        initClassLogger("./logs/");
    }

    void cleanup() { deletePostedObjects(); }

    void classicLoginByPassword()
    {
        OPEN_DB_STATION(s);
        // User 1 holds every right; the operator here is an ordinary one.
        QVERIFY(s.provider.addUser("Администратор", "x", QString()));
        QVERIFY(s.provider.addUser("Иванов", "секрет", QString()));
        const int id = s.provider.getUserId("Иванов");
        QVERIFY(id > 1);
        s.provider.createUserPriveleges();
        QVERIFY(s.provider.setUserPriveleges(id, {4}));
        s.station.start();

        ModalScript modals;
        modals.answer(typeLogin("Иванов", "неверно"));
        modals.answer(1);
        s.station.loginNow();
        QCOMPARE(modals.seen().last().text, QString("Неправильный пароль!"));
        QCOMPARE(s.station.user()->kind, 0);
        WemClock::advance(3000);

        modals.answer(typeLogin("Иванов", "секрет"));
        s.station.loginNow();
        QCOMPARE(s.station.user()->kind, 1);
        QCOMPARE(s.station.user()->id, id);
        QVERIFY(s.station.user()->hasRightFlag(4));
        QVERIFY(!s.station.user()->hasRightFlag(6));
        // The work place was added to the database.
        QVERIFY(s.station.screens->placeId() >= 0);
        QCOMPARE(s.provider.getPlaceId(place, false), s.station.screens->placeId());

        s.station.screens->logout();
        const QList<WemJournalRecord> records = s.journal();
        QCOMPARE(records.size(), 2);
        for (const WemJournalRecord &record : records) {
            QCOMPARE(record.userName, QString("Иванов"));
            QCOMPARE(record.placeName, place);
        }
    }

    void extendedLoginMirrorsTheUserWithAPasswordNobodyKnows()
    {
        OPEN_DB_STATION(s);
        QVERIFY(s.userEx.connectUserDb());
        QCOMPARE(s.userEx.addUserInfo("Сидоров", "смена А", "пароль", "Вес*"), 0);
        const int id = s.userEx.getUsers(place, true).value("Сидоров", -1);
        QVERIFY(id >= 0);
        QVERIFY(s.userEx.addUserCard(id, "AB12CD34"));
        // The user's own rules close the lists of the user's groups.
        QVERIFY(s.userEx.addGroup("Смена", 0));
        const WemRulesGroupList groups = s.userEx.getGroups();
        QCOMPARE(groups.size(), 1);
        QVERIFY(s.userEx.addUserGroup(id, groups.first().id, QString()));
        QVERIFY(s.userEx.addUserRule(id, 1, "*", "*", 1));
        s.userEx.disconnectUserDb();
        s.station.screens->setUseUserEx(true);
        s.station.start();

        ModalScript modals;
        modals.answer([&](QDialog *d) {
            d->show();
            WemClock::advance(500);
            s.station.reader.presentCard("ab12cd34");
            WemClock::advance(500);
            return d->isVisible() ? int(QDialog::Rejected) : d->result();
        });
        s.station.loginNow();
        QCOMPARE(s.station.user()->kind, 2);
        QCOMPARE(s.station.user()->name, QString("Сидоров"));
        const int mirror = s.provider.getUserId("Сидоров");
        QVERIFY(mirror > 0);
        QCOMPARE(s.station.user()->id, mirror);
        QVERIFY(s.station.user()->isPermitted(WemUser::NOT_CHECK, "Пуск М1"));
        // The card read is in the store's card log, in capitals.
        QVERIFY(s.userEx.connectUserDb());
        const WemCardLogRecordList cardLog = s.userEx.getCardLogList();
        s.userEx.disconnectUserDb();
        QCOMPARE(cardLog.size(), 1);
        QCOMPARE(cardLog.first().code, QString("AB12CD34"));
        QCOMPARE(s.journal().size(), 1);
        QCOMPARE(s.journal().first().userName, QString("Сидоров"));

        // The mirror cannot be taken by a classic login with an empty password.
        QVERIFY(!s.provider.isUserPasswordCorrect(mirror, QString()));
        s.station.screens->logout();
        WemClock::advance(3000);
        s.station.screens->setUseUserEx(false);
        modals.answer(typeLogin("Сидоров", ""));
        modals.answer(1);
        s.station.loginNow();
        QCOMPARE(modals.seen().last().text, QString("Неправильный пароль!"));
        QCOMPARE(s.station.user()->kind, 0);
    }

    void aSilentUserStoreNeverHoldsTheScreenAndTheOperatorIsTold()
    {
        SilentServer server;
        QVERIFY(server.isListening());
        DpFBUserEx silent;
        silent.setHost(QStringLiteral("127.0.0.1/%1").arg(server.port()));
        silent.setDbName(QStringLiteral("silent.fdb"));
        Station station;
        station.screens->setUseUserEx(true);
        station.screens->setUserEx(&silent);
        station.start();
        ModalScript modals;
        modals.answer(1);
        // The station's clock in half seconds, with the event loop turning between them.
        const auto runClock = [](int halfSeconds) {
            for (int step = 0; step < halfSeconds; ++step) {
                QTest::qWait(5);
                WemClock::advance(500);
            }
        };
        StallMeter meter;
        station.screens->login();
        // The controller's ticks until it reports every server connected: the login
        // follows and asks the store to connect.
        runClock(8);
        QVERIFY(waitUntil([&] { return server.connectionCount() == 1; }, 5000));
        QVERIFY2(meter.longestMs() < 100, qPrintable(QString::number(meter.longestMs())));
        QVERIFY(station.screens->isLoginRunning());
        QVERIFY(modals.seen().isEmpty());
        // Past the time the store gives a server to answer.
        runClock(12);
        QTest::qWait(20);
        QVERIFY2(meter.longestMs() < 100, qPrintable(QString::number(meter.longestMs())));
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, QString("Ошибка запроса списка пользователей!"));
        QCOMPARE(modals.seen().first().title, QString("2"));
        QCOMPARE(station.user()->kind, 0);
        QVERIFY(!station.screens->isLoginRunning());
        QVERIFY(!station.screens->isActive());
    }
};

WEM_TEST_MAIN(TestLoginDb)
#include "tst_logindb.moc"
