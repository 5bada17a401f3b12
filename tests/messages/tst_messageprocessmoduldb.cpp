// The message processing on a real message database made from our schema files: the
// rules come from MESLIST and MESTAGS, and the acknowledged events land in MESSAGES.
// Runs embedded and, as messages/messageprocessmoduldb@server, through a Firebird server.

#include "tests/support/wemtest.h"

#include "providers/db/dbfaults.h"
#include "providers/db/dpfirebirddb.h"
#include "providers/db/dpibppdb.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "providers/db/stationdblogin.h"
#include "tests/messages/alarmstation.h"
#include "tests/support/fbrows.h"
#include "tests/support/clockdrive.h"
#include "tests/support/classlogspy.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QThread>

#include <functional>
#include <memory>

namespace {

using FbRows::rows;
using FbRows::run;
using wemtest::waitUntil;

// A station whose message store is one of the message-database providers on fresh
// databases.
struct DbAlarmStation
{
    FbTestDb messages{{FbTestDb::messagesSchema()}, QStringLiteral("messages.fdb")};
    FbTestDb tagArchive{{FbTestDb::tagArchiveSchema()}, QStringLiteral("tags.fdb")};
    std::unique_ptr<MessageDbProvider> provider;
    IWemProcessServer *server = nullptr;
    IWemMessageStore *store = nullptr;
    IBPP::Database mdb;
    AlarmStation station;

    explicit DbAlarmStation(const QString &kind)
    {
        if (kind == QLatin1String("DpFirebirdDB"))
            provider = std::make_unique<DpFirebirdDB>();
        else
            provider = std::make_unique<DpIBPPDB>();
        server = qobject_cast<IWemProcessServer *>(provider.get());
        store = qobject_cast<IWemMessageStore *>(provider.get());
    }
    bool isValid() const { return messages.isValid() && tagArchive.isValid(); }
    QString errorText() const { return messages.errorText() + tagArchive.errorText(); }
    bool open()
    {
        provider->setProperty("host", messages.host());
        provider->setProperty("dbMessages", messages.path());
        provider->setProperty("dbTags", tagArchive.path());
        server->open();
        if (!waitUntil([&] { return server->isOpen() || !server->isOnline(); }) || !server->isOpen())
            return false;
        mdb = messages.database();
        mdb.connect();
        station.modul.setRulesSource(WemLink(provider.get()));
        return true;
    }
    ~DbAlarmStation()
    {
        station.modul.workStop();
        server->close();
        if (!mdb.isNull() && mdb.connected())
            mdb.disconnect();
    }
};

#define OPEN_DB_STATION(s, kind)                                                            \
    DbAlarmStation s(kind);                                                                 \
    QVERIFY2(s.isValid(), qPrintable(s.errorText()));                                       \
    QVERIFY2(s.open(), qPrintable(s.server->faultText() + s.server->stateText()))

} // namespace

class TestMessageProcessModulDb : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        // The database providers take their login from the station's file.
        QVERIFY(FbTestDb::writeStationLogin());
    }
    void init() { WemClock::useTestClock(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30))); }

    void acknowledgedAlarmIsStoredAsAnEvent_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<bool>("logged");
        QTest::addColumn<QString>("who");
        QTest::newRow("operator at the station") << "DpIBPPDB" << true << "8|3";
        QTest::newRow("nobody logged in: NULL") << "DpIBPPDB" << false << "<null>|3";
        // The provider over Qt's driver keeps neither user nor place.
        QTest::newRow("over Qt's driver") << "DpFirebirdDB" << true << "<null>|<null>";
    }
    void acknowledgedAlarmIsStoredAsAnEvent()
    {
        QFETCH(QString, provider);
        QFETCH(bool, logged);
        QFETCH(QString, who);
        try {
            OPEN_DB_STATION(s, provider);
            // Rule 7: value 1, colours per state; rule 8 switched off by its flag word 0;
            // the "#" row is an operator message's pseudo-tag.
            run(s.mdb, {QStringLiteral("INSERT INTO MESLIST VALUES (7, 'Перегрев', 1, 712, 711, 722, 721, 732, 731, 0, 1)"),
                        QStringLiteral("INSERT INTO MESLIST VALUES (8, 'Выключено', 0, 0, 0, 0, 0, 0, 0, 0, 1)"),
                        QStringLiteral("INSERT INTO MESTAGS (IDTAG, IDMSG, TAGNAME, DESCR, IDPLACE) "
                                       "VALUES (40, 7, 'Silo1.T', 'Силос <1> & 2', 3)"),
                        QStringLiteral("INSERT INTO MESTAGS (IDTAG, IDMSG, TAGNAME, DESCR, IDPLACE) "
                                       "VALUES (41, 7, '#Оператор', 'текст', 3)"),
                        QStringLiteral("INSERT INTO MESTAGS (IDTAG, IDMSG, TAGNAME, DESCR, IDPLACE) "
                                       "VALUES (42, 8, 'Silo2.T', 'Силос 2', 3)")});
            AlarmStation &a = s.station;
            a.tags.addTag(QStringLiteral("Silo1.T"), IWemCurrentTag::TagInt, 1);
            a.tags.addTag(QStringLiteral("Silo2.T"), IWemCurrentTag::TagInt, 1);
            a.config.user = 5;
            a.config.place = 3;
            a.run();
            a.pass();
            QVERIFY(waitUntil([&] { return a.modul.rulesLoaded(); }));
            // Both providers read the rules off the GUI thread: they are watched from the
            // refresh after they came.
            if (a.active().isEmpty())
                a.pass();
            QCOMPARE(a.modul.messageTags().size(), 1);
            QCOMPARE(a.active().size(), 1);
            WemAlarmMessage *m = a.message();
            QCOMPARE(m->text(), QStringLiteral("Перегрев: Силос <1> & 2"));
            QCOMPARE(m->scheme()->textColorCode(), 711);
            QCOMPARE(m->scheme()->backgroundColorCode(), 712);
            QCOMPARE(a.plays, 1);
            QVERIFY(rows(s.mdb, QStringLiteral("SELECT * FROM MESSAGES")).isEmpty());

            // Another operator acknowledges (or the station is left without one).
            a.config.user = 8;
            a.config.logged = logged;
            WemClock::advance(2000);
            const QString acknowledged = WemClock::now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
            QVERIFY(a.modul.confirmMessage(m));
            // Written off the GUI thread.
            QVERIFY(wemtest::waitUntil([&] { return s.provider->isJournalIdle(); }));
            QCOMPARE(rows(s.mdb, QStringLiteral("SELECT DT, IDMSG, IDTAG, ACT, CLB, CLF, IDUSER, IDPLACE, DATA "
                                                "FROM MESSAGES")),
                     QStringList{QStringLiteral("%1|7|40|A|732|731|%2|<null>").arg(acknowledged, who)});
            // The journal reads it back under its rule and tag.
            QList<WemJournalRecord> journal;
            s.store->fillMessagesJournal(journal, QString(), WemClock::now().addSecs(-60),
                                           WemClock::now().addSecs(60), QString(), QString(), QString(), QString(),
                                           QString());
            QCOMPARE(journal.size(), 1);
            QCOMPARE(journal.first().ruleName, QStringLiteral("Перегрев"));
            QCOMPARE(journal.first().tagDescription, QStringLiteral("Силос <1> & 2"));
            QCOMPARE(journal.first().act, QStringLiteral("A"));
        } catch (const IBPP::Exception &e) {
            QFAIL(e.what());
        }
    }

    // The message database falls silent after the attach, before the rules are read: the
    // refreshes go on, each returning at once, the fault names the silent server, the rules
    // are asked for again, and once the server answers they are watched.
    void rulesOfAServerFallingSilentAreAskedAgainWithoutHoldingTheScreen_data()
    {
        QTest::addColumn<QString>("provider");
        // The provider's state line while it fails, and the title its log lines carry.
        QTest::addColumn<QString>("stateText");
        QTest::addColumn<QString>("title");
        QTest::newRow("over our Firebird layer")
            << "DpIBPPDB" << "DpIBPPDB::fillMessagesRules" << "База сообщений.";
        QTest::newRow("over Qt's driver") << "DpFirebirdDB" << "" << "База сообщений";
    }
    void rulesOfAServerFallingSilentAreAskedAgainWithoutHoldingTheScreen()
    {
        QFETCH(QString, provider);
        QFETCH(QString, stateText);
        QFETCH(QString, title);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        DbAlarmStation s(provider);
        QVERIFY2(s.isValid(), qPrintable(s.errorText()));
        auto proxy = std::make_unique<StallingProxy>(quint16(s.messages.host().section(QLatin1Char('/'), 1).toUInt()));
        QVERIFY(proxy->isListening());
        s.provider->setProperty("host", proxy->firebirdHost());
        s.provider->setProperty("dbMessages", s.messages.path());
        s.provider->setProperty("dbTags", s.tagArchive.path());
        s.server->open();
        QVERIFY(waitUntil([&] { return s.server->isOpen() || !s.server->isOnline(); }));
        QVERIFY2(s.server->isOpen(), qPrintable(s.server->faultText()));
        try {
            s.mdb = s.messages.database();
            s.mdb.connect();
            run(s.mdb, {QStringLiteral("INSERT INTO MESLIST VALUES (7, 'Перегрев', 1, 712, 711, 722, 721, 732, 731, 0, 1)"),
                        QStringLiteral("INSERT INTO MESTAGS (IDTAG, IDMSG, TAGNAME, DESCR, IDPLACE) "
                                       "VALUES (40, 7, 'Silo1.T', 'Силос 1', 3)")});
        } catch (const IBPP::Exception &e) {
            QFAIL(e.what());
        }
        AlarmStation &a = s.station;
        a.modul.setRulesSource(WemLink(s.provider.get()));
        a.tags.addTag(QStringLiteral("Silo1.T"), IWemCurrentTag::TagInt, 1);
        a.run();

        ClassLogSpy log;
        const QString server = proxy->firebirdHost();
        const QString sender = QStringLiteral("<< %1::fillMessagesRules >>").arg(provider);
        proxy->stall();
        StallMeter meter;
        // A refresh that waited for the server would hold every screen's refresh meanwhile,
        // even with the event loop turning inside it.
        qint64 longestRefreshMs = 0;
        {
            StallingProxyRescue rescue(proxy, 3000);
            // Past the longest bound of a silent server, that of the Qt driver's open.
            for (int second = 0; second < QtSqlWorker::openTimeoutMs / 1000 + 4; ++second) {
                QTest::qWait(5);
                QElapsedTimer refresh;
                refresh.start();
                a.pass();
                longestRefreshMs = qMax(longestRefreshMs, refresh.elapsed());
            }
            QTest::qWait(20);
            QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        }
        meter.stop();
        QVERIFY2(longestRefreshMs < StallMeter::silentPeerBoundMs, qPrintable(QString::number(longestRefreshMs)));
        QVERIFY(proxy);
        QVERIFY(!a.modul.rulesLoaded());
        QVERIFY(a.active().isEmpty());
        QVERIFY(s.server->isFault());
        QCOMPARE(s.server->stateText(), stateText);
        // Said once, by the store and by the message processing, not at every refresh; the
        // processing's line names the server that did not answer.
        QCOMPARE(log.count(sender), 1);
        QCOMPARE(log.count(QStringLiteral("Правила сообщений не прочитаны")), 1);
        QCOMPARE(log.count(QStringLiteral("Правила сообщений не прочитаны"), server), 1);

        proxy->resume();
        wemtest::refreshUntil([&] { return !a.active().isEmpty(); }, [&] { a.pass(); });
        QCOMPARE(a.active().size(), 1);
        QCOMPARE(a.message()->text(), QStringLiteral("Перегрев: Силос 1"));
        QVERIFY(!s.server->isFault());
        QCOMPARE(log.count(QStringLiteral("Правила сообщений прочитаны.")), 1);
        QCOMPARE(log.count(sender, DbFaults::answersAgain(title)), 1);
        a.modul.workStop();
        s.server->close();
        proxy.reset();
    }
};

WEM_TEST_MAIN(TestMessageProcessModulDb)
#include "tst_messageprocessmoduldb.moc"
