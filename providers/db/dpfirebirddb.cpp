#include "providers/db/dpfirebirddb.h"

#include "core/classlogger.h"
#include "core/dataprovidersgroup.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/vismessagedialog.h"
#include "providers/db/fb/exception.h"
#include "providers/db/dbfaults.h"
#include "providers/db/fbdetach.h"
#include "providers/db/runtimesettingkeys.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QTimer>

#include <atomic>
#include <utility>

namespace {

const QString dpFirebirdDBAlarmTitle = QStringLiteral("2");

QString &dpFirebirdDBDriver()
{
    static QString driver = QStringLiteral("QIBASE");
    return driver;
}

// Connection names of an instance: the process's registry is shared by all of them.
int dpFirebirdDBNextInstance()
{
    static std::atomic_int next{0};
    return ++next;
}

} // namespace

DpFirebirdDB::DpFirebirdDB(QObject *parent)
    : MessageDbProvider(parent)
    , m_attacher(new FbAttacher(
          this,
          [this] {
              if (!isOpen())
                  attachNext();
          },
          [this](FbAttacher::Outcome &outcome) { attachFinished(outcome); }))
{
    const int instance = dpFirebirdDBNextInstance();
    m_messagesWork = new QtSqlWorker(this, QStringLiteral("MESDB#%1").arg(instance));
    m_tagsWork = new QtSqlWorker(this, QStringLiteral("TAGDB#%1").arg(instance));
}

DpFirebirdDB::DpFirebirdDB()
    : DpFirebirdDB(nullptr)
{
}

DpFirebirdDB::~DpFirebirdDB()
{
    // The workers' threads close and remove their connections themselves.
    m_attacher->switchOff();
    closeDb(Db::Messages);
    closeDb(Db::Tags);
}

QString DpFirebirdDB::sqlDriver()
{
    return dpFirebirdDBDriver();
}

void DpFirebirdDB::setSqlDriver(const QString &driver)
{
    dpFirebirdDBDriver() = driver;
}

bool DpFirebirdDB::canBeChildOf(Component *parent, int mode)
{
    return DataProvidersGroup::placesProvider(this, parent, mode);
}

void DpFirebirdDB::start(ProcessController *processController)
{
    controller = processController;
    if (controller)
        controller->addServer(this);
    loadRuntimeSettings();
    closeDb(Db::Messages);
    closeDb(Db::Tags);
    queryFault = false;
    MessageDbProvider::start(processController);
}

void DpFirebirdDB::workStop()
{
    MessageDbProvider::workStop();
    close();
    noOperation();
}

void DpFirebirdDB::loadRuntimeSettings()
{
    RuntimeSettingKeys::load(controller, fullName(),
                             {{QStringLiteral("Host"), &m_host},
                              {QStringLiteral("TagsDB"), &m_dbTags},
                              {QStringLiteral("MessagesDB"), &m_dbMessages}});
}

bool DpFirebirdDB::saveRuntimeSettings()
{
    return RuntimeSettingKeys::save(controller, fullName(),
                             {{QStringLiteral("Host"), &m_host},
                              {QStringLiteral("TagsDB"), &m_dbTags},
                              {QStringLiteral("MessagesDB"), &m_dbMessages}});
}

// --- IWemProcessServer ---

void DpFirebirdDB::open()
{
    keepJournalAttached(true);
    m_attacher->switchOn();
    attachNext();
}

void DpFirebirdDB::close()
{
    // Messages still queued are written all the same; the writer then lets go.
    keepJournalAttached(false);
    m_attacher->switchOff();
    closeDb(Db::Messages);
    closeDb(Db::Tags);
    m_usersNoAnswer.clear();
    m_messagesNotOpened.clear();
    // A fault after the next open is news again.
    m_faultAlarmed = false;
    m_rulesSilence.reset();
    m_rulesFault.reset();
    // Readers of before the close keep theirs.
    m_journalUnreachable = std::make_shared<DbFaultEpisode>();
    m_archiveUnreachable = std::make_shared<DbFaultEpisode>();
}

bool DpFirebirdDB::isOpen()
{
    return isActive(Db::Messages) && isActive(Db::Tags);
}

bool DpFirebirdDB::isOnline()
{
    return !connectFault;
}

bool DpFirebirdDB::isFault()
{
    // While an attach is under way the controller waits, and shows what for.
    return connectFault || queryFault || m_attacher->isBusy() || m_opening;
}

QString DpFirebirdDB::faultText()
{
    if (m_attacher->isBusy() || m_opening)
        return m_attaching == Db::Messages ? QStringLiteral("Подключение к базе сообщений...")
                                           : QStringLiteral("Подключение к базе тегов...");
    return lastError;
}

QString DpFirebirdDB::stateText()
{
    return QString();
}

bool DpFirebirdDB::isMessageStoreActive()
{
    return isActive(Db::Messages);
}

bool DpFirebirdDB::isTagHistoryActive()
{
    return isActive(Db::Tags);
}

QString DpFirebirdDB::title(Db db)
{
    return db == Db::Messages ? QStringLiteral("База сообщений") : QStringLiteral("База тегов");
}

QString DpFirebirdDB::closedText(Db db)
{
    return QStringLiteral("%1 закрыта.").arg(title(db));
}

void DpFirebirdDB::closeDb(Db db)
{
    // A worker switched off answers nothing more: an open under way is over, and the
    // message processing would wait for its rules for ever.
    worker(db)->switchOff();
    if (db == Db::Messages)
        m_rulesRequests.refuseAll(closedText(db));
    if (m_attaching == db)
        m_opening = false;
    (db == Db::Messages ? m_messagesAttached : m_tagsAttached) = false;
}

StationDbLogin DpFirebirdDB::login() const
{
    return StationDbLogin::resolve(m_dbUserName, m_dbPassword, StationDbLogin{defaultUser(), defaultPassword()});
}

// --- attaching ---

void DpFirebirdDB::attachNext()
{
    if (!m_attacher->isIdle() || m_opening)
        return;
    if (!QSqlDatabase::isDriverAvailable(sqlDriver())) {
        driverMissing();
        return;
    }
    // The tag archive waits for the message database.
    if (!isActive(Db::Messages))
        startAttach(Db::Messages);
    else if (!isActive(Db::Tags))
        startAttach(Db::Tags);
}

void DpFirebirdDB::startAttach(Db db)
{
    if (!m_attacher->announce(controller, db == Db::Messages ? QStringLiteral("Подключение к базе сообщений...")
                                                              : QStringLiteral("Подключение к базе тегов...")))
        return;

    // The flags describe the latest attempt.
    connectFault = false;
    queryFault = false;
    const QString path = db == Db::Messages ? m_dbMessages : m_dbTags;
    const StationDbLogin credentials = login();
    // The answer of this attach decides whether the worker's connection may try; the
    // driver itself could wait for a silent server far longer than an operator.
    if (m_attacher->start(int(db), IBPP::Database(m_host, path, credentials.user, credentials.password)))
        m_attaching = db;
}

void DpFirebirdDB::attachFinished(FbAttacher::Outcome &outcome)
{
    const Db db = Db(outcome.tag);
    if (!outcome.connected) {
        connectFailed(db, outcome.path, outcome.error, outcome.timedOut);
        return;
    }
    // The driver attaches on its own; this attachment only showed that it can. Its detach
    // asks a server that may have fallen silent since: off the GUI thread.
    releaseAttachment(std::exchange(outcome.database, IBPP::Database()), outcome.path,
                      QStringLiteral("DpFirebirdDB::attachFinished"));
    openOnWorker(db, outcome.path);
}

void DpFirebirdDB::openOnWorker(Db db, const QString &path)
{
    const StationDbLogin credentials = login();
    QtSqlWorker *work = worker(db);
    // A worker from an earlier attach forgets what it was asked; its thread ends alone.
    work->switchOff();
    work->switchOn(QtSqlWorker::Target{sqlDriver(), m_host, path, credentials.user, credentials.password});
    m_attaching = db;
    m_opening = true;
    work->run(
        this, [](QtSqlWorker::Session &) { return QVariant(true); },
        [this, db, path](const QtSqlWorker::Reply &reply) { workerOpened(db, path, reply); });
}

void DpFirebirdDB::workerOpened(Db db, const QString &path, const QtSqlWorker::Reply &reply)
{
    m_opening = false;
    switch (reply.outcome) {
    case QtSqlWorker::Outcome::Ran:
        break;
    case QtSqlWorker::Outcome::NoDriver:
        worker(db)->switchOff();
        driverMissing();
        return;
    case QtSqlWorker::Outcome::NotOpened:
    case QtSqlWorker::Outcome::NotAnswered:
    case QtSqlWorker::Outcome::Failed:
        worker(db)->switchOff();
        connectFailed(db, path, reply.error, reply.outcome == QtSqlWorker::Outcome::NotAnswered);
        return;
    case QtSqlWorker::Outcome::Forgotten:
        return;
    }
    if (db == Db::Messages) {
        m_messagesAttached = true;
        m_messagesPath = path;
        m_messagesNotOpened.clear();
    } else {
        m_tagsAttached = true;
        m_tagsPath = path;
    }
    connectFault = false;
    m_faultAlarmed = false;
    if (db == Db::Messages)
        attachNext();
}

void DpFirebirdDB::connectFailed(Db db, const QString &path, const QString &reason, bool unanswered)
{
    if (db == Db::Messages)
        m_messagesNotOpened = unanswered ? DbFaults::notAnswered(title(db), reason)
                                         : DbFaults::notOpened(title(db), filetext::cut(path), reason);
    lastError = QStringLiteral(" невозможно установить соединение c \n") + path;
    connectFault = true;
    if (!m_faultAlarmed)
        logError(QStringLiteral("%1\n%2").arg(path, reason), QStringLiteral("DpFirebirdDB::connectDatabase"));
    raiseAlarm(QStringLiteral("Ошибка: ") + reason);
}

QString DpFirebirdDB::driverMissingText()
{
    return QStringLiteral("Не загружен драйвер Qt SQL \"%1\": базы сообщений и тегов недоступны.").arg(sqlDriver());
}

void DpFirebirdDB::driverMissing()
{
    lastError = driverMissingText();
    m_messagesNotOpened = lastError;
    connectFault = true;
    if (!m_faultAlarmed)
        logError(lastError, QStringLiteral("DpFirebirdDB::connectDatabase"));
    raiseAlarm(QStringLiteral("Bad driver"));
}

void DpFirebirdDB::raiseAlarm(const QString &text)
{
    if (m_faultAlarmed)
        return;
    m_faultAlarmed = true;
    m_pendingAlarm = text;
    // The controller's tick lets events through while it shows its texts; an alarm that
    // waits for the operator there would stop every screen's refresh.
    QTimer::singleShot(0, this, [this] { ProcessController::outsideTick(this, [this] { showPendingAlarm(); }); });
}

void DpFirebirdDB::showPendingAlarm()
{
    if (m_pendingAlarm.isEmpty())
        return;
    const QString text = m_pendingAlarm;
    m_pendingAlarm.clear();
    VisMessageDialog::alarm(text, dpFirebirdDBAlarmTitle);
}

// --- statements ---

DpFirebirdDB::Ran DpFirebirdDB::runWaiting(Db db, const QString &sender, QtSqlWorker::Work work)
{
    if (!isActive(db))
        return Ran::Failed;
    const QPointer<DpFirebirdDB> self(this);
    const QtSqlWorker::Reply reply = worker(db)->runAndWait(std::move(work));
    if (!self)
        return Ran::Gone;
    QString why;
    return takeReply(db, sender, reply, why);
}

DpFirebirdDB::Ran DpFirebirdDB::takeReply(Db db, const QString &sender, const QtSqlWorker::Reply &reply, QString &why,
                                          DbFaultEpisode *silence)
{
    const QString path = db == Db::Messages ? m_messagesPath : m_tagsPath;
    switch (reply.outcome) {
    case QtSqlWorker::Outcome::Ran:
        if (silence)
            silence->worked(DbFaults::answersAgain(title(db)), sender);
        // A statement that failed is no answer either, as far as the login goes.
        if (db == Db::Messages)
            m_usersNoAnswer = reply.value.toBool() ? QString() : DbFaults::usersNotAnswered(DbFaults::requestFailed(m_host));
        if (!reply.lostLink.isEmpty()) {
            // -902: the attachment is gone (server down, link lost, attachment shut down);
            // the retries attach anew.
            logWarning(QStringLiteral("%1\n%2").arg(path, reply.lostLink), QStringLiteral("DpFirebirdDB::connectDatabase"));
            closeDb(db);
        }
        return reply.value.toBool() ? Ran::Done : Ran::Failed;
    case QtSqlWorker::Outcome::NoDriver:
    case QtSqlWorker::Outcome::NotOpened:
        why = reply.outcome == QtSqlWorker::Outcome::NoDriver ? driverMissingText() : reply.error;
        // The server that answered the attach refuses a connection now: attached anew.
        logWarning(QStringLiteral("%1\n%2").arg(path, why), QStringLiteral("DpFirebirdDB::connectDatabase"));
        closeDb(db);
        if (db == Db::Messages)
            m_usersNoAnswer = DbFaults::usersNotAnswered(DbFaults::requestFailed(m_host));
        return Ran::Failed;
    case QtSqlWorker::Outcome::NotAnswered: {
        // The server is named, whether this call or one before it went unanswered.
        const QString reason = FbAttacher::noAnswerText(m_host, reply.waitedMs);
        const QString text =
            QStringLiteral("%1\n%2\n%3").arg(DbFaults::notAnswered(title(db), reply.error), path, reason);
        if (silence)
            silence->failed(text, sender);
        else
            logError(text, sender);
        why = DbFaults::notAnswered(title(db), reason);
        setQueryFault(why);
        if (db == Db::Messages)
            m_usersNoAnswer = DbFaults::usersNotAnswered(reason);
        return Ran::NotAnswered;
    }
    case QtSqlWorker::Outcome::Failed:
        // The worker's own failure (memory ran out), not the server's: the database stays
        // attached, and the work fails as a statement does, with why.
        if (silence)
            silence->worked(DbFaults::answersAgain(title(db)), sender);
        why = DbFaults::queryFailed(title(db), reply.error);
        // A caller that keeps an episode of its faults logs why there, once.
        if (!silence)
            logError(why, sender);
        if (db == Db::Messages)
            m_usersNoAnswer = DbFaults::usersNotAnswered(DbFaults::requestFailed(m_host));
        return Ran::Failed;
    case QtSqlWorker::Outcome::Forgotten:
        break;
    }
    why = closedText(db);
    return Ran::Failed;
}

void DpFirebirdDB::setQueryFault(const QString &text)
{
    lastError = text;
    queryFault = true;
}

QString DpFirebirdDB::queryErrorText(const QString &sender, const QString &sql) const
{
    return QStringLiteral("%1\n Ошибка выполнения запроса.\n %2").arg(sender, sql);
}

IBPP::Database DpFirebirdDB::userStoreHandle()
{
    if (!isActive(Db::Messages))
        return IBPP::Database();
    // Attached as the provider's own attach is, the login handed to the client library only.
    const StationDbLogin credentials = login();
    return IBPP::Database(m_host, m_messagesPath, credentials.user, credentials.password);
}
