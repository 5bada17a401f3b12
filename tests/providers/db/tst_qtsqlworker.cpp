// The worker that runs a provider's Qt SQL work off the GUI thread: the work runs on
// threads of its own, which leave no connection behind; a connection that cannot be made
// is told; a server that keeps silent is given up after the time a server has to answer,
// and work asked for while its thread still waits fails at once; work is answered in the
// order asked, and forgotten when the worker is switched off; a caller that waits takes no
// click meanwhile, and the click comes after. Runs embedded and, as
// providers/db/qtsqlworker@server, through a Firebird server.

#include "tests/support/fbtestdb.h"
#include "tests/support/forkedstep.h"
#include "tests/support/platformclick.h"
#include "tests/support/clockdrive.h"
#include "tests/support/silentserver.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"
#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "core/workerthreads.h"
#include "providers/db/fbattacher.h"
#include "providers/db/fbdetach.h"
#include "providers/db/qtsqlworker.h"

#include <QSqlDatabase>
#include <QSemaphore>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

using wemtest::waitUntil;

QtSqlWorker::Target targetOf(const FbTestDb &db)
{
    return QtSqlWorker::Target{QStringLiteral("QIBASE"), db.host(), db.path(), db.user(), db.password()};
}

// Where a piece of work ran, and under which connection.
struct Seen
{
    QThread *thread = nullptr;
    QString connection;
};

// A value whose copies fail as a memory request refused once it is armed. The worker copies
// a work's reply after the work: a reply of one fails there, outside the work, as the
// worker's thread does when memory runs out at that moment.
struct CopyRefused
{
    std::atomic_bool *armed = nullptr;

    CopyRefused() = default;
    explicit CopyRefused(std::atomic_bool *arm) : armed(arm) {}
    CopyRefused(const CopyRefused &other) : armed(other.armed)
    {
        if (armed && *armed)
            throw std::bad_alloc();
    }
    CopyRefused &operator=(const CopyRefused &) = default;
};

} // namespace

// Small and movable: a QVariant holds it in place and copies it with its own copy.
Q_DECLARE_TYPEINFO(CopyRefused, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(CopyRefused)

class TstQtSqlWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WEM_FB_INIT_TEST_CASE(); }
    void init() { WemClock::useTestClock(); }

    void workRunsOnAThreadOfItsOwnAndLeavesNoConnection()
    {
        FbTestDb db({FbTestDb::messagesSchema()});
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        QtSqlWorker worker(nullptr, QStringLiteral("TEST"));
        worker.switchOn(targetOf(db));
        auto seen = std::make_shared<Seen>();
        const QtSqlWorker::Reply reply = worker.runAndWait([seen](QtSqlWorker::Session &session) {
            seen->thread = QThread::currentThread();
            seen->connection = session.database().connectionName();
            QSqlQuery query(session.database());
            if (!session.run(query, QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE WHERE 1 = ?"), {1})
                || !session.next(query))
                return QVariant();
            return query.value(0);
        });
        QCOMPARE(int(reply.outcome), int(QtSqlWorker::Outcome::Ran));
        QCOMPARE(reply.value.toInt(), 1);
        QVERIFY(reply.lostLink.isEmpty());
        QVERIFY(seen->thread);
        QVERIFY(seen->thread != QThread::currentThread());
        QVERIFY2(seen->connection.startsWith(QStringLiteral("TEST.")), qPrintable(seen->connection));
        QVERIFY(!worker.isBusy());
        QVERIFY(WorkerThreads::waitForAll(10000));
        QVERIFY(!QSqlDatabase::contains(seen->connection));
    }

    void aConnectionThatCannotBeMadeIsTold_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("pathExists");
        QTest::addColumn<int>("outcome");
        QTest::newRow("driver missing") << "QNOSUCHDRIVER" << true << int(QtSqlWorker::Outcome::NoDriver);
        QTest::newRow("no such database") << "QIBASE" << false << int(QtSqlWorker::Outcome::NotOpened);
    }
    void aConnectionThatCannotBeMadeIsTold()
    {
        QFETCH(QString, driver);
        QFETCH(bool, pathExists);
        QFETCH(int, outcome);
        FbTestDb db({FbTestDb::messagesSchema()});
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        QtSqlWorker::Target target = targetOf(db);
        target.driver = driver;
        if (!pathExists)
            target.path += QStringLiteral(".missing");
        QtSqlWorker worker(nullptr, QStringLiteral("TEST"));
        worker.switchOn(target);
        auto ran = std::make_shared<bool>(false);
        const QtSqlWorker::Reply reply = worker.runAndWait([ran](QtSqlWorker::Session &) {
            *ran = true;
            return QVariant(true);
        });
        QCOMPARE(int(reply.outcome), outcome);
        QVERIFY(!*ran);
        QCOMPARE(reply.error.isEmpty(), pathExists);
        // Nothing keeps the next batch from trying again.
        QVERIFY(!worker.isBusy());
        QVERIFY(!worker.isUnanswered());
        QVERIFY(WorkerThreads::waitForAll(10000));
    }

    void aSilentServerIsGivenUpAndCostsOneThread()
    {
        auto server = std::make_unique<SilentServer>();
        QVERIFY(server->isListening());
        QtSqlWorker worker(nullptr, QStringLiteral("SILENT"));
        worker.switchOn(QtSqlWorker::Target{QStringLiteral("QIBASE"),
                                            QStringLiteral("127.0.0.1/%1").arg(server->port()),
                                            QStringLiteral("silent.fdb"), QStringLiteral("u"), QStringLiteral("p")});
        QList<QtSqlWorker::Reply> replies;
        const auto answer = [&](const QtSqlWorker::Reply &reply) { replies << reply; };
        const QtSqlWorker::Work work = [](QtSqlWorker::Session &) { return QVariant(true); };
        StallMeter meter;
        QVERIFY(worker.run(&worker, work, answer));
        QVERIFY(waitUntil([&] { return server->connectionCount() == 1; }));
        QVERIFY(replies.isEmpty());
        QVERIFY(worker.isBusy());
        WemClock::advance(QtSqlWorker::openTimeoutMs);
        QCOMPARE(replies.size(), 1);
        QCOMPARE(int(replies.first().outcome), int(QtSqlWorker::Outcome::NotAnswered));
        QVERIFY2(replies.first().error.contains(QStringLiteral("не ответил")), qPrintable(replies.first().error));
        QVERIFY(worker.isUnanswered());
        QVERIFY(!worker.isBusy());
        // Asked while the thread given up on still waits: refused at once, without a second
        // connection to the silent server.
        QVERIFY(worker.run(&worker, work, answer));
        QCOMPARE(replies.size(), 2);
        QCOMPARE(int(replies.last().outcome), int(QtSqlWorker::Outcome::NotAnswered));
        QCOMPARE(replies.last().error, QtSqlWorker::previousNotAnsweredText());
        QTest::qWait(50);
        QCOMPARE(server->connectionCount(), 1);
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        // The server gone, its thread lets go.
        server.reset();
        QVERIFY(WorkerThreads::waitForAll(10000));
        QCOMPARE(replies.size(), 2);
    }

    // A server the direct attach reaches, the Qt driver's open reaches too: one that
    // answers the handshake late but within the attach's connect timeout, and one behind a
    // link of a second's round trip for every exchange. A silent one is given up by both,
    // each at its own bound, and never before the attach's connect timeout by the driver's
    // open. The clock moves only while the link holds an answer, so the rows take the link's
    // delays and nothing of the machine's load.
    void aServerTheDirectAttachReachesTheQtDriverReachesToo_data()
    {
        QTest::addColumn<bool>("qtDriver");
        QTest::addColumn<int>("handshakeMs"); // -1: a server that never answers
        QTest::addColumn<int>("roundTripMs");
        for (const bool qtDriver : {false, true}) {
            const char *path = qtDriver ? "Qt driver" : "direct attach";
            QTest::addRow("%s, handshake answered after 4.5 s", path) << qtDriver << 4500 << 0;
            QTest::addRow("%s, 1 s round trip", path) << qtDriver << 1000 << 1000;
            QTest::addRow("%s, silent server", path) << qtDriver << -1 << 0;
        }
    }
    void aServerTheDirectAttachReachesTheQtDriverReachesToo()
    {
        QFETCH(bool, qtDriver);
        QFETCH(int, handshakeMs);
        QFETCH(int, roundTripMs);

        std::unique_ptr<FbTestDb> db;
        std::unique_ptr<StallingProxy> proxy;
        std::unique_ptr<SilentServer> silent;
        QString host;
        QString path = QStringLiteral("silent.fdb");
        QString user = QStringLiteral("u");
        QString password = QStringLiteral("p");
        if (handshakeMs < 0) {
            silent = std::make_unique<SilentServer>();
            QVERIFY(silent->isListening());
            host = QStringLiteral("127.0.0.1/%1").arg(silent->port());
        } else {
            if (!FbTestDb::serverRun())
                QSKIP("only through a Firebird server");
            db = std::make_unique<FbTestDb>(QStringList{});
            QVERIFY2(db->isValid(), qPrintable(db->errorText()));
            proxy = std::make_unique<StallingProxy>(quint16(db->host().section(QLatin1Char('/'), 1).toUInt()));
            QVERIFY(proxy->isListening());
            proxy->slowFirstAnswer(handshakeMs);
            proxy->slowAnswers(roundTripMs);
            host = proxy->firebirdHost();
            path = db->path();
            user = db->user();
            password = db->password();
        }

        // What each path came to: reached, or told that the server did not answer.
        QList<FbAttacher::Outcome> outcomes;
        QList<QtSqlWorker::Reply> replies;
        FbAttacher attacher(nullptr, [] {}, [&](FbAttacher::Outcome &outcome) {
            outcomes << outcome;
            if (outcome.connected)
                releaseAttachment(std::exchange(outcome.database, IBPP::Database()), outcome.path,
                                  QStringLiteral("test"));
        });
        QtSqlWorker worker(nullptr, QStringLiteral("LINK"));
        const qint64 start = WemClock::elapsedMs();
        if (qtDriver) {
            worker.switchOn(QtSqlWorker::Target{QStringLiteral("QIBASE"), host, path, user, password});
            QVERIFY(worker.run(
                &worker,
                [](QtSqlWorker::Session &session) {
                    QSqlQuery query(session.database());
                    if (!session.run(query, QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE")) || !session.next(query))
                        return QVariant();
                    return query.value(0);
                },
                [&](const QtSqlWorker::Reply &reply) { replies << reply; }));
        } else {
            attacher.switchOn();
            QVERIFY(attacher.start(1, IBPP::Database(host, path, user, password)));
        }
        const auto reached = [&] {
            for (const FbAttacher::Outcome &outcome : qAsConst(outcomes))
                if (outcome.connected)
                    return true;
            return !replies.isEmpty() && replies.first().outcome == QtSqlWorker::Outcome::Ran;
        };
        const auto told = [&] {
            return qtDriver ? !replies.isEmpty() && replies.first().outcome != QtSqlWorker::Outcome::Ran
                            : !outcomes.isEmpty() && outcomes.first().timedOut;
        };
        const auto error = [&] {
            return qtDriver ? (replies.isEmpty() ? QString() : replies.first().error)
                            : (outcomes.isEmpty() ? QString() : outcomes.last().error);
        };

        if (silent) {
            QVERIFY(waitUntil([&] { return silent->connectionCount() == 1; }));
            const int boundMs = qtDriver ? QtSqlWorker::openTimeoutMs : FbAttacher::connectTimeoutMs;
            // The driver's open gives up on no server that the direct attach still waits for.
            if (qtDriver)
                QVERIFY2(boundMs > IBPP::Database::connectTimeoutSeconds * 1000, qPrintable(QString::number(boundMs)));
            // Told at its bound, not before.
            WemClock::advance(boundMs - 1);
            QCoreApplication::processEvents();
            QVERIFY2(!told(), qPrintable(error()));
            WemClock::advance(1);
            QCoreApplication::processEvents();
            QVERIFY(told());
            QCOMPARE(error(), FbAttacher::noAnswerText(host, boundMs));
            QVERIFY(qtDriver ? worker.isUnanswered() : !attacher.isBusy());
            worker.switchOff();
            attacher.switchOff();
            silent.reset();
            QVERIFY(WorkerThreads::waitForAll(10000));
            return;
        }

        const auto linkStands = [&] { return !proxy->holdsAnswerAhead(); };
        // The direct attach may be told as timed out first and be taken late; the driver's
        // open has one answer.
        const auto over = [&] {
            return reached() || !replies.isEmpty() || (!outcomes.isEmpty() && !outcomes.last().timedOut);
        };
        QVERIFY2(wemtest::advanceUntilHeld(over, linkStands, 60000, 10, 30000),
                 qPrintable(QStringLiteral("nothing after %1 ms of the link").arg(WemClock::elapsedMs() - start)));
        QVERIFY2(reached(), qPrintable(QStringLiteral("%1 after %2 ms of the link, %3 exchanges")
                                           .arg(error())
                                           .arg(WemClock::elapsedMs() - start)
                                           .arg(proxy->callsHeld())));
        if (qtDriver)
            QCOMPARE(replies.first().value.toInt(), 1);
        worker.switchOff();
        attacher.switchOff();
        // The detaches go over the link too.
        QVERIFY(wemtest::advanceUntilHeld([] { return WorkerThreads::running() == 0; }, linkStands, 60000, 10, 30000));
        proxy.reset();
    }

    // A batch held silent after its open (a connection the server keeps and never answers
    // on) is given up, and work asked for meanwhile is refused; once its thread has heard
    // nothing for the time after which FbAttacher forgets an attach, it is forgotten and
    // work runs again on a connection of its own. Its late answer is dropped.
    void aBatchThatNeverReturnsIsForgotten()
    {
        FbTestDb db({FbTestDb::messagesSchema()});
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        QtSqlWorker worker(nullptr, QStringLiteral("HELD"));
        worker.switchOn(targetOf(db));
        auto reached = std::make_shared<QSemaphore>();
        auto release = std::make_shared<QSemaphore>();
        QList<QtSqlWorker::Reply> replies;
        const auto answer = [&](const QtSqlWorker::Reply &reply) { replies << reply; };
        QVERIFY(worker.run(&worker,
                           [reached, release](QtSqlWorker::Session &) {
                               reached->release();
                               release->acquire();
                               return QVariant(QStringLiteral("late"));
                           },
                           answer));
        QVERIFY(reached->tryAcquire(1, 30000));
        WemClock::advance(FbAttacher::connectTimeoutMs);
        QCOMPARE(replies.size(), 1);
        QCOMPARE(int(replies.first().outcome), int(QtSqlWorker::Outcome::NotAnswered));
        const QtSqlWorker::Work quick = [](QtSqlWorker::Session &session) {
            QSqlQuery query(session.database());
            if (!session.run(query, QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE")) || !session.next(query))
                return QVariant();
            return query.value(0);
        };
        WemClock::advance(FbAttacher::forgetAfterMs - FbAttacher::connectTimeoutMs - 1000);
        QVERIFY(worker.run(&worker, quick, answer));
        QCOMPARE(replies.size(), 2);
        QCOMPARE(replies.last().error, QtSqlWorker::previousNotAnsweredText());
        WemClock::advance(1000);
        const QtSqlWorker::Reply reply = worker.runAndWait(quick);
        QCOMPARE(int(reply.outcome), int(QtSqlWorker::Outcome::Ran));
        QCOMPARE(reply.value.toInt(), 1);
        QVERIFY(!worker.isUnanswered());
        release->release();
        QVERIFY(WorkerThreads::waitForAll(30000));
        QCoreApplication::processEvents();
        QCOMPARE(replies.size(), 2);
    }

    // The wait takes no user input: a click must not start what the caller is in the middle
    // of. It is handled once the wait has ended, not left for whatever wakes the loop next.
    void aClickDuringTheWaitIsHandledAfterIt()
    {
        auto silent = std::make_unique<SilentServer>();
        QVERIFY(silent->isListening());
        const QString silentHost = QStringLiteral("127.0.0.1/%1").arg(silent->port());
        QtSqlWorker worker(nullptr, QStringLiteral("CLICK"));
        worker.switchOn(QtSqlWorker::Target{QStringLiteral("QIBASE"), silentHost, QStringLiteral("silent.fdb"),
                                            QStringLiteral("u"), QStringLiteral("p")});
        wemtest::ScreenWithAButton operatorScreen;
        // Once the server holds the work: the click, a few turns of the loop, then the time-out.
        operatorScreen.clickThenRunTheClock([&] { return silent->connectionCount() > 0; });
        const QtSqlWorker::Reply reply = worker.runAndWait([](QtSqlWorker::Session &) { return QVariant(true); });
        operatorScreen.stop();
        QCOMPARE(int(reply.outcome), int(QtSqlWorker::Outcome::NotAnswered));
        QVERIFY(operatorScreen.turns > 10);
        QCOMPARE(operatorScreen.clicksWhileWaiting, 0);
        QCoreApplication::processEvents();
        QCOMPARE(operatorScreen.clicks, 1);
        worker.switchOff();
        silent.reset();
        QVERIFY(WorkerThreads::waitForAll(10000));
    }

    void workIsAnsweredInTheOrderAskedAndForgottenAtASwitchOff()
    {
        FbTestDb db({FbTestDb::messagesSchema()});
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        QtSqlWorker worker(nullptr, QStringLiteral("TEST"));
        QStringList answers;
        const auto ask = [&](const QString &text, int sleepMs = 0) {
            return worker.run(
                &worker,
                [text, sleepMs](QtSqlWorker::Session &) {
                    QThread::msleep(sleepMs);
                    return QVariant(text);
                },
                [&](const QtSqlWorker::Reply &reply) { answers << reply.value.toString(); });
        };
        // Switched off, it asks nothing.
        QVERIFY(!ask(QStringLiteral("off")));
        worker.switchOn(targetOf(db));
        // The first batch runs while the other two wait; they go together afterwards.
        QVERIFY(ask(QStringLiteral("1"), 100));
        QVERIFY(ask(QStringLiteral("2")));
        QVERIFY(ask(QStringLiteral("3")));
        QVERIFY(waitUntil([&] { return answers.size() == 3; }));
        QCOMPARE(answers, (QStringList{"1", "2", "3"}));

        QVERIFY(ask(QStringLiteral("late"), 100));
        worker.switchOff();
        QVERIFY(WorkerThreads::waitForAll(10000));
        QCoreApplication::processEvents();
        QCOMPARE(answers.size(), 3);

        // A caller waiting for its reply hears that it was forgotten.
        worker.switchOn(targetOf(db));
        QTimer::singleShot(20, &worker, [&] { worker.switchOff(); });
        const QtSqlWorker::Reply reply = worker.runAndWait([](QtSqlWorker::Session &) {
            QThread::msleep(300);
            return QVariant(true);
        });
        QCOMPARE(int(reply.outcome), int(QtSqlWorker::Outcome::Forgotten));
        QVERIFY(WorkerThreads::waitForAll(10000));
    }

    // Work that fails for itself (memory run out above all), in the work or in its thread
    // around it, is answered as Failed with why, not as a server fallen silent: the work
    // before it keeps its answer, the work after it in the batch runs when only the work
    // failed, the batch's connection goes, and the next work runs at once.
    void aWorkThatFailsForItselfIsAnsweredWhy_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("nextRuns");
        QTest::newRow("in the work: memory") << 0 << QStringLiteral("не хватило памяти") << true;
        QTest::newRow("in the work: a standard exception")
            << 1 << QStringLiteral("буфер строк переполнен") << true;
        QTest::newRow("around the work: memory, as its reply is kept")
            << 2 << QStringLiteral("не хватило памяти") << false;
    }
    void aWorkThatFailsForItselfIsAnsweredWhy()
    {
        QFETCH(int, kind);
        QFETCH(QString, error);
        QFETCH(bool, nextRuns);
        FbTestDb db({FbTestDb::messagesSchema()});
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        QtSqlWorker worker(nullptr, QStringLiteral("TEST"));
        worker.switchOn(targetOf(db));
        QList<QtSqlWorker::Reply> replies;
        const auto answer = [&](const QtSqlWorker::Reply &reply) { replies << reply; };
        // The first batch holds the worker while the other three are asked: they go together.
        auto release = std::make_shared<QSemaphore>();
        QVERIFY(worker.run(
            &worker,
            [release](QtSqlWorker::Session &) {
                release->acquire();
                return QVariant(1);
            },
            answer));
        auto seen = std::make_shared<Seen>();
        QVERIFY(worker.run(
            &worker,
            [seen](QtSqlWorker::Session &session) {
                seen->connection = session.database().connectionName();
                return QVariant(2);
            },
            answer));
        auto armed = std::make_shared<std::atomic_bool>(false);
        QVERIFY(worker.run(
            &worker,
            [kind, armed](QtSqlWorker::Session &) {
                if (kind == 0)
                    throw std::bad_alloc();
                if (kind == 1)
                    throw std::runtime_error("буфер строк переполнен");
                QVariant value = QVariant::fromValue(CopyRefused(armed.get()));
                *armed = true;
                return value;
            },
            answer));
        QVERIFY(worker.run(
            &worker, [](QtSqlWorker::Session &) { return QVariant(4); }, answer));
        release->release();
        // The clock stands: what comes is the worker's answer, not a timeout's.
        QVERIFY(waitUntil([&] { return replies.size() == 4; }));
        QCOMPARE(int(replies.at(0).outcome), int(QtSqlWorker::Outcome::Ran));
        QCOMPARE(replies.at(0).value.toInt(), 1);
        QCOMPARE(int(replies.at(1).outcome), int(QtSqlWorker::Outcome::Ran));
        QCOMPARE(replies.at(1).value.toInt(), 2);
        QCOMPARE(int(replies.at(2).outcome), int(QtSqlWorker::Outcome::Failed));
        QCOMPARE(replies.at(2).error, error);
        QVERIFY(!replies.at(2).value.isValid());
        if (nextRuns) {
            QCOMPARE(int(replies.at(3).outcome), int(QtSqlWorker::Outcome::Ran));
            QCOMPARE(replies.at(3).value.toInt(), 4);
        } else {
            QCOMPARE(int(replies.at(3).outcome), int(QtSqlWorker::Outcome::Failed));
            QCOMPARE(replies.at(3).error, error);
        }
        QVERIFY(!worker.isBusy());
        QVERIFY(!worker.isUnanswered());
        const QtSqlWorker::Reply next = worker.runAndWait([](QtSqlWorker::Session &) { return QVariant(5); });
        QCOMPARE(int(next.outcome), int(QtSqlWorker::Outcome::Ran));
        QCOMPARE(next.value.toInt(), 5);
        QVERIFY(WorkerThreads::waitForAll(10000));
        QVERIFY(!QSqlDatabase::contains(seen->connection));
    }

    // A work that reads more rows than the worker's memory holds is answered as Failed for
    // want of memory, the worker taking the next work. The rows come from a child whose
    // memory ends some tens of megabytes above the test's.
    void aWorkThatRunsOutOfMemoryIsAnsweredSo()
    {
        FbTestDb db({FbTestDb::messagesSchema()});
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        QtSqlWorker worker(nullptr, QStringLiteral("TEST"));
        QVERIFY(WorkerThreads::waitForAll(30000));
        const ForkedStep child = ForkedStep::run(
            [&] {
                worker.switchOn(targetOf(db));
                const QtSqlWorker::Reply reply = worker.runAndWait([](QtSqlWorker::Session &session) {
                    QSqlQuery query(session.database());
                    // Ten thousand rows of 8000 characters (in UTF-8 as the driver reads them, no
                    // more fit a column): 160 MB as texts.
                    if (!session.run(query, QStringLiteral("WITH RECURSIVE D (N) AS (SELECT 0 FROM RDB$DATABASE "
                                                           "UNION ALL SELECT N + 1 FROM D WHERE N < 99) "
                                                           "SELECT LPAD('', 8000, 'x') FROM D A CROSS JOIN D B")))
                        return QVariant(QStringLiteral("not run"));
                    // After the query: the rows go first as the work fails.
                    QStringList rows;
                    while (session.next(query))
                        rows << query.value(0).toString();
                    return QVariant(rows.size());
                });
                const QtSqlWorker::Reply next = worker.runAndWait([](QtSqlWorker::Session &) { return QVariant(1); });
                return QStringLiteral("%1 %2 %3 %4")
                    .arg(int(reply.outcome))
                    .arg(reply.error, reply.value.toString())
                    .arg(int(next.outcome))
                    .toUtf8();
            },
            180000, qint64(64) << 20);
        QVERIFY2(child.returned(), qPrintable(child.description()));
        QCOMPARE(QString::fromUtf8(child.output()), QStringLiteral("%1 не хватило памяти  %2")
                                                       .arg(int(QtSqlWorker::Outcome::Failed))
                                                       .arg(int(QtSqlWorker::Outcome::Ran)));
    }
};

WEM_TEST_MAIN(TstQtSqlWorker)
#include "tst_qtsqlworker.moc"
