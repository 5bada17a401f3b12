#include "core/quitsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t quitSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

void endNow(int signalNumber)
{
    _exit(128 + signalNumber);
}

} // namespace

bool QuitSignals::blockInAllThreads()
{
    const sigset_t set = quitSet();
    return pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
}

bool QuitSignals::endAtOnce()
{
    struct sigaction action = {};
    action.sa_handler = endNow;
    sigemptyset(&action.sa_mask);
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        if (sigaction(number, &action, nullptr) != 0)
            return false;
    }
    // One that came before ends the program here.
    const sigset_t set = quitSet();
    return pthread_sigmask(SIG_UNBLOCK, &set, nullptr) == 0;
}

QuitSignals::Hold::Hold()
{
    const sigset_t set = quitSet();
    pthread_sigmask(SIG_BLOCK, &set, &m_before);
}

QuitSignals::Hold::~Hold()
{
    pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
}

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
    const sigset_t set = quitSet();
    m_fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0) {
        // Before the program's log exists: standard error is what there is.
        std::fprintf(stderr, "signalfd: %s; SIGTERM, SIGINT and SIGHUP stay pending\n", std::strerror(errno));
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignals);
}

QuitSignals::~QuitSignals()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

bool QuitSignals::isWatching() const
{
    return m_fd >= 0;
}

void QuitSignals::readSignals()
{
    signalfd_siginfo info;
    for (;;) {
        const ssize_t got = ::read(m_fd, &info, sizeof info);
        if (got != ssize_t(sizeof info))
            return;
        QMetaObject::invokeMethod(
            this, [this, number = int(info.ssi_signo)] { emit quitRequested(number); }, Qt::QueuedConnection);
    }
}
