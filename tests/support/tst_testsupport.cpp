#include "tests/support/wemtest.h"

#include "tests/support/silentserver.h"
#include "tests/support/stallmeter.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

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
    void stallMeterSeesABlockedGuiThread()
    {
        StallMeter meter;
        pumpFor(30);
        QVERIFY2(meter.longestMs() < 100, qPrintable(QString::number(meter.longestMs())));
        QThread::msleep(150);
        pumpFor(10);
        QVERIFY2(meter.longestMs() >= 140, qPrintable(QString::number(meter.longestMs())));
        meter.reset();
        pumpFor(30);
        QVERIFY(meter.longestMs() < 100);
    }

    void stallMeterStartsAnewAtAResetWhileAPingWaits()
    {
        StallMeter meter;
        pumpFor(10);
        QThread::msleep(150);
        meter.reset();
        pumpFor(30);
        QVERIFY2(meter.longestMs() < 100, qPrintable(QString::number(meter.longestMs())));
    }

    void stallMeterCountsAPingStillWaiting()
    {
        StallMeter meter;
        pumpFor(10);
        QThread::msleep(120);
        // Nothing has turned the event loop yet: the waiting ping counts all the same.
        QVERIFY2(meter.longestMs() >= 100, qPrintable(QString::number(meter.longestMs())));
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
