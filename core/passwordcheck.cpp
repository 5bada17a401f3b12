#include "core/passwordcheck.h"

#include "core/classlogger.h"
#include "core/passwordhash.h"
#include "core/wemeventloop.h"
#include "core/wemtimer.h"
#include "core/workerthreads.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <memory>
#include <mutex>

namespace PasswordCheck {

namespace {

enum class Phase { Fetching, Checking, Upgrading, Done };

// Shared by the worker and the waiting GUI thread. The worker writes the results before
// it moves the phase on; the GUI thread reads them only after it has seen Done.
struct Job
{
    std::atomic<Phase> phase{Phase::Fetching};
    Outcome outcome = Outcome::Unchecked;
    QString hash;
    // Why no hash was made.
    QString failure;
};

std::mutex &hashLock()
{
    static std::mutex mutex;
    return mutex;
}

Hash &hashInUse()
{
    static Hash hash;
    return hash;
}

Hash currentHash()
{
    std::lock_guard<std::mutex> guard(hashLock());
    return hashInUse() ? hashInUse() : Hash(PasswordHash::hash);
}

// Wakes the waiting GUI thread: its loop sleeps until an event comes.
void wake()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
}

void moveOn(Job &job, Phase phase)
{
    job.phase = phase;
    wake();
}

bool waitsOnPeer(Phase phase)
{
    return phase == Phase::Fetching || phase == Phase::Upgrading;
}

// Turns the event loop until the worker is done; false when it waited on its peer longer
// than peerTimeoutMs (0: as long as it takes). The phase it was given up in is returned.
bool waitFor(const Job &job, int peerTimeoutMs, Phase &lastPhase)
{
    WemTimer deadline;
    deadline.setSingleShot(true);
    WemEventLoop loop;
    bool first = true;
    for (;;) {
        const Phase phase = job.phase;
        if (phase == Phase::Done)
            return true;
        if (first || phase != lastPhase) {
            first = false;
            lastPhase = phase;
            if (peerTimeoutMs > 0 && waitsOnPeer(phase))
                deadline.start(peerTimeoutMs);
            else
                deadline.stop();
        } else if (peerTimeoutMs > 0 && waitsOnPeer(phase) && !deadline.isActive()) {
            return false;
        }
        loop.turnOrSleep();
    }
}

} // namespace

Outcome wait(const QString &password, Fetch fetch, Upgrade upgrade, int peerTimeoutMs)
{
    auto job = std::make_shared<Job>();
    WorkerThreads::start([job, password, fetch = std::move(fetch), upgrade = std::move(upgrade)]() mutable {
        Outcome outcome = Outcome::Unchecked;
        bool plain = false;
        try {
            QString stored;
            const bool found = fetch && fetch(stored);
            moveOn(*job, Phase::Checking);
            outcome = Outcome::Mismatch;
            if (found) {
                switch (PasswordHash::check(password, stored)) {
                case PasswordHash::Result::Match:
                    outcome = Outcome::Match;
                    break;
                case PasswordHash::Result::MatchPlain:
                    outcome = Outcome::Match;
                    plain = true;
                    break;
                case PasswordHash::Result::Mismatch:
                    break;
                }
            }
            job->outcome = outcome;
            if (plain && upgrade) {
                moveOn(*job, Phase::Upgrading);
                upgrade(password);
            }
        } catch (...) {
            // A fetch or check that failed on its way leaves the outcome Unchecked; an
            // upgrade that failed leaves the Match standing.
        }
        // What they hold (an attachment of their own) goes here, off the GUI thread.
        fetch = nullptr;
        upgrade = nullptr;
        moveOn(*job, Phase::Done);
    });
    Phase phase = Phase::Fetching;
    if (waitFor(*job, peerTimeoutMs, phase))
        return job->outcome;
    // The worker goes on alone and its late answer is dropped; a check already made
    // stands while its upgrade waits.
    return phase == Phase::Upgrading ? Outcome::Match : Outcome::Unchecked;
}

Outcome wait(const QString &password, const QString &stored)
{
    return wait(
        password,
        [stored](QString &out) {
            out = stored;
            return true;
        },
        Upgrade(), 0);
}

QString hashOf(const QString &password)
{
    auto job = std::make_shared<Job>();
    job->phase = Phase::Checking;
    WorkerThreads::start(
        [job, password, hash = currentHash()] {
            job->hash = hash(password);
            moveOn(*job, Phase::Done);
        },
        [job](const QString &failure) {
            // Only this thread moves the phase: a hash handed over already stands.
            if (job->phase == Phase::Done)
                return;
            job->failure = failure;
            moveOn(*job, Phase::Done);
        });
    Phase phase = Phase::Checking;
    waitFor(*job, 0, phase);
    if (!job->failure.isEmpty())
        logError(QStringLiteral("Хэш нового пароля не получен: %1.").arg(job->failure),
                 QStringLiteral("PasswordCheck::hashOf"));
    return job->hash;
}

void setHash(Hash hash)
{
    std::lock_guard<std::mutex> guard(hashLock());
    hashInUse() = std::move(hash);
}

Busy::Busy(QWidget *window)
    : m_window(window)
{
    if (!m_window)
        return;
    m_wasEnabled = m_window->isEnabled();
    m_window->setEnabled(false);
}

Busy::~Busy()
{
    if (m_window && m_wasEnabled)
        m_window->setEnabled(true);
}

} // namespace PasswordCheck
