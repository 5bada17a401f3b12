#include "tests/support/wemtest.h"

#include "admin/processes/winprocess.h"
#include "core/programprocess.h"
#include "core/wemclock.h"
#include "tests/support/shellprograms.h"

#include <QSignalSpy>

#include <csignal>
#include <pthread.h>

using namespace shellprograms;

namespace {

bool waitEnded(WinProcess &program)
{
    return wemtest::waitUntil([&] { return program.process()->state() == QProcess::NotRunning && !program.isRunning(); },
                              10000);
}

} // namespace

class TstWinProcess : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_log.entries.clear();
    }

    void constructedFlags()
    {
        WinProcess program;
        QVERIFY(program.isFinishedOk());
        QVERIFY(!program.isStarted());
        QVERIFY(!program.isAppDaemon());
        // Asked with no path, the running state also clears the finished-normally flag.
        QVERIFY(!program.isRunning());
        QVERIFY(!program.isFinishedOk());
    }

    // How the end of a start sets the flags: any exit code of a program that ended by
    // itself is a normal end; a crash or a start that failed is not.
    void endFlags_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("finishedOk");
        QTest::addColumn<QString>("logged");
        QTest::newRow("exit 0") << script("exit0.sh", "exit 0") << true << QString();
        QTest::newRow("exit 1") << script("exit1.sh", "exit 1") << true << QString();
        QTest::newRow("crash") << crashingScript("crash.sh") << false << QStringLiteral("аварийно");
        QTest::newRow("missing") << QDir::current().absoluteFilePath("no-such-program") << false
                                 << QStringLiteral("не запущена");
        QTest::newRow("not executable") << script("plain.sh", "exit 0", false) << false
                                        << QStringLiteral("не запущена");
    }

    void endFlags()
    {
        QFETCH(QString, path);
        QFETCH(bool, finishedOk);
        QFETCH(QString, logged);
        WinProcess program;
        program.setObjectName("Unit1");
        program.setAppName(path);
        program.start();
        QVERIFY(program.isStarted());
        QVERIFY(waitEnded(program));
        QVERIFY(program.isStarted());
        QCOMPARE(program.isFinishedOk(), finishedOk);
        if (logged.isEmpty()) {
            QVERIFY(m_log.entries.isEmpty());
        } else {
            QVERIFY2(m_log.has(logged), qPrintable(m_log.entries.join('\n')));
            QVERIFY(m_log.has("Unit1"));
            QVERIFY(m_log.has(path));
        }
    }

    // An empty path starts nothing and counts as a failed start, so an owner waiting for
    // the end goes on.
    void emptyPathIsAFailedStart()
    {
        WinProcess program;
        program.setObjectName("Empty");
        program.start();
        QVERIFY(program.isStarted());
        QVERIFY(!program.isRunning());
        QVERIFY(!program.isFinishedOk());
        QCOMPARE(program.process()->state(), QProcess::NotRunning);
        QVERIFY(m_log.has("Empty"));
        QVERIFY(m_log.has(QStringLiteral("путь программы пуст")));
    }

    void captionOfAnOpenWindowRaisesItAndStartsNothing()
    {
        FakeWindowLayer layer;
        layer.windows << "Журнал смены";
        const QString count = QDir::current().absoluteFilePath("raised.count");
        WinProcess program;
        program.setAppName(countingScript("raised.sh", count));
        program.setWinCaption(QStringLiteral("ЖУРНАЛ СМЕНЫ"));
        program.start();
        QCOMPARE(layer.raised, QStringList{"Журнал смены"});
        QCOMPARE(program.process()->state(), QProcess::NotRunning);
        QVERIFY(program.isStarted());
        QVERIFY(program.isRunning());
        QTest::qWait(50);
        QCOMPARE(lineCount(count), 0);
    }

    void captionWithoutWindowStartsTheProgram()
    {
        FakeWindowLayer layer;
        layer.windows << "Журнал смены";
        const QString count = QDir::current().absoluteFilePath("caption.count");
        WinProcess program;
        program.setAppName(countingScript("caption.sh", count));
        program.setWinCaption("Журнал смены 2");
        program.start();
        QVERIFY(waitEnded(program));
        QCOMPARE(lineCount(count), 1);
        QCOMPARE(layer.asked, QStringList{"Журнал смены 2"});
    }

    void emptyCaptionNeverLooksForAWindow()
    {
        FakeWindowLayer layer;
        layer.windows << "";
        WinProcess program;
        program.setAppName(script("nocaption.sh", "exit 0"));
        program.start();
        QVERIFY(waitEnded(program));
        QVERIFY(layer.asked.isEmpty());
    }

    // One process per component: a start while the program runs starts no second copy;
    // once it has ended, a start runs it again.
    void oneCopyAtATime()
    {
        const QString count = QDir::current().absoluteFilePath("copies.count");
        const QString go = QDir::current().absoluteFilePath("copies.go");
        WinProcess program;
        program.setAppName(script("copies.sh", QStringLiteral("echo run >> '%1'\nwhile [ ! -f '%2' ]; do sleep 0.02; done")
                                                   .arg(count, go)));
        program.start();
        QVERIFY(wemtest::waitUntil([&] { return lineCount(count) == 1; }, 10000));
        const qint64 pid = program.process()->processId();
        program.start();
        QVERIFY(program.isRunning());
        QCOMPARE(program.process()->processId(), pid);
        release(go);
        QVERIFY(waitEnded(program));
        QCOMPARE(lineCount(count), 1);
        program.start();
        QVERIFY(waitEnded(program));
        QCOMPARE(lineCount(count), 2);
    }

    // The program and its arguments go to the process as a list: no shell splits or
    // unquotes them.
    void blanksAndQuotesReachTheProgramWhole()
    {
        const QString out = QDir::current().absoluteFilePath("args.out");
        const QString path = script(QStringLiteral("dir with blank/it's \"q\" prog.sh"),
                                    QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done").arg(out));
        const QStringList args{"two words", "it's", "\"quoted\"", "$HOME", "a;b"};
        WinProcess program;
        program.setAppName(path);
        program.setParams(args);
        program.start();
        QVERIFY(waitEnded(program));
        QVERIFY(program.isFinishedOk());
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts), args);
    }

    // A start does not wait for the program: it returns before the process reports it up.
    void startReturnsBeforeTheProgramIsUp()
    {
        WinProcess program;
        program.setAppName(script("up.sh", "exit 0"));
        QSignalSpy started(program.process(), &QProcess::started);
        program.start();
        QCOMPARE(started.count(), 0);
        QVERIFY(program.isRunning());
        QVERIFY(waitEnded(program));
        QCOMPARE(started.count(), 1);
    }

    // The station blocks SIGTERM, SIGINT and SIGHUP in its threads and reads them itself;
    // a program it starts gets them back, so that it ends on them as a program started
    // from a shell does. The script hands itself over to the reader of its mask: a shell
    // that goes on running clears its own mask as it waits, whatever it inherited.
    void theProgramEndsOnTheQuitSignals_data()
    {
        QTest::addColumn<bool>("detached");
        QTest::newRow("a program of the station") << false;
        QTest::newRow("a program started alone") << true;
    }

    void theProgramEndsOnTheQuitSignals()
    {
        QFETCH(bool, detached);
        sigset_t quit, before;
        sigemptyset(&quit);
        sigaddset(&quit, SIGTERM);
        sigaddset(&quit, SIGINT);
        sigaddset(&quit, SIGHUP);
        QCOMPARE(pthread_sigmask(SIG_BLOCK, &quit, &before), 0);
        const QString out = QDir::current().absoluteFilePath("sigblk.out");
        QFile::remove(out);
        const QString reader = script("mask.sh", QStringLiteral("exec grep SigBlk /proc/self/status > '%1'").arg(out));
        bool ended = false;
        if (detached) {
            // Nobody's child here: it has ended when its line is whole.
            ended = ProgramProcess::startDetachedProgram(reader) && wemtest::waitUntil([&] {
                        QFile written(out);
                        return written.open(QIODevice::ReadOnly) && written.readAll().endsWith('\n');
                    }, 10000);
        } else {
            WinProcess program;
            program.setAppName(reader);
            program.start();
            ended = waitEnded(program);
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        QVERIFY(ended);
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray line = file.readAll().trimmed();
        bool ok = false;
        const qulonglong blocked = line.mid(line.indexOf(':') + 1).trimmed().toULongLong(&ok, 16);
        QVERIFY2(ok, line.constData());
        const qulonglong quitBits = (1ull << (SIGTERM - 1)) | (1ull << (SIGINT - 1)) | (1ull << (SIGHUP - 1));
        QVERIFY2((blocked & quitBits) == 0, line.constData());
    }

    // A program started alone that cannot run is told at once, as a start that failed.
    void aProgramStartedAloneThatCannotRunIsTold_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("missing") << QDir::current().absoluteFilePath("no-such-program");
        QTest::newRow("not executable") << script("plain.sh", "exit 0", false);
        QTest::newRow("no name") << QString();
    }

    void aProgramStartedAloneThatCannotRunIsTold()
    {
        QFETCH(QString, program);
        QVERIFY(!ProgramProcess::startDetachedProgram(program));
        QVERIFY(ProgramProcess::startDetachedProgram(script("fine.sh", "exit 0")));
    }

    // Nothing the program writes is held by the station: a talkative program does not
    // grow its memory.
    void theProgramsOutputIsNotKept()
    {
        WinProcess program;
        program.setAppName(script("talk.sh", "head -c 4000000 /dev/zero\nhead -c 4000000 /dev/zero >&2"));
        program.start();
        QVERIFY(waitEnded(program));
        QVERIFY(program.isFinishedOk());
        QCOMPARE(program.process()->readAllStandardOutput().size(), 0);
        QCOMPARE(program.process()->readAllStandardError().size(), 0);
    }

    // The program's input is closed: one that reads it to its end (as a service script
    // may) ends instead of waiting for the station to write.
    void aProgramThatReadsItsInputEnds()
    {
        const QString out = QDir::current().absoluteFilePath("input.out");
        QFile::remove(out);
        WinProcess program;
        program.setAppName(script("input.sh", QStringLiteral("cat > /dev/null\necho read >> '%1'").arg(out)));
        program.start();
        QVERIFY(wemtest::waitUntil([&] { return program.process()->state() == QProcess::NotRunning; }, 5000));
        QVERIFY(!program.isRunning());
        QVERIFY(program.isFinishedOk());
        QCOMPARE(lineCount(out), 1);
    }

    // A program whose start time passed before it came up counts as failed, and is
    // tracked again once it is up: running, one copy only, its end seen; nothing ends it.
    void aProgramUpAfterItsStartTimeIsTracked()
    {
        WemClock::useTestClock();
        const QString count = QDir::current().absoluteFilePath("late.count");
        const QString go = QDir::current().absoluteFilePath("late.go");
        WinProcess program;
        program.setObjectName("Late");
        program.setAppName(script("late.sh", QStringLiteral("echo run >> '%1'\nwhile [ ! -f '%2' ]; do sleep 0.02; done")
                                                 .arg(count, go)));
        program.start();
        // The verdict falls due before the event loop has seen the program up.
        QCOMPARE(program.process()->state(), QProcess::Starting);
        WemClock::advance(ExtProcess::startTimeoutMs);
        QVERIFY(!program.isRunning());
        QVERIFY(!program.isFinishedOk());
        QVERIFY(m_log.has(QStringLiteral("не запустилась")));
        QVERIFY(wemtest::waitUntil([&] { return program.isRunning(); }, 10000));
        QVERIFY2(m_log.has(QStringLiteral("запустилась позже")), qPrintable(m_log.entries.join('\n')));
        QVERIFY(wemtest::waitUntil([&] { return lineCount(count) == 1; }, 10000));
        const qint64 pid = program.process()->processId();
        program.start();
        QCOMPARE(program.process()->processId(), pid);
        release(go);
        QVERIFY(waitEnded(program));
        WemClock::useRealClock();
        QVERIFY(program.isFinishedOk());
        QCOMPARE(lineCount(count), 1);
    }

    void resetStartArmsAgainAndKeepsTheOtherFlags()
    {
        WinProcess program;
        program.setAppName(crashingScript("reset.sh"));
        program.start();
        QVERIFY(waitEnded(program));
        program.resetStart();
        QVERIFY(!program.isStarted());
        QVERIFY(!program.isFinishedOk());
    }

private:
    ProgramLog m_log;
};

WEM_TEST_MAIN(TstWinProcess)
#include "tst_winprocess.moc"
