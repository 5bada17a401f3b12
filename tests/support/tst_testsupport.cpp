#include "tests/support/wemtest.h"

#include "tests/support/silentserver.h"
#include "tests/support/stallmeter.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>

// The two tools of the tests that show the GUI thread never waits on a peer.
class TestTestSupport : public QObject
{
    Q_OBJECT
private:
    static void pumpFor(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            QCoreApplication::processEvents();
            QThread::usleep(200);
        }
    }

private slots:
    // The meter tells a GUI thread that turns from one held past the bound the tests set
    // for a silent peer's wait, and forgets at a reset what came before.
    void stallMeterSeesABlockedGuiThread()
    {
        const qint64 bound = StallMeter::silentPeerBoundMs;
        StallMeter meter;
        pumpFor(30);
        QVERIFY2(meter.longestMs() < bound, qPrintable(QString::number(meter.longestMs())));
        QThread::msleep(bound + 20);
        pumpFor(10);
        QVERIFY2(meter.longestMs() >= bound, qPrintable(QString::number(meter.longestMs())));
        meter.reset();
        pumpFor(30);
        QVERIFY2(meter.longestMs() < bound, qPrintable(QString::number(meter.longestMs())));
    }

    void stallMeterStartsAnewAtAResetWhileAPingWaits()
    {
        const qint64 bound = StallMeter::silentPeerBoundMs;
        StallMeter meter;
        pumpFor(10);
        QThread::msleep(bound + 20);
        meter.reset();
        pumpFor(30);
        QVERIFY2(meter.longestMs() < bound, qPrintable(QString::number(meter.longestMs())));
    }

    void stallMeterCountsAPingStillWaiting()
    {
        const qint64 bound = StallMeter::silentPeerBoundMs;
        StallMeter meter;
        pumpFor(10);
        QThread::msleep(bound + 20);
        // Nothing has turned the event loop yet: the waiting ping counts all the same.
        QVERIFY2(meter.longestMs() >= bound, qPrintable(QString::number(meter.longestMs())));
    }

    // A call that waits on a silent peer until the rescue lets it go stalls past the bound;
    // the same call rescued at once, well under it.
    void longestStallOfSeesACallHeldUntilItsRescue_data()
    {
        QTest::addColumn<int>("rescueMs");
        QTest::addColumn<bool>("pastTheBound");
        QTest::newRow("rescued after a silent peer's time") << StallMeter::silentPeerMs << true;
        QTest::newRow("rescued at once") << 0 << false;
    }
    void longestStallOfSeesACallHeldUntilItsRescue()
    {
        QFETCH(int, rescueMs);
        QFETCH(bool, pastTheBound);
        std::atomic_bool released{false};
        const qint64 stall = StallMeter::longestStallOf(
            [&] {
                while (!released)
                    QThread::msleep(1);
            },
            [&] { released = true; }, rescueMs);
        QVERIFY(released);
        QVERIFY2((stall >= StallMeter::silentPeerBoundMs) == pastTheBound, qPrintable(QString::number(stall)));
        if (pastTheBound)
            QVERIFY2(stall >= rescueMs - 10, qPrintable(QString::number(stall)));
    }

    void timeOfIsTheCallsRealTime()
    {
        QVERIFY2(StallMeter::timeOf([] { QThread::msleep(60); }) >= 60, "a sleep of 60 ms");
        QVERIFY2(StallMeter::timeOf([] {}) < StallMeter::silentPeerBoundMs, "nothing at all");
    }

    // A step due at once still waits for the call's own turns of the event loop: none on
    // the way to the call, none after it, as a loaded machine would have it.
    void aMeanwhileRunsOnlyWhileTheCallWaits()
    {
        bool calling = false;
        int during = 0;
        int outside = 0;
        StallMeter::longestStallOf(
            [&] {
                calling = true;
                pumpFor(20);
                calling = false;
            },
            StallMeter::Meanwhile{[&] { ++(calling ? during : outside); }, 0}, [] {});
        pumpFor(10);
        QCOMPARE(outside, 0);
        QVERIFY(during > 0);
    }

    void silentServerTakesConnectionsAndNeverAnswers()
    {
        SilentServer server;
        QVERIFY(server.isListening());
        QVERIFY(server.port() != 0);
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        QVERIFY(socket.waitForConnected(2000));
        socket.write("hello?");
        QVERIFY(socket.waitForBytesWritten(2000));
        QVERIFY(!socket.waitForReadyRead(200));
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
        QTRY_COMPARE(server.connectionCount(), 1);
        QCOMPARE(server.firebirdPath(QStringLiteral("a.fdb")),
                 QStringLiteral("127.0.0.1/%1:a.fdb").arg(server.port()));
    }
};

QTEST_MAIN(TestTestSupport)
#include "tst_testsupport.moc"
