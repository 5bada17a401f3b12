#include "tests/support/wemtest.h"

#include "core/workerthreads.h"

#include <QProcess>

#include <atomic>
#include <thread>

class TestWorkerThreads : public QObject
{
    Q_OBJECT
private slots:
    void workersAreCountedUntilTheyReturn()
    {
        std::atomic_bool release{false};
        std::atomic_bool ran{false};
        WorkerThreads::start([&] {
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ran = true;
        });
        QCOMPARE(WorkerThreads::running(), 1);
        QVERIFY(!WorkerThreads::waitForAll(20));
        release = true;
        QVERIFY(WorkerThreads::waitForAll(5000));
        QVERIFY(ran);
        QCOMPARE(WorkerThreads::running(), 0);
    }

    void aThrowingWorkerIsCountedOutToo()
    {
        WorkerThreads::start([] { throw 1; });
        QVERIFY(WorkerThreads::waitForAll(5000));
        QCOMPARE(WorkerThreads::running(), 0);
    }

    // The application object, as it goes, waits for a worker still running: the worker's
    // last step runs before the program's exit handlers.
    void theApplicationWaitsForItsWorkersAtItsEnd()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WEM_WORKER_CHILD_MAIN"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("worker done\nexit handler"));
    }
};

namespace {
void exitHandler()
{
    std::printf("exit handler\n");
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("WEM_WORKER_CHILD_MAIN")) {
        std::atexit(exitHandler);
        QCoreApplication app(argc, argv);
        WorkerThreads::start([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::printf("worker done\n");
            std::fflush(stdout);
        });
        return 0;
    }
    QApplication app(argc, argv);
    TestWorkerThreads test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_workerthreads.moc"
