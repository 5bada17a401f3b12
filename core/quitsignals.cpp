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

} // namespace

bool QuitSignals::blockInAllThreads()
{
    const sigset_t set = quitSet();
    return pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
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
