// The attacher's connect timeout: an attach whose server has not answered is reported as
// timed out after connectTimeoutMs; one whose server has answered keeps going with its
// work (a database being made on a loaded server) and its result comes; one that attaches
// after its timeout (a slow server, not a dead one) is taken late, and one that never
// returns is forgotten in the end. The works stand for the driver's calls and go on when
// the test lets them.

#include "tests/support/fbtestdb.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"
#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "core/workerthreads.h"
#include "providers/db/fbattacher.h"

#include <QSemaphore>
#include <QThread>

#include <memory>
#include <new>
#include <stdexcept>

class TstFbAttacher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WEM_FB_INIT_TEST_CASE(); }
    void init() { WemClock::useTestClock(); }

    void theTimeoutIsTheServersAnswerAlone_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<bool>("attaches");
        QTest::addColumn<bool>("timedOut");
        QTest::newRow("no answer, never attaches: timed out") << false << false << true;
        QTest::newRow("no answer, attaches late: timed out, then taken") << false << true << true;
        QTest::newRow("answered, still working: waited for") << true << true << false;
    }
    void theTimeoutIsTheServersAnswerAlone()
    {
        QFETCH(bool, answers);
        QFETCH(bool, attaches);
        QFETCH(bool, timedOut);
        FbTestDb db({});
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        QList<FbAttacher::Outcome> outcomes;
        auto reachedWork = std::make_shared<QSemaphore>();
        auto release = std::make_shared<QSemaphore>();
        const auto quick = [](IBPP::Database &, const std::function<void()> &answered) { answered(); };
        {
            FbAttacher attacher(
                nullptr, [] {}, [&](FbAttacher::Outcome &outcome) { outcomes << outcome; });
            attacher.switchOn();
            QVERIFY(attacher.start(7, db.database(),
                                   [answers, attaches, reachedWork, release](IBPP::Database &database,
                                                                             const std::function<void()> &answered) {
                                       if (answers)
                                           answered();
                                       reachedWork->release();
                                       release->acquire();
                                       if (attaches)
                                           database.connect();
                                   }));
            QVERIFY(reachedWork->tryAcquire(1, 30000));
            WemClock::advance(FbAttacher::connectTimeoutMs * 3);
            QCoreApplication::processEvents();
            QCOMPARE(outcomes.size(), timedOut ? 1 : 0);
            QCOMPARE(attacher.isBusy(), !timedOut);
            if (timedOut) {
                QVERIFY(outcomes.first().timedOut);
                QVERIFY(!outcomes.first().connected);
                QVERIFY(outcomes.first().error.contains(QStringLiteral("не ответил")));
            }
            // Neither a worker at work nor one given up on lets a second one start.
            QVERIFY(!attacher.start(8, db.database(), quick));
            release->release();

            const int expected = timedOut && !attaches ? 1 : outcomes.size() + 1;
            if (attaches) {
                QVERIFY(wemtest::waitUntil([&] { return outcomes.size() == expected; }));
                const FbAttacher::Outcome &last = outcomes.last();
                QCOMPARE(last.tag, 7);
                QCOMPARE(last.path, db.path());
                QVERIFY(!last.timedOut);
                QVERIFY(last.connected);
                QVERIFY(last.error.isEmpty());
                QVERIFY(!last.database.isNull() && last.database.connected());
            }
            QVERIFY(!attacher.isBusy());
            // Once that worker has ended a new attach starts, and its result comes.
            QVERIFY(wemtest::waitUntil([&] { return attacher.start(8, db.database(), quick); }));
            QVERIFY(wemtest::waitUntil([&] { return outcomes.size() == expected + 1; }));
            QCOMPARE(outcomes.last().tag, 8);
            attacher.switchOff();
            for (FbAttacher::Outcome &outcome : outcomes) {
                if (!outcome.database.isNull() && outcome.database.connected())
                    outcome.database.disconnect();
            }
        }
    }

    // A worker given up on that never returns (its server took the connection and fell
    // silent) refuses new attaches for a while, then is forgotten: a new attach starts and
    // comes, and should the old one attach after all, its attachment is dropped.
    void anAttachThatNeverReturnsIsForgotten()
    {
        FbTestDb db({});
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        QList<FbAttacher::Outcome> outcomes;
        auto reachedWork = std::make_shared<QSemaphore>();
        auto release = std::make_shared<QSemaphore>();
        auto ended = std::make_shared<QSemaphore>();
        const auto quick = [](IBPP::Database &database, const std::function<void()> &answered) {
            database.connect();
            answered();
        };
        FbAttacher attacher(
            nullptr, [] {}, [&](FbAttacher::Outcome &outcome) { outcomes << outcome; });
        attacher.switchOn();
        QVERIFY(attacher.start(1, db.database(),
                               [reachedWork, release, ended](IBPP::Database &database, const std::function<void()> &) {
                                   reachedWork->release();
                                   release->acquire();
                                   database.connect();
                                   ended->release();
                               }));
        QVERIFY(reachedWork->tryAcquire(1, 30000));
        WemClock::advance(FbAttacher::connectTimeoutMs);
        QCOMPARE(outcomes.size(), 1);
        QVERIFY(outcomes.first().timedOut);
        WemClock::advance(FbAttacher::forgetAfterMs - FbAttacher::connectTimeoutMs - 1000);
        QVERIFY(!attacher.start(2, db.database(), quick));
        WemClock::advance(1000);
        QVERIFY(attacher.start(2, db.database(), quick));
        QVERIFY(wemtest::waitUntil([&] { return outcomes.size() == 2; }));
        QCOMPARE(outcomes.last().tag, 2);
        QVERIFY(outcomes.last().connected);
        release->release();
        QVERIFY(ended->tryAcquire(1, 30000));
        QVERIFY(WorkerThreads::waitForAll(30000));
        QCoreApplication::processEvents();
        QCOMPARE(outcomes.size(), 2);
        attacher.switchOff();
        outcomes.last().database.disconnect();
    }

    void aLateAttachmentOfAClosedProviderIsDropped()
    {
        FbTestDb db({});
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        QList<FbAttacher::Outcome> outcomes;
        auto release = std::make_shared<QSemaphore>();
        auto ended = std::make_shared<QSemaphore>();
        {
            FbAttacher attacher(
                nullptr, [] {}, [&](FbAttacher::Outcome &outcome) { outcomes << outcome; });
            attacher.switchOn();
            QVERIFY(attacher.start(1, db.database(), [release, ended](IBPP::Database &database, const std::function<void()> &) {
                release->acquire();
                database.connect();
                ended->release();
            }));
            WemClock::advance(FbAttacher::connectTimeoutMs);
            QCOMPARE(outcomes.size(), 1);
            attacher.switchOff();
            release->release();
            QVERIFY(ended->tryAcquire(1, 30000));
            QThread::msleep(50);
            QCoreApplication::processEvents();
            QCOMPARE(outcomes.size(), 1);
        }
    }

    // The attach given up on attaches after all once its provider has closed, and its
    // server falls silent before the attachment is dropped: nobody takes it, and it goes
    // off the GUI thread, which waits for nothing, neither as the worker's end comes nor as
    // the provider goes with its attacher.
    void aLateAttachmentNobodyTakesGoesOffTheGuiThread()
    {
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        FbTestDb db({});
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        auto proxy = std::make_unique<StallingProxy>(quint16(db.host().section(QLatin1Char('/'), 1).toUInt()));
        QVERIFY(proxy->isListening());
        auto release = std::make_shared<QSemaphore>();
        auto attached = std::make_shared<QSemaphore>();
        auto attacher = std::make_unique<FbAttacher>(nullptr, [] {}, [](FbAttacher::Outcome &) {});
        attacher->switchOn();
        QVERIFY(attacher->start(1, IBPP::Database(proxy->firebirdHost(), db.path(), db.user(), db.password()),
                                [release, attached](IBPP::Database &database, const std::function<void()> &) {
                                    release->acquire();
                                    database.connect();
                                    attached->release();
                                }));
        WemClock::advance(FbAttacher::connectTimeoutMs);
        attacher->switchOff();
        release->release();
        QVERIFY(attached->tryAcquire(1, 30000));
        proxy->stall();
        // The worker posts its end.
        QThread::msleep(50);
        const qint64 stall = StallMeter::longestStallOf(
            [&] {
                QCoreApplication::processEvents();
                attacher.reset();
            },
            [&] { proxy.reset(); });
        QVERIFY2(stall < StallMeter::silentPeerBoundMs, qPrintable(QString::number(stall)));
        proxy.reset();
        QVERIFY(WorkerThreads::waitForAll(10000));
    }

    // A work that fails for itself, not for its server (memory run out above all), is told
    // why as soon as it has ended, and the attacher takes the next attach.
    void aWorkThatFailsForItselfIsToldWhy_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("memory ran out") << 0 << QStringLiteral("не хватило памяти");
        QTest::newRow("a standard exception") << 1 << QStringLiteral("буфер строк переполнен");
        QTest::newRow("anything else") << 2 << QStringLiteral("сбой без описания");
    }
    void aWorkThatFailsForItselfIsToldWhy()
    {
        QFETCH(int, kind);
        QFETCH(QString, error);
        FbTestDb db({});
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        QList<FbAttacher::Outcome> outcomes;
        FbAttacher attacher(
            nullptr, [] {}, [&](FbAttacher::Outcome &outcome) { outcomes << outcome; });
        attacher.switchOn();
        QVERIFY(attacher.start(3, db.database(), [kind](IBPP::Database &, const std::function<void()> &answered) {
            answered();
            if (kind == 0)
                throw std::bad_alloc();
            if (kind == 1)
                throw std::runtime_error("буфер строк переполнен");
            throw 7;
        }));
        // The clock stands: an answer that comes is the worker's, not a timeout's.
        QVERIFY(wemtest::waitUntil([&] { return !outcomes.isEmpty(); }));
        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.first().tag, 3);
        QCOMPARE(outcomes.first().error, error);
        QVERIFY(!outcomes.first().timedOut);
        QVERIFY(!outcomes.first().connected);
        QVERIFY(attacher.isIdle());
        QVERIFY(attacher.start(4, db.database(), [](IBPP::Database &, const std::function<void()> &answered) {
            answered();
        }));
        QVERIFY(wemtest::waitUntil([&] { return outcomes.size() == 2; }));
        QCOMPARE(outcomes.last().error, QString());
        QVERIFY(WorkerThreads::waitForAll(10000));
    }
};

WEM_TEST_MAIN(TstFbAttacher)
#include "tst_fbattacher.moc"
