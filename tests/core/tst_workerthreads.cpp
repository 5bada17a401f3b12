#include "tests/support/wemtest.h"

#include "core/workerthreads.h"

#include <QProcess>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

namespace {

// Starts this program again as the child `kind` (its main, below, runs the child's steps).
void runChild(QProcess &child, const QString &kind)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WEM_WORKER_CHILD_MAIN"), kind);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
}

} // namespace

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

    // A caller that waits for the work's answer is answered when the work throws: the
    // failure, named, comes to it on the worker once the work has gone, and only then.
    void aWorkerThatFailsAnswersItsCaller_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("failure");
        QTest::newRow("returns") << 0 << QString();
        QTest::newRow("memory ran out") << 1 << "не хватило памяти";
        QTest::newRow("an exception with its text") << 2 << "диск недоступен";
        QTest::newRow("something else thrown") << 3 << "сбой без описания";
    }
    void aWorkerThatFailsAnswersItsCaller()
    {
        QFETCH(int, kind);
        QFETCH(QString, failure);
        auto held = std::make_shared<int>(0);
        std::atomic_int failures{0};
        std::atomic_bool heldWhenFailed{false};
        QString told;
        std::weak_ptr<int> watched = held;
        WorkerThreads::start(
            [kind, held = std::move(held)] {
                switch (kind) {
                case 1:
                    throw std::bad_alloc();
                case 2:
                    throw std::runtime_error("диск недоступен");
                case 3:
                    throw 3;
                default:
                    break;
                }
            },
            [&](const QString &text) {
                heldWhenFailed = !watched.expired();
                told = text;
                ++failures;
            });
        QVERIFY(WorkerThreads::waitForAll(5000));
        QCOMPARE(failures.load(), failure.isEmpty() ? 0 : 1);
        QCOMPARE(told, failure);
        QVERIFY(!heldWhenFailed);
    }

    // The application object, as it goes, waits for a worker still running, and for a
    // thread of its own that counted itself: the last step runs before the program's exit
    // handlers.
    void theApplicationWaitsForItsWorkersAtItsEnd_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("started worker") << "worker";
        QTest::newRow("counted thread of its own") << "counted";
    }
    void theApplicationWaitsForItsWorkersAtItsEnd()
    {
        QFETCH(QString, kind);
        QProcess child;
        runChild(child, kind);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("worker done\nexit handler"));
    }

    // The end's waits share one bound: with a worker that never returns, a first wait at
    // the end takes the whole bound, and the application object's wait after it nothing
    // more. Each with a bound of its own, the end took twice the bound.
    void theEndsWaitsShareOneBound()
    {
        QProcess child;
        runChild(child, QStringLiteral("hung"));
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        const QByteArray output = child.readAllStandardOutput().trimmed();
        QVERIFY2(output.startsWith("end took "), output.constData());
        const int tookMs = output.mid(9).toInt();
        QVERIFY2(tookMs >= WorkerThreads::exitWaitMs * 9 / 10 && tookMs < WorkerThreads::exitWaitMs * 3 / 2,
                 output.constData());
    }

    // The end of a program through finish: a worker that returns within the bound is
    // waited for and the program goes on to its exit; one that does not is left, and the
    // process ends at once with the code given, its output flushed, without the exit
    // handlers that would run under the worker.
    void finishEndsTheProcessUnderAWorkerLeftBehind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("worker returns") << "finish, worker returns" << 0
                                        << QByteArray("worker done\nfinished\nexit handler");
        QTest::newRow("worker held") << "finish, worker held" << 7 << QByteArray("ending");
    }
    void finishEndsTheProcessUnderAWorkerLeftBehind()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(QByteArray, output);
        QProcess child;
        runChild(child, kind);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), code);
        QCOMPARE(child.readAllStandardOutput().trimmed(), output);
    }
};

namespace {
void exitHandler()
{
    std::printf("exit handler\n");
    std::fflush(stdout);
}

std::chrono::steady_clock::time_point endBegan;

void endTookHandler()
{
    const auto took = std::chrono::steady_clock::now() - endBegan;
    std::printf("end took %lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    if (qgetenv("WEM_WORKER_CHILD_MAIN") == "hung") {
        std::atexit(endTookHandler);
        QCoreApplication app(argc, argv);
        WorkerThreads::start([] {
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(1));
        });
        // The program's first wait at its end, as the journal's finish is the station's.
        endBegan = std::chrono::steady_clock::now();
        WorkerThreads::waitForAll(WorkerThreads::exitWaitLeftMs());
        return 0;
    }
    if (qEnvironmentVariableIsSet("WEM_WORKER_CHILD_MAIN")) {
        std::atexit(exitHandler);
        QCoreApplication app(argc, argv);
        const QByteArray kind = qgetenv("WEM_WORKER_CHILD_MAIN");
        if (kind.startsWith("finish")) {
            const bool held = kind == "finish, worker held";
            WorkerThreads::start([held] {
                // Held: longer than the bound and the test's wait together.
                std::this_thread::sleep_for(std::chrono::milliseconds(held ? 60000 : 200));
                std::printf("worker done\n");
                std::fflush(stdout);
            });
            // Left in the C stream's buffer: the end flushes it.
            if (held)
                std::fputs("ending\n", stdout);
            WorkerThreads::finish(7);
            std::printf("finished\n");
            std::fflush(stdout);
            return 0;
        }
        const auto work = [] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::printf("worker done\n");
            std::fflush(stdout);
        };
        if (kind == "counted") {
            WorkerThreads::countOne();
            std::thread([work] {
                work();
                WorkerThreads::uncountOne();
            }).detach();
        } else {
            WorkerThreads::start(work);
        }
        return 0;
    }
    QApplication app(argc, argv);
    TestWorkerThreads test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_workerthreads.moc"
