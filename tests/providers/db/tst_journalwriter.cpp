// The message journal written off the GUI thread by both message-database providers,
// through a relay to the test server that falls silent, breaks or loses an answer after
// the attach: the screen waits for nothing, and every message reaches the journal once
// and in order when the server answers again. Runs as providers/db/journalwriter@server;
// the embedded run has no server to stand behind a relay and skips those cases.

#include "tests/support/classlogspy.h"
#include "tests/support/fbrows.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/silentserver.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"
#include "tests/support/testlocale.h"
#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "messages/wemalarmmessage.h"
#include "providers/db/dpfirebirddb.h"
#include "providers/db/dpibppdb.h"
#include "providers/db/journalwriter.h"
#include "providers/db/messageschemewem.h"
#include "providers/db/wemmessagerule.h"
#include "providers/db/wemmessagetag.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTextCodec>
#include <QThread>

#include <atomic>
#include <memory>
#include <new>

using FbRows::one;
using FbRows::rows;
using FbRows::run;
using wemtest::waitUntil;

namespace {

// A message database and a tag archive, and one of the two providers on them through a
// relay to the test server.
struct Station
{
    FbTestDb messages{{FbTestDb::messagesSchema()}, QStringLiteral("messages.fdb")};
    FbTestDb tags{{FbTestDb::tagArchiveSchema()}, QStringLiteral("tags.fdb")};
    std::unique_ptr<StallingProxy> proxy;
    std::unique_ptr<MessageDbProvider> provider;
    IWemMessageStore *store = nullptr;
    IBPP::Database own;

    explicit Station(const QString &kind)
    {
        if (!messages.isValid() || !tags.isValid())
            return;
        proxy = std::make_unique<StallingProxy>(quint16(messages.host().section(QLatin1Char('/'), 1).toUInt()));
        if (kind == QLatin1String("DpIBPPDB"))
            provider = make<DpIBPPDB>();
        else
            provider = make<DpFirebirdDB>();
        store = dynamic_cast<IWemMessageStore *>(provider.get());
    }
    template <class Provider>
    std::unique_ptr<MessageDbProvider> make()
    {
        auto made = std::make_unique<Provider>();
        made->setHost(proxy->firebirdHost());
        made->setDbMessages(messages.path());
        made->setDbTags(tags.path());
        made->setDbUserName(messages.user());
        made->setDbPassword(messages.password());
        made->open();
        if (!waitUntil([&] { return made->isOpen() || !made->isOnline(); }) || !made->isOpen())
            return nullptr;
        return made;
    }
    bool isValid()
    {
        if (!provider || !store)
            return false;
        try {
            own = messages.database();
            own.connect();
        } catch (const IBPP::Exception &) {
            return false;
        }
        return true;
    }
    QString errorText() const { return messages.errorText() + tags.errorText(); }
    bool journalWritten() { return waitUntil([&] { return provider->isJournalIdle(); }); }
    // The stored messages in key order: "ACT|kind or rule|object or tag|data".
    QStringList journal()
    {
        return rows(own, QStringLiteral("SELECT M.ACT, L.NAME, T.DESCR, M.DATA FROM MESSAGES M "
                                        "JOIN MESLIST L ON L.IDMSG = M.IDMSG "
                                        "JOIN MESTAGS T ON T.IDTAG = M.IDTAG ORDER BY M.IDM"));
    }
    ~Station()
    {
        // Whatever still waits is dropped with the relay.
        if (proxy)
            proxy->resume();
        provider.reset();
        proxy.reset();
        if (!own.isNull() && own.connected())
            own.disconnect();
    }
};

// An alarm rule and its tag for the events of a case.
struct Alarm
{
    WemMessageRule rule;
    WemMessageTag tag;
    WemAlarmMessage message;

    explicit Alarm(IBPP::Database &own)
    {
        run(own, {QStringLiteral("INSERT INTO MESLIST (IDMSG, NAME, ALARM) VALUES (7, 'Авария', 1)"),
                  QStringLiteral("INSERT INTO MESTAGS (IDTAG, IDMSG, TAGNAME, DESCR) VALUES (9, 7, 'N1.Sost', "
                                 "'Нория 1')")});
        rule.setId(7);
        rule.setName(QStringLiteral("Авария"));
        tag.setId(9);
        tag.setTagName(QStringLiteral("N1.Sost"));
        tag.setDescription(QStringLiteral("Нория 1"));
        tag.setRule(&rule);
        message.setMessageTag(&tag);
        message.setTime(WemClock::now());
    }
};

void providerRows()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("DpIBPPDB") << "DpIBPPDB";
    QTest::newRow("DpFirebirdDB") << "DpFirebirdDB";
}

#define OPEN_STATION(station, kind)                                                                   \
    if (!FbTestDb::serverRun())                                                                       \
        QSKIP("only through a Firebird server");                                                      \
    Station station(kind);                                                                            \
    QVERIFY2(station.isValid(), qPrintable(station.errorText()))

// A writer of the test's own on a message database, telling its outcomes as lines:
// "failed|<data>|<driver text>", "lost|<data>|<driver text>", "written|<data>".
struct OwnWriter
{
    FbTestDb messages{{FbTestDb::messagesSchema()}, QStringLiteral("messages.fdb")};
    IBPP::Database own;
    QStringList told;
    std::unique_ptr<JournalWriter> writer;

    OwnWriter()
    {
        if (!messages.isValid())
            return;
        JournalWriter::Target target;
        target.host = messages.host();
        target.path = messages.path();
        target.user = messages.user();
        target.password = messages.password();
        target.charSet = QStringLiteral("WIN1251");
        JournalWriter::Events events;
        events.attemptFailed = [this](const JournalWriter::Entry &entry, JournalWriter::Step,
                                      const JournalWriter::Failure &failure) {
            told << QStringLiteral("failed|%1|%2").arg(entry.data, failure.driverText);
        };
        events.lost = [this](const JournalWriter::Entry &entry, JournalWriter::Step,
                             const JournalWriter::Failure &failure) {
            told << QStringLiteral("lost|%1|%2").arg(entry.data, failure.driverText);
        };
        events.written = [this](const JournalWriter::Entry &entry) { told << QStringLiteral("written|") + entry.data; };
        writer = std::make_unique<JournalWriter>(target, events);
        writer->keepAttached(false);
        try {
            own = messages.database();
            own.connect();
        } catch (const IBPP::Exception &) {
            writer.reset();
        }
    }
    bool isValid() const { return writer != nullptr; }
    // An operator's message "Пуск" on "Нория 1" with the data given.
    void write(const QString &data)
    {
        JournalWriter::Entry entry;
        entry.kind = JournalWriter::Entry::Kind::Text;
        entry.time = WemClock::now();
        entry.text = QStringLiteral("Пуск");
        entry.objectName = QStringLiteral("Нория 1");
        entry.data = data;
        writer->write(entry);
    }
    QStringList journal()
    {
        return rows(own, QStringLiteral("SELECT M.ACT, L.NAME, T.DESCR, M.DATA FROM MESSAGES M "
                                        "JOIN MESLIST L ON L.IDMSG = M.IDMSG "
                                        "JOIN MESTAGS T ON T.IDTAG = M.IDTAG ORDER BY M.IDM"));
    }
    ~OwnWriter()
    {
        writer.reset();
        if (!own.isNull() && own.connected())
            own.disconnect();
    }
};

// Moves the test clock on until the writer is done: it waits on that clock before it
// attaches again.
bool writtenAfterRetries(Station &station)
{
    return waitUntil([&] {
        WemClock::advance(1000);
        return station.provider->isJournalIdle();
    });
}

} // namespace

class TstJournalWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        FbTestDb probe({});
        QVERIFY2(probe.isValid(), qPrintable(probe.errorText()));
    }

    void init() { WemClock::useTestClock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))); }

    // The server falls silent after the attach: the operator's actions and the alarm
    // events go on without a pause of the screen, the provider shows no fault, and once
    // the server answers again every message is in the journal, in order, once.
    void messagesOfASilenceReachTheJournalInOrderOnce_data() { providerRows(); }
    void messagesOfASilenceReachTheJournalInOrderOnce()
    {
        QFETCH(QString, kind);
        OPEN_STATION(station, kind);
        Alarm alarm(station.own);
        QVERIFY(station.store->saveMessage(&alarm.message));
        station.store->saveMessageText(QStringLiteral("Пуск"), 0, 0, QStringLiteral("Нория 2"),
                                       QStringLiteral("до"), -1, -1);
        QVERIFY(station.journalWritten());

        station.proxy->stall();
        const qint64 stall = StallMeter::longestStallOf(
            [&] {
                station.store->saveMessageText(QStringLiteral("Стоп"), 0, 0, QStringLiteral("Нория 2"),
                                               QStringLiteral("во время"), -1, -1);
                alarm.message.setState(2);
                QVERIFY(station.store->saveMessage(&alarm.message));
                station.store->saveMessageText(QStringLiteral("Новый вид"), 0, 0, QStringLiteral("Нория 3"),
                                               QStringLiteral("после"), -1, -1);
                QTest::qWait(300);
            },
            [&] { station.proxy->resume(); });
        QVERIFY2(stall < StallMeter::silentPeerBoundMs, qPrintable(QString::number(stall)));
        QVERIFY(!station.provider->isJournalIdle());
        QVERIFY(!dynamic_cast<IWemProcessServer *>(station.provider.get())->isFault());

        station.proxy->resume();
        QVERIFY(station.journalWritten());
        QCOMPARE(station.journal(), (QStringList{
                                        QStringLiteral("A|Авария|Нория 1|<null>"),
                                        QStringLiteral("M|Пуск|Нория 2|до"),
                                        QStringLiteral("M|Стоп|Нория 2|во время"),
                                        QStringLiteral("A|Авария|Нория 1|<null>"),
                                        QStringLiteral("M|Новый вид|Нория 3|после"),
                                    }));
        QVERIFY(!dynamic_cast<IWemProcessServer *>(station.provider.get())->isFault());
    }

    // The link breaks while messages wait: no attempt is lost on it, the writer attaches
    // again by itself, and each message is written once.
    void aBrokenLinkCostsNoMessage_data() { providerRows(); }
    void aBrokenLinkCostsNoMessage()
    {
        QFETCH(QString, kind);
        OPEN_STATION(station, kind);
        station.store->saveMessageText(QStringLiteral("Пуск"), 0, 0, QStringLiteral("Нория 1"),
                                       QStringLiteral("первое"), -1, -1);
        QVERIFY(station.journalWritten());
        ClassLogSpy log;
        station.proxy->stall();
        station.store->saveMessageText(QStringLiteral("Пуск"), 0, 0, QStringLiteral("Нория 1"),
                                       QStringLiteral("второе"), -1, -1);
        station.store->saveMessageText(QStringLiteral("Стоп"), 0, 0, QStringLiteral("Нория 1"),
                                       QStringLiteral("третье"), -1, -1);
        QThread::msleep(200);
        station.proxy->cut();
        station.proxy->resume();
        QVERIFY(writtenAfterRetries(station));
        QCOMPARE(station.journal(), (QStringList{QStringLiteral("M|Пуск|Нория 1|первое"),
                                                 QStringLiteral("M|Пуск|Нория 1|второе"),
                                                 QStringLiteral("M|Стоп|Нория 1|третье")}));
        QCOMPARE(log.count(QStringLiteral("Сообщение не сохранено.")), 0);
    }

    // The link breaks after the row was sent: when the commit reached the server (its
    // answer lost), the row is there and is not written again; when it did not, the row
    // is written once more. The server holds the commit in a trigger until the relay
    // holds back its answers.
    void aMessageIsWrittenAgainOnlyWhenItsCommitWasNotMade_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("commitReachesTheServer");
        QTest::newRow("DpIBPPDB, committed") << "DpIBPPDB" << true;
        QTest::newRow("DpIBPPDB, not committed") << "DpIBPPDB" << false;
        QTest::newRow("DpFirebirdDB, committed") << "DpFirebirdDB" << true;
        QTest::newRow("DpFirebirdDB, not committed") << "DpFirebirdDB" << false;
    }
    void aMessageIsWrittenAgainOnlyWhenItsCommitWasNotMade()
    {
        QFETCH(QString, kind);
        QFETCH(bool, commitReachesTheServer);
        OPEN_STATION(station, kind);
        Alarm alarm(station.own);
        try {
            // Sequences, not rows: the commit's own reads must meet no uncommitted row.
            run(station.own,
                {QStringLiteral("CREATE SEQUENCE COMMIT_CAME"), QStringLiteral("CREATE SEQUENCE GATE_OPEN"),
                 QStringLiteral("CREATE TRIGGER MARK_ROW FOR MESSAGES AFTER INSERT AS BEGIN "
                                "RDB$SET_CONTEXT('USER_TRANSACTION', 'ROW', '1'); END"),
                 // Tells that the commit has come, and holds it until the test opens the gate.
                 QStringLiteral("CREATE TRIGGER HOLD_COMMIT ON TRANSACTION COMMIT AS "
                                "DECLARE n BIGINT; BEGIN "
                                "IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'ROW') = '1') THEN BEGIN "
                                "n = GEN_ID(COMMIT_CAME, 1); "
                                "WHILE (GEN_ID(GATE_OPEN, 0) = 0) DO n = n + 1; "
                                "END END")});
        }
        FB_CATCH_DRIVER
        ClassLogSpy log;
        if (!commitReachesTheServer)
            station.proxy->holdAnswers();
        QVERIFY(station.store->saveMessage(&alarm.message));
        if (commitReachesTheServer) {
            QVERIFY(waitUntil([&] {
                return one(station.own, QStringLiteral("SELECT GEN_ID(COMMIT_CAME, 0) FROM RDB$DATABASE")) == "1";
            }));
            station.proxy->holdAnswers();
            one(station.own, QStringLiteral("SELECT GEN_ID(GATE_OPEN, 1) FROM RDB$DATABASE"));
            QVERIFY(waitUntil(
                [&] { return one(station.own, QStringLiteral("SELECT COUNT(*) FROM MESSAGES")) == "1"; }));
        } else {
            // The row's insert has reached the server; its answer, and so the commit, waits.
            QThread::msleep(300);
            one(station.own, QStringLiteral("SELECT GEN_ID(GATE_OPEN, 1) FROM RDB$DATABASE"));
        }
        station.proxy->cut();
        station.proxy->resume();
        QVERIFY(writtenAfterRetries(station));
        QCOMPARE(station.journal(), QStringList{QStringLiteral("A|Авария|Нория 1|<null>")});
        QCOMPARE(log.count(QStringLiteral("Сообщение не сохранено.")), 0);
    }

    // A worker that throws (memory ran out, say) loses no message silently and holds up
    // the journal no longer: the entry first in line counts one attempt failed, and is
    // written at the next; one that throws at every attempt is lost once its attempts are
    // used up, and the entry behind it is written. The writer then comes to rest.
    void aWorkerThatThrowsCostsItsEntryOneAttempt_data()
    {
        QTest::addColumn<int>("throws"); // attempts at the first entry that throw
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QStringList>("journal");
        const QString failed = QStringLiteral("failed|первое|не хватило памяти");
        QTest::newRow("one attempt") << 1
                                     << QStringList{failed, QStringLiteral("written|первое"),
                                                    QStringLiteral("written|второе")}
                                     << QStringList{QStringLiteral("M|Пуск|Нория 1|первое"),
                                                    QStringLiteral("M|Пуск|Нория 1|второе")};
        QTest::newRow("every attempt") << 1000
                                       << QStringList{failed, failed, failed,
                                                      QStringLiteral("lost|первое|не хватило памяти"),
                                                      QStringLiteral("written|второе")}
                                       << QStringList{QStringLiteral("M|Пуск|Нория 1|второе")};
    }
    void aWorkerThatThrowsCostsItsEntryOneAttempt()
    {
        QFETCH(int, throws);
        QFETCH(QStringList, told);
        QFETCH(QStringList, journal);
        OwnWriter own;
        QVERIFY2(own.isValid(), qPrintable(own.messages.errorText()));
        auto thrown = std::make_shared<std::atomic_int>(0);
        own.writer->setBeforeAttempt([thrown, throws](const JournalWriter::Entry &entry) {
            if (entry.data == QStringLiteral("первое") && thrown->fetch_add(1) < throws)
                throw std::bad_alloc();
        });
        own.write(QStringLiteral("первое"));
        own.write(QStringLiteral("второе"));
        // At rest within a second or two; a worker that never ends holds it for ever.
        QVERIFY(waitUntil([&] { return own.writer->isIdle(); }, 60000));
        QCOMPARE(own.told, told);
        QCOMPARE(own.journal(), journal);
    }

    // At the end of the program the messages the silent server never took are told in
    // the log and on standard error with their texts, after a bounded wait.
    void unwrittenMessagesAreToldAtTheEnd()
    {
        OPEN_STATION(station, QStringLiteral("DpIBPPDB"));
        station.proxy->stall();
        station.store->saveMessageText(QStringLiteral("Выход из системы"), 0, 0, QStringLiteral("Оператор"),
                                       QStringLiteral("смена"), 3, -1);
        ClassLogSpy log;
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(JournalWriter::finishAll(300), 1);
        QVERIFY(waited.elapsed() < 2000);
        QCOMPARE(log.count(QStringLiteral("Сообщение не записано в журнал"),
                           QStringLiteral("Правило: Выход из системы\nТег: Оператор\nДанные: смена")),
                 1);
    }

    // Standard error is the terminal's: what is unwritten goes there in the encoding of
    // the locale the program runs in, whatever the log's; a child program runs in a real
    // locale of each encoding. Without a server: the writer's worker waits on a silent one,
    // holding the message.
    void unwrittenMessagesReachStandardErrorInTheLocalesEncoding_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("UTF-8") << QStringLiteral("C.UTF-8") << QByteArray("UTF-8");
        QTest::newRow("KOI8-R") << QStringLiteral("ru_RU.KOI8-R") << QByteArray("KOI8-R");
        QTest::newRow("CP1251") << QStringLiteral("ru_RU.CP1251") << QByteArray("windows-1251");
    }
    void unwrittenMessagesReachStandardErrorInTheLocalesEncoding()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, encoding);
        QProcessEnvironment environment;
        QString why;
        if (!wemtest::localeEnvironment(locale, &environment, &why))
            QSKIP(qPrintable(why));
        QTextCodec *terminal = QTextCodec::codecForName(encoding);
        QVERIFY(terminal);
        SilentServer silent;
        QVERIFY(silent.isListening());
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(TERMINALLINES_BINARY),
                    {QStringLiteral("journal"), QStringLiteral("127.0.0.1/%1").arg(silent.port())});
        QVERIFY(child.waitForStarted());
        QVERIFY(waitUntil([&] { return silent.connectionCount() > 0; }, 5000));

        child.write("tell\n");
        const bool ended = child.waitForFinished(30000);
        if (!ended)
            child.kill();
        QVERIFY(ended);
        const QByteArray written = child.readAllStandardError();
        const int told = QString::fromLatin1(child.readAllStandardOutput()).remove(QStringLiteral("told")).toInt();
        QCOMPARE(told, 1);
        const QString expected = QStringLiteral("Сообщение не записано в журнал: база сообщений не ответила до конца "
                                                "работы.\nВремя: 04.03.2026 05:06:07\nПравило: Выход из системы\n"
                                                "Тег: Оператор\nДанные: смена\n");
        QCOMPARE(written, terminal->fromUnicode(expected));
    }
};

WEM_TEST_MAIN(TstJournalWriter)
#include "tst_journalwriter.moc"
