#include "providers/db/qtsqlworker.h"

#include "core/wemclock.h"
#include "core/wemeventloop.h"
#include "core/wemtimer.h"
#include "core/workerthreads.h"
#include "providers/db/fbattacher.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <utility>

struct QtSqlWorker::Batch
{
    // Filled on the GUI thread before the start; the worker only reads them.
    Target target;
    QString connectionName;
    QList<Work> works;
    // Written by the worker; read on the GUI thread once its answer has come.
    QList<Reply> replies;
    // Set by the worker as its very last step, once its connection is removed: until
    // then a batch given up on still holds its thread.
    std::atomic_bool ended{false};
    // Written by the worker before it posts the batch: what its thread failed for outside
    // the works (WorkerThreads::failureText). The works without a reply are answered with it.
    QString failure;
    // The worker's alone: the batch has gone to the GUI thread.
    bool posted = false;
    // WemClock::elapsedMs() of the start, then of the server's last answer.
    std::atomic<qint64> lastAnswerMs{0};
    // Set by the worker once its open has returned: the open's bound is over, and the
    // server's silence is measured from its last answer.
    std::atomic_bool opened{false};
    // WemClock::elapsedMs() of the start; the GUI thread's alone.
    qint64 startMs = 0;
    // Read and written on the GUI thread only; null once nobody waits for the batch.
    QPointer<QtSqlWorker> owner;
};

// The answers go to the GUI thread as soon as the work has run: the detach that follows
// may wait on a server that has fallen silent since.
void QtSqlWorker::post(const std::shared_ptr<Batch> &batch)
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app,
            [batch] {
                if (QtSqlWorker *owner = batch->owner)
                    owner->batchDone(batch);
            },
            Qt::QueuedConnection);
    }
    batch->posted = true;
}

// --- Session ---

QtSqlWorker::Session::Session(QSqlDatabase &database, std::function<void()> answered)
    : m_database(database)
    , m_answered(std::move(answered))
{
}

bool QtSqlWorker::Session::run(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    query.setForwardOnly(true);
    const bool prepared = query.prepare(sql);
    m_answered();
    if (!prepared) {
        noteFailure(query);
        return false;
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    const bool ran = query.exec();
    m_answered();
    if (ran)
        return true;
    noteFailure(query);
    return false;
}

bool QtSqlWorker::Session::next(QSqlQuery &query)
{
    const bool row = query.next();
    m_answered();
    return row;
}

bool QtSqlWorker::Session::readFailed(const QSqlQuery &query)
{
    if (!query.lastError().isValid())
        return false;
    noteFailure(query);
    return true;
}

void QtSqlWorker::Session::noteFailure(const QSqlQuery &query)
{
    if (m_lostLink.isEmpty() && query.lastError().nativeErrorCode() == QLatin1String("-902"))
        m_lostLink = query.lastError().text();
}

// --- QtSqlWorker ---

QtSqlWorker::QtSqlWorker(QObject *parent, const QString &connectionPrefix)
    : QObject(parent)
    , m_prefix(connectionPrefix)
    , m_timer(new WemTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &WemTimer::timeout, this, [this] { timedOut(); });
}

QtSqlWorker::~QtSqlWorker()
{
    switchOff();
}

QString QtSqlWorker::previousNotAnsweredText()
{
    return FbAttacher::previousNotAnsweredText();
}

void QtSqlWorker::switchOn(const Target &target)
{
    m_target = target;
    m_on = true;
    startNext();
}

void QtSqlWorker::switchOff()
{
    m_on = false;
    ++m_switchOffs;
    m_unanswered = false;
    m_timer->stop();
    m_waiting.clear();
    m_running.clear();
    // A batch under way ends on its own, its answer dropped. One given up on for its
    // timeout keeps the next ones waiting until its thread ends or is forgotten.
    if (m_batch) {
        m_batch->owner = nullptr;
        m_batch.reset();
    }
}

bool QtSqlWorker::run(QObject *context, Work work, Answer answer)
{
    if (!m_on)
        return false;
    m_waiting.append(Item{context, std::move(work), std::move(answer)});
    startNext();
    return true;
}

QtSqlWorker::Reply QtSqlWorker::runAndWait(Work work)
{
    struct Waiting
    {
        bool answered = false;
        Reply reply;
    };
    auto waiting = std::make_shared<Waiting>();
    const QPointer<QtSqlWorker> self(this);
    const quint64 switchOffs = m_switchOffs;
    const bool asked = run(this, std::move(work), [waiting](const Reply &reply) {
        waiting->answered = true;
        waiting->reply = reply;
    });
    if (!asked)
        return Reply();
    // No user input meanwhile: a click must not start what this caller is in the middle
    // of. The batch's timer ends the wait in any case.
    WemEventLoop loop;
    while (!waiting->answered && self && self->m_switchOffs == switchOffs)
        loop.turnOrSleep();
    return waiting->answered ? waiting->reply : Reply();
}

void QtSqlWorker::startNext()
{
    if (!m_on || m_waiting.isEmpty() || m_batch)
        return;
    if (m_abandoned) {
        // A thread that has heard nothing from its server for so long never returns (a
        // connection held silent): it is forgotten, as FbAttacher forgets such an attach,
        // so that a silent connection costs a thread and never the database.
        if (!m_abandoned->ended
            && WemClock::elapsedMs() - m_abandoned->lastAnswerMs < FbAttacher::forgetAfterMs) {
            const QList<Item> items = std::exchange(m_waiting, {});
            Reply refused;
            refused.outcome = Outcome::NotAnswered;
            refused.error = previousNotAnsweredText();
            refused.waitedMs = m_abandonedWaitedMs;
            QList<Reply> replies;
            for (int i = 0; i < items.size(); ++i)
                replies.append(refused);
            answerAll(items, replies);
            return;
        }
        m_abandoned.reset();
    }
    auto batch = std::make_shared<Batch>();
    batch->target = m_target;
    batch->connectionName = QStringLiteral("%1.%2").arg(m_prefix).arg(++m_serial);
    for (const Item &item : qAsConst(m_waiting))
        batch->works.append(item.work);
    batch->owner = this;
    batch->startMs = WemClock::elapsedMs();
    batch->lastAnswerMs = batch->startMs;
    m_running = std::exchange(m_waiting, {});
    m_batch = batch;
    // Looked at every answer time at least: once the open has returned, a server that falls
    // silent is told within the answer time, not at the end of the open's bound.
    m_timer->start(FbAttacher::connectTimeoutMs);
    if (batch->target.host.isEmpty())
        FbAttacher::prepareEmbeddedEngine();

    WorkerThreads::start([batch] {
        Batch *const marked = batch.get();
        const auto answered = [marked] { marked->lastAnswerMs = WemClock::elapsedMs(); };
        // The open has returned, whatever it came to.
        const auto openEnded = [marked, answered] {
            answered();
            marked->opened = true;
        };
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(batch->target.driver, batch->connectionName);
            // What every work gets when the connection could not be made.
            Reply refused;
            if (!database.isValid()) {
                openEnded();
                refused.outcome = Outcome::NoDriver;
            } else {
                database.setHostName(batch->target.host);
                database.setDatabaseName(batch->target.path);
                database.setUserName(batch->target.user);
                database.setPassword(batch->target.password);
                // The Qt driver passes no connect timeout to the client (its options are the
                // character set and the role alone): an open on a server that takes the
                // connection and never answers holds this thread, which the GUI thread gives
                // up on after openTimeoutMs and forgets after FbAttacher::forgetAfterMs.
                const bool attached = database.open();
                openEnded();
                if (!attached) {
                    refused.outcome = Outcome::NotOpened;
                    refused.error = database.lastError().text();
                }
            }
            const bool opened = database.isOpen();
            for (const Work &work : qAsConst(batch->works)) {
                if (!opened) {
                    batch->replies.append(refused);
                    continue;
                }
                Session session(database, answered);
                Reply reply;
                reply.outcome = Outcome::Ran;
                try {
                    reply.value = work(session);
                } catch (...) {
                    reply.outcome = Outcome::Failed;
                    reply.error = WorkerThreads::failureText();
                }
                // The work has ended: it has had its server's last answer, and the next one
                // has the answer time afresh.
                answered();
                reply.lostLink = session.lostLink();
                batch->replies.append(reply);
            }
            post(batch);
            database.close();
        }
        // Every handle of the connection is gone with the block above.
        QSqlDatabase::removeDatabase(batch->connectionName);
        batch->ended = true;
    },
    [batch](const QString &failure) {
        // The thread failed outside the works (memory ran out): answered with why, not as
        // a server fallen silent, and the next batch need not wait for this one.
        QSqlDatabase::removeDatabase(batch->connectionName);
        if (!batch->posted) {
            batch->failure = failure;
            post(batch);
        }
        batch->ended = true;
    });
}

void QtSqlWorker::batchDone(const std::shared_ptr<Batch> &batch)
{
    if (batch != m_batch)
        return;
    m_timer->stop();
    m_batch.reset();
    const QList<Item> items = std::exchange(m_running, {});
    m_unanswered = false;
    QList<Reply> replies = batch->replies;
    if (!batch->failure.isEmpty()) {
        Reply failed;
        failed.outcome = Outcome::Failed;
        failed.error = batch->failure;
        while (replies.size() < items.size())
            replies.append(failed);
    }
    const QPointer<QtSqlWorker> self(this);
    answerAll(items, replies);
    if (self)
        startNext();
}

void QtSqlWorker::timedOut()
{
    if (!m_batch)
        return;
    // Until its open has returned the batch has the open's bound. After it, a server that
    // has answered since is a slow one, not a silent one.
    const bool opened = m_batch->opened;
    const qint64 openedForMs = WemClock::elapsedMs() - m_batch->startMs;
    const int left = opened ? FbAttacher::answerTimeLeftMs(m_batch->lastAnswerMs)
                            : int(std::max<qint64>(0, openTimeoutMs - openedForMs));
    if (left > 0) {
        m_timer->start(opened ? left : std::min(left, int(FbAttacher::connectTimeoutMs)));
        return;
    }
    // The worker goes on alone; its late answer is dropped, and until its thread ends no
    // batch starts.
    m_batch->owner = nullptr;
    m_abandoned = std::exchange(m_batch, nullptr);
    m_abandonedWaitedMs = opened ? FbAttacher::connectTimeoutMs : openTimeoutMs;
    m_unanswered = true;
    const QList<Item> items = std::exchange(m_running, {});
    Reply notAnswered;
    notAnswered.outcome = Outcome::NotAnswered;
    notAnswered.waitedMs = m_abandonedWaitedMs;
    notAnswered.error =
        FbAttacher::noAnswerText(m_target.host.isEmpty() ? m_target.path : m_target.host, notAnswered.waitedMs);
    QList<Reply> replies;
    for (int i = 0; i < items.size(); ++i)
        replies.append(notAnswered);
    const QPointer<QtSqlWorker> self(this);
    answerAll(items, replies);
    if (self)
        startNext();
}

void QtSqlWorker::answerAll(const QList<Item> &items, const QList<Reply> &replies)
{
    const QPointer<QtSqlWorker> self(this);
    const quint64 switchOffs = m_switchOffs;
    for (int i = 0; i < items.size(); ++i) {
        // An answer may switch the worker off, close its provider or delete it.
        if (!self || m_switchOffs != switchOffs)
            return;
        const Item &item = items.at(i);
        if (item.context && item.answer)
            item.answer(replies.value(i));
    }
}
