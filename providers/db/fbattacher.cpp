#include "providers/db/fbattacher.h"
#include "core/workerthreads.h"

#include "core/classlogger.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemtimer.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fbdetach.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <utility>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// The attachment of a worker that nobody waits for any more: let go off the GUI thread, as
// its handle's destructor would ask a server that may have fallen silent since.
void fbAttacherLetGo(IBPP::Database &database)
{
    releaseAttachment(std::exchange(database, IBPP::Database()), QStringLiteral("Подключение к базе данных."),
                      QStringLiteral("FbAttacher"));
}

// A probe's work: the connect, told as answered when the server answered it, also with a
// refusal (a login it does not know is an answer too).
void probeConnect(IBPP::Database &database, const std::function<void()> &answered)
{
    try {
        database.connect();
    } catch (const IBPP::Exception &e) {
        if (!e.isUnanswered())
            answered();
        throw;
    }
    answered();
}

std::atomic_int fbAttacherProbesOut{0};
std::atomic_int fbAttacherReadAnswerBoundMs{FbAttacher::readAnswerTimeoutMs};

} // namespace

// One attach on its worker thread. The GUI thread makes it and reads it back only after
// the worker has posted it, so nothing in it is shared at the same time.
struct FbAttacher::Job
{
    int tag = 0;
    IBPP::Database database;
    FbAttacher::MarkedWork work;
    QString driverError;
    bool refusedByFileRights = false;
    bool connected = false;
    // Set by the worker as its very last step; read by the GUI thread to know whether a
    // worker it gave up on still runs.
    std::atomic_bool finished{false};
    // Set by the worker once the server has answered the connect: from then on the
    // attach is not given up for the timeout.
    std::atomic_bool answered{false};
    // WemClock::elapsedMs() of the start, then of the work's last mark of progress.
    std::atomic<qint64> lastAnswerMs{0};
    // Set by the work's first mark: its attachment has answered.
    std::atomic_bool marked{false};
    // Set once nobody waits for the work: its next mark throws.
    std::atomic_bool forgotten{false};
    // The GUI thread's alone: WemClock::elapsedMs() of the last probe its server answered.
    qint64 probeAnsweredMs = 0;
    // Null once nobody waits for this job (the attacher gone, switched off, timed out).
    QPointer<FbAttacher> owner;

    // The work's mark of an answer of its server, on the worker.
    void mark()
    {
        if (forgotten)
            throw IBPP::Exception(QStringLiteral("FbAttacher"), QStringLiteral("the read was given up"));
        lastAnswerMs = WemClock::elapsedMs();
        marked = true;
    }
};

FbAttacher::FbAttacher(QObject *parent, std::function<void()> retry, Finished finished)
    : QObject(parent)
    , m_retry(std::move(retry))
    , m_finished(std::move(finished))
    , m_connectTimer(new WemTimer(this))
    , m_retryTimer(new WemTimer(this))
{
    m_connectTimer->setSingleShot(true);
    m_connectTimer->setInterval(connectTimeoutMs);
    connect(m_connectTimer, &WemTimer::timeout, this, [this] { timedOut(); });
    m_retryTimer->setInterval(retryIntervalMs);
    connect(m_retryTimer, &WemTimer::timeout, this, [this] {
        if (m_on && m_retry)
            m_retry();
    });
}

FbAttacher::~FbAttacher()
{
    abandon();
}

int FbAttacher::readAnswerBoundMs()
{
    return fbAttacherReadAnswerBoundMs;
}

void FbAttacher::setReadAnswerBound(int ms)
{
    fbAttacherReadAnswerBoundMs = ms > 0 && ms < readAnswerTimeoutMs ? ms : readAnswerTimeoutMs;
}

int FbAttacher::probesOut()
{
    return fbAttacherProbesOut;
}

void FbAttacher::switchOn()
{
    m_on = true;
    if (!m_retryTimer->isActive())
        m_retryTimer->start();
}

void FbAttacher::switchOff()
{
    m_on = false;
    m_retryTimer->stop();
    abandon();
}

bool FbAttacher::announce(ProcessController *controller, const QString &title)
{
    if (!controller)
        return m_on;
    const QPointer<FbAttacher> self(this);
    m_announcing = true;
    controller->showMessage(title, QString());
    if (!self)
        return false;
    m_announcing = false;
    return m_on;
}

bool FbAttacher::start(int tag, const IBPP::Database &database, Work work)
{
    if (!work)
        return start(tag, database, MarkedWork());
    return start(tag, database,
                 MarkedWork([work = std::move(work)](IBPP::Database &db, const std::function<void()> &answered,
                                                     const std::function<void()> &) { work(db, answered); }));
}

bool FbAttacher::start(int tag, const IBPP::Database &database, MarkedWork work)
{
    if (!m_on || m_job)
        return false;
    if (m_abandoned) {
        // A worker given up on that has heard nothing for long after its own timeout
        // never returns (a server that took the connection and fell silent): it is
        // forgotten, its late result dropped, and the database attaches anew.
        if (!m_abandoned->finished && WemClock::elapsedMs() - m_abandoned->lastAnswerMs < forgetAfterMs)
            return false;
        m_abandoned->owner = nullptr;
        m_abandoned.reset();
    }
    if (database.server().isEmpty())
        prepareEmbeddedEngine();

    auto job = std::make_shared<Job>();
    job->tag = tag;
    job->database = database;
    job->work = std::move(work);
    job->owner = this;
    job->lastAnswerMs = WemClock::elapsedMs();
    m_job = job;
    m_connectTimer->start(connectTimeoutMs);

    WorkerThreads::start([job]() mutable {
        try {
            if (job->work) {
                Job *self = job.get();
                job->work(
                    job->database, [self] { self->answered = true; }, [self] { self->mark(); });
            } else {
                job->database.connect();
            }
        } catch (const IBPP::Exception &e) {
            job->driverError = e.message();
            job->refusedByFileRights = e.isRefusedByFileRights();
        } catch (...) {
            // Not the server's: the worker's own, memory above all (a read whose rows the
            // station cannot hold), told as it is and not as a database out of reach.
            job->driverError = WorkerThreads::failureText();
        }
        job->connected = job->database.connected();
        job->finished = true;
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        // The worker keeps no reference after this: the GUI thread alone uses the handle.
        QMetaObject::invokeMethod(
            app,
            [job = std::move(job)] {
                if (job->owner)
                    job->owner->jobFinished(job);
                else
                    fbAttacherLetGo(job->database);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void FbAttacher::jobFinished(const std::shared_ptr<Job> &job)
{
    if (job == m_job) {
        m_job.reset();
        m_connectTimer->stop();
        dropProbe();
    } else if (job == m_abandoned) {
        m_abandoned.reset();
        // Given up on after the timeout, it attached after all: a server that is slow is
        // still there, and its attachment is taken. A late failure adds nothing to the
        // timeout already reported.
        if (!job->connected || !m_on) {
            fbAttacherLetGo(job->database);
            return;
        }
    } else {
        fbAttacherLetGo(job->database);
        return;
    }
    Outcome outcome;
    outcome.tag = job->tag;
    outcome.path = job->database.path();
    outcome.connected = job->connected;
    outcome.answered = job->answered;
    outcome.error = job->driverError;
    outcome.refusedByFileRights = !job->connected && job->refusedByFileRights;
    if (job->connected)
        outcome.database = job->database;
    job->database = IBPP::Database();
    if (m_finished)
        m_finished(outcome);
}

void FbAttacher::timedOut()
{
    // The server has answered and the worker goes on with its work: its result comes.
    if (!m_job || m_job->answered)
        return;
    // Its attachment has answered: a statement of it is waited for as long as its server works.
    if (m_job->marked) {
        watchStatement();
        return;
    }
    // The work has heard from the server since: a slow server, not a silent one. Its
    // silence is measured again from its last answer.
    if (const int left = answerTimeLeftMs(m_job->lastAnswerMs)) {
        m_connectTimer->start(left);
        return;
    }
    giveUp(noAnswerText(m_job->database.server()), false);
}

void FbAttacher::watchStatement()
{
    const qint64 now = WemClock::elapsedMs();
    const qint64 lastAnswerMs = m_job->lastAnswerMs;
    const qint64 givenUpMs = lastAnswerMs + readAnswerBoundMs();
    if (now >= givenUpMs) {
        // A probe out tells first whether the server works at all.
        if (m_probe)
            return;
        const QString server = m_job->database.server();
        giveUp(slowAnswerText(server.isEmpty() ? m_job->database.path() : server, readAnswerBoundMs()), true);
        return;
    }
    const auto probeDueMs = [this, lastAnswerMs] {
        return std::max(lastAnswerMs, m_job->probeAnsweredMs) + connectTimeoutMs;
    };
    if (!m_probe && now >= probeDueMs())
        probe();
    // While a probe is out, its answer or its own timeout tells.
    const qint64 nextMs = m_probe ? givenUpMs : std::min(givenUpMs, probeDueMs());
    m_connectTimer->start(int(std::max<qint64>(1, nextMs - now)));
}

void FbAttacher::probe()
{
    // A database of this process: no network between that could fall silent.
    if (m_job->database.server().isEmpty()) {
        m_job->probeAnsweredMs = WemClock::elapsedMs();
        return;
    }
    const std::weak_ptr<Job> probed = m_job;
    // A probe of its own each time: one whose worker still waits for its host is let go, and
    // holds up no later one.
    m_probe = new FbAttacher(this, nullptr, [this, probed](Outcome &outcome) {
        const bool answered = outcome.connected || outcome.answered;
        fbAttacherLetGo(outcome.database);
        // Told from the event loop, off the probe's own call, which the answer may delete.
        QMetaObject::invokeMethod(
            this, [this, probed, answered] { probeTold(probed, answered); }, Qt::QueuedConnection);
    });
    ++fbAttacherProbesOut;
    m_probe->switchOn();
    // A fresh attacher starts at once.
    m_probe->start(0, m_job->database.unattachedCopy(), Work(probeConnect));
}

void FbAttacher::probeTold(const std::weak_ptr<Job> &probed, bool answered)
{
    const std::shared_ptr<Job> job = probed.lock();
    if (!m_probe || !job || job != m_job)
        return;
    dropProbe();
    if (m_job->answered)
        return;
    if (!answered) {
        giveUp(noAnswerText(m_job->database.server()), false);
        return;
    }
    m_job->probeAnsweredMs = WemClock::elapsedMs();
    watchStatement();
}

void FbAttacher::dropProbe()
{
    if (!m_probe)
        return;
    --fbAttacherProbesOut;
    // Its worker, should it still wait for its host, ends on its own; its attachment is let go.
    delete std::exchange(m_probe, nullptr);
}

void FbAttacher::giveUp(const QString &error, bool slow)
{
    Outcome outcome;
    outcome.tag = m_job->tag;
    outcome.path = m_job->database.path();
    outcome.timedOut = true;
    outcome.slow = slow;
    outcome.error = error;
    m_connectTimer->stop();
    dropProbe();
    m_job->forgotten = true;
    // Its worker still waits for the host, and no new attach starts before it ends or is
    // forgotten; should it attach before, its attachment comes as a late outcome.
    m_abandoned = m_job;
    m_job.reset();
    if (m_finished)
        m_finished(outcome);
}

QString FbAttacher::previousNotAnsweredText()
{
    return QStringLiteral("Сервер не ответил на прежний запрос.");
}

int FbAttacher::answerTimeLeftMs(qint64 lastAnswerMs)
{
    const qint64 silentMs = WemClock::elapsedMs() - lastAnswerMs;
    return silentMs < connectTimeoutMs ? int(connectTimeoutMs - silentMs) : 0;
}

QString FbAttacher::noAnswerText(const QString &server, int waitedMs)
{
    return QStringLiteral("Сервер \"%1\" не ответил за %2 с.").arg(server).arg(waitedMs / 1000);
}

QString FbAttacher::slowAnswerText(const QString &server, int waitedMs)
{
    return QStringLiteral("Запрос выполнялся дольше %2 с: сервер \"%1\" работает, но результата запроса за это "
                          "время не дал.")
        .arg(server)
        .arg(waitedMs / 1000);
}

void FbAttacher::abandon()
{
    m_connectTimer->stop();
    dropProbe();
    // Nobody waits for a late attachment any more.
    if (m_abandoned)
        m_abandoned->owner = nullptr;
    if (!m_job)
        return;
    m_job->owner = nullptr;
    m_job->forgotten = true;
    if (!m_job->finished)
        m_abandoned = m_job;
    m_job.reset();
}

QString FbAttacher::prepareEmbeddedEngine()
{
    const QString set = qEnvironmentVariable("FIREBIRD_LOCK");
    if (!set.isEmpty())
        return set;
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString folder;
    if (!base.isEmpty() && QFileInfo(base).isDir()) {
        folder = base + QStringLiteral("/wem-firebird");
    } else {
        base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
#ifdef Q_OS_UNIX
        folder = base + QStringLiteral("/wem-firebird-%1").arg(uint(::getuid()));
#else
        folder = base + QStringLiteral("/wem-firebird");
#endif
    }
    QDir().mkpath(folder);
    const QFileInfo info(folder);
#ifdef Q_OS_UNIX
    // In a shared temporary folder someone else may have made the folder first.
    if (!info.isDir() || info.ownerId() != uint(::getuid())) {
        logError(QStringLiteral("Папка блокировок Firebird \"%1\" недоступна или принадлежит другому пользователю.")
                     .arg(folder),
                 WEM_SENDER);
        return QString();
    }
#endif
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("FIREBIRD_LOCK", QDir::toNativeSeparators(folder).toUtf8());
    return folder;
}
