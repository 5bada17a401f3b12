#include "tests/support/forkedstep.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The exit code of a child whose step threw.
constexpr int forkedStepThrew = 125;

// The address space the process holds now, in bytes; 0 when it cannot be read.
qint64 forkedStepAddressSpace()
{
    FILE *statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    long pages = 0;
    const int read = std::fscanf(statm, "%ld", &pages);
    std::fclose(statm);
    return read == 1 ? qint64(pages) * sysconf(_SC_PAGESIZE) : 0;
}

void forkedStepWriteAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= written;
    }
}

} // namespace

ForkedStep ForkedStep::run(const std::function<QByteArray()> &step, int timeoutMs, qint64 extraMemory)
{
    ForkedStep result;
    result.m_timeoutMs = timeoutMs;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        result.m_code = errno;
        return result;
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        result.m_code = errno;
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return result;
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        // The test library's handlers would report a crash as the test program's own and
        // end on SIGABRT: the child ends on the signal itself, silently.
        for (const int fatal : {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGTRAP})
            std::signal(fatal, SIG_DFL);
        // One heap for every thread the step starts: each further one would take 64 MB of
        // address space at once, most of the memory the step is given, for a few bytes.
        mallopt(M_ARENA_MAX, 1);
        if (const qint64 held = forkedStepAddressSpace()) {
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = rlim_t(held + extraMemory);
            setrlimit(RLIMIT_AS, &limit);
        }
        try {
            forkedStepWriteAll(pipeEnds[1], step());
        } catch (...) {
            ::_exit(forkedStepThrew);
        }
        // No exit handlers and no buffers of the parent's: only the parent reports.
        ::_exit(0);
    }
    ::close(pipeEnds[1]);

    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    char buffer[65536];
    for (;;) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd ready{pipeEnds[0], POLLIN, 0};
        const int polled = ::poll(&ready, 1, int(left));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled == 0) {
            timedOut = true;
            break;
        }
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        result.m_output.append(buffer, int(got));
    }
    ::close(pipeEnds[0]);
    if (timedOut)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        result.m_ending = TimedOut;
    } else if (WIFSIGNALED(status)) {
        result.m_ending = Crashed;
        result.m_code = WTERMSIG(status);
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        result.m_ending = Returned;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == forkedStepThrew) {
        result.m_ending = Threw;
    } else {
        result.m_ending = ExitedOtherwise;
        result.m_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return result;
}

QString ForkedStep::description() const
{
    switch (m_ending) {
    case Returned:
        return QStringLiteral("returned");
    case Crashed:
        return QStringLiteral("killed by signal %1 (%2)").arg(m_code).arg(QString::fromLocal8Bit(strsignal(m_code)));
    case ExitedOtherwise:
        return QStringLiteral("exited with code %1").arg(m_code);
    case TimedOut:
        return QStringLiteral("still running after %1 s").arg(m_timeoutMs / 1000);
    case Threw:
        return QStringLiteral("ended on an exception");
    case NotStarted:
        break;
    }
    return QStringLiteral("not started: %1").arg(QString::fromLocal8Bit(strerror(m_code)));
}
