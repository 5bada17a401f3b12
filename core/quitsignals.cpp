#include "core/quitsignals.h"

#include "core/classlogger.h"
#include "core/standarderror.h"

#include <QMetaObject>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <climits>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    return StandardError::decode(std::strerror(error));
}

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

void QuitSignals::unblockInChild()
{
    // sigemptyset, sigaddset and sigprocmask are safe in a child of a threaded program.
    const sigset_t set = quitSet();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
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

// What the object and its watcher share. The watcher holds it for as long as it runs,
// which may be past the object's end.
struct QuitSignals::Watch
{
    ~Watch()
    {
        if (signalFd >= 0)
            ::close(signalFd);
        if (stopFd >= 0)
            ::close(stopFd);
    }

    int signalFd = -1;
    // Tells the watcher that the object goes.
    int stopFd = -1;
    int endBoundMs = defaultEndBoundMs;

    std::mutex mutex; // guards owner, ownerGone, armed
    QuitSignals *owner = nullptr;
    bool ownerGone = false;
    // A signal came: the end is being watched.
    bool armed = false;
};

namespace {

// Set and read from any thread, up to the very end of the process: never destroyed.
struct QuitLastWords
{
    std::mutex mutex;
    std::function<void()> words;
    std::function<QByteArray()> lines;
};

QuitLastWords &quitLastWords()
{
    static auto *lastWords = new QuitLastWords;
    return *lastWords;
}

// Writes the bytes to standard error with the system's calls alone, in pieces the stream
// takes without blocking, and gives up at the deadline: a pipe that nobody reads any more
// must not keep the program from ending.
void writeBeforeTheEnd(const QByteArray &bytes, std::chrono::steady_clock::time_point deadline)
{
    const int piece = PIPE_BUF;
    for (int at = 0; at < bytes.size();) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd out = {STDERR_FILENO, POLLOUT, 0};
        const int ready = ::poll(&out, 1, int(qMax<qint64>(0, left)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (out.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return;
        const ssize_t written = ::write(STDERR_FILENO, bytes.constData() + at, size_t(qMin(piece, bytes.size() - at)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        at += int(written);
    }
}

// The program did not end within its bound: it is told, the last words are given their
// moment, and the program ends here. What goes to standard error was prepared before
// (forceLine, the last lines) and is written by this thread itself, which ends the
// program: no other thread has to be scheduled for it, nor any lock to be free. The log's
// words, which may wait on what holds the program, get what is left of their moment on a
// thread of their own.
[[noreturn]] void quitEndByForce(int signalNumber, int waitedMs, int wordsMs, const QByteArray &forceLine)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wordsMs);
    std::function<void()> words;
    std::function<QByteArray()> lines;
    {
        std::lock_guard<std::mutex> lock(quitLastWords().mutex);
        words = quitLastWords().words;
        lines = quitLastWords().lines;
    }
    writeBeforeTheEnd(lines ? forceLine + lines() : forceLine, deadline);
    struct Said
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    // Left to the speaker, which may still be speaking when the program ends.
    auto said = std::make_shared<Said>();
    std::thread([said, words, signalNumber, waitedMs] {
        logError(QStringLiteral("Работа не завершилась за %1 мс после сигнала %2: программа завершается "
                                "принудительно")
                     .arg(waitedMs)
                     .arg(signalNumber),
                 WEM_SENDER);
        if (words)
            words();
        std::lock_guard<std::mutex> lock(said->mutex);
        said->finished = true;
        said->done.notify_all();
    }).detach();
    {
        std::unique_lock<std::mutex> lock(said->mutex);
        said->done.wait_until(lock, deadline, [&] { return said->finished; });
    }
    _exit(128 + signalNumber);
}

void watchQuitSignals(const std::shared_ptr<QuitSignals::Watch> &watch)
{
    const int wordsMs = qMin(1000, watch->endBoundMs / 10);
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline;
    int first = 0;
    // Made as the first signal comes, to be written as it is at the end by force.
    QByteArray forceLine;
    bool stopSeen = false;
    for (;;) {
        pollfd fds[2] = {{watch->signalFd, POLLIN, 0}, {stopSeen ? -1 : watch->stopFd, POLLIN, 0}};
        int timeoutMs = -1;
        if (first != 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            timeoutMs = int(qMax<qint64>(0, left));
        }
        const int ready = ::poll(fds, 2, timeoutMs);
        if (first != 0 && Clock::now() >= deadline)
            quitEndByForce(first, watch->endBoundMs - wordsMs, wordsMs, forceLine);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            StandardError::writeLine(QStringLiteral("poll: %1; SIGTERM, SIGINT and SIGHUP are no longer watched")
                                         .arg(systemReason(errno)));
            break;
        }
        if (fds[1].revents != 0) {
            stopSeen = true;
            std::lock_guard<std::mutex> lock(watch->mutex);
            // The object went: unless a signal came before, nothing is left to watch.
            if (!watch->armed)
                break;
        }
        if (fds[0].revents == 0)
            continue;
        signalfd_siginfo info;
        while (::read(watch->signalFd, &info, sizeof info) == ssize_t(sizeof info)) {
            const int number = int(info.ssi_signo);
            std::lock_guard<std::mutex> lock(watch->mutex);
            if (watch->ownerGone && !watch->armed)
                continue;
            if (QuitSignals *owner = watch->owner) {
                QMetaObject::invokeMethod(
                    owner, [owner, number] { emit owner->quitRequested(number); }, Qt::QueuedConnection);
            }
            if (!watch->armed) {
                watch->armed = true;
                first = number;
                deadline = Clock::now() + std::chrono::milliseconds(watch->endBoundMs - wordsMs);
                forceLine = StandardError::encode(QStringLiteral("still running %1 ms after signal %2: ended by force\n")
                                                      .arg(watch->endBoundMs - wordsMs)
                                                      .arg(number));
            }
        }
    }
}

} // namespace

QuitSignals::QuitSignals(QObject *parent, int endBoundMs)
    : QObject(parent)
    , m_watch(std::make_shared<Watch>())
{
    m_watch->endBoundMs = qMax(1, endBoundMs);
    m_watch->owner = this;
    const sigset_t set = quitSet();
    m_watch->signalFd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_watch->signalFd < 0) {
        // Before the program's log exists: standard error is what there is.
        StandardError::writeLine(
            QStringLiteral("signalfd: %1; SIGTERM, SIGINT and SIGHUP stay pending").arg(systemReason(errno)));
        return;
    }
    m_watch->stopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_watch->stopFd < 0) {
        StandardError::writeLine(
            QStringLiteral("eventfd: %1; SIGTERM, SIGINT and SIGHUP stay pending").arg(systemReason(errno)));
        return;
    }
    m_watcher = std::thread(watchQuitSignals, m_watch);
}

QuitSignals::~QuitSignals()
{
    if (!m_watcher.joinable())
        return;
    bool armed = false;
    {
        std::lock_guard<std::mutex> lock(m_watch->mutex);
        m_watch->owner = nullptr;
        m_watch->ownerGone = true;
        armed = m_watch->armed;
    }
    const std::uint64_t one = 1;
    if (::write(m_watch->stopFd, &one, sizeof one) != ssize_t(sizeof one))
        StandardError::writeLine(QStringLiteral("eventfd: ") + systemReason(errno));
    // Once a signal has come, the watch goes on over the rest of the program's end.
    if (armed)
        m_watcher.detach();
    else
        m_watcher.join();
}

bool QuitSignals::isWatching() const
{
    return m_watcher.joinable();
}

void QuitSignals::setLastWords(std::function<void()> words)
{
    std::lock_guard<std::mutex> lock(quitLastWords().mutex);
    quitLastWords().words = std::move(words);
}

void QuitSignals::setLastLines(std::function<QByteArray()> lines)
{
    std::lock_guard<std::mutex> lock(quitLastWords().mutex);
    quitLastWords().lines = std::move(lines);
}
