#include "providers/db/dpibppdb.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/dataprovidersgroup.h"
#include "providers/db/dbfaults.h"
#include "providers/db/fbattempts.h"
#include "providers/db/fbdetach.h"
#include "providers/db/fb/exception.h"
#include "providers/db/runtimesettingkeys.h"
#include "providers/db/fb/statement.h"
#include "providers/db/stationdblogin.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>


namespace {

const char *const senderConnect = "DpIBPPDB::dbConnect";
const char *const senderClose = "DpIBPPDB::dbClose";
// The message database as the operator reads it, and what a read still out hears when it
// is closed.
const QString messagesTitle = QStringLiteral("База сообщений");
const QString messagesClosed = QStringLiteral("База сообщений закрыта.");

} // namespace

DpIBPPDB::DpIBPPDB(QObject *parent)
    : MessageDbProvider(parent)
    , m_attacher(new FbAttacher(
          this,
          [this] {
              if (!isOpen())
                  attachNext();
          },
          [this](FbAttacher::Outcome &outcome) { attachFinished(outcome); }))
    , m_aside(new FbReads(this, [this] { return databaseHandle(Db::Messages); }))
{
}

DpIBPPDB::DpIBPPDB()
    : DpIBPPDB(nullptr)
{
}

DpIBPPDB::~DpIBPPDB()
{
    m_attacher->switchOff();
    dbClose(Db::Messages);
    dbClose(Db::Tags);
}

bool DpIBPPDB::canBeChildOf(Component *parent, int mode)
{
    return DataProvidersGroup::placesProvider(this, parent, mode);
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
    MessageDbProvider::start(processController);
}

void DpIBPPDB::workStop()
{
    MessageDbProvider::workStop();
    close();
}

void DpIBPPDB::loadRuntimeSettings()
{
    RuntimeSettingKeys::load(controller, fullName(),
                             {{QStringLiteral("Host"), &m_host},
                              {QStringLiteral("TagsDB"), &m_dbTags},
                              {QStringLiteral("MessagesDB"), &m_dbMessages}});
}

bool DpIBPPDB::saveRuntimeSettings()
{
    return RuntimeSettingKeys::save(controller, fullName(),
                             {{QStringLiteral("Host"), &m_host},
                              {QStringLiteral("TagsDB"), &m_dbTags},
                              {QStringLiteral("MessagesDB"), &m_dbMessages}});
}

// --- IWemProcessServer ---

void DpIBPPDB::open()
{
    keepJournalAttached(true);
    m_attacher->switchOn();
    attachNext();
}

void DpIBPPDB::close()
{
    // Messages still queued are written all the same; the writer then lets go.
    keepJournalAttached(false);
    m_attacher->switchOff();
    dbClose(Db::Messages);
    dbClose(Db::Tags);
    m_usersNoAnswer.clear();
    m_messagesNotOpened.clear();
    // A fault of before the close is not carried into the next open.
    m_attachFault.reset();
    m_asideSilence.reset();
    m_rulesFault.reset();
    // Readers of before the close keep theirs.
    m_journalUnreachable = std::make_shared<DbFaultEpisode>();
    m_archiveUnreachable = std::make_shared<DbFaultEpisode>();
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
    return connectFault || queryFault || m_attacher->isBusy();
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

void DpIBPPDB::attachNext()
{
    if (!m_attacher->isIdle())
        return;
    if (!isConnected(Db::Messages))
        startAttach(Db::Messages);
    else if (!isConnected(Db::Tags))
        startAttach(Db::Tags);
}

void DpIBPPDB::startAttach(Db db)
{
    if (!m_attacher->announce(controller, db == Db::Messages
                                              ? QStringLiteral("Подключение к базе данных сообщений.")
                                              : QStringLiteral("Подключение к базе данных тегов.")))
        return;

    queryFault = false;
    const QString path = db == Db::Messages ? m_dbMessages : m_dbTags;
    // The previous object goes, as a new one replaces it.
    dbClose(db);
    // A worker given up on may still wait for a dead host: then the next retry tries.
    if (!m_attacher->start(int(db), databaseHandle(db)))
        return;
    // While it attaches the controller's box shows what it waits for.
    setFault(db == Db::Messages ? QStringLiteral("Подключение к базе данных сообщений.")
                                : QStringLiteral("Подключение к базе данных тегов."),
             path);
}

void DpIBPPDB::attachFinished(FbAttacher::Outcome &outcome)
{
    const Db db = Db(outcome.tag);
    if (outcome.connected) {
        if (!outcome.error.isEmpty())
            logError(QStringLiteral("%1\n%2").arg(title(db), outcome.error), QLatin1String(senderConnect));
        m_attachFault.worked(DbFaults::answersAgain(title(db)), QLatin1String(senderConnect));
        handle(db) = outcome.database;
        connectFault = false;
        if (db == Db::Messages) {
            m_messagesNotOpened.clear();
            m_aside->switchOn();
            attachNext();
        }
        return;
    }
    // Tried again every few seconds: logged as the fault begins.
    m_attachFault.failed(QStringLiteral("%1\n%2").arg(title(db), outcome.error), QLatin1String(senderConnect));
    setFault(DbFaults::connectionFailed(), outcome.faultState());
    connectFault = true;
    if (db == Db::Messages)
        m_messagesNotOpened = outcome.timedOut
                                  ? DbFaults::notAnswered(messagesTitle, outcome.error)
                                  : DbFaults::notOpened(messagesTitle, filetext::cut(outcome.path), outcome.error);
}

void DpIBPPDB::dbClose(Db db)
{
    if (db == Db::Messages) {
        m_aside->switchOff();
        // The worker forgets them: the message processing would wait for them for ever.
        m_rulesRequests.refuseAll(messagesClosed);
    }
    releaseAttachment(std::exchange(handle(db), IBPP::Database()), title(db), QLatin1String(senderClose));
}

// --- the query procedure ---

QString DpIBPPDB::noAnswerText()
{
    // The users live in the message database: while it is not attached, why not.
    if (isConnected(Db::Messages) || !m_usersNoAnswer.isEmpty())
        return m_usersNoAnswer;
    return m_messagesNotOpened.isEmpty() ? messagesClosed : m_messagesNotOpened;
}

QString DpIBPPDB::title(Db db)
{
    return db == Db::Messages ? QStringLiteral("База сообщений.") : QStringLiteral("База тегов.");
}

QString DpIBPPDB::queryFailureText(Db db, const QString &detail)
{
    return DbFaults::queryFailed(title(db), detail);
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
    const bool worked = FbAttempts::run(
        database, options.access, options.attempts, attempt,
        [&](const QString &message) { logError(queryFailureText(db, message), operation); }, reset);
    if (worked) {
        if (options.recordsFault)
            queryFault = false;
        return true;
    }
    if (reset)
        reset();
    if (options.recordsFault) {
        queryFault = true;
        setFault(queryFailureText(db, QString()), operation);
    }
    return false;
}

bool DpIBPPDB::runAside(const QString &operation, const QueryOptions &options, const Attempt &attempt,
                        const std::function<void()> &beforeEach)
{
    // The worker's failures come back with its answer and are logged here, on the GUI thread.
    auto failures = std::make_shared<QStringList>();
    const QPointer<DpIBPPDB> self(this);
    QVariant worked;
    QString noAnswer;
    const bool answered = m_aside->readAndWait(
        [options, attempt, failures, beforeEach](IBPP::Database &database) {
            return QVariant(FbAttempts::run(
                database, options.access, options.attempts, attempt,
                [failures](const QString &message) { failures->append(message); }, beforeEach));
        },
        &worked, &noAnswer);
    if (!self)
        return false;
    if (!answered) {
        // Closed meanwhile: nothing ran, and nothing is wrong with the server.
        if (noAnswer.isEmpty())
            return false;
        // The server is named, whether this call or one before it went unanswered.
        m_usersNoAnswer = DbFaults::usersNotAnswered(FbAttacher::noAnswerText(m_host));
        m_asideSilence.failed(queryFailureText(Db::Messages, noAnswer), operation);
        queryFault = true;
        setFault(queryFailureText(Db::Messages, QString()), operation);
        return false;
    }
    m_asideSilence.worked(DbFaults::answersAgain(title(Db::Messages)), operation);
    for (const QString &failure : qAsConst(*failures))
        logError(queryFailureText(Db::Messages, failure), operation);
    m_usersNoAnswer = worked.toBool() ? QString() : DbFaults::usersNotAnswered(DbFaults::requestFailed(m_host));
    if (worked.toBool()) {
        if (options.recordsFault)
            queryFault = false;
        return true;
    }
    if (options.recordsFault) {
        queryFault = true;
        setFault(queryFailureText(Db::Messages, QString()), operation);
    }
    return false;
}

IBPP::Database DpIBPPDB::databaseHandle(Db db) const
{
    const StationDbLogin login = StationDbLogin::resolve(m_dbUserName, m_dbPassword);
    return IBPP::Database(m_host, db == Db::Messages ? m_dbMessages : m_dbTags, login.user, login.password, QString(),
                          QStringLiteral("WIN1251"));
}

IBPP::Database DpIBPPDB::userStoreHandle()
{
    // Where the provider is attached now, with its login, which goes to nothing but the
    // client library.
    if (!isConnected(Db::Messages))
        return IBPP::Database();
    return databaseHandle(Db::Messages);
}
