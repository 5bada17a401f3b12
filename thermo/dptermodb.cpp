#include "thermo/dptermodb.h"

#include "providers/db/runtimesettingkeys.h"

#include "core/classlogger.h"
#include "core/dataprovidersgroup.h"
#include "core/processcontroller.h"
#include "core/wemsettings.h"
#include "providers/db/fb/columnvalue.h"
#include "providers/db/fb/exception.h"
#include "providers/db/stationdblogin.h"
#include "thermo/termohistorygate.h"
#include "thermo/termoschema.h"
#include "thermo/termovalue.h"


#include <limits>
#include <memory>
#include <mutex>

namespace {

const QString termoDbTitle = QStringLiteral("База термометрии.");
const char *const termoDbSenderConnect = "bool DpTermoDB::dbConnect(IBPP::Database&, QString, QString)";
const char *const termoDbSenderClose = "void DpTermoDB::dbClose(IBPP::Database&, QString)";

IBPP::Transaction termoDbTransaction(const IBPP::Database &database, IBPP::AccessMode access)
{
    return IBPP::Transaction(database, access, IBPP::Isolation::ReadCommittedNoRecordVersion,
                             IBPP::LockResolution::NoWait);
}

void termoDbBind(IBPP::Statement &statement, int position, const QVariant &value)
{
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

DpTermoDB::DpTermoDB(QObject *parent)
    : WemDataProvider(parent)
    , m_attacher(new FbAttacher(
          this,
          [this] {
              if (!isOpen())
                  attach();
          },
          [this](FbAttacher::Outcome &outcome) { attachFinished(outcome); }))
    , m_historyGate(std::make_shared<TermoHistoryGate>(this))
{
}

DpTermoDB::DpTermoDB()
    : DpTermoDB(nullptr)
{
}

DpTermoDB::~DpTermoDB()
{
    // A worker's history read must end before the handle goes.
    m_historyGate->close();
    m_attacher->switchOff();
    QMutexLocker lock(&m_dbMutex);
    m_dsStatement = IBPP::Statement();
    m_dsTransaction = IBPP::Transaction();
    m_db = IBPP::Database();
}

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

bool DpTermoDB::saveRuntimeSettings()
{
    return RuntimeSettingKeys::save(m_controller, fullName(),
                                    {{QStringLiteral("Host"), &m_host}, {QStringLiteral("DataBase"), &m_dataBase}});
}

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

void DpTermoDB::start(ProcessController *controller)
{
    m_controller = controller;
    if (m_controller)
        m_controller->addServer(this);
    loadRuntimeSettings();
    m_attacher->switchOff();
    dbClose();
    m_storeFault = false;
    WemDataProvider::start(controller);
}

void DpTermoDB::workStop()
{
    WemDataProvider::workStop();
    close();
}

// --- connection ---

void DpTermoDB::open()
{
    m_attacher->switchOn();
    attach();
}

void DpTermoDB::attach()
{
    // Showing the text lets events through, which may have closed or deleted us.
    if (!m_attacher->isIdle() || isOpen()
        || !m_attacher->announce(m_controller, QStringLiteral("Подключение к базе данных термометрии.")))
        return;
    m_storeFault = false;
    // A lost attachment goes before the new one comes.
    dbClose();
    const QString script = schemaResource();
    auto created = std::make_shared<std::atomic_bool>(false);
    m_created = created;
    const StationDbLogin login = StationDbLogin::resolve(m_userName, m_password);
    m_attacher->start(0,
                      IBPP::Database(m_host, m_dataBase, login.user, login.password, QString(),
                                     QStringLiteral("WIN1251")),
                      [script, created](IBPP::Database &db, const std::function<void()> &answered) {
                          try {
                              db.connect();
                          } catch (const IBPP::Exception &e) {
                              // Only a database that is not there is made; any other failure
                              // stays one.
                              if (!e.isMissingFile())
                                  throw;
                              answered();
                              db.create(3);
                              *created = true;
                          }
                          answered();
                          try {
                              TermoSchema::ensure(db, script);
                          } catch (const IBPP::Exception &) {
                              db.disconnect();
                              throw;
                          }
                      });
}

void DpTermoDB::attachFinished(FbAttacher::Outcome &outcome)
{
    if (m_created && *m_created)
        logInfo(QStringLiteral("%1\nБаза данных создана: %2").arg(termoDbTitle, outcome.path),
                QLatin1String(termoDbSenderConnect));
    m_created.reset();
    if (!outcome.error.isEmpty())
        logError(QStringLiteral("%1\n%2").arg(termoDbTitle, outcome.error), QLatin1String(termoDbSenderConnect));
    if (!outcome.connected) {
        m_faultText = QStringLiteral("Ошибка подключения к базе данных.");
        m_stateText = outcome.path;
        m_connectFault = true;
        return;
    }
    QMutexLocker lock(&m_dbMutex);
    m_db = outcome.database;
    m_connectFault = false;
}

void DpTermoDB::close()
{
    m_attacher->switchOff();
    dbClose();
}

void DpTermoDB::dbClose()
{
    QMutexLocker lock(&m_dbMutex);
    if (m_db.isNull())
        return;
    // The data set lives on the attachment: it goes with it.
    m_dsStatement = IBPP::Statement();
    m_dsTransaction = IBPP::Transaction();
    try {
        if (m_db.connected())
            m_db.disconnect();
    } catch (const IBPP::Exception &e) {
        logError(QStringLiteral("%1\n%2").arg(termoDbTitle, e.message()), QLatin1String(termoDbSenderClose));
    }
    m_db = IBPP::Database();
}

bool DpTermoDB::connectedLocked() const
{
    m_attached = !m_db.isNull() && m_db.connected();
    return m_attached;
}

bool DpTermoDB::isOpen()
{
    // The GUI thread does not wait for a store of the archiver: while one runs, the state
    // it last saw holds.
    if (!m_dbMutex.tryLock())
        return m_attached;
    const bool connected = connectedLocked();
    m_dbMutex.unlock();
    return connected;
}

bool DpTermoDB::isConnected()
{
    return isOpen();
}

bool DpTermoDB::isOnline()
{
    return !m_connectFault;
}

bool DpTermoDB::isFault()
{
    // While an attach is under way the controller must wait, and shows what is going on.
    return m_connectFault || m_storeFault || m_attacher->isBusy();
}

QString DpTermoDB::faultText()
{
    return m_attacher->isBusy() ? QStringLiteral("Подключение к базе данных термометрии.") : m_faultText;
}

QString DpTermoDB::stateText()
{
    return m_attacher->isBusy() ? m_dataBase : m_stateText;
}

void DpTermoDB::logQueryError(const QString &detail)
{
    logError(QStringLiteral("%1\nОшибка выполнения запроса.\n %2").arg(termoDbTitle, detail), WEM_SENDER);
}

// --- store ---

bool DpTermoDB::storeTemperature(const QDateTime &time, const QString &pdvName, const QVector<float> &values,
                                 int maxRows)
{
    if (pdvName.size() > maxNameLength) {
        logError(QStringLiteral("%1\nИмя подвески \"%2\" длиннее %3 символов: показания не сохранены.")
                     .arg(termoDbTitle, pdvName)
                     .arg(maxNameLength),
                 QStringLiteral("DpTermoDB::storeTemperature"));
        return false;
    }
    if (values.isEmpty())
        return false;
    QVector<float> readings = values;
    if (readings.size() > maxReadings) {
        logWarning(QStringLiteral("%1\nПодвеска \"%2\": %3 показаний, сохранены первые %4.")
                       .arg(termoDbTitle, pdvName)
                       .arg(readings.size())
                       .arg(maxReadings),
                   QStringLiteral("DpTermoDB::storeTemperature"));
        readings.resize(maxReadings);
    }
    QMutexLocker lock(&m_dbMutex);
    if (!connectedLocked())
        return false;
    if (m_storeProbe)
        m_storeProbe();
    const QDateTime stamp = time.addMSecs(-time.time().msec());
    for (int attempt = 0; attempt < 3; ++attempt) {
        IBPP::Transaction transaction;
        try {
            transaction = termoDbTransaction(m_db, IBPP::AccessMode::Write);
            transaction.start();
            IBPP::Statement statement(m_db, transaction);
            if (storeAttempt(statement, stamp, pdvName, readings, maxRows)) {
                transaction.commit();
                m_storeFault = false;
                return true;
            }
        } catch (const IBPP::Exception &e) {
            logQueryError(e.message());
        }
        transaction.rollback();
        if (!connectedLocked())
            break;
    }
    m_storeFault = true;
    return false;
}

bool DpTermoDB::storeAttempt(IBPP::Statement &statement, const QDateTime &time, const QString &pdvName,
                             const QVector<float> &values, int maxRows)
{
    qint64 id = 0;
    if (!searchPdvId(statement, pdvName, id))
        return false;
    if (id < 1 && (!createPdvId(statement, pdvName, id) || id < 1))
        return false;
    QString columns;
    QString marks;
    for (int i = 0; i < values.size(); ++i) {
        columns += QStringLiteral(", T%1").arg(i + 1);
        marks += QStringLiteral(", ?");
    }
    statement.prepare(QStringLiteral("INSERT INTO TEMPERATURE (IDPDV, DT%1) VALUES (?, ?%2)").arg(columns, marks));
    statement.set(1, id);
    statement.set(2, IBPP::Timestamp::fromQDateTime(time));
    for (int i = 0; i < values.size(); ++i)
        statement.set(3 + i, double(values[i]));
    statement.execute();
    return maxRows <= 0 || checkRectCount(statement, id, maxRows);
}

bool DpTermoDB::searchPdvId(IBPP::Statement &statement, const QString &name, qint64 &id)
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

bool DpTermoDB::createPdvId(IBPP::Statement &statement, const QString &name, qint64 &id)
{
    id = -1;
    statement.prepare(QStringLiteral("INSERT INTO PDV (NAME) VALUES (?)"));
    statement.set(1, name);
    statement.execute();
    return searchPdvId(statement, name, id);
}

bool DpTermoDB::checkRectCount(IBPP::Statement &statement, qint64 pdvId, int maxRows)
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

// --- history ---

bool DpTermoDB::getTermoHistory(const QString &pdvName, int sensorCount, const QDateTime &from,
                                const QDateTime &to, WemTermoHistory &out)
{
    out.clear();
    QMutexLocker lock(&m_dbMutex);
    if (!connectedLocked())
        return false;
    for (int i = 0; i < sensorCount; ++i)
        out.append(QVector<QPointF>());
    IBPP::Transaction transaction;
    try {
        transaction = termoDbTransaction(m_db, IBPP::AccessMode::Read);
        transaction.start();
        IBPP::Statement statement(m_db, transaction);
        readHistory(statement, pdvName, sensorCount, from, to, out);
        transaction.commit();
        return true;
    } catch (const IBPP::Exception &e) {
        logQueryError(e.message());
    }
    transaction.rollback();
    return false;
}

bool DpTermoDB::readHistory(IBPP::Statement &statement, const QString &pdvName, int sensorCount,
                            const QDateTime &from, const QDateTime &to, WemTermoHistory &out)
{
    statement.prepare(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS "
                                     "WHERE RDB$RELATION_NAME IN ('AT_TEMPER', 'AT_PODVES')"));
    statement.execute();
    int archives = 0;
    if (statement.fetch())
        statement.get(1, archives);
    statement.close();
    const bool archive = archives == 2;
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
    const int ownSensors = qMin(sensorCount, maxReadings);
    while (statement.fetch()) {
        IBPP::Timestamp stamp;
        if (!statement.get(QStringLiteral("DT"), stamp))
            continue;
        const double x = double(stamp.toQDateTime().toMSecsSinceEpoch() / 1000);
        if (archive) {
            // Archive rows hold tenths under T0, T1, ...; a missing column is an error.
            for (int i = 0; i < sensorCount; ++i) {
                double tenths = 0;
                if (statement.get(QStringLiteral("T%1").arg(i), tenths))
                    out[i].append(QPointF(x, tenths / 10.0));
            }
        } else {
            for (int i = 0; i < ownSensors; ++i) {
                float degrees = 0;
                if (statement.get(2 + i, degrees) && !TermoValue::isCodeRange(degrees))
                    out[i].append(QPointF(x, double(degrees)));
            }
        }
    }
    statement.close();
    return true;
}

// --- data sets ---

bool DpTermoDB::openDataSet(const QString &sql, QString *errorText)
{
    return openDataSet(sql, QVariantList(), errorText);
}

void DpTermoDB::endDataSet()
{
    try {
        if (!m_dsTransaction.isNull() && m_dsTransaction.started())
            m_dsTransaction.commit();
    } catch (const IBPP::Exception &) {
        m_dsTransaction.rollback();
    }
}

void DpTermoDB::closeDataSet()
{
    // A store held up by its server keeps the lock: the data set is then left to the next
    // open, which abandons it, rather than the GUI thread waiting for the store.
    if (!lockForDataSet(nullptr))
        return;
    std::unique_lock<QMutex> lock(m_dbMutex, std::adopt_lock);
    endDataSet();
    m_dsStatement = IBPP::Statement();
}

bool DpTermoDB::isDataSetOpen() const
{
    QMutexLocker lock(&m_dbMutex);
    return !m_dsTransaction.isNull() && m_dsTransaction.started();
}

bool DpTermoDB::lockForDataSet(QString *errorText)
{
    if (m_dbMutex.tryLock(busyWaitMs))
        return true;
    if (errorText)
        *errorText += busyText();
    return false;
}

bool DpTermoDB::openDataSet(const QString &sql, const QVariantList &values, QString *errorText)
{
    if (!lockForDataSet(errorText))
        return false;
    std::unique_lock<QMutex> lock(m_dbMutex, std::adopt_lock);
    if (!connectedLocked())
        return false;
    // A data set still open before is abandoned.
    m_dsTransaction.rollback();
    m_dsStatement = IBPP::Statement();
    try {
        m_dsTransaction = termoDbTransaction(m_db, IBPP::AccessMode::Read);
        m_dsTransaction.start();
        m_dsStatement = IBPP::Statement(m_db, m_dsTransaction);
        m_dsStatement.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            termoDbBind(m_dsStatement, i + 1, values[i]);
        m_dsStatement.execute();
        if (m_dsStatement.fetch())
            return true;
        endDataSet();
        return false;
    } catch (const IBPP::Exception &e) {
        endDataSet();
        if (errorText)
            *errorText += QStringLiteral("Ошибка открытия набора данных.\n%1").arg(e.message());
        return false;
    }
}

bool DpTermoDB::nextRecord(QString *errorText)
{
    if (!lockForDataSet(errorText))
        return false;
    std::unique_lock<QMutex> lock(m_dbMutex, std::adopt_lock);
    if (!connectedLocked() || m_dsTransaction.isNull() || !m_dsTransaction.started() || m_dsStatement.isNull())
        return false;
    try {
        if (m_dsStatement.fetch())
            return true;
        endDataSet();
        return false;
    } catch (const IBPP::Exception &e) {
        endDataSet();
        if (errorText)
            *errorText += QStringLiteral("Ошибка запроса следующей записи.\n%1").arg(e.message());
        return false;
    }
}

QVariant DpTermoDB::fieldValue(const QString &columnName, QString *errorText, bool *isNull)
{
    if (isNull)
        *isNull = false;
    if (!lockForDataSet(errorText))
        return QVariant();
    std::unique_lock<QMutex> lock(m_dbMutex, std::adopt_lock);
    if (!connectedLocked() || m_dsTransaction.isNull() || !m_dsTransaction.started() || m_dsStatement.isNull())
        return QVariant();
    int column = 0;
    try {
        column = m_dsStatement.columnNum(columnName);
    } catch (const IBPP::Exception &e) {
        if (errorText)
            *errorText += QStringLiteral("Ошибка получения данных.\n%1").arg(e.message());
        return QString();
    }
    if (column < 1)
        return QVariant();
    try {
        // A report shows no blob and no BOOLEAN, as with the SQL data set of a report.
        const QVariant value =
            IBPP::columnValue(m_dsStatement, column, isNull, {IBPP::ColumnType::Blob, IBPP::ColumnType::Boolean});
        // Whole numbers are 32-bit ints here; a BIGINT beyond them stays whole rather than
        // failing the report.
        if (value.userType() == QMetaType::LongLong) {
            const qlonglong number = value.toLongLong();
            if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
                return int(number);
        }
        return value;
    } catch (const IBPP::Exception &e) {
        endDataSet();
        if (errorText)
            *errorText += QStringLiteral("Ошибка получения данных.\n%1").arg(e.message());
        return false;
    }
}
