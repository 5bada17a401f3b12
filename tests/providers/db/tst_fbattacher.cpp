// The attacher's connect timeout: a worker whose server has not answered is given up
// after connectTimeoutMs, one whose server has answered keeps going with its work (a
// database being made on a loaded server) and its result comes. The works here connect
// nothing: they stand for the driver's calls and end when the test lets them.

#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "providers/db/fbattacher.h"

#include <QSemaphore>

#include <memory>

class TstFbAttacher : public QObject
{
    Q_OBJECT

private slots:
    void theTimeoutIsTheServersAnswerAlone_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<bool>("timedOut");
        QTest::newRow("no answer: given up") << false << true;
        QTest::newRow("answered, still working: waited for") << true << false;
    }
    void theTimeoutIsTheServersAnswerAlone()
    {
        QFETCH(bool, answers);
        QFETCH(bool, timedOut);
        WemClock::useTestClock();
        QList<FbAttacher::Outcome> outcomes;
        auto reachedWork = std::make_shared<QSemaphore>();
        auto release = std::make_shared<QSemaphore>();
        const IBPP::Database handle(QString(), QStringLiteral("/db/slow.fdb"), QString(), QString(), QString(),
                                    QStringLiteral("WIN1251"));
        const auto quick = [](IBPP::Database &, const std::function<void()> &answered) { answered(); };
        {
            FbAttacher attacher(
                nullptr, [] {}, [&](FbAttacher::Outcome &outcome) { outcomes << outcome; });
            attacher.switchOn();
            QVERIFY(attacher.start(7, handle,
                                   [answers, reachedWork, release](IBPP::Database &, const std::function<void()> &answered) {
                                       if (answers)
                                           answered();
                                       reachedWork->release();
                                       release->acquire();
                                   }));
            QVERIFY(reachedWork->tryAcquire(1, 30000));
            WemClock::advance(FbAttacher::connectTimeoutMs * 3);
            QCoreApplication::processEvents();
            QCOMPARE(outcomes.size(), timedOut ? 1 : 0);
            QCOMPARE(attacher.isBusy(), !timedOut);
            // Neither a worker at work nor one given up on lets a second one start.
            QVERIFY(!attacher.start(8, handle, quick));
            release->release();
            if (!timedOut) {
                QVERIFY(wemtest::waitUntil([&] { return !outcomes.isEmpty(); }));
                QCOMPARE(outcomes.first().tag, 7);
                QCOMPARE(outcomes.first().path, QStringLiteral("/db/slow.fdb"));
                QVERIFY(!outcomes.first().timedOut);
                // The work connected nothing: no attachment, and nothing from the driver.
                QVERIFY(!outcomes.first().connected);
                QVERIFY(outcomes.first().error.isEmpty());
                QVERIFY(!attacher.isBusy());
            } else {
                QVERIFY(outcomes.first().timedOut);
                QVERIFY(outcomes.first().error.contains(QStringLiteral("не ответил")));
                // Once the worker given up on has ended a new attach starts; the old
                // result is dropped, the new one comes.
                QVERIFY(wemtest::waitUntil([&] { return attacher.start(8, handle, quick); }));
                QVERIFY(wemtest::waitUntil([&] { return outcomes.size() == 2; }));
                QCOMPARE(outcomes.last().tag, 8);
                QVERIFY(!outcomes.last().timedOut);
            }
            attacher.switchOff();
        }
        WemClock::useRealClock();
    }
};

WEM_TEST_MAIN(TstFbAttacher)
#include "tst_fbattacher.moc"
