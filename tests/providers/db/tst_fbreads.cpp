// The screens' reads off the GUI thread: a server that leaves them unanswered is known as
// such until a read of it is answered again, or the reads are switched off; a read that
// marks its progress, given up only once its server falls silent or its query passes the
// read bound on a server that works, told apart; and a caller that waits for its read with
// the event loop turning.

#include "tests/support/fbtestdb.h"
#include "tests/support/platformclick.h"
#include "tests/support/clockdrive.h"
#include "tests/support/silentserver.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"
#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "core/workerthreads.h"
#include "providers/db/fbattacher.h"
#include "providers/db/fbreads.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// One read of the first value of a select; answers land in `answers` as "ok" or "failed".
bool readOne(FbReads &reads, QObject *context, QStringList &answers)
{
    return reads.read(QStringLiteral("one"), context,
                      [](IBPP::Database &) { return QVariant(1); },
                      [&answers](bool ok, const QVariant &, const QString &) {
                          answers << (ok ? QStringLiteral("ok") : QStringLiteral("failed"));
                      });
}

} // namespace

class TstFbReads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WEM_FB_INIT_TEST_CASE(); }

    void aServerLeavingTheReadsUnansweredIsKnownUntilOneIsAnswered_data()
    {
        QTest::addColumn<bool>("switchedOff");
        QTest::newRow("answered again") << false;
        QTest::newRow("switched off") << true;
    }
    void aServerLeavingTheReadsUnansweredIsKnownUntilOneIsAnswered()
    {
        QFETCH(bool, switchedOff);
        FbTestDb db({});
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        auto silent = std::make_unique<SilentServer>();
        QVERIFY(silent->isListening());
        // The reads attach to the silent server first, to the test's database once it has gone.
        const QString silentHost = QStringLiteral("127.0.0.1/%1").arg(silent->port());
        bool serverGone = false;
        QObject context;
        FbReads reads(nullptr, [&] {
            return serverGone ? db.database() : IBPP::Database(silentHost, QStringLiteral("silent.fdb"), QString(), QString());
        });
        reads.switchOn();
        QVERIFY(!reads.isUnanswered());
        QStringList answers;
        QVERIFY(readOne(reads, &context, answers));
        QVERIFY(wemtest::waitUntil([&] { return silent->connectionCount() == 1; }, 5000));
        WemClock::advance(FbAttacher::connectTimeoutMs - 1);
        QVERIFY(answers.isEmpty());
        QVERIFY(!reads.isUnanswered());
        WemClock::advance(1);
        QCOMPARE(answers, QStringList{"failed"});
        QVERIFY(reads.isUnanswered());

        if (switchedOff) {
            reads.switchOff();
            QVERIFY(!reads.isUnanswered());
        } else {
            // The silent server goes and lets its worker go; the next read reaches the database.
            serverGone = true;
            silent.reset();
            QVERIFY(wemtest::waitUntil([&] {
                if (answers.size() < 2 || answers.last() != QLatin1String("ok"))
                    readOne(reads, &context, answers);
                QTest::qWait(5);
                return !answers.isEmpty() && answers.last() == QLatin1String("ok");
            }));
            QVERIFY(!reads.isUnanswered());
            reads.switchOff();
        }
        silent.reset();
        QVERIFY(WorkerThreads::waitForAll(10000));
    }

    // A read that marks every answer of its server (a report's rows, fetched on a loaded
    // server) is waited for however long it takes while the answers keep coming. Once they
    // stop, its server is asked whether it works: a server that works (a query that sorts
    // long before its next row) is waited for up to the read bound, far past the attach's
    // own, and the read is then told as slow; one that has fallen silent is told as silent
    // as soon as it leaves the question unanswered.
    void aMarkedReadIsGivenUpAsSlowOrSilentAfterItsLastAnswer_data()
    {
        QTest::addColumn<QString>("after");
        QTest::newRow("answers all along: read to its end") << "answers";
        QTest::newRow("server works: given up as slow past the read bound") << "slow";
        QTest::newRow("server falls silent: given up as silent") << "silent";
    }
    void aMarkedReadIsGivenUpAsSlowOrSilentAfterItsLastAnswer()
    {
        QFETCH(QString, after);
        constexpr int marks = 3;
        constexpr int everyMs = 3000;
        FbTestDb db({});
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        std::unique_ptr<StallingProxy> proxy;
        if (after == QLatin1String("silent")) {
            if (!FbTestDb::serverRun())
                QSKIP("only through a Firebird server");
            proxy = std::make_unique<StallingProxy>(quint16(db.host().section(QLatin1Char('/'), 1).toUInt()));
            QVERIFY(proxy->isListening());
        }
        const QString host = proxy ? proxy->firebirdHost() : db.host();
        // A short read bound keeps the test short; it lies well past the attach's.
        FbAttacher::setReadAnswerBound(3 * FbAttacher::connectTimeoutMs);
        const auto boundBack = qScopeGuard([] { FbAttacher::setReadAnswerBound(0); });
        FbReads reads(nullptr, [&] {
            return IBPP::Database(host, db.path(), db.user(), db.password(), QString(), QStringLiteral("WIN1251"));
        });
        reads.switchOn();
        // The test lets the read answer once it has moved the clock on; the read tells it
        // has marked, so that the clock moves on from the mark.
        auto moved = std::make_shared<QSemaphore>();
        auto marked = std::make_shared<QSemaphore>();
        // A check that fails midway leaves no worker waiting for the next test.
        const auto letGo = qScopeGuard([moved] { moved->release(marks + 1); });
        QObject context;
        int answers = 0;
        bool ok = false;
        QVariant value;
        QString error;
        const bool answersAllAlong = after == QLatin1String("answers");
        QVERIFY(reads.read(
            QString(), &context,
            FbReads::MarkedRead(
                [moved, marked, answersAllAlong](IBPP::Database &, const std::function<void()> &progressed) {
                    marked->release();
                    for (int i = 0; i < marks; ++i) {
                        moved->acquire();
                        progressed();
                        marked->release();
                    }
                    if (!answersAllAlong)
                        moved->acquire();
                    return QVariant(42);
                }),
            [&](bool answerOk, const QVariant &answerValue, const QString &answerError) {
                ++answers;
                ok = answerOk;
                value = answerValue;
                error = answerError;
            }));
        QVERIFY(marked->tryAcquire(1, 30000));
        for (int i = 0; i < marks; ++i) {
            WemClock::advance(everyMs);
            QCoreApplication::processEvents();
            QVERIFY2(answers == 0,
                     qPrintable(QStringLiteral("answered after %1 ms: %2").arg((i + 1) * everyMs).arg(error)));
            moved->release();
            QVERIFY(marked->tryAcquire(1, 30000));
        }
        const qint64 lastMarkMs = WemClock::elapsedMs();
        if (after == QLatin1String("slow")) {
            // The clock stands while the server is asked (in real time) whether it works.
            QVERIFY(wemtest::advanceUntilHeld([&] { return answers > 0; }, [] { return FbAttacher::probesOut() > 0; },
                                              2 * FbAttacher::readAnswerBoundMs()));
            const qint64 waitedMs = WemClock::elapsedMs() - lastMarkMs;
            QVERIFY2(waitedMs >= FbAttacher::readAnswerBoundMs(), qPrintable(QString::number(waitedMs)));
            QCOMPARE(answers, 1);
            QVERIFY(!ok);
            QCOMPARE(error,
                     FbAttacher::slowAnswerText(host.isEmpty() ? db.path() : host, FbAttacher::readAnswerBoundMs()));
            QVERIFY(!reads.isUnanswered());
            moved->release();
        } else if (after == QLatin1String("silent")) {
            StallingProxyRescue rescue(proxy);
            proxy->stall();
            QVERIFY(wemtest::advanceUntil([&] { return answers > 0; }, 2 * FbAttacher::readAnswerBoundMs()));
            const qint64 waitedMs = WemClock::elapsedMs() - lastMarkMs;
            QVERIFY2(waitedMs < FbAttacher::readAnswerBoundMs(), qPrintable(QString::number(waitedMs)));
            QCOMPARE(answers, 1);
            QVERIFY(!ok);
            QCOMPARE(error, FbAttacher::noAnswerText(host));
            QVERIFY(reads.isUnanswered());
            moved->release();
        } else {
            QVERIFY(wemtest::waitUntil([&] { return answers > 0; }));
            QCOMPARE(answers, 1);
            QVERIFY2(ok, qPrintable(error));
            QCOMPARE(value, QVariant(42));
            QVERIFY(!reads.isUnanswered());
        }
        reads.switchOff();
        proxy.reset();
        QVERIFY(WorkerThreads::waitForAll(10000));
    }

    // A caller that cannot go on without the answer waits for it with the event loop
    // turning, and hears what the read gave, or the driver's text of its failure.
    void aWaitingCallerHearsWhatTheReadGave_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("read") << false;
        QTest::newRow("driver failure") << true;
    }
    void aWaitingCallerHearsWhatTheReadGave()
    {
        QFETCH(bool, fails);
        FbTestDb db({});
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        FbReads reads(nullptr, [&] { return db.database(); });
        reads.switchOn();
        int turns = 0;
        QTimer turning;
        connect(&turning, &QTimer::timeout, this, [&] { ++turns; });
        turning.start(1);
        QVariant value;
        QString error;
        const bool read = reads.readAndWait(
            [fails](IBPP::Database &database) {
                IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
                transaction.start();
                IBPP::Statement statement(database, transaction);
                // The worker takes its time, so that the event loop has turned meanwhile.
                QThread::msleep(20);
                statement.execute(fails ? QStringLiteral("select nothing from nowhere")
                                        : QStringLiteral("select 42 from rdb$database"));
                int answer = 0;
                statement.fetch();
                statement.get(1, answer);
                transaction.commit();
                return QVariant(answer);
            },
            &value, &error);
        QCOMPARE(read, !fails);
        QVERIFY(turns > 0);
        if (fails) {
            QVERIFY2(error.contains(QStringLiteral("NOWHERE"), Qt::CaseInsensitive), qPrintable(error));
        } else {
            QCOMPARE(value.toInt(), 42);
            QVERIFY(error.isEmpty());
        }
        reads.switchOff();
        QVERIFY(WorkerThreads::waitForAll(10000));
    }

    // The wait on a silent server ends: by the timeout, told as such; by the reads switched
    // off (the provider closed) or gone (the provider deleted), with nothing to tell.
    void aWaitOnASilentServerEnds_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("timeout") << "timeout";
        QTest::newRow("switched off") << "switched off";
        QTest::newRow("runner gone") << "runner gone";
    }
    void aWaitOnASilentServerEnds()
    {
        QFETCH(QString, ending);
        auto silent = std::make_unique<SilentServer>();
        QVERIFY(silent->isListening());
        const QString silentHost = QStringLiteral("127.0.0.1/%1").arg(silent->port());
        auto reads = std::make_unique<FbReads>(
            nullptr, [&] { return IBPP::Database(silentHost, QStringLiteral("silent.fdb"), QString(), QString()); });
        reads->switchOn();
        QTimer ender;
        connect(&ender, &QTimer::timeout, this, [&] {
            if (silent->connectionCount() == 0)
                return;
            if (ending == QLatin1String("timeout"))
                WemClock::advance(50);
            else if (ending == QLatin1String("switched off") && reads)
                reads->switchOff();
            else
                reads.reset();
        });
        ender.start(2);
        QString error = QStringLiteral("untouched");
        StallMeter meter;
        const bool read = reads->readAndWait([](IBPP::Database &) { return QVariant(1); }, nullptr, &error);
        const qint64 stall = meter.longestMs();
        meter.stop();
        ender.stop();
        QVERIFY(!read);
        QVERIFY2(stall < StallMeter::silentPeerBoundMs, qPrintable(QString::number(stall)));
        if (ending == QLatin1String("timeout")) {
            QCOMPARE(error, FbAttacher::noAnswerText(silentHost));
            QVERIFY(reads->isUnanswered());
        } else {
            QCOMPARE(error, QString());
            QCOMPARE(bool(reads), ending == QLatin1String("switched off"));
        }
        reads.reset();
        silent.reset();
        QVERIFY(WorkerThreads::waitForAll(10000));
    }

    // The wait may run inside the refresh tick: a click that comes while it waits on its
    // server is handled once the wait has ended, not lost.
    void aClickDuringTheWaitIsHandledAfterIt()
    {
        auto silent = std::make_unique<SilentServer>();
        QVERIFY(silent->isListening());
        const QString silentHost = QStringLiteral("127.0.0.1/%1").arg(silent->port());
        FbReads reads(nullptr, [&] { return IBPP::Database(silentHost, QStringLiteral("silent.fdb"), QString(), QString()); });
        reads.switchOn();
        wemtest::ScreenWithAButton operatorScreen;
        // Once the server holds the read: the click, a few turns of the loop, then the time-out.
        operatorScreen.clickThenRunTheClock([&] { return silent->connectionCount() > 0; });
        QString error;
        const bool read = reads.readAndWait([](IBPP::Database &) { return QVariant(1); }, nullptr, &error);
        operatorScreen.stop();
        QVERIFY(!read);
        QCOMPARE(error, FbAttacher::noAnswerText(silentHost));
        QVERIFY(operatorScreen.turns > 10);
        QCOMPARE(operatorScreen.clicksWhileWaiting, 0);
        QCoreApplication::processEvents();
        QCOMPARE(operatorScreen.clicks, 1);
        reads.switchOff();
        silent.reset();
        QVERIFY(WorkerThreads::waitForAll(10000));
    }
};

WEM_TEST_MAIN(TstFbReads)
#include "tst_fbreads.moc"
