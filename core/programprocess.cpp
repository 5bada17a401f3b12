#include "core/programprocess.h"

#include "core/quitsignals.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

ProgramProcess::ProgramProcess(QObject *parent)
    : QProcess(parent)
{
}

bool ProgramProcess::startDetachedProgram(const QString &program, const QStringList &arguments)
{
    // QProcess's own detached start gives its program no setupChildProcess(), so the start
    // is made here as Qt makes it: a child that leaves at once, and its child, orphaned,
    // becomes the program. All that the children use is made before the fork, where the
    // other threads may hold locks.
    if (program.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> words{path};
    for (const QString &argument : arguments)
        words.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // The program's exec closes the pipe; a failed exec writes its errno first.
    int told[2];
    if (pipe2(told, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0) {
        ::close(told[0]);
        ::close(told[1]);
        return false;
    }
    if (child == 0) {
        ::close(told[0]);
        setsid();
        QuitSignals::unblockInChild();
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            execv(argv[0], argv.data());
            const int failure = errno;
            (void)!::write(told[1], &failure, sizeof failure);
            _exit(127);
        }
        if (grandchild < 0) {
            const int failure = errno;
            (void)!::write(told[1], &failure, sizeof failure);
        }
        _exit(0);
    }
    ::close(told[1]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    int failure = 0;
    ssize_t got;
    do
        got = ::read(told[0], &failure, sizeof failure);
    while (got < 0 && errno == EINTR);
    ::close(told[0]);
    return got == 0;
}

void ProgramProcess::setupChildProcess()
{
    QuitSignals::unblockInChild();
}
