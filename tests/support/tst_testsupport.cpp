#include "tests/support/wemtest.h"

#include "tests/support/fbtestdb.h"
#include "tests/support/forkedstep.h"
#include "tests/support/silentserver.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Set, the program is the child of aTestProgramRemovesItsFolderAsItEnds: a test program of
// one test that ends as the variable says, having written its working folder to the file
// that the second variable names.
const char *const workDirChildVariable = "WEM_TESTSUPPORT_WORKDIR_CHILD";
const char *const workDirToldVariable = "WEM_TESTSUPPORT_WORKDIR_TOLD";
} // namespace

class WorkDirChild : public QObject
{
    Q_OBJECT
private slots:
    void endsAsTold()
    {
        QFile told(qEnvironmentVariable(workDirToldVariable));
        QVERIFY(told.open(QIODevice::WriteOnly));
        told.write(QFile::encodeName(wemtest::workDir()));
        told.close();
        QFile(QStringLiteral("left.txt")).open(QIODevice::WriteOnly);
        const QByteArray how = qgetenv(workDirChildVariable);
        if (how == "fails")
            QFAIL("as told");
        if (how == "skips")
            QSKIP("as told");
        if (how == "forks") {
            // A child that ends through exit(), with the exit handlers of its parent.
            std::fflush(nullptr);
            const pid_t child = ::fork();
            if (child == 0)
                std::exit(0);
            int status = 0;
            QVERIFY(child > 0 && ::waitpid(child, &status, 0) == child);
            QVERIFY2(QDir(wemtest::workDir()).exists(), "the forked child took the folder with it");
        }
        if (how == "attaches") {
            // The embedded engine, whose lock folder is in the working folder, with a
            // database still attached as the program ends.
            FbTestDb::prepareEngine();
            static IBPP::Database kept(QString(), wemtest::workDir() + QStringLiteral("/kept.fdb"),
                                       QStringLiteral("SYSDBA"), QString(), QString(), QStringLiteral("WIN1251"));
            kept.create();
            QVERIFY(kept.connected());
        }
        if (how == "quits") {
            // A test runs the program's event loop to its end, as the program's start does,
            // and goes on: what it writes still goes into the folder.
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
            QCOMPARE(QCoreApplication::exec(), 0);
            QCOMPARE(QDir::currentPath(), wemtest::workDir());
        }
        if (how == "configures") {
            // Where the file dialogs keep their history.
            QSettings history(QSettings::UserScope, QStringLiteral("QtProject"));
            history.setValue(QStringLiteral("FileDialog/lastVisited"), wemtest::workDir());
            history.sync();
            QCOMPARE(history.status(), QSettings::NoError);
        }
        if (how == "keeps") {
            QImage shot(4, 4, QImage::Format_RGB32);
            shot.fill(Qt::green);
            QVERIFY(shot.save(QDir(qEnvironmentVariable("WEM_SCREENSHOT_DIR")).filePath(QStringLiteral("shot.png"))));
        }
    }
};

// The two tools of the tests that show the GUI thread never waits on a peer, and the
// child process that holds a step that may crash.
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
    void forkedStepTellsHowTheChildEnded_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("ending");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("returns") << 0 << int(ForkedStep::Returned) << "returned" << QByteArray("done");
        QTest::newRow("segmentation fault") << 1 << int(ForkedStep::Crashed) << "killed by signal 11" << QByteArray();
        QTest::newRow("abort") << 2 << int(ForkedStep::Crashed) << "killed by signal 6" << QByteArray();
        QTest::newRow("more memory than allowed") << 3 << int(ForkedStep::Returned) << "returned" << QByteArray("refused");
        QTest::newRow("runs past the time") << 4 << int(ForkedStep::TimedOut) << "still running after 1 s"
                                            << QByteArray();
        QTest::newRow("exits") << 5 << int(ForkedStep::ExitedOtherwise) << "exited with code 3" << QByteArray();
        QTest::newRow("memory refused to a new") << 6 << int(ForkedStep::Threw) << "ended on an exception"
                                                 << QByteArray();
    }
    void forkedStepTellsHowTheChildEnded()
    {
        QFETCH(int, kind);
        QFETCH(int, ending);
        QFETCH(QString, description);
        QFETCH(QByteArray, output);
        const ForkedStep child = ForkedStep::run(
            [kind]() -> QByteArray {
                switch (kind) {
                case 1:
                    std::raise(SIGSEGV);
                    return QByteArray("after");
                case 2:
                    std::abort();
                case 3: {
                    // Twice the allowance in one request.
                    void *block = std::malloc(size_t(64) << 20);
                    const QByteArray answer = block ? QByteArray("granted") : QByteArray("refused");
                    std::free(block);
                    return answer;
                }
                case 4:
                    ::sleep(30);
                    return QByteArray("late");
                case 5:
                    ::_exit(3);
                case 6:
                    // Twice the allowance, as a string would ask for it.
                    return QByteArray(64 << 20, 'x');
                default:
                    return QByteArray("done");
                }
            },
            1000, qint64(32) << 20);
        QCOMPARE(int(child.ending()), ending);
        QVERIFY2(child.description().startsWith(description), qPrintable(child.description()));
        QCOMPARE(child.output(), output);
    }

    // The meter tells a GUI thread that turns from one held as long as a silent peer would
    // hold it, and forgets at a reset what came before. The hold is the fault's, not the
    // bound's: a stall counts from the ping the watcher sends, which a loaded machine
    // sends late.
    void stallMeterSeesABlockedGuiThread()
    {
        const qint64 bound = StallMeter::silentPeerBoundMs;
        StallMeter meter;
        pumpFor(30);
        QVERIFY2(meter.longestMs() < bound, qPrintable(QString::number(meter.longestMs())));
        QThread::msleep(StallMeter::silentPeerMs);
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
        QThread::msleep(StallMeter::silentPeerMs);
        meter.reset();
        pumpFor(30);
        QVERIFY2(meter.longestMs() < bound, qPrintable(QString::number(meter.longestMs())));
    }

    void stallMeterCountsAPingStillWaiting()
    {
        const qint64 bound = StallMeter::silentPeerBoundMs;
        StallMeter meter;
        pumpFor(10);
        QThread::msleep(StallMeter::silentPeerMs);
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
        // Nearly the whole hold: the call starts after the rescue's count has begun, and
        // the watcher's ping may leave late, each by moments on a loaded machine.
        if (pastTheBound)
            QVERIFY2(stall >= rescueMs - rescueMs / 10, qPrintable(QString::number(stall)));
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

    // Each run of a test program works in a folder of its own, which goes with it whatever
    // its verdict; output asked to be kept is kept where the run was started.
    void aTestProgramRemovesItsFolderAsItEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("passes") << "passes" << QStringList() << 0;
        QTest::newRow("fails") << "fails" << QStringList() << 1;
        QTest::newRow("skips") << "skips" << QStringList() << 0;
        QTest::newRow("forks a child that exits") << "forks" << QStringList() << 0;
        QTest::newRow("quits while its tests go on") << "quits" << QStringList() << 0;
        QTest::newRow("keeps a screenshot") << "keeps" << QStringList() << 0;
        QTest::newRow("attaches a database") << "attaches" << QStringList() << 0;
        QTest::newRow("writes the file dialogs' history") << "configures" << QStringList() << 0;
        // The test library ends the program through exit() there, running no test.
        QTest::newRow("lists its functions") << "passes" << QStringList{"-functions"} << 0;
    }
    void aTestProgramRemovesItsFolderAsItEnds()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QTemporaryDir startedIn;
        QVERIFY(startedIn.isValid());
        QVERIFY(QDir(startedIn.path()).mkdir(QStringLiteral("shots")));
        // The child's temporary folder, where it leaves nothing of its own.
        QVERIFY(QDir(startedIn.path()).mkdir(QStringLiteral("tmp")));
        const QString tmp = startedIn.filePath(QStringLiteral("tmp"));
        const QString toldFile = startedIn.filePath(QStringLiteral("told.txt"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(workDirChildVariable), how);
        environment.insert(QString::fromLatin1(workDirToldVariable), toldFile);
        environment.insert(QStringLiteral("WEM_SCREENSHOT_DIR"), QStringLiteral("shots"));
        environment.insert(QStringLiteral("TMPDIR"), tmp);
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(startedIn.path());
        child.start(QCoreApplication::applicationFilePath(), arguments);
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, output.constData());
        QVERIFY2(child.exitCode() == exitCode, output.constData());
        // Qt's own runtime folder, made there when the session names none, is shared by all.
        const QStringList left = QDir(tmp).entryList({QStringLiteral("wem-*")},
                                                     QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", ")) + QStringLiteral(" is left")));
        QFile told(toldFile);
        QCOMPARE(told.exists(), arguments.isEmpty());
        if (told.open(QIODevice::ReadOnly)) {
            const QString workDir = QFile::decodeName(told.readAll());
            QVERIFY2(workDir.startsWith(tmp + QStringLiteral("/wem-test-")), qPrintable(workDir));
            QVERIFY2(!QFileInfo::exists(workDir), qPrintable(workDir + QStringLiteral(" is left")));
        }
        QCOMPARE(QFileInfo::exists(startedIn.filePath(QStringLiteral("shots/shot.png"))), how == QLatin1String("keeps"));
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

    // A call whose answer the proxy holds is over once its connection closes, from either
    // side: a client's last request before it closes has no answer, and a test that waits
    // for every held call to be over would otherwise wait for good.
    void stallingProxyCountsAHeldCallWhoseConnectionCloses_data()
    {
        QTest::addColumn<bool>("clientCloses");
        QTest::newRow("the client closes") << true;
        QTest::newRow("the link is cut") << false;
    }
    void stallingProxyCountsAHeldCallWhoseConnectionCloses()
    {
        QFETCH(bool, clientCloses);
        SilentServer server;
        QVERIFY(server.isListening());
        StallingProxy proxy(server.port());
        QVERIFY(proxy.isListening());
        proxy.slowAnswers(3600 * 1000);
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), proxy.port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("request");
        QVERIFY(socket.waitForBytesWritten(5000));
        QTRY_COMPARE_WITH_TIMEOUT(proxy.callsHeld(), 1, 10000);
        QCOMPARE(proxy.callsAnswered(), 0);
        if (clientCloses)
            socket.close();
        else
            proxy.cut();
        QTRY_COMPARE_WITH_TIMEOUT(proxy.callsAnswered(), 1, 10000);
        QCOMPARE(proxy.callsHeld(), 1);
    }
};

int main(int argc, char *argv[])
{
    wemtest::initProcess();
    if (qEnvironmentVariableIsSet(workDirChildVariable)) {
        QApplication app(argc, argv);
        wemtest::initApplication();
        WorkDirChild child;
        return QTest::qExec(&child, argc, argv);
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestTestSupport tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_testsupport.moc"
