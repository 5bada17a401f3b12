#include "providers/db/fbattach.h"

#include "core/wemtimer.h"
#include "providers/db/fb/exception.h"

#include <QCoreApplication>
#include <QPointer>

#include <atomic>
#include <thread>

// One attach. The worker fills it and posts it back; the owner's thread reads it only
// after that, so nothing in it is shared at the same time but the two flags.
struct FbAttach::Job
{
    Result result;
    Work work;
    std::function<void(Result &)> done;
    std::function<void()> timedOut;
    // Set by the worker as its very last step.
    std::atomic_bool finished{false};
    // Null once nobody waits for this job (gone, abandoned, timed out).
    QPointer<FbAttach> owner;
};

FbAttach::FbAttach(int timeoutMs, QObject *parent)
    : QObject(parent)
    , m_timer(new WemTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(timeoutMs);
    connect(m_timer, &WemTimer::timeout, this, [this] { timeout(); });
}

FbAttach::~FbAttach()
{
    abandon();
}

bool FbAttach::canStart()
{
    if (m_job)
        return false;
    if (m_abandoned) {
        if (!m_abandoned->finished)
            return false;
        m_abandoned.reset();
    }
    return true;
}

void FbAttach::start(const IBPP::Database &database, Work work, std::function<void(Result &)> done,
                     std::function<void()> timedOut)
{
    abandon();
    auto job = std::make_shared<Job>();
    job->result.database = database;
    job->work = std::move(work);
    job->done = std::move(done);
    job->timedOut = std::move(timedOut);
    job->owner = this;
    m_job = job;
    m_timer->start();

    std::thread([job]() mutable {
        try {
            if (job->work)
                job->work(job->result.database);
            else
                job->result.database.connect();
        } catch (const IBPP::Exception &e) {
            job->result.driverError = e.message();
        } catch (...) {
            job->result.driverError = QStringLiteral("unknown failure");
        }
        job->result.connected = job->result.database.connected();
        job->finished = true;
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        // The worker keeps no reference after this: the owner's thread alone uses the handle.
        QMetaObject::invokeMethod(
            app,
            [job = std::move(job)] {
                if (job->owner)
                    job->owner->finished(job);
            },
            Qt::QueuedConnection);
    }).detach();
}

void FbAttach::finished(const std::shared_ptr<Job> &job)
{
    if (job != m_job)
        return;
    m_job.reset();
    m_timer->stop();
    if (job->done)
        job->done(job->result);
}

void FbAttach::timeout()
{
    if (!m_job)
        return;
    const std::function<void()> timedOut = m_job->timedOut;
    abandon();
    if (timedOut)
        timedOut();
}

void FbAttach::abandon()
{
    m_timer->stop();
    if (!m_job)
        return;
    m_job->owner = nullptr;
    if (!m_job->finished)
        m_abandoned = m_job;
    m_job.reset();
}
