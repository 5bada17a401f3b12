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
    // Null once nobody waits for this job (the attacher gone, switched off, timed out).
    QPointer<FbAttacher> owner;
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
                    job->database, [self] { self->answered = true; },
                    [self] { self->lastAnswerMs = WemClock::elapsedMs(); });
            } else {
                job->database.connect();
            }
        } catch (const IBPP::Exception &e) {
            job->driverError = e.message();
            job->refusedByFileRights = e.isRefusedByFileRights();
        } catch (...) {
            job->driverError = QStringLiteral("unknown failure");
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
    // The work has heard from the server since: a slow server, not a silent one. Its
    // silence is measured again from its last answer.
    if (const int left = answerTimeLeftMs(m_job->lastAnswerMs)) {
        m_connectTimer->start(left);
        return;
    }
    Outcome outcome;
    outcome.tag = m_job->tag;
    outcome.path = m_job->database.path();
    outcome.timedOut = true;
    outcome.error = noAnswerText(m_job->database.server());
    // Its worker still waits for the host, and no new attach starts before it ends or is
    // forgotten; should it attach before, its attachment comes as a late outcome.
    m_connectTimer->stop();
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

void FbAttacher::abandon()
{
    m_connectTimer->stop();
    // Nobody waits for a late attachment any more.
    if (m_abandoned)
        m_abandoned->owner = nullptr;
    if (!m_job)
        return;
    m_job->owner = nullptr;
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
