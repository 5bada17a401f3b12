// Files that belong together replace their old versions all or none, also when a quit
// signal comes as they are put in place in a program that such a signal ends at once.

#include "tests/support/wemtest.h"

#include "core/quitsignals.h"
#include "core/stagedfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace {

// In the environment of a child of this test that puts the files in place (see main).
const char stagedChildVariable[] = "WEM_TEST_STAGED_FILES";

// Enough files that putting them in place takes milliseconds, long after the signal.
const int stagedFileCount = 2000;

QString stagedTarget(const QString &folder, int i)
{
    return folder + QStringLiteral("/f%1").arg(i);
}

bool writeStagedBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The child: a program that quit signals end at once, as the export does. A thread of its
// own sends SIGTERM to the program as soon as the first file is in place; the program's
// end tells whether the rest went in place first.
int putFilesInPlace(const QString &folder)
{
    QuitSignals::blockInAllThreads();
    QStringList targets;
    for (int i = 0; i < stagedFileCount; ++i)
        targets << stagedTarget(folder, i);
    StagedFiles staged(targets);
    for (int i = 0; i < stagedFileCount; ++i) {
        if (!writeStagedBytes(targets.at(i), "old") || !writeStagedBytes(staged.stagingPath(i), "new"))
            return 2;
    }
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_MOVED_TO) < 0)
        return 2;
    // Made while the signals are blocked, the thread keeps them blocked: the signal goes to
    // the program's main thread.
    std::thread sender([watch] {
        char event[sizeof(inotify_event) + 256];
        if (::read(watch, event, sizeof event) > 0)
            ::kill(::getpid(), SIGTERM);
    });
    sender.detach();
    QuitSignals::endAtOnce();
    int failed = -1;
    QString reason;
    if (!staged.replace(&failed, &reason))
        return 3;
    // Reached only when the signal came after the files were in place: it comes soon.
    ::sleep(5);
    return 4;
}

} // namespace

class TestStagedFiles : public QObject
{
    Q_OBJECT
private slots:
    void aQuitSignalWaitsUntilEveryFileIsInPlace()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(stagedChildVariable), folder.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 128 + SIGTERM);
        int replaced = 0;
        for (int i = 0; i < stagedFileCount; ++i) {
            QFile file(stagedTarget(folder.path(), i));
            replaced += file.open(QIODevice::ReadOnly) && file.readAll() == "new" ? 1 : 0;
        }
        QCOMPARE(replaced, stagedFileCount);
        // Nor staging files nor backups are left.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), stagedFileCount);
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(stagedChildVariable))
        return putFilesInPlace(qEnvironmentVariable(stagedChildVariable));
    wemtest::initProcess();
    QApplication app(argc, argv);
    wemtest::initApplication();
    TestStagedFiles tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_stagedfiles.moc"
