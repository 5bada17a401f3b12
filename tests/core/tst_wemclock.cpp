/*
 * Drives a clock by hand and checks the timers and thread waits that run on it. The test clock is
 * put at a fixed start before each test, so elapsed times count from zero. A test then moves time
 * with advance, which has run the handlers of due timers by the time it returns, and compares what
 * they counted. Worker threads reach the clock at a moment the test does not control, so those
 * tests poll or use a stop flag. The clock is shared by the whole process, and a test that turns
 * on the real clock puts the test clock back.
 */
#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "core/wemtimer.h"

class TestWemClock : public QObject
{
    Q_OBJECT
private slots:
    void init() { WemClock::useTestClock(QDateTime(QDate(2026, 3, 1), QTime(10, 0))); }

    void nowMovesOnlyWhenAdvanced()
    {
        const QDateTime start = WemClock::now();
        QCOMPARE(WemClock::now(), start);
        WemClock::advance(1500);
        QCOMPARE(WemClock::now(), start.addMSecs(1500));
        QCOMPARE(WemClock::elapsedMs(), qint64(1500));
        // A sleep on the test clock moves the clock itself: 1500 + 50 gives 1550.
        WemClock::sleepMs(50);
        QCOMPARE(WemClock::elapsedMs(), qint64(1550));
    }

    void repeatingTimerFiresOncePerInterval()
    {
        WemTimer timer;
        int fired = 0;
        connect(&timer, &WemTimer::timeout, [&] { ++fired; });
        timer.start(1000);
        WemClock::advance(999);
        QCOMPARE(fired, 0);
        WemClock::advance(1);
        QCOMPARE(fired, 1);
        // One long step must not merge the intervals: it passes the due times 2000, 3000 and 4000,
        // so the count goes from 1 to 4.
        WemClock::advance(3000);
        QCOMPARE(fired, 4);
        timer.stop();
        WemClock::advance(5000);
        QCOMPARE(fired, 4);
    }

    void timersFireInDueOrderWithTheClockAtTheirDueTime()
    {
        WemTimer a, b;
        a.setSingleShot(true);
        b.setSingleShot(true);
        QStringList order;
        QList<qint64> at;
        connect(&a, &WemTimer::timeout, [&] { order << "a"; at << WemClock::elapsedMs(); });
        connect(&b, &WemTimer::timeout, [&] { order << "b"; at << WemClock::elapsedMs(); });
        // The timers are started against their due order, so firing in order of start would give
        // a, b. Inside the handlers the clock must read 100 and 300, although the step goes on to
        // 1000.
        a.start(300);
        b.start(100);
        WemClock::advance(1000);
        QCOMPARE(order, QStringList({"b", "a"}));
        QCOMPARE(at, QList<qint64>({100, 300}));
        QVERIFY(!a.isActive());
    }

    void handlerMayStopAndDeleteTimers()
    {
        auto *other = new WemTimer;
        WemTimer first;
        first.setSingleShot(true);
        connect(&first, &WemTimer::timeout, [&] { delete other; other = nullptr; });
        int otherFired = 0;
        connect(other, &WemTimer::timeout, [&] { ++otherFired; });
        first.start(10);
        other->start(20);
        // Both timers fall due within this one step. The handler at 10 deletes the timer due at
        // 20, so advance must not use a pointer to it taken before the handler ran.
        WemClock::advance(100);
        QCOMPARE(otherFired, 0);
        QVERIFY(!other);
    }

    void singleShotSkipsDestroyedReceiver()
    {
        int calls = 0;
        auto *receiver = new QObject;
        WemTimer::singleShot(500, receiver, [&] { ++calls; });
        QObject alive;
        WemTimer::singleShot(500, &alive, [&] { calls += 10; });
        // Deleting the receiver before the due time cancels its call. The two calls add 1 and 10,
        // so a total of 10 tells that only the living receiver was served.
        delete receiver;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WemClock::advance(500);
        QCOMPARE(calls, 10);
    }

    void workerWaitIsInterrupted()
    {
        std::atomic_bool stop{false};
        bool completed = true;
        QThread *worker = QThread::create([&] { completed = WemClock::waitMs(5000, &stop); });
        worker->start();
        // The flag is set before the wake-up, so a woken waiter finds it true. The clock does not
        // move here, so only the flag can end the wait.
        stop = true;
        WemClock::wakeWaiters();
        QVERIFY(worker->wait(5000));
        QVERIFY(!completed);
        delete worker;
    }

    void workerWaitUntilEndsAtItsDeadlineEvenWhenTheClockMovedFirst()
    {
        // The clock reaches part of the way before the worker starts waiting: the wait
        // must still end at the fixed point, not a full span later.
        WemClock::advance(300);
        std::atomic_bool finished{false};
        bool completed = false;
        QThread *worker = QThread::create([&] {
            completed = WemClock::waitUntilMs(1000);
            finished = true;
        });
        worker->start();
        // 300 + 699 is 999, one short of the deadline. The 50 ms of real time that follow let a
        // worker that ended too early show it.
        WemClock::advance(699);
        QTest::qWait(50);
        QVERIFY(!finished);
        WemClock::advance(1);
        // The worker writes completed before finished, so once finished reads true the plain bool
        // can be read too.
        QTRY_VERIFY(finished.load());
        QVERIFY(completed);
        worker->wait();
        delete worker;

        std::atomic_bool stop{true};
        // A flag already set fails the wait with no time passing, while a deadline equal to the
        // present is met at once.
        QVERIFY(!WemClock::waitUntilMs(WemClock::elapsedMs() + 5000, &stop));
        QVERIFY(WemClock::waitUntilMs(WemClock::elapsedMs()));
    }

    // A sleep is counted where it holds the event loop, on either clock, and not on a
    // worker, whose pauses hold nobody's screen.
    void sleepsOfTheEventLoopsThreadAreCounted_data()
    {
        QTest::addColumn<bool>("realClock");
        QTest::addColumn<bool>("onWorker");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("counted");
        QTest::newRow("test clock") << false << false << 50 << 1;
        QTest::newRow("real clock") << true << false << 5 << 1;
        QTest::newRow("no time at all") << false << false << 0 << 0;
        QTest::newRow("on a worker, test clock") << false << true << 50 << 0;
        QTest::newRow("on a worker, real clock") << true << true << 5 << 0;
    }
    void sleepsOfTheEventLoopsThreadAreCounted()
    {
        QFETCH(bool, realClock);
        QFETCH(bool, onWorker);
        QFETCH(int, ms);
        QFETCH(int, counted);
        if (realClock)
            WemClock::useRealClock();
        const int before = WemClock::eventLoopSleeps();
        if (onWorker) {
            QThread *worker = QThread::create([ms] { WemClock::sleepMs(ms); });
            worker->start();
            QVERIFY(worker->wait(5000));
            delete worker;
        } else {
            WemClock::sleepMs(ms);
        }
        const int sleeps = WemClock::eventLoopSleeps() - before;
        // The test clock comes back before the comparison, because a failed QCOMPARE leaves the
        // function at once.
        WemClock::useTestClock();
        QCOMPARE(sleeps, counted);
    }

    // A thread waiting on the test clock counts while the clock has not reached its time,
    // and no more from the moment it has, woken or not; a wait cut short counts no more.
    void waitsAheadAreTheWaitsTheClockHasNotReached()
    {
        QCOMPARE(WemClock::waitsAhead(), 0);
        std::atomic_bool stop{false};
        QThread *first = QThread::create([] { WemClock::waitMs(100); });
        QThread *second = QThread::create([] { WemClock::waitUntilMs(200); });
        QThread *cut = QThread::create([&] { WemClock::waitMs(5000, &stop); });
        for (QThread *worker : {first, second, cut})
            worker->start();
        // All three must be waiting before time moves: waitMs(100) counts from its own start, so a
        // late thread would end later than 100.
        QTRY_COMPARE(WemClock::waitsAhead(), 3);
        WemClock::advance(99);
        QCOMPARE(WemClock::waitsAhead(), 3);
        WemClock::advance(1);
        QCOMPARE(WemClock::waitsAhead(), 2);
        QVERIFY(first->wait(5000));
        WemClock::advance(100);
        QCOMPARE(WemClock::waitsAhead(), 1);
        QVERIFY(second->wait(5000));
        stop = true;
        WemClock::wakeWaiters();
        QVERIFY(cut->wait(5000));
        QCOMPARE(WemClock::waitsAhead(), 0);
        for (QThread *worker : {first, second, cut})
            delete worker;
    }

    void realClockTimerRunsOnTheEventLoop()
    {
        WemClock::useRealClock();
        WemTimer timer;
        timer.setSingleShot(true);
        // The spy's wait runs the event loop, which the timer needs on the real clock; 2000 ms
        // only bounds a failure.
        QSignalSpy spy(&timer, &WemTimer::timeout);
        timer.start(1);
        QVERIFY(spy.wait(2000));
        QVERIFY(!timer.isActive());
        WemClock::useTestClock();
    }
};

WEM_TEST_MAIN(TestWemClock)
#include "tst_wemclock.moc"
