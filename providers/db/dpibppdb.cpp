#include "providers/db/dpibppdb.h"

#include "core/classlogger.h"
#include "core/processcontroller.h"
#include "core/wemsettings.h"
#include "core/wemtimer.h"
#include "equipment/dataprovidersgroup.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/stationdblogin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <atomic>
#include <cstring>
#include <thread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const char *const senderConnect = "DpIBPPDB::dbConnect";
const char *const senderClose = "DpIBPPDB::dbClose";

} // namespace

// One attach on the worker thread. The GUI thread makes it and reads it back only after
// the worker has posted it, so nothing in it is shared at the same time.
struct DpIBPPDB::AttachJob
{
    Db db = Db::Messages;
    IBPP::Database database;
    QString path;
    QString driverError;
    bool connected = false;
    // Set by the worker as its very last step; read by the GUI thread to know whether a
    // worker it gave up on still runs.
    std::atomic_bool finished{false};
    // Null once the provider no longer waits for this job (gone, closed, timed out).
    QPointer<DpIBPPDB> owner;
};

void *DpIBPPDBComponent::qt_metacast(const char *className)
{
    if (className && std::strcmp(className, "IWemMessageStore") == 0)
        return dynamic_cast<IWemMessageStore *>(this);
    if (className && std::strcmp(className, "IWemTagHistory") == 0)
        return dynamic_cast<IWemTagHistory *>(this);
    return WemDataProvider::qt_metacast(className);
}

DpIBPPDB::DpIBPPDB(QObject *parent)
    : DpIBPPDBComponent(parent)
    , m_connectTimer(new WemTimer(this))
    , m_retryTimer(new WemTimer(this))
{
    m_connectTimer->setSingleShot(true);
    m_connectTimer->setInterval(connectTimeoutMs);
    QObject::connect(m_connectTimer, &WemTimer::timeout, this, [this] { attachTimedOut(); });
    m_retryTimer->setInterval(retryIntervalMs);
    QObject::connect(m_retryTimer, &WemTimer::timeout, this, [this] { retryTick(); });
}

DpIBPPDB::DpIBPPDB()
    : DpIBPPDB(nullptr)
{
}

DpIBPPDB::~DpIBPPDB()
{
    abandonAttach();
    // Releasing the handles detaches what is still attached.
    messagesDb = IBPP::Database();
    tagsDb = IBPP::Database();
}

bool DpIBPPDB::canBeChildOf(Component *parent, int mode)
{
    if (!qobject_cast<DataProvidersGroup *>(parent))
        return false;
    if (mode == 0)
        setParent(parent);
    return true;
}

void DpIBPPDB::start(ProcessController *processController)
{
    controller = processController;
    if (controller)
        controller->addServer(this);
    loadRuntimeSettings();
    dbClose(Db::Messages);
    dbClose(Db::Tags);
    queryFault = false;
    DpIBPPDBComponent::start(processController);
}

void DpIBPPDB::workStop()
{
    DpIBPPDBComponent::workStop();
    close();
}

void DpIBPPDB::loadRuntimeSettings()
{
    if (!controller || !controller->projectSettings())
        return;
    WemSettings *settings = controller->projectSettings();
    const QString group = fullName();
    const QVariant hostValue = settings->value(group, QStringLiteral("Host"), QVariant());
    if (hostValue.isValid())
        m_host = hostValue.toString();
    const QVariant tagsValue = settings->value(group, QStringLiteral("TagsDB"), QVariant());
    if (tagsValue.isValid())
        m_dbTags = tagsValue.toString();
    const QVariant messagesValue = settings->value(group, QStringLiteral("MessagesDB"), QVariant());
    if (messagesValue.isValid())
        m_dbMessages = messagesValue.toString();
}

void DpIBPPDB::saveRuntimeSettings()
{
    if (!controller || !controller->projectSettings())
        return;
    WemSettings *settings = controller->projectSettings();
    const QString group = fullName();
    settings->setValue(group, QStringLiteral("Host"), m_host);
    settings->setValue(group, QStringLiteral("TagsDB"), m_dbTags);
    settings->setValue(group, QStringLiteral("MessagesDB"), m_dbMessages);
    settings->sync();
}

// --- IWemProcessServer ---

void DpIBPPDB::open()
{
    m_opened = true;
    if (!m_retryTimer->isActive())
        m_retryTimer->start();
    attachNext();
}

void DpIBPPDB::close()
{
    m_opened = false;
    m_retryTimer->stop();
    abandonAttach();
    dbClose(Db::Messages);
    dbClose(Db::Tags);
}

bool DpIBPPDB::isOpen()
{
    return isConnected(Db::Messages) && isConnected(Db::Tags);
}

bool DpIBPPDB::isOnline()
{
    return !connectFault;
}

bool DpIBPPDB::isFault()
{
    // While an attach is under way the controller must wait, and shows what is going on.
    return connectFault || queryFault || m_job != nullptr;
}

QString DpIBPPDB::faultText()
{
    return lastError;
}

QString DpIBPPDB::stateText()
{
    return lastStateText;
}

bool DpIBPPDB::isMessageStoreActive()
{
    return isConnected(Db::Messages);
}

bool DpIBPPDB::isTagHistoryActive()
{
    return isConnected(Db::Tags);
}

// --- attaching ---

QString DpIBPPDB::prepareEmbeddedEngine()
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

QString DpIBPPDB::effectiveUser() const
{
    return m_dbUserName.isEmpty() ? StationDbLogin::read().user : m_dbUserName;
}

QString DpIBPPDB::effectivePassword() const
{
    return m_dbPassword.isEmpty() ? StationDbLogin::read().password : m_dbPassword;
}

void DpIBPPDB::attachNext()
{
    if (!m_opened || m_job || m_startingAttach)
        return;
    // A worker we gave up on may still wait for a dead host.
    if (m_abandoned) {
        if (!m_abandoned->finished)
            return;
        m_abandoned.reset();
    }
    if (!isConnected(Db::Messages))
        startAttach(Db::Messages);
    else if (!isConnected(Db::Tags))
        startAttach(Db::Tags);
}

void DpIBPPDB::startAttach(Db db)
{
    m_startingAttach = true;
    const QPointer<DpIBPPDB> self(this);
    if (controller)
        controller->showMessage(db == Db::Messages ? QStringLiteral("Подключение к базе данных сообщений.")
                                                   : QStringLiteral("Подключение к базе данных тегов."),
                                QString());
    // Showing the text lets events through, which may have closed or deleted us.
    if (!self)
        return;
    m_startingAttach = false;
    if (!m_opened)
        return;

    queryFault = false;
    const QString path = db == Db::Messages ? m_dbMessages : m_dbTags;
    // The previous object goes, as a new one replaces it.
    dbClose(db);
    if (m_host.isEmpty())
        prepareEmbeddedEngine();

    auto job = std::make_shared<AttachJob>();
    job->db = db;
    job->path = path;
    job->owner = this;
    job->database = IBPP::Database(m_host, path, effectiveUser(), effectivePassword(), QString(),
                                   QStringLiteral("WIN1251"));
    m_job = job;
    // While it attaches the controller's box shows what it waits for.
    setFault(db == Db::Messages ? QStringLiteral("Подключение к базе данных сообщений.")
                                : QStringLiteral("Подключение к базе данных тегов."),
             path);
    m_connectTimer->start();

    std::thread([job]() mutable {
        try {
            job->database.connect();
        } catch (const IBPP::Exception &e) {
            job->driverError = e.message();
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
                    job->owner->attachFinished(job);
            },
            Qt::QueuedConnection);
    }).detach();
}

void DpIBPPDB::attachFinished(const std::shared_ptr<AttachJob> &job)
{
    if (job != m_job)
        return;
    m_job.reset();
    m_connectTimer->stop();
    if (!job->driverError.isEmpty())
        logError(QStringLiteral("%1\n%2").arg(title(job->db), job->driverError), QLatin1String(senderConnect));
    if (job->connected) {
        handle(job->db) = job->database;
        connectFault = false;
        if (job->db == Db::Messages)
            attachNext();
        return;
    }
    job->database = IBPP::Database();
    setFault(QStringLiteral("Ошибка подключения к базе данных."), job->path);
    connectFault = true;
}

void DpIBPPDB::attachTimedOut()
{
    if (!m_job)
        return;
    const Db db = m_job->db;
    const QString path = m_job->path;
    abandonAttach();
    logError(QStringLiteral("%1\n%2").arg(title(db), QStringLiteral("Сервер \"%1\" не ответил за %2 с.")
                                                         .arg(m_host)
                                                         .arg(connectTimeoutMs / 1000)),
             QLatin1String(senderConnect));
    setFault(QStringLiteral("Ошибка подключения к базе данных."), path);
    connectFault = true;
}

void DpIBPPDB::retryTick()
{
    if (m_opened && !isOpen())
        attachNext();
}

void DpIBPPDB::abandonAttach()
{
    m_connectTimer->stop();
    if (!m_job)
        return;
    m_job->owner = nullptr;
    if (!m_job->finished)
        m_abandoned = m_job;
    m_job.reset();
}

void DpIBPPDB::dbClose(Db db)
{
    IBPP::Database &database = handle(db);
    if (database.isNull())
        return;
    try {
        if (database.connected())
            database.disconnect();
    } catch (const IBPP::Exception &e) {
        logError(QStringLiteral("%1\n%2").arg(title(db), e.message()), QLatin1String(senderClose));
    }
    database = IBPP::Database();
}

// --- the query procedure ---

QString DpIBPPDB::title(Db db)
{
    return db == Db::Messages ? QStringLiteral("База сообщений.") : QStringLiteral("База тегов.");
}

QString DpIBPPDB::queryFailureText(Db db, const QString &detail)
{
    return QStringLiteral("%1\nОшибка выполнения запроса.\n %2").arg(title(db), detail);
}

bool DpIBPPDB::isConnected(Db db) const
{
    const IBPP::Database &database = db == Db::Messages ? messagesDb : tagsDb;
    return !database.isNull() && database.connected();
}

bool DpIBPPDB::guard(Db db, const QString &operation)
{
    if (isConnected(db))
        return true;
    logWarning(db == Db::Messages ? QStringLiteral("\n База сообщений не активна.")
                                  : QStringLiteral("\n База тегов не активна."),
               operation);
    return false;
}

void DpIBPPDB::setFault(const QString &fault, const QString &state)
{
    lastError = fault;
    lastStateText = state;
}

bool DpIBPPDB::runQuery(Db db, const QString &operation, const QueryOptions &options, const Attempt &attempt,
                        const std::function<void()> &reset)
{
    const IBPP::Database database = handle(db);
    for (int i = 0; i < options.attempts; ++i) {
        if (reset)
            reset();
        IBPP::Transaction transaction;
        try {
            transaction = IBPP::Transaction(database, options.access, IBPP::Isolation::ReadCommittedNoRecordVersion,
                                            IBPP::LockResolution::NoWait);
            transaction.start();
            IBPP::Statement statement(database, transaction);
            if (attempt(statement)) {
                transaction.commit();
                if (options.recordsFault)
                    queryFault = false;
                return true;
            }
        } catch (const IBPP::Exception &e) {
            logError(queryFailureText(db, e.message()), operation);
        }
        transaction.rollback();
    }
    if (reset)
        reset();
    if (options.recordsFault) {
        queryFault = true;
        setFault(queryFailureText(db, QString()), operation);
    }
    return false;
}

void DpIBPPDB::statementFailed(IBPP::Statement &statement, const QString &sender, const QString &detail)
{
    statement.transaction().rollback();
    logError(queryFailureText(Db::Messages, detail), sender);
}
