// Login against real Firebird databases made from our schema files: the classic login
// by password against the message database, the extended login by password and by
// card against the extended user store with its mirror row in the message database,
// and the journal records they leave; and logins whose servers keep silent or fall
// silent, with the message database over either provider. Runs embedded and, as
// app/logindb@server, through a Firebird server.

#include "tests/support/wemtest.h"

#include "app/visinfoboard.h"
#include "core/classlogger.h"
#include "core/passwordhash.h"
#include "core/wemtimer.h"
#include "core/workerthreads.h"
#include "providers/db/dpfirebirddb.h"
#include "providers/db/dpibppdb.h"
#include "providers/db/fbattacher.h"
#include "providers/db/fb/databasedata.h"
#include "providers/db/journalwriter.h"
#include "providers/db/stationdblogin.h"
#include "tests/app/stationstore.h"
#include "tests/support/classlogspy.h"
#include "tests/support/clockdrive.h"
#include "tests/support/fbrows.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/modalscript.h"
#include "tests/support/readonlyfolder.h"
#include "tests/support/silentserver.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"
#include "users/dpfbuserex.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

const QString place = QStringLiteral("Весовая");

using wemtest::waitUntil;

// The extended user store, with a step of the test's own as the login asks it for its
// users: there its server can fall silent after the store has attached.
class ListWatchedUserEx : public DpFBUserEx
{
public:
    std::function<void()> beforeList;
    QMap<QString, int> getLoginUsers(const QString &place) override
    {
        if (beforeList)
            beforeList();
        return DpFBUserEx::getLoginUsers(place);
    }
};

// A project whose message database and extended user store are real databases.
struct DbStation
{
    FbTestDb messagesDb{{FbTestDb::messagesSchema()}, QStringLiteral("messages.fdb")};
    FbTestDb tagsDb{{FbTestDb::tagArchiveSchema()}, QStringLiteral("tags.fdb")};
    FbTestDb usersDb{{FbTestDb::userExSchema()}, QStringLiteral("userex.fdb")};
    DpIBPPDB provider;
    ListWatchedUserEx userEx;
    Station station;

    // The message database over Qt's driver instead, its databases the same.
    std::unique_ptr<DpFirebirdDB> qtProvider;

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
        if (qtProvider)
            qtProvider->close();
    }
    DpFirebirdDB &useQtDriver()
    {
        qtProvider = std::make_unique<DpFirebirdDB>();
        qtProvider->setHost(messagesDb.host());
        qtProvider->setDbMessages(messagesDb.path());
        qtProvider->setDbTags(tagsDb.path());
        station.screens->setUserInfoProvider(qtProvider.get());
        return *qtProvider;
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


// A password stored with the program's full hashing strength (the tests' own is lower).
struct FullStrength
{
    int before = PasswordHash::iterations();
    FullStrength() { PasswordHash::setIterations(PasswordHash::defaultIterations); }
    ~FullStrength() { PasswordHash::setIterations(before); }
};

// What the operator sees while a login runs, sampled whenever the event loop turns, every
// few milliseconds of real time and every 50 ms of the test clock (the board's pauses run
// on it): the texts of the login board and whether the login dialog took input while the
// password was checked.
struct LoginWatch
{
    LoginWatch()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { sample(); });
        timer.start(2);
        QObject::connect(&clockTimer, &WemTimer::timeout, [this] { sample(); });
        clockTimer.start(50);
    }

    QPointer<QDialog> dialog;
    QStringList boardTexts;
    int samplesWhileChecking = 0;
    int dialogEnabledWhileChecking = 0;
    // Moves the test clock on while set and true: a server that has fallen silent is given
    // up on.
    std::function<bool()> clockRuns;
    QTimer timer;
    WemTimer clockTimer;

    // Answers the login dialog as typeLogin does, remembering it; `before` runs first.
    std::function<int(QDialog *)> type(const QString &name, const QString &password,
                                       std::function<void()> before = {})
    {
        return [this, name, password, before](QDialog *d) {
            dialog = d;
            if (before)
                before();
            return typeLogin(name, password)(d);
        };
    }
    void sample()
    {
        if (clockRuns && clockRuns())
            WemClock::advance(20);
        bool checking = false;
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *board = qobject_cast<VisInfoBoard *>(widget);
            if (!board || !board->isVisible())
                continue;
            const QString text = board->textLabel()->text();
            if (boardTexts.isEmpty() || boardTexts.last() != text)
                boardTexts << text;
            checking = text == QStringLiteral("Вход в ситему...");
        }
        // The classic login has no board: its check and its reads are all that runs after
        // the dialog.
        if (!checking && dialog && dialog->result() == QDialog::Accepted && !dialog->isVisible())
            checking = true;
        if (!checking || !dialog)
            return;
        ++samplesWhileChecking;
        if (dialog->isEnabled())
            ++dialogEnabledWhileChecking;
    }
};

// Logs in on a station whose extended users' store is the one given, which the engine
// refuses: the one box the login shows. False with the reason when the login showed
// other than one box or left a user logged in or the login running.
bool loginToARefusedStore(DpFBUserEx &store, ModalScript::Seen &box, QString &why)
{
    Station station;
    station.screens->setUseUserEx(true);
    station.screens->setUserEx(&store);
    station.start();
    ModalScript modals;
    modals.answer(1);
    station.screens->login();
    // The controller's ticks until the login asks the store to connect; then the
    // engine's refusal in real time, the clock still, so that a loaded machine never
    // turns it into a server that did not answer.
    if (!wemtest::paceClockUntil([&] { return store.isConnecting() || !modals.seen().isEmpty(); }, 500, 20)
        || !waitUntil([&] { return !modals.seen().isEmpty(); })) {
        why = QStringLiteral("the login showed nothing");
        return false;
    }
    if (modals.seen().size() != 1) {
        why = QStringLiteral("%1 boxes").arg(modals.seen().size());
        return false;
    }
    box = modals.seen().first();
    if (station.user()->kind != 0 || station.screens->isLoginRunning()) {
        why = QStringLiteral("a user logged in, or the login still running");
        return false;
    }
    return true;
}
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

    // The extended login mirrors its user in the message database once, over either
    // provider: the next login finds that mirror, and no second user of the name is made.
    void anExtendedLoginMirrorsItsUserOnce_data()
    {
        QTest::addColumn<bool>("qtDriver");
        QTest::newRow("DpIBPPDB") << false;
        QTest::newRow("DpFirebirdDB") << true;
    }
    void anExtendedLoginMirrorsItsUserOnce()
    {
        QFETCH(bool, qtDriver);
        OPEN_DB_STATION(s);
        QVERIFY(s.userEx.connectUserDb());
        QCOMPARE(s.userEx.addUserInfo("Сидоров", "смена А", "пароль", "Вес*"), 0);
        s.userEx.disconnectUserDb();
        if (qtDriver) {
            DpFirebirdDB &qt = s.useQtDriver();
            qt.open();
            QVERIFY(waitUntil([&] { return qt.isOpen() || !qt.isOnline(); }));
            QVERIFY2(qt.isOpen(), qPrintable(qt.faultText()));
        }
        s.station.screens->setUseUserEx(true);
        s.station.start();

        int mirror = -1;
        for (int login = 1; login <= 2; ++login) {
            ModalScript modals;
            modals.answer(typeLogin("Сидоров", "пароль"));
            // A refused login shows the dialog again; the operator gives up.
            modals.answer(int(QDialog::Rejected));
            s.station.loginNow();
            QVERIFY2(s.station.user()->kind == 2, qPrintable(QStringLiteral("login %1").arg(login)));
            if (login == 1)
                mirror = s.station.user()->id;
            QCOMPARE(s.station.user()->id, mirror);
            s.station.screens->logout();
            WemClock::advance(3000);
        }
        QVERIFY(mirror > 0);
        try {
            IBPP::Database own = s.messagesDb.database();
            own.connect();
            const QStringList named = FbRows::rows(own, QStringLiteral("SELECT IDUSER FROM USERS WHERE NAME = 'Сидоров'"));
            own.disconnect();
            QCOMPARE(named, QStringList{QString::number(mirror)});
        }
        FB_CATCH_DRIVER
    }

    // Passwords stored with the program's full hashing strength, a good second of hashing
    // each: the login checks them off the GUI thread, the station's screen going on while
    // it checks them and while it reads the work place, the users, the user's rights and
    // cards and the mirror user, the login dialog takes no input meanwhile, and the
    // operator reads the outcome. That those reads never wait on the GUI thread the silent
    // servers below show.
    void aFullStrengthPasswordIsCheckedWithoutHoldingTheScreen_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("classic, right") << false << "секрет" << true;
        QTest::newRow("classic, wrong") << false << "Секрет" << false;
        QTest::newRow("extended, right") << true << "пароль" << true;
        QTest::newRow("extended, wrong") << true << "Пароль" << false;
    }
    void aFullStrengthPasswordIsCheckedWithoutHoldingTheScreen()
    {
        QFETCH(bool, extended);
        QFETCH(QString, typed);
        QFETCH(bool, loggedIn);
        OPEN_DB_STATION(s);
        const QString name = extended ? QStringLiteral("Сидоров") : QStringLiteral("Иванов");
        {
            const FullStrength strength;
            if (extended) {
                QVERIFY(s.userEx.connectUserDb());
                QCOMPARE(s.userEx.addUserInfo(name, "смена А", "пароль", "Вес*"), 0);
                QVERIFY(s.userEx.addUserRule(s.userEx.getUsers(place, true).value(name), 1, "*", "*", 1));
                s.userEx.disconnectUserDb();
            } else {
                QVERIFY(s.provider.addUser(name, "секрет", QString()));
            }
        }
        s.station.screens->setUseUserEx(extended);
        s.station.start();

        LoginWatch watch;
        ModalScript modals;
        modals.answer(watch.type(name, typed));
        if (!loggedIn)
            modals.answer(extended ? int(QDialog::Rejected) : 1);
        const int hashesBefore = PasswordHash::eventLoopHashes();
        s.station.loginNow();
        QCOMPARE(PasswordHash::eventLoopHashes() - hashesBefore, 0);
        QCOMPARE(s.station.user()->kind, loggedIn ? (extended ? 2 : 1) : 0);
        if (loggedIn)
            QCOMPARE(s.station.user()->name, name);
        QVERIFY2(watch.samplesWhileChecking > 3, qPrintable(QString::number(watch.samplesWhileChecking)));
        QCOMPARE(watch.dialogEnabledWhileChecking, 0);
        if (extended) {
            QVERIFY2(watch.boardTexts.contains(loggedIn ? QStringLiteral("Ok") : QStringLiteral("Неправильный пароль!")),
                     qPrintable(watch.boardTexts.join("|")));
            // Shown again after a wrong password, the dialog takes input again.
            QCOMPARE(modals.seen().size(), loggedIn ? 1 : 2);
        } else if (!loggedIn) {
            QCOMPARE(modals.seen().last().text, QString("Неправильный пароль!"));
        }
    }

    // A server falls silent after the station has attached: as the operator confirms the
    // login or presents a card, or before the login lists its users. What the login waits
    // for is given up after the time a server has to answer, the screen never waits
    // meanwhile, and the login is refused; the operator reads that the users' database
    // does not answer, naming its server, never that the password was wrong or the user
    // unknown. The stores' state lines name the failed call.
    void aLoginWhoseServerFallsSilentSaysSoWithoutHoldingTheScreen_data()
    {
        QTest::addColumn<bool>("qtDriver");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<bool>("byCard");
        // Whose server falls silent: the message database's, or the extended store's.
        QTest::addColumn<bool>("messagesSilent");
        // Silent before the login lists its users, not as the operator confirms.
        QTest::addColumn<bool>("beforeTheList");
        QTest::newRow("classic, the password check") << false << false << false << true << false;
        QTest::newRow("classic over Qt's driver, the password check") << true << false << false << true << false;
        QTest::newRow("classic over Qt's driver, the users' list") << true << false << false << true << true;
        QTest::newRow("extended, the users' list") << false << true << false << false << true;
        QTest::newRow("extended, the password check") << false << true << false << false << false;
        QTest::newRow("extended, the card's look-up") << false << true << true << false << false;
        QTest::newRow("extended, the mirror user's look-up") << false << true << false << true << false;
        QTest::newRow("extended over Qt's driver, the mirror user's look-up") << true << true << false << true << false;
    }
    void aLoginWhoseServerFallsSilentSaysSoWithoutHoldingTheScreen()
    {
        QFETCH(bool, qtDriver);
        QFETCH(bool, extended);
        QFETCH(bool, byCard);
        QFETCH(bool, messagesSilent);
        QFETCH(bool, beforeTheList);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        DbStation s;
        QVERIFY2(s.isValid(), qPrintable(s.errorText()));
        auto proxy = std::make_unique<StallingProxy>(quint16(s.messagesDb.host().section('/', 1).toUInt()));
        QVERIFY(proxy->isListening());
        const QString name = extended ? QStringLiteral("Сидоров") : QStringLiteral("Иванов");
        if (extended) {
            QVERIFY(s.userEx.connectUserDb());
            QCOMPARE(s.userEx.addUserInfo(name, "смена А", "пароль", "Вес*"), 0);
            const int id = s.userEx.getUsers(place, true).value(name, -1);
            QVERIFY(s.userEx.addUserCard(id, "AB12CD34"));
            s.userEx.disconnectUserDb();
        }
        MessageDbProvider &provider = qtDriver ? s.useQtDriver() : static_cast<MessageDbProvider &>(s.provider);
        auto *server = qobject_cast<IWemProcessServer *>(&provider);
        auto *users = qobject_cast<IWemUser *>(&provider);
        if (messagesSilent)
            provider.setProperty("host", proxy->firebirdHost());
        else
            s.userEx.setHost(proxy->firebirdHost());
        server->open();
        QVERIFY(waitUntil([&] { return server->isOpen() || !server->isOnline(); }));
        QVERIFY2(server->isOpen(), qPrintable(server->faultText()));
        if (!extended)
            QVERIFY(users->addUser(name, "секрет", QString()));
        s.station.screens->setUseUserEx(extended);
        s.station.start();

        LoginWatch watch;
        ModalScript modals;
        // The clock runs once the silent server is asked: before, it would run out the time
        // of a server that answers (the user store's, while the mirror is looked up) as
        // long as a loaded machine takes over those calls. Should the login wait on
        // something else, the clock runs after a while all the same, and the test fails on
        // what it asserts instead of hanging.
        QElapsedTimer silentFor;
        const auto fallSilent = [&] {
            proxy->stall();
            silentFor.start();
            watch.clockRuns = [&] { return (proxy && proxy->isAsked()) || silentFor.elapsed() > 10000; };
        };
        if (beforeTheList && extended) {
            // The store has attached by then, through the relay.
            s.userEx.beforeList = fallSilent;
        } else if (beforeTheList) {
            fallSilent();
        } else if (byCard) {
            modals.answer([&](QDialog *d) {
                watch.dialog = d;
                d->show();
                WemClock::advance(500);
                fallSilent();
                s.station.reader.presentCard("ab12cd34");
                WemClock::advance(500);
                return d->isVisible() ? int(QDialog::Rejected) : d->result();
            });
        } else {
            modals.answer(watch.type(name, extended ? "пароль" : "секрет", fallSilent));
        }
        modals.answer(extended ? int(QDialog::Rejected) : 1);
        const QString host = proxy->firebirdHost();
        // A screen that waited on the silent server would wait until the Firebird client's
        // connect gives up by itself, or on a call of an attachment until the rescue lets
        // the server go: the stall is bound below the shorter of the two. A loaded machine
        // holds the screen between two turns for a second or so, never for half of the
        // connect's time. Without the rescue a screen held on a call would wait for ever,
        // the clock standing with it.
        constexpr int rescueMs = 20000;
        constexpr int connectGivesUpMs = IBPP::DatabaseData::connectTimeoutSeconds * 1000;
        static_assert(connectGivesUpMs < rescueMs, "the connect's own end comes first");
        qint64 stall = 0;
        {
            const StallingProxyRescue rescue(proxy, rescueMs);
            StallMeter meter;
            s.station.loginNow();
            stall = meter.longestMs();
            meter.stop();
            watch.clockRuns = nullptr;
        }
        QVERIFY2(stall < StallMeter::boundBelow(connectGivesUpMs), qPrintable(QString::number(stall)));
        QVERIFY(proxy);
        QCOMPARE(s.station.user()->kind, 0);
        QVERIFY(!s.station.screens->isLoginRunning());
        // Over Qt's driver the users' list and the mirror user are read on the provider's
        // worker, whose open the relay holds; the password check attaches directly.
        const int waitedMs = qtDriver && (beforeTheList || extended) ? QtSqlWorker::openTimeoutMs
                                                                     : FbAttacher::connectTimeoutMs;
        const QString silent = QStringLiteral("База пользователей не отвечает. Сервер \"%1\" не ответил за %2 с.")
                                   .arg(host)
                                   .arg(waitedMs / 1000);
        if (beforeTheList) {
            QCOMPARE(modals.seen().size(), 1);
            QCOMPARE(modals.seen().first().text, QStringLiteral("Ошибка запроса списка пользователей!\n") + silent);
            QCOMPARE(modals.seen().first().title, QString("WEM"));
        } else if (extended) {
            QCOMPARE(modals.seen().size(), 2);
            const QString told = messagesSilent
                ? QStringLiteral("Ошибка синхронизации информации о пользователе!\n") + silent
                : silent;
            QVERIFY2(watch.boardTexts.contains(told), qPrintable(watch.boardTexts.join("|")));
            QVERIFY2(!watch.boardTexts.contains(QStringLiteral("Неправильный пароль!")), qPrintable(watch.boardTexts.join("|")));
            QVERIFY2(!watch.boardTexts.contains(QStringLiteral("Пользователь не найден")),
                     qPrintable(watch.boardTexts.join("|")));
            // A card is logged, then looked up: two calls that went unanswered.
            if (!messagesSilent)
                QCOMPARE(s.userEx.failCount(), byCard ? 2 : 1);
        } else {
            QCOMPARE(modals.seen().size(), 2);
            QCOMPARE(modals.seen().last().text, silent);
            QCOMPARE(modals.seen().last().title, QStringLiteral("Внимание"));
        }
        if (messagesSilent) {
            QVERIFY(server->isFault());
            if (qtDriver) {
                QVERIFY2(server->faultText().startsWith(QStringLiteral("База сообщений не отвечает.")),
                         qPrintable(server->faultText()));
            } else {
                QCOMPARE(server->faultText(), QString("База сообщений.\nОшибка выполнения запроса.\n "));
                QCOMPARE(server->stateText(), extended ? QString("virtual int DpIBPPDB::getUserId(QString)")
                                                       : QString("DpIBPPDB::isUserPasswordCorrect"));
            }
        }
        // Its connections closed, the server's workers let go.
        proxy.reset();
    }

    // The message database's server falls silent after the station attached, before the
    // login: the screen goes on while the login looks up its work place, the look-up is
    // given up after the time a server has to answer, the login ends, and the operator
    // reads why, the state line naming the look-up. The project may go meanwhile too.
    void aWorkPlaceLookUpOnASilentServerHoldsNothingUp_data()
    {
        QTest::addColumn<bool>("projectGoes");
        QTest::newRow("given up") << false;
        QTest::newRow("project closed meanwhile") << true;
    }
    void aWorkPlaceLookUpOnASilentServerHoldsNothingUp()
    {
        QFETCH(bool, projectGoes);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        DbStation s;
        QVERIFY2(s.isValid(), qPrintable(s.errorText()));
        auto proxy = std::make_unique<StallingProxy>(quint16(s.messagesDb.host().section('/', 1).toUInt()));
        QVERIFY(proxy->isListening());
        s.provider.setHost(proxy->firebirdHost());
        s.provider.open();
        QVERIFY(waitUntil([&] { return s.provider.isOpen() || !s.provider.isOnline(); }));
        QVERIFY(s.provider.isOpen());
        s.station.start();
        proxy->stall();
        ModalScript modals;
        if (!projectGoes)
            modals.answer(1);
        StallMeter meter;
        QTimer waiting;
        bool closed = false;
        // What the project's own deletion takes is the test's, not the login's.
        qint64 stallBeforeClosing = 0;
        connect(&waiting, &QTimer::timeout, this, [&] {
            if (!s.station.root || !s.station.screens->isLoginRunning())
                return;
            if (!projectGoes) {
                WemClock::advance(20);
            } else if (!closed) {
                closed = true;
                stallBeforeClosing = meter.longestMs();
                delete s.station.root;
                meter.reset();
            }
        });
        waiting.start(2);
        // Should the login wait on the server after all, the proxy goes and the test fails
        // on the stall instead of hanging.
        std::atomic_bool done{false};
        std::thread rescuer([&] {
            for (int ms = 0; ms < 5000 && !done; ms += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done)
                proxy.reset();
        });
        s.station.loginNow();
        done = true;
        rescuer.join();
        const qint64 stall = std::max(stallBeforeClosing, meter.longestMs());
        meter.stop();
        waiting.stop();
        QVERIFY2(stall < StallMeter::silentPeerBoundMs, qPrintable(QString::number(stall)));
        if (projectGoes) {
            QVERIFY(closed);
            QVERIFY(!s.station.root);
            QVERIFY(modals.seen().isEmpty());
        } else {
            QCOMPARE(s.station.user()->kind, 0);
            QVERIFY(!s.station.screens->isLoginRunning());
            QCOMPARE(modals.seen().size(), 1);
            QCOMPARE(modals.seen().first().text,
                     QStringLiteral("Ошибка запроса id рабочего места!\nБаза пользователей не отвечает. ")
                         + FbAttacher::noAnswerText(proxy->firebirdHost()));
            QCOMPARE(modals.seen().first().title, QString("WEM"));
            QVERIFY(s.provider.isFault());
            QCOMPARE(s.provider.faultText(), QString("База сообщений.\nОшибка выполнения запроса.\n "));
            QCOMPARE(s.provider.stateText(), QString("bool DpIBPPDB::requestPlaceId(const QString&, int&)"));
        }
        // Its connections closed, the server's workers let go. A journal writer that found
        // the server silent keeps its records until the program ends, retrying on the test
        // clock, so the test ends the journal as the program's end would.
        proxy.reset();
        JournalWriter::finishAll(1000);
        QVERIFY(wemtest::paceClockUntil([] { return WorkerThreads::running() == 0; },
                                        JournalWriter::retryIntervalMs, 20));
    }

    // The message database did not open: the classic login's first step, the work place,
    // finds it closed, and the operator reads which database and the engine's reason.
    void aMessageDatabaseThatDidNotOpenIsNamedWithTheReason_data()
    {
        QTest::addColumn<bool>("qtDriver");
        QTest::newRow("IBPP") << false;
        QTest::newRow("Qt's driver") << true;
    }
    void aMessageDatabaseThatDidNotOpenIsNamedWithTheReason()
    {
        QFETCH(bool, qtDriver);
        DbStation s;
        QVERIFY2(s.isValid(), qPrintable(s.errorText()));
        const QString missing = QFileInfo(s.messagesDb.path()).absolutePath() + QStringLiteral("/missing.fdb");
        MessageDbProvider &provider = qtDriver ? s.useQtDriver() : static_cast<MessageDbProvider &>(s.provider);
        auto *server = qobject_cast<IWemProcessServer *>(&provider);
        provider.setProperty("dbMessages", missing);
        ModalScript modals;
        // Over Qt's driver the provider alarms of the failed attach itself, once.
        if (qtDriver)
            modals.answer(1);
        server->open();
        QVERIFY(waitUntil([&] { return !server->isOnline() && modals.pending() == 0; }));
        QVERIFY(!server->isOpen());
        const int alarmed = modals.seen().size();
        s.station.start();
        modals.answer(1);
        s.station.loginNow();

        QCOMPARE(modals.seen().size(), alarmed + 1);
        const ModalScript::Seen box = modals.seen().last();
        const QString head =
            QStringLiteral("Ошибка запроса id рабочего места!\nБаза сообщений не открыта: ") + missing + '\n';
        QVERIFY2(box.text.startsWith(head) && box.text.mid(head.size()).contains("No such file or directory"),
                 qPrintable(QStringLiteral("box \"%1\": %2").arg(box.title, box.text)));
        QCOMPARE(box.title, QString("WEM"));
        QCOMPARE(s.station.user()->kind, 0);
        QVERIFY(!s.station.screens->isLoginRunning());
    }

    // A users' database whose file the engine may not write, as in a run folder on a
    // read-only file system, where the log cannot be written either: the login's box
    // names the database and the engine's reason.
    void aUserStoreRefusedForItsFilesRightsIsNamedWithTheReason()
    {
        if (FbTestDb::serverRun())
            QSKIP("the server opens the file, with its own rights");
        FbTestDb users({FbTestDb::userExSchema()});
        QVERIFY2(users.isValid(), qPrintable(users.errorText()));
        ReadOnlyFolder readOnly(QFileInfo(users.path()).absolutePath());
        if (!readOnly.isReadOnly())
            QSKIP(qPrintable(QStringLiteral("no read-only mount here: ") + readOnly.why()));
        DpFBUserEx refused;
        refused.setDbName(users.path());
        refused.setUserName(users.user());
        ModalScript::Seen box;
        QString why;
        QVERIFY2(loginToARefusedStore(refused, box, why), qPrintable(why));
        QVERIFY2(box.text.startsWith(QStringLiteral("Ошибка запроса списка пользователей!\nБаза пользователей не открыта: ")
                                     + users.path() + QLatin1Char('\n'))
                     && box.text.contains(QStringLiteral("no permission for read-write access")),
                 qPrintable(box.text));
        QCOMPARE(box.title, QString("WEM"));
    }

    // A users' database whose file is not there, or holds no database: the login's box,
    // titled as its others, names the database and the engine's reason.
    void aUserStoreThatDoesNotOpenIsNamedWithTheReason_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "missing" << "No such file or directory";
        QTest::newRow("damaged file") << "damaged" << "is not a valid database";
    }
    void aUserStoreThatDoesNotOpenIsNamedWithTheReason()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        FbTestDb users({FbTestDb::userExSchema()});
        QVERIFY2(users.isValid(), qPrintable(users.errorText()));
        const QString path = QFileInfo(users.path()).absolutePath() + QStringLiteral("/users-") + file + ".fdb";
        if (file == QLatin1String("damaged")) {
            QFile damaged(path);
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            QVERIFY(damaged.write(QByteArray(64 * 1024, '\x5a')) > 0);
        }
        DpFBUserEx refused;
        refused.setHost(users.host());
        refused.setDbName(path);
        refused.setUserName(users.user());
        refused.setPassword(users.password());
        ModalScript::Seen box;
        QString why;
        QVERIFY2(loginToARefusedStore(refused, box, why), qPrintable(why));
        const QString head =
            QStringLiteral("Ошибка запроса списка пользователей!\nБаза пользователей не открыта: ") + path + '\n';
        QVERIFY2(box.text.startsWith(head) && box.text.mid(head.size()).contains(reason),
                 qPrintable(QStringLiteral("box \"%1\": %2").arg(box.title, box.text)));
        QCOMPARE(box.title, QString("WEM"));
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
        // The spy takes the logger over; the log folder is the station's again after it.
        const auto logFolder = qScopeGuard([] { initClassLogger("./logs/"); });
        ClassLogSpy logs;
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
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        QVERIFY(station.screens->isLoginRunning());
        QVERIFY(modals.seen().isEmpty());
        // Past the time the store gives a server to answer.
        runClock(12);
        QTest::qWait(20);
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        QCOMPARE(modals.seen().size(), 1);
        // The operator and the log read which database did not answer, and on what server.
        const QString silentText = QStringLiteral("База пользователей не отвечает. Сервер \"127.0.0.1/%1\" не ответил за 4 с.")
                                       .arg(server.port());
        QCOMPARE(modals.seen().first().text, QStringLiteral("Ошибка запроса списка пользователей!\n") + silentText);
        QCOMPARE(modals.seen().first().title, QString("WEM"));
        QVERIFY2(logs.count(QStringLiteral("Ошибка запроса списка пользователей! ") + silentText) == 1,
                 qPrintable(logs.entries().join('\n')));
        QCOMPARE(station.user()->kind, 0);
        QVERIFY(!station.screens->isLoginRunning());
        QVERIFY(!station.screens->isActive());
    }
};

WEM_TEST_MAIN(TestLoginDb)
#include "tst_logindb.moc"
