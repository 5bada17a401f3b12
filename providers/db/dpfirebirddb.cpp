#include "providers/db/dpfirebirddb.h"

#include "core/classlogger.h"
#include "core/dataprovidersgroup.h"
#include "core/processcontroller.h"
#include "core/vismessagedialog.h"
#include "providers/db/fb/exception.h"
#include "providers/db/runtimesettingkeys.h"
#include "providers/db/stationdblogin.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <atomic>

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
    m_messagesName = QStringLiteral("MESDB#%1").arg(instance);
    m_tagsName = QStringLiteral("TAGDB#%1").arg(instance);
}

DpFirebirdDB::DpFirebirdDB()
    : DpFirebirdDB(nullptr)
{
}

DpFirebirdDB::~DpFirebirdDB()
{
    m_attacher->switchOff();
    closeDb(Db::Messages);
    closeDb(Db::Tags);
    // Qt keeps a connection while a handle to it lives.
    m_messagesDb = QSqlDatabase();
    m_tagsDb = QSqlDatabase();
    for (const QString &name : {m_messagesName, m_tagsName}) {
        if (QSqlDatabase::contains(name))
            QSqlDatabase::removeDatabase(name);
    }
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
    // A fault after the next open is news again.
    m_faultAlarmed = false;
}

bool DpFirebirdDB::isOpen()
{
    return isActive(m_messagesDb) && isActive(m_tagsDb);
}

bool DpFirebirdDB::isOnline()
{
    return !connectFault;
}

bool DpFirebirdDB::isFault()
{
    // While an attach is under way the controller waits, and shows what for.
    return connectFault || queryFault || m_attacher->isBusy();
}

QString DpFirebirdDB::faultText()
{
    if (m_attacher->isBusy())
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
    return isActive(m_messagesDb);
}

bool DpFirebirdDB::isTagHistoryActive()
{
    return isActive(m_tagsDb);
}

bool DpFirebirdDB::isActive(const QSqlDatabase &database)
{
    return database.isValid() && database.isOpen();
}

void DpFirebirdDB::closeDb(Db db)
{
    QSqlDatabase &database = handle(db);
    if (database.isValid())
        database.close();
}

// --- attaching ---

void DpFirebirdDB::attachNext()
{
    if (!m_attacher->isIdle())
        return;
    if (!QSqlDatabase::isDriverAvailable(sqlDriver())) {
        driverMissing();
        return;
    }
    // The tag archive waits for the message database.
    if (!isActive(m_messagesDb))
        startAttach(Db::Messages);
    else if (!isActive(m_tagsDb))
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
    const StationDbLogin login =
        StationDbLogin::resolve(m_dbUserName, m_dbPassword, StationDbLogin{defaultUser(), defaultPassword()});
    // The answer of this attach decides whether the driver may try; the driver itself
    // could wait for a silent server far longer than an operator.
    if (m_attacher->start(int(db), IBPP::Database(m_host, path, login.user, login.password)))
        m_attaching = db;
}

void DpFirebirdDB::attachFinished(FbAttacher::Outcome &outcome)
{
    const Db db = Db(outcome.tag);
    if (!outcome.connected) {
        connectFailed(outcome.path, outcome.error);
        return;
    }
    try {
        outcome.database.disconnect();
    } catch (const IBPP::Exception &) {
        // The driver attaches on its own; this attachment only showed that it can.
    }
    outcome.database = IBPP::Database();
    if (!openConnection(db, outcome.path))
        return;
    connectFault = false;
    m_faultAlarmed = false;
    if (db == Db::Messages)
        attachNext();
}

bool DpFirebirdDB::openConnection(Db db, const QString &path)
{
    const QString name = db == Db::Messages ? m_messagesName : m_tagsName;
    QSqlDatabase &database = handle(db);
    database = QSqlDatabase::database(name, false);
    if (!database.isValid())
        database = QSqlDatabase::addDatabase(sqlDriver(), name);
    if (!database.isValid()) {
        driverMissing();
        return false;
    }
    if (database.isOpen())
        return true;
    const StationDbLogin login =
        StationDbLogin::resolve(m_dbUserName, m_dbPassword, StationDbLogin{defaultUser(), defaultPassword()});
    database.setHostName(m_host);
    database.setDatabaseName(path);
    database.setUserName(login.user);
    database.setPassword(login.password);
    if (database.open())
        return true;
    const QString reason = database.lastError().text();
    database.close();
    connectFailed(path, reason);
    return false;
}

void DpFirebirdDB::connectFailed(const QString &path, const QString &reason)
{
    lastError = QStringLiteral(" невозможно установить соединение c \n") + path;
    connectFault = true;
    if (!m_faultAlarmed)
        logError(QStringLiteral("%1\n%2").arg(path, reason), QStringLiteral("DpFirebirdDB::connectDatabase"));
    raiseAlarm(QStringLiteral("Ошибка: ") + reason);
}

void DpFirebirdDB::driverMissing()
{
    lastError = QStringLiteral("Не загружен драйвер Qt SQL \"%1\": базы сообщений и тегов недоступны.")
                    .arg(sqlDriver());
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
    QTimer::singleShot(0, this, [this] { showPendingAlarm(); });
}

void DpFirebirdDB::showPendingAlarm()
{
    if (m_pendingAlarm.isEmpty())
        return;
    // The controller's tick lets events through while it shows its texts; an alarm that
    // waits for the operator there would stop every screen's refresh.
    if (controller && controller->isInTick()) {
        QTimer::singleShot(0, this, [this] { showPendingAlarm(); });
        return;
    }
    const QString text = m_pendingAlarm;
    m_pendingAlarm.clear();
    VisMessageDialog::alarm(text, dpFirebirdDBAlarmTitle);
}

// --- statements ---

std::optional<QSqlQuery> DpFirebirdDB::queryOn(Db db)
{
    const QSqlDatabase &database = handle(db);
    if (!isActive(database))
        return std::nullopt;
    return QSqlQuery(database);
}

bool DpFirebirdDB::run(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        dropLostLink(query);
        return false;
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (query.exec())
        return true;
    dropLostLink(query);
    return false;
}

bool DpFirebirdDB::readFailed(const QSqlQuery &query)
{
    if (!query.lastError().isValid())
        return false;
    dropLostLink(query);
    return true;
}

void DpFirebirdDB::dropLostLink(const QSqlQuery &query)
{
    // -902: the attachment is gone (server down, link lost, attachment shut down). The
    // driver would go on answering every statement so; closed, the retries attach anew.
    if (query.lastError().nativeErrorCode() != QLatin1String("-902"))
        return;
    for (Db db : {Db::Messages, Db::Tags}) {
        QSqlDatabase &database = handle(db);
        if (!isActive(database) || database.driver() != query.driver())
            continue;
        logWarning(QStringLiteral("%1\n%2").arg(database.databaseName(), query.lastError().text()),
                   QStringLiteral("DpFirebirdDB::connectDatabase"));
        database.close();
    }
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
    if (!isActive(m_messagesDb))
        return IBPP::Database();
    // Attached as the provider's own attach is, the login handed to the client library only.
    const StationDbLogin login =
        StationDbLogin::resolve(m_dbUserName, m_dbPassword, StationDbLogin{defaultUser(), defaultPassword()});
    return IBPP::Database(m_host, m_messagesDb.databaseName(), login.user, login.password);
}
