/*
 * Keeps silo temperature readings in a Firebird database and reads them back as sensor histories
 * and report data sets. An attach runs in two halves: a function handed to the attacher connects,
 * creates or prepares the database, and attachFinished then publishes the result in the shared
 * link. Stores and history reads take the attachment from that link and hold its lock while they
 * talk to the server, so they run one after another; data set reads use database objects handed
 * out by the reads helper instead. Closing takes the attachment out of the link first, so later
 * calls find nothing, and leaves the disconnecting to whoever can get the lock.
 */
#include "thermo/dptermodb.h"

#include "providers/db/runtimesettingkeys.h"

#include "core/classlogger.h"
#include "core/dataprovidersgroup.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/wemsettings.h"
#include "providers/db/dbfaults.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "providers/db/fbdetach.h"
#include "providers/db/fbreads.h"
#include "providers/db/stationdblogin.h"
#include "thermo/termohistorygate.h"
#include "thermo/termoschema.h"
#include "thermo/termovalue.h"

#include <QMutex>
#include <QPointer>

#include <memory>
#include <utility>

namespace {

const QString termoDbTitle = QStringLiteral("База термометрии.");
const char *const termoDbSenderConnect = "bool DpTermoDB::dbConnect(IBPP::Database&, QString, QString)";
const char *const termoDbSenderClose = "void DpTermoDB::dbClose(IBPP::Database&, QString)";
const QString termoDbSenderStore =
    QStringLiteral("bool DpTermoDB::storeTemperature(QDateTime, QString, QVector<float>, int)");
const QString termoDbSenderHistory =
    QStringLiteral("bool DpTermoDB::getTermoHistory(QString, int, QDateTime, QDateTime)");

void termoDbQueryError(const QString &detail, const QString &sender)
{
    logError(QStringLiteral("%1\nОшибка выполнения запроса.\n %2").arg(termoDbTitle, detail), sender);
}

// NoWait makes a lock conflict come back at once as an exception instead of blocking the caller. A
// store answers that with another attempt, a history read with false.
IBPP::Transaction termoDbTransaction(const IBPP::Database &database, IBPP::AccessMode access)
{
    return IBPP::Transaction(database, access, IBPP::Isolation::ReadCommittedNoRecordVersion,
                             IBPP::LockResolution::NoWait);
}

// Positions count from 1, as in the SQL. An invalid QVariant becomes NULL, and types without a
// case of their own are bound as text.
void termoDbBind(IBPP::Statement &statement, int position, const QVariant &value)
{
    // Switched on as int because QMetaType::Float has no counterpart in QVariant::Type.
    switch (int(value.type())) {
    case QVariant::Invalid:
        statement.setNull(position);
        break;
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::Bool:
        statement.set(position, value.toInt());
        break;
    case QVariant::LongLong:
    case QVariant::ULongLong:
        statement.set(position, value.toLongLong());
        break;
    case QMetaType::Float:
    case QVariant::Double:
        statement.set(position, value.toDouble());
        break;
    case QVariant::DateTime:
        statement.set(position, IBPP::Timestamp::fromQDateTime(value.toDateTime()));
        break;
    case QVariant::Date:
        statement.set(position, IBPP::Date::fromQDate(value.toDate()));
        break;
    case QVariant::Time:
        statement.set(position, IBPP::Time::fromQTime(value.toTime()));
        break;
    default:
        statement.set(position, value.toString());
        break;
    }
}

} // namespace

// The attachment with its lock of use, and the state of the stores: shared by the
// provider, the archiver's store and the history reads, so that one held up by its server
// may end after the provider went. Only the handle's swap is guarded by `handle`; the
// server is asked under an attachment's `use` alone.
struct DpTermoDB::Link
{
    // Held by shared_ptr, so a thread that fetched it before a close can still lock it afterwards;
    // it then finds db emptied.
    struct Attachment
    {
        // Held by whoever asks the server through db.
        QMutex use;
        // Read, used and replaced under use only. dbClose swaps in an empty handle, so whoever
        // gets the lock must check connected() before asking the server.
        IBPP::Database db;
    };

    // Returns a copy of the pointer so that handle is released before the caller waits for use.
    // Holding both would let one silent server block every caller of current().
    std::shared_ptr<Attachment> current()
    {
        QMutexLocker lock(&handle);
        return attachment;
    }
    // Under attachment->use: whether it is attached, kept for the GUI thread to read while
    // the attachment is in use.
    bool connected(const Attachment &used)
    {
        attached = !used.db.isNull() && used.db.connected();
        return attached;
    }
    // The function is copied out under the lock and called by the store after it, so a probe that
    // takes long does not hold up current() or a close.
    std::function<void()> probe()
    {
        QMutexLocker lock(&handle);
        return storeProbe;
    }

    QMutex handle;
    std::shared_ptr<Attachment> attachment;
    // The last state seen. isOpen answers with it when another thread holds use.
    std::atomic_bool attached{false};
    // Written by the storing thread and read by isFault without a lock, hence atomic.
    std::atomic_bool storeFault{false};
    std::function<void()> storeProbe;
};

// The attacher and the reads call back into this object, so both must be switched off before it
// goes. The history gate captures the link instead of this, so a read under way does not touch the
// provider.
DpTermoDB::DpTermoDB(QObject *parent)
    : WemDataProvider(parent)
    , m_link(std::make_shared<Link>())
    , m_attacher(new FbAttacher(
          this,
          [this] {
              if (!isOpen())
                  attach();
          },
          [this](FbAttacher::Outcome &outcome) { attachFinished(outcome); }))
    , m_reads(new FbReads(this, [this] { return unattached(); }))
    , m_historyGate(std::make_shared<TermoHistoryGate>(
          [link = m_link](const QString &pdvName, int sensorCount, const QDateTime &from, const QDateTime &to,
                          WemTermoHistory &out) { return readHistoryThrough(link, pdvName, sensorCount, from, to, out); }))
{
}

DpTermoDB::DpTermoDB()
    : DpTermoDB(nullptr)
{
}

// The sources of new work are shut before the attachment is dropped; otherwise an attach finishing
// late could publish a fresh one after dbClose. A store still running is not waited for by
// dbClose: it owns a reference to the link.
DpTermoDB::~DpTermoDB()
{
    m_historyGate->close();
    m_attacher->switchOff();
    stopReads();
    dbClose();
}

// A new value does not touch the present attachment. It counts from the next time unattached()
// builds a database object. The other three setters work the same way, and an equal value emits no
// signal.
void DpTermoDB::setHost(const QString &host)
{
    if (host == m_host)
        return;
    m_host = host;
    emit hostChanged();
}

void DpTermoDB::setDataBase(const QString &path)
{
    if (path == m_dataBase)
        return;
    m_dataBase = path;
    emit dataBaseChanged();
}

void DpTermoDB::setUserName(const QString &name)
{
    if (name == m_userName)
        return;
    m_userName = name;
    emit userNameChanged();
}

void DpTermoDB::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    emit passwordChanged();
}

// Only the host and the database path are handed over for saving; the user name and password stay
// out.
bool DpTermoDB::saveRuntimeSettings()
{
    return RuntimeSettingKeys::save(m_controller, fullName(),
                                    {{QStringLiteral("Host"), &m_host}, {QStringLiteral("DataBase"), &m_dataBase}});
}

// A key absent from the settings leaves the present value as it is. Values go through the setters,
// so a real change is signalled.
void DpTermoDB::loadRuntimeSettings()
{
    if (!m_controller || !m_controller->projectSettings())
        return;
    WemSettings *settings = m_controller->projectSettings();
    const QVariant host = settings->value(fullName(), QStringLiteral("Host"), QVariant());
    if (host.isValid())
        setHost(host.toString());
    const QVariant path = settings->value(fullName(), QStringLiteral("DataBase"), QVariant());
    if (path.isValid())
        setDataBase(path.toString());
}

bool DpTermoDB::canBeChildOf(Component *parent, int mode)
{
    return DataProvidersGroup::placesProvider(this, parent, mode);
}

// Leaves the provider closed: whatever was attached under earlier settings is dropped, and open()
// has to follow. The controller is set first because loadRuntimeSettings reads through it.
void DpTermoDB::start(ProcessController *controller)
{
    m_controller = controller;
    if (m_controller)
        m_controller->addServer(this);
    loadRuntimeSettings();
    m_attacher->switchOff();
    stopReads();
    dbClose();
    m_link->storeFault = false;
    WemDataProvider::start(controller);
}

void DpTermoDB::workStop()
{
    WemDataProvider::workStop();
    close();
}

// --- connection ---

IBPP::Database DpTermoDB::unattached() const
{
    // Only describes the connection; connecting is left to the user of the object. Both the
    // attacher and the reads start from here, which is why a long report query does not hold the
    // attachment's use lock.
    const StationDbLogin login = StationDbLogin::resolve(m_userName, m_password);
    return IBPP::Database(m_host, m_dataBase, login.user, login.password, QString(), QStringLiteral("WIN1251"));
}

// The attacher and the reads are switched on before the first attach is asked for. Success is not
// reported here: the outcome arrives in attachFinished.
void DpTermoDB::open()
{
    m_attacher->switchOn();
    m_reads->switchOn();
    attach();
}

// Called by open() and by the attacher's own callback. It does nothing while an attempt is under
// way or the attachment still works, so repeated calls are harmless.
void DpTermoDB::attach()
{
    // Showing the text lets events through, which may have closed or deleted us.
    if (!m_attacher->isIdle() || isOpen()
        || !m_attacher->announce(m_controller, QStringLiteral("Подключение к базе данных термометрии.")))
        return;
    m_link->storeFault = false;
    // A lost attachment goes before the new one comes.
    dbClose();
    // Read before the start, so that the function below captures plain values and touches no
    // member of this object.
    const QString script = schemaResource();
    // Shared between the connecting function, which sets it, and attachFinished, which reads it
    // through m_created. Each attempt gets a new flag, so an earlier attempt cannot mark a later
    // one as having created the database.
    auto created = std::make_shared<std::atomic_bool>(false);
    m_created = created;
    m_attacher->start(0, unattached(), [script, created](IBPP::Database &db, const std::function<void()> &answered) {
        try {
            db.connect();
        } catch (const IBPP::Exception &e) {
            // Only a database that is not there is made; any other failure stays one.
            if (!e.isMissingFile())
                throw;
            // The missing file error is itself a reply from the server, so it is reported as one
            // before the creation, which may take a while.
            answered();
            // The argument is the SQL dialect.
            db.create(3);
            *created = true;
        }
        answered();
        try {
            TermoSchema::ensure(db, script);
        } catch (const IBPP::Exception &) {
            // A database whose tables could not be ensured is not kept open. The rethrow turns the
            // whole attempt into a failed one.
            db.disconnect();
            throw;
        }
    });
}

// Takes over the result of one attempt. On failure the fault texts are set and the link stays
// without an attachment; on success the new attachment is published and the connection fault
// cleared.
void DpTermoDB::attachFinished(FbAttacher::Outcome &outcome)
{
    // Checked before the outcome, because a database may have been created although the attempt
    // then failed on its schema.
    if (m_created && *m_created)
        logInfo(QStringLiteral("%1\nБаза данных создана: %2").arg(termoDbTitle, filetext::cut(outcome.path)),
                QLatin1String(termoDbSenderConnect));
    m_created.reset();
    if (!outcome.connected) {
        // Tried again every few seconds: logged as the fault begins.
        m_attachFault.failed(QStringLiteral("%1\n%2").arg(termoDbTitle, outcome.error),
                             QLatin1String(termoDbSenderConnect));
        m_faultText = QStringLiteral("Ошибка подключения к базе данных.");
        m_stateText = outcome.faultState();
        m_connectFault = true;
        return;
    }
    // An attempt can connect and still bring an error text; it is logged and the connection is
    // used all the same.
    if (!outcome.error.isEmpty())
        logError(QStringLiteral("%1\n%2").arg(termoDbTitle, outcome.error), QLatin1String(termoDbSenderConnect));
    m_attachFault.worked(DbFaults::answersAgain(termoDbTitle), QLatin1String(termoDbSenderConnect));
    dbClose();
    auto attachment = std::make_shared<Link::Attachment>();
    // Moves the handle out of the outcome, so the attachment is left as its holder and a later
    // close really lets go of it.
    attachment->db = std::exchange(outcome.database, IBPP::Database());
    {
        QMutexLocker lock(&m_link->handle);
        m_link->attachment = attachment;
    }
    // Set only after the swap, since the dbClose above has just cleared it.
    m_link->attached = true;
    m_connectFault = false;
}

// The attacher goes off first, so no attempt can bring a new attachment behind the dbClose.
void DpTermoDB::close()
{
    m_attacher->switchOff();
    stopReads();
    dbClose();
    // A fault of before the close is not carried into the next open.
    m_attachFault.reset();
}

void DpTermoDB::stopReads()
{
    // Switched off before the open questions are refused, so that no read is accepted between the
    // two steps.
    m_reads->switchOff();
    // The reads forget what they were asked; a report page would wait for ever.
    m_dataSetsOut.refuseAll([](const DataSetAnswer &answer) {
        answer(false, false, TermoDataSet(), QStringLiteral("База данных термометрии закрыта."));
    });
}

// Does not block the caller on a busy server, and a second call finds no attachment and returns.
// Taking the pointer out of the link comes first: stores that begin from then on return false
// instead of queueing for a connection about to close.
void DpTermoDB::dbClose()
{
    std::shared_ptr<Link::Attachment> attachment;
    {
        QMutexLocker lock(&m_link->handle);
        attachment = std::exchange(m_link->attachment, nullptr);
    }
    m_link->attached = false;
    if (!attachment)
        return;
    if (attachment->use.tryLock()) {
        // The handle is emptied under use, so a store that fetched this attachment earlier and
        // locks it next sees it as not connected.
        IBPP::Database db = std::exchange(attachment->db, IBPP::Database());
        attachment->use.unlock();
        releaseAttachment(std::move(db), termoDbTitle, QLatin1String(termoDbSenderClose));
        return;
    }
    // A store or a history read has it, maybe waiting for a server fallen silent: a worker
    // waits for it to end, then lets the attachment go.
    releaseAttachment(IBPP::Database(), termoDbTitle, QLatin1String(termoDbSenderClose), [attachment] {
        // This function holds its own reference to the attachment, so the mutex outlives the
        // link's hold on it. Once the lock is granted no store or read is using db, and the
        // disconnect can be done after unlocking.
        QMutexLocker use(&attachment->use);
        IBPP::Database db = std::exchange(attachment->db, IBPP::Database());
        use.unlock();
        if (db.connected())
            db.disconnect();
    });
}

bool DpTermoDB::isOpen()
{
    const std::shared_ptr<Link::Attachment> attachment = m_link->current();
    if (!attachment)
        return false;
    // The GUI thread does not wait for a store or a history read: while one runs, the
    // state it last saw holds.
    if (!attachment->use.tryLock())
        return m_link->attached;
    const bool connected = m_link->connected(*attachment);
    attachment->use.unlock();
    return connected;
}

bool DpTermoDB::isConnected()
{
    return isOpen();
}

// Speaks of attaching only: a failed store shows in isFault and leaves this true.
bool DpTermoDB::isOnline()
{
    return !m_connectFault;
}

bool DpTermoDB::isFault()
{
    // While an attach is under way the controller must wait, and shows what is going on.
    return m_connectFault || m_link->storeFault || m_attacher->isBusy();
}

// While an attach is under way its progress text replaces the text of the last fault; stateText
// does the same with the database path.
QString DpTermoDB::faultText()
{
    return m_attacher->isBusy() ? QStringLiteral("Подключение к базе данных термометрии.") : m_faultText;
}

QString DpTermoDB::stateText()
{
    return m_attacher->isBusy() ? m_dataBase : m_stateText;
}

bool DpTermoDB::hasStoreFault() const
{
    return m_link->storeFault;
}

// The probe runs on the storing thread with the attachment's use lock held, before the first
// transaction. An empty function removes it.
void DpTermoDB::setStoreProbe(std::function<void()> probe)
{
    QMutexLocker lock(&m_link->handle);
    m_link->storeProbe = std::move(probe);
}

// --- store ---

namespace {

// An unknown name is no failure: the result is true with id 0. Database errors leave as exceptions
// and end the attempt in storeThrough.
bool termoDbSearchPdvId(IBPP::Statement &statement, const QString &name, qint64 &id)
{
    id = 0;
    statement.prepare(QStringLiteral("SELECT ID FROM PDV WHERE NAME = ?"));
    statement.set(1, name);
    statement.execute();
    if (statement.fetch())
        statement.get(1, id);
    statement.close();
    return true;
}

// The INSERT gives no ID, so the row is looked up again by name within the same transaction. If it
// is not found, id comes back as 0 and the caller gives up.
bool termoDbCreatePdvId(IBPP::Statement &statement, const QString &name, qint64 &id)
{
    id = -1;
    statement.prepare(QStringLiteral("INSERT INTO PDV (NAME) VALUES (?)"));
    statement.set(1, name);
    statement.execute();
    return termoDbSearchPdvId(statement, name, id);
}

// Runs in the transaction of the insert, so it counts the new row, and a rollback also brings back
// what was deleted. With maxRows 1000 and 1001 rows, one delete leaves 1000, or 999 if two rows
// share the oldest time.
bool termoDbCheckRectCount(IBPP::Statement &statement, qint64 pdvId, int maxRows)
{
    IBPP::Statement count(statement.database(), statement.transaction());
    count.prepare(QStringLiteral("SELECT COUNT(*) FROM TEMPERATURE WHERE IDPDV = ?"));
    count.set(1, pdvId);
    IBPP::Statement trim(statement.database(), statement.transaction());
    trim.prepare(QStringLiteral("DELETE FROM TEMPERATURE WHERE IDPDV = ? AND DT = "
                                "(SELECT MIN(DT) FROM TEMPERATURE WHERE IDPDV = ?)"));
    trim.set(1, pdvId);
    trim.set(2, pdvId);
    // The oldest archive time goes first, with every row that shares it.
    for (;;) {
        // Both statements are prepared and bound once and only executed again in each round; count
        // is closed after its fetch so that it can be.
        count.execute();
        qint64 rows = 0;
        if (count.fetch())
            count.get(1, rows);
        count.close();
        if (rows <= maxRows)
            return true;
        trim.execute();
    }
}

// One try inside the caller's transaction. Returning false or throwing makes the caller roll back,
// which also undoes a PDV row inserted here.
bool termoDbStoreAttempt(IBPP::Statement &statement, const QDateTime &time, const QString &pdvName,
                         const QVector<float> &values, int maxRows)
{
    qint64 id = 0;
    if (!termoDbSearchPdvId(statement, pdvName, id))
        return false;
    if (id < 1 && (!termoDbCreatePdvId(statement, pdvName, id) || id < 1))
        return false;
    QString columns;
    QString marks;
    // Two values give "INSERT INTO TEMPERATURE (IDPDV, DT, T1, T2) VALUES (?, ?, ?, ?)". Only the
    // column numbers go into the text; the values are bound.
    for (int i = 0; i < values.size(); ++i) {
        columns += QStringLiteral(", T%1").arg(i + 1);
        marks += QStringLiteral(", ?");
    }
    statement.prepare(QStringLiteral("INSERT INTO TEMPERATURE (IDPDV, DT%1) VALUES (?, ?%2)").arg(columns, marks));
    statement.set(1, id);
    statement.set(2, IBPP::Timestamp::fromQDateTime(time));
    // Positions 1 and 2 are the ID and the time, so values[0] goes to position 3, matching T1.
    for (int i = 0; i < values.size(); ++i)
        statement.set(3 + i, double(values[i]));
    statement.execute();
    // A limit of zero or less keeps every row.
    return maxRows <= 0 || termoDbCheckRectCount(statement, id, maxRows);
}

} // namespace

bool DpTermoDB::storeTemperature(const QDateTime &time, const QString &pdvName, const QVector<float> &values,
                                 int maxRows)
{
    return storeThrough(m_link, time, pdvName, values, maxRows);
}

// The returned function captures the link and not this, so it may be called after the provider is
// deleted. It then finds no attachment and returns false.
DpTermoDB::Store DpTermoDB::archiveStore() const
{
    const std::shared_ptr<Link> link = m_link;
    return [link](const QDateTime &time, const QString &pdvName, const QVector<float> &values, int maxRows) {
        return storeThrough(link, time, pdvName, values, maxRows);
    };
}

// Runs on the caller's thread and may block on the server. Refusals before the attempts, such as a
// long name, no values or no attachment, return false and leave storeFault as it was; only the
// attempts change it.
bool DpTermoDB::storeThrough(const std::shared_ptr<Link> &link, const QDateTime &time, const QString &pdvName,
                             const QVector<float> &values, int maxRows)
{
    // Refused as a whole, not shortened: a cut name could coincide with that of another suspension
    // and mix their rows.
    if (pdvName.size() > maxNameLength) {
        logError(QStringLiteral("%1\nИмя подвески \"%2\" длиннее %3 символов: показания не сохранены.")
                     .arg(termoDbTitle, filetext::cut(pdvName))
                     .arg(maxNameLength),
                 QStringLiteral("DpTermoDB::storeTemperature"));
        return false;
    }
    if (values.isEmpty())
        return false;
    QVector<float> readings = values;
    if (readings.size() > maxReadings) {
        logWarning(QStringLiteral("%1\nПодвеска \"%2\": %3 показаний, сохранены первые %4.")
                       .arg(termoDbTitle, filetext::cut(pdvName))
                       .arg(readings.size())
                       .arg(maxReadings),
                   QStringLiteral("DpTermoDB::storeTemperature"));
        readings.resize(maxReadings);
    }
    const std::shared_ptr<Link::Attachment> attachment = link->current();
    if (!attachment)
        return false;
    // Kept through all attempts, so neither a history read nor a close gets in between them.
    QMutexLocker use(&attachment->use);
    // Asked again under the lock, because a close may have emptied the handle after current()
    // returned it.
    if (!link->connected(*attachment))
        return false;
    if (const std::function<void()> probe = link->probe())
        probe();
    IBPP::Database &db = attachment->db;
    // Cuts to whole seconds: 10:30:00.750 is stored as 10:30:00. The history query cuts its bounds
    // in the same way, so a row stored at a bound is still found.
    const QDateTime stamp = time.addMSecs(-time.time().msec());
    // Up to three tries follow each other without a pause, each in a transaction of its own, as a
    // failed one is rolled back.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Declared outside the try so that the rollback below can reach it after an exception.
        IBPP::Transaction transaction;
        try {
            transaction = termoDbTransaction(db, IBPP::AccessMode::Write);
            transaction.start();
            IBPP::Statement statement(db, transaction);
            if (termoDbStoreAttempt(statement, stamp, pdvName, readings, maxRows)) {
                transaction.commit();
                link->storeFault = false;
                return true;
            }
        } catch (const IBPP::Exception &e) {
            termoDbQueryError(e.message(), termoDbSenderStore);
        }
        transaction.rollback();
        // With the connection gone further tries are pointless; the store counts as failed at
        // once.
        if (!link->connected(*attachment))
            break;
    }
    link->storeFault = true;
    return false;
}

// --- history ---

namespace {

// Fills out[i] with the points of sensor i in order of time. The caller must have put sensorCount
// series into out beforehand.
void termoDbReadHistory(IBPP::Statement &statement, const QString &pdvName, int sensorCount, const QDateTime &from,
                        const QDateTime &to, WemTermoHistory &out)
{
    statement.prepare(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS "
                                     "WHERE RDB$RELATION_NAME IN ('AT_TEMPER', 'AT_PODVES')"));
    statement.execute();
    int archives = 0;
    if (statement.fetch())
        statement.get(1, archives);
    statement.close();
    // Both tables must exist for the archive layout to be used. With one or none of them the query
    // goes to TEMPERATURE and PDV.
    const bool archive = archives == 2;
    // BETWEEN includes both ends, so with an upper bound of 10:30:00.900, cut to 10:30:00, a row
    // stamped 10:30:00 is returned.
    const QDateTime lower = from.addMSecs(-from.time().msec());
    const QDateTime upper = to.addMSecs(-to.time().msec());
    if (archive)
        statement.prepare(QStringLiteral("SELECT T.* FROM AT_TEMPER T WHERE T.PODVES_ID IN "
                                         "(SELECT P.ID FROM AT_PODVES P WHERE P.DESCR = ?) "
                                         "AND T.DT BETWEEN ? AND ? ORDER BY T.DT"));
    else
        statement.prepare(QStringLiteral("SELECT T.DT, T.T1, T.T2, T.T3, T.T4, T.T5, T.T6 FROM TEMPERATURE T "
                                         "JOIN PDV P ON P.ID = T.IDPDV WHERE P.NAME = ? "
                                         "AND T.DT BETWEEN ? AND ? ORDER BY T.DT"));
    statement.set(1, pdvName);
    statement.set(2, IBPP::Timestamp::fromQDateTime(lower));
    statement.set(3, IBPP::Timestamp::fromQDateTime(upper));
    statement.execute();
    // Sensors beyond this number keep an empty series when the rows come from TEMPERATURE.
    const int ownSensors = qMin(sensorCount, DpTermoDB::maxReadings);
    while (statement.fetch()) {
        IBPP::Timestamp stamp;
        if (!statement.get(QStringLiteral("DT"), stamp))
            continue;
        // The division is done on integers, so x is whole seconds since the epoch: 1500 ms gives
        // 1.
        const double x = double(stamp.toQDateTime().toMSecsSinceEpoch() / 1000);
        if (archive) {
            // Archive rows hold tenths under T0, T1, ...; a missing column is an error.
            for (int i = 0; i < sensorCount; ++i) {
                double tenths = 0;
                // A stored 235 becomes 23.5 degrees.
                if (statement.get(QStringLiteral("T%1").arg(i), tenths))
                    out[i].append(QPointF(x, tenths / 10.0));
            }
        } else {
            for (int i = 0; i < ownSensors; ++i) {
                float degrees = 0;
                // Column 1 is DT, so sensor 0 is read from column 2. Missing values and those in
                // the code range add no point, so the series may differ in length.
                if (statement.get(2 + i, degrees) && !TermoValue::isCodeRange(degrees))
                    out[i].append(QPointF(x, double(degrees)));
            }
        }
    }
    statement.close();
}

} // namespace

bool DpTermoDB::getTermoHistory(const QString &pdvName, int sensorCount, const QDateTime &from,
                                const QDateTime &to, WemTermoHistory &out)
{
    return readHistoryThrough(m_link, pdvName, sensorCount, from, to, out);
}

// Waits for a running store, since both need the same attachment. Without a connection out stays
// empty; a query failing midway can leave part of the points in it, so out counts only when the
// result is true.
bool DpTermoDB::readHistoryThrough(const std::shared_ptr<Link> &link, const QString &pdvName, int sensorCount,
                                   const QDateTime &from, const QDateTime &to, WemTermoHistory &out)
{
    out.clear();
    const std::shared_ptr<Link::Attachment> attachment = link->current();
    if (!attachment)
        return false;
    QMutexLocker use(&attachment->use);
    if (!link->connected(*attachment))
        return false;
    // One series per sensor is made before the query, so a successful read without rows still
    // returns sensorCount empty series.
    for (int i = 0; i < sensorCount; ++i)
        out.append(QVector<QPointF>());
    IBPP::Transaction transaction;
    try {
        transaction = termoDbTransaction(attachment->db, IBPP::AccessMode::Read);
        transaction.start();
        IBPP::Statement statement(attachment->db, transaction);
        termoDbReadHistory(statement, pdvName, sensorCount, from, to, out);
        transaction.commit();
        return true;
    } catch (const IBPP::Exception &e) {
        termoDbQueryError(e.message(), termoDbSenderHistory);
    }
    transaction.rollback();
    return false;
}

// --- data sets ---

bool DpTermoDB::readDataSet(QObject *context, const QString &sql, const QVariantList &values, DataSetAnswer answer)
{
    return readDataSet(context, sql, values, RpReadBound(), std::move(answer));
}

// Returns whether the read was accepted; the answer comes later through the event loop of context.
// The ticket ensures one answer: whoever takes it out of m_dataSetsOut first gives it, and a later
// callback finds it gone.
bool DpTermoDB::readDataSet(QObject *context, const QString &sql, const QVariantList &values,
                            const RpReadBound &bound, DataSetAnswer answer)
{
    struct Result
    {
        bool ok = false;
        TermoDataSet rows;
        QString error;
    };
    // Written by the worker; read on the GUI thread only once its batch has been answered.
    auto result = std::make_shared<Result>();
    // The callback may come after the provider was deleted, so it checks this pointer before
    // touching any member.
    const QPointer<DpTermoDB> self(this);
    // Registered before the read is asked for, because a read can fail at once inside read() and
    // its callback then already needs the ticket.
    const AnswersOut<DataSetAnswer>::Ticket ticket = m_dataSetsOut.add(context, std::move(answer));
    // A window that asks again before its read started keeps one read waiting, not a queue.
    const QString key = QStringLiteral("data set of %1").arg(quintptr(context));
    const bool asked = m_reads->read(
        key, context,
        FbReads::MarkedRead([sql, values, bound, result](IBPP::Database &db, const std::function<void()> &progressed) {
            IBPP::Transaction transaction;
            try {
                transaction = termoDbTransaction(db, IBPP::AccessMode::Read);
                transaction.start();
                // Reported after each step that can wait for the server, and passed on to the
                // fetch, so that a long read can be told from a silent one.
                progressed();
                IBPP::Statement statement(db, transaction);
                statement.prepare(sql);
                progressed();
                for (int i = 0; i < values.size(); ++i)
                    termoDbBind(statement, i + 1, values[i]);
                statement.execute();
                progressed();
                result->rows = TermoDataSet::fetchAll(statement, bound, progressed);
                statement.close();
                transaction.commit();
                result->ok = true;
            } catch (const IBPP::Exception &e) {
                // Rows fetched before the error are dropped: a failed query brings its message and
                // no partial table.
                result->rows = TermoDataSet();
                result->error = e.message();
                transaction.rollback();
            }
            // The rows travel through the shared result, so the value returned to the reads stays
            // empty.
            return QVariant();
        }),
        [self, ticket, result](bool read, const QVariant &, const QString &error) {
            if (!self || !self->m_dataSetsOut.take(ticket))
                return;
            // A read given up on a server that works (a slow query) is answered as a failed
            // query: the server is not lost, and error says how long the query took. Its
            // worker may still write the result. So is a worker that failed for itself
            // outside the fetch (error says why, WorkerThreads::failureText).
            const bool slow = !read && !self->m_reads->isUnanswered();
            // Queued also when the read failed at once, inside read().
            if (QObject *receiver = ticket->context)
                QMetaObject::invokeMethod(
                    receiver,
                    [ticket, result, read, slow, error] {
                        // The first flag says whether the server counts as answering, the second
                        // whether the query succeeded. A query with an SQL error gives true and
                        // false, a slow one the same without rows, and a lost server false and
                        // false.
                        if (read)
                            AnswersOut<DataSetAnswer>::answer(ticket, true, result->ok, result->rows, result->error);
                        else
                            AnswersOut<DataSetAnswer>::answer(ticket, slow, false, TermoDataSet(), error);
                    },
                    Qt::QueuedConnection);
        });
    // Switched off: nothing was asked, and nothing is answered.
    if (!asked)
        m_dataSetsOut.take(ticket);
    return asked;
}
