#include "tests/support/wemtest.h"
#include "tests/support/modalscript.h"

#include "core/passwordhash.h"
#include "core/wemclock.h"
#include "core/wemmodal.h"

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QThread>

#include <cstdlib>
#include <unistd.h>

namespace {
QTemporaryDir *tempDir = nullptr;
// The process that made the folder: only it removes it.
pid_t tempDirOwner = 0;

// Runs as the application object goes, so in the test program's own process only: a child
// forked by a test that calls exit() leaves its parent's folder alone. The test's programs
// have ended by then, each with the QProcess of its test.
void removeWorkDir()
{
    if (!tempDir || ::getpid() != tempDirOwner)
        return;
    QDir::setCurrent(QDir::tempPath());
    delete tempDir;
    tempDir = nullptr;
}

// A relative folder for kept output is meant from where the program was started, not
// inside the working folder that goes with the program.
void anchorKeptOutput(const char *variable)
{
    const QString path = qEnvironmentVariable(variable);
    if (!path.isEmpty() && QDir::isRelativePath(path))
        qputenv(variable, QFile::encodeName(QDir::current().absoluteFilePath(path)));
}
} // namespace

namespace wemtest {

void initProcess()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    anchorKeptOutput("WEM_SCREENSHOT_DIR");
    anchorKeptOutput("WEM_SCREENSHOT");
    tempDir = new QTemporaryDir(QDir::tempPath() + "/wem-test-XXXXXX");
    if (!tempDir->isValid())
        qFatal("cannot make a temporary working folder");
    tempDirOwner = ::getpid();
    // Qt Test ends the program through exit() for some of its options (-functions, -help),
    // before the application object goes.
    std::atexit(removeWorkDir);
    // Keep Qt from looking for a session's settings or fonts where a test would find them,
    // and what one program's tests leave there (the file dialogs' history) from the next.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(tempDir->filePath(QStringLiteral("config"))));
}

void initApplication()
{
    if (!tempDir || !QDir::setCurrent(tempDir->path()))
        qFatal("cannot enter the temporary working folder");
    qAddPostRoutine(removeWorkDir);
    WemClock::useTestClock();
    // A login test checks many passwords; a full-strength hash each time would only cost time.
    PasswordHash::setIterations(1000);
    failUnansweredModals();
}

void failUnansweredModals()
{
    WemModal::setAnswerer([](QDialog *dialog) {
        const QString what = QStringLiteral("modal window nobody answered: %1 \"%2\" %3")
                                 .arg(QString::fromLatin1(dialog->metaObject()->className()),
                                      dialog->windowTitle(), ModalScript::dialogText(dialog));
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
        return 0;
    });
    WemModal::setMenuAnswerer([](QMenu *menu) -> QAction * {
        QStringList entries;
        for (QAction *action : menu->actions())
            entries << action->text();
        QTest::qFail(qPrintable(QStringLiteral("popup menu nobody answered: ") + entries.join(QLatin1Char('|'))),
                     __FILE__, __LINE__);
        return nullptr;
    });
}

QString workDir()
{
    if (tempDir)
        return tempDir->path();
    // A program of QTEST_MAIN starts in the run folder that CTest gives every test program,
    // several of them side by side: what one wrote there another one replaced meanwhile.
    static QTemporaryDir own(QDir::tempPath() + QStringLiteral("/wem-test-XXXXXX"));
    if (!own.isValid())
        qFatal("cannot make a temporary working folder");
    return own.path();
}

bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

} // namespace wemtest
