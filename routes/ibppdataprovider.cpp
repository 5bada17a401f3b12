/*
 * Runs SQL on a Firebird database and hands each result row back as a chain of column nodes. The
 * free helpers hold the binding, row reading and transaction logic, and take the handles and flags
 * by reference. Two providers share them: the long-lived one, on its own attachment, and a
 * short-lived one made around the worker's attachment for each submitted job. A query joins the
 * open unit of work or else commits a transaction of its own. A failure inside a unit is
 * remembered, so that the later commit turns into a rollback.
 */
#include "routes/ibppdataprovider.h"

#include "providers/db/fb/columnvalue.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fbdetach.h"
#include "providers/db/fbreads.h"
#include "providers/db/stationdblogin.h"
#include "routes/columnnode.h"
#include "routes/routestrace.h"

#include <QPointer>

#include <utility>

namespace {

// Null is tested before the type, because a null variant can still carry a type and would then be
// bound as 0 or an empty text. The remaining values go by their stored type, a bool as 0 or 1, and
// types not listed, such as dates, go as their text form.
void ibppBindParameters(IBPP::Statement &statement, const QVariantList &parameters)
{
    for (int i = 0; i < parameters.size(); ++i) {
        const QVariant &value = parameters.at(i);
        // Statement positions count from 1, so parameters.at(0) fills position 1.
        const int position = i + 1;
        if (value.isNull()) {
            statement.setNull(position);
            continue;
        }
        switch (value.userType()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            statement.set(position, value.toInt());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            statement.set(position, value.toDouble());
            break;
        default:
            statement.set(position, value.toString());
            break;
        }
    }
}

// Builds one node per column in select order, linked through next, and returns the head, or null
// for a statement without columns. The nodes are allocated here and pass to the caller.
ColumnNode *ibppReadRow(const IBPP::Statement &statement)
{
    const int columns = statement.columns();
    ColumnNode *first = nullptr;
    ColumnNode *last = nullptr;
    for (int c = 1; c <= columns; ++c) {
        auto *node = new ColumnNode;
        if (!first)
            first = node;
        else
            last->next = node;
        last = node;
        node->name = statement.columnName(c);
        const IBPP::ColumnType type = statement.columnType(c);
        switch (type) {
        // Dates land in ts, not in value, and the continue skips the NULL replacement below.
        case IBPP::ColumnType::Date:
        case IBPP::ColumnType::Timestamp:
            statement.get(c, node->ts);
            continue;
        // A time is stored in ts on a default-constructed date. When get returns false, ts stays
        // as the node was made.
        case IBPP::ColumnType::Time: {
            IBPP::Time time;
            if (statement.get(c, time))
                node->ts = IBPP::Timestamp(IBPP::Date(), time);
            continue;
        }
        // The contents are not read, but the named node stays in the chain, so node positions
        // still match column numbers.
        case IBPP::ColumnType::Blob:
            continue;
        default:
            break;
        }
        bool isNull = false;
        node->value = IBPP::columnValue(statement, c, &isNull);
        // The route tables read every column as a number or a text, and a NULL as 0 or
        // an empty text.
        if (isNull && type == IBPP::ColumnType::String)
            node->value = QString();
        else if (isNull && type != IBPP::ColumnType::Array && type != IBPP::ColumnType::Unknown)
            node->value = 0;
    }
    // Only the head carries the column count: for three columns it holds 3 and the other two nodes
    // are left as made.
    if (first)
        first->count = columns;
    return first;
}

} // namespace

// Does not connect. User and password are filled in separately: a given user with an empty
// password keeps that user and takes the station's password.
IBPPDataProvider::IBPPDataProvider(const QString &server, const QString &database, const QString &user,
                                   const QString &password)
    : IDataProvider(server, database, user, password)
{
    StationDbLogin station;
    if (user.isEmpty() || password.isEmpty())
        station = StationDbLogin::read();
    m_loginUser = user.isEmpty() ? station.user : user;
    m_loginPassword = password.isEmpty() ? station.password : password;
    m_db = unattached();
    // The jobs build their attachment through this object, so the login fields are set before this
    // line and the destructor drops the jobs first.
    m_jobs = std::make_unique<FbReads>(nullptr, [this] { return unattached(); });
    m_jobs->switchOn();
}

IBPP::Database IBPPDataProvider::unattached() const
{
    return IBPP::Database(m_server, m_database, m_loginUser, m_loginPassword);
}

// The open unit belongs to the old attachment, so it is rolled back before that handle is let go.
// The connected flag is set last, because releasing clears it.
void IBPPDataProvider::adopt(const IBPP::Database &database)
{
    rollbackWork();
    releaseOwnAttachment();
    m_db = database;
    m_connected = !m_db.isNull() && m_db.connected();
}

IBPPDataProvider::~IBPPDataProvider()
{
    // Its jobs are forgotten, their attachment let go off this thread.
    m_jobs.reset();
    rollbackWork();
    releaseOwnAttachment();
}

// The exchange leaves an empty handle in m_db, so the attachment is handed over once even if this
// runs again.
void IBPPDataProvider::releaseOwnAttachment()
{
    m_connected = false;
    // A server that stopped answering would hold a detach here as long as the network
    // waits.
    releaseAttachment(std::exchange(m_db, IBPP::Database()), QStringLiteral("База маршрутов"),
                      QStringLiteral("IBPPDataProvider"));
}

bool IBPPDataProvider::connect()
{
    try {
        m_db.connect();
        m_connected = m_db.connected();
    } catch (const IBPP::Exception &e) {
        RoutesTrace::err(e.message());
    }
    return m_connected;
}

// Returns true also when nothing was connected. After a failed detach the handle itself is asked
// whether it is still connected.
bool IBPPDataProvider::disconnect()
{
    if (m_connected) {
        try {
            m_db.disconnect();
        } catch (const IBPP::Exception &e) {
            RoutesTrace::err(e.message());
        }
        m_connected = m_db.connected();
    }
    return !m_connected;
}

namespace {

// Units do not nest: a second begin returns false and leaves the running unit untouched. The new
// transaction is stored only once started, so after a failed start queries go on in transactions
// of their own.
bool ibppBeginWork(const IBPP::Database &db, IBPP::Transaction &work, bool &workFailed)
{
    if (!work.isNull())
        return false;
    try {
        IBPP::Transaction begun(db, IBPP::AccessMode::Write, IBPP::Isolation::ReadCommittedRecordVersion,
                                IBPP::LockResolution::NoWait);
        begun.start();
        work = begun;
        workFailed = false;
        return true;
    } catch (const IBPP::Exception &e) {
        RoutesTrace::err(e.message());
        return false;
    }
}

// The unit is emptied before it is ended, so it is over whatever the outcome and a new one may
// begin. If the second of three inserts failed, the third may have run, yet all are rolled back
// here and the result is false.
bool ibppCommitWork(IBPP::Transaction &work, bool workFailed)
{
    if (work.isNull())
        return false;
    IBPP::Transaction ending = work;
    work = IBPP::Transaction();
    if (workFailed) {
        ending.rollback();
        return false;
    }
    try {
        ending.commit();
        return true;
    } catch (const IBPP::Exception &e) {
        RoutesTrace::err(e.message());
        ending.rollback();
        return false;
    }
}

void ibppRollbackWork(IBPP::Transaction &work)
{
    if (work.isNull())
        return;
    work.rollback();
    work = IBPP::Transaction();
}

// One statement on the attachment, in the unit of work when one runs, else in a short
// transaction of its own. False on a driver failure, which marks the unit failed and
// clears connected when the attachment was lost.
bool ibppQuery(const IBPP::Database &db, const IBPP::Transaction &work, bool &workFailed, bool &connected,
               const QString &sql, bool modify, QList<ColumnNode *> &rows, const QVariantList &parameters)
{
    const bool own = work.isNull();
    IBPP::Transaction transaction;
    try {
        transaction = own ? IBPP::Transaction(db, modify ? IBPP::AccessMode::Write : IBPP::AccessMode::Read,
                                              IBPP::Isolation::ReadCommittedRecordVersion,
                                              IBPP::LockResolution::NoWait)
                          : work;
        transaction.start();
        IBPP::Statement statement(db, transaction);
        statement.prepare(sql);
        ibppBindParameters(statement, parameters);
        statement.execute();
        // Rows are appended to what the list already holds. After a failure midway it may contain
        // the rows fetched so far, although the result is false.
        if (!modify) {
            while (statement.fetch())
                rows.append(ibppReadRow(statement));
        }
        // The commit stands inside the try, so a failed commit is logged, rolled back and returned
        // as false like a failed statement.
        if (own)
            transaction.commit();
        return true;
    } catch (const IBPP::Exception &e) {
        RoutesTrace::err(e.message() + QStringLiteral(" :") + sql);
        // A lost attachment shows here, so that the owner connects anew.
        connected = connected && db.connected();
        // A shared unit is only marked here; ending it stays with whoever began it.
        if (own)
            transaction.rollback();
        else
            workFailed = true;
        return false;
    }
}

// The provider a job runs on: the worker's attachment, borrowed for the job.
class IBPPJobProvider final : public IDataProvider
{
public:
    explicit IBPPJobProvider(const IBPP::Database &db)
        : m_db(db)
    {
        m_connected = m_db.connected();
    }
    // A unit the job left open is rolled back, so the next job on the kept attachment does not
    // inherit it.
    ~IBPPJobProvider() override { ibppRollbackWork(m_work); }

    bool query(const QString &sql, bool modify, QList<ColumnNode *> &rows,
               const QVariantList &parameters = QVariantList()) override
    {
        return ibppQuery(m_db, m_work, m_workFailed, m_connected, sql, modify, rows, parameters);
    }
    // The attachment is the worker's: this only reports its state, and disconnect refuses to close
    // it.
    bool connect() override { return m_connected; }
    bool disconnect() override { return false; }
    bool beginWork() override { return ibppBeginWork(m_db, m_work, m_workFailed); }
    bool commitWork() override { return ibppCommitWork(m_work, m_workFailed); }
    void rollbackWork() override { ibppRollbackWork(m_work); }
    bool inWork() const override { return !m_work.isNull(); }

private:
    IBPP::Database m_db;
    IBPP::Transaction m_work;
    bool m_workFailed = false;
};

} // namespace

// The job runs on the worker, and done is queued to the thread of context. Its first argument
// tells whether the read went through, the second what the job returned, so a job that ran and
// returned false gives true, false. With a null or destroyed context, done is not called.
void IBPPDataProvider::submit(QObject *context, Job job, Done done)
{
    const QPointer<QObject> receiver(context);
    const bool asked = m_jobs->read(
        QString(), context,
        [job](IBPP::Database &db) {
            IBPPJobProvider provider(db);
            return QVariant(job(provider));
        },
        [receiver, done](bool ok, const QVariant &value, const QString &error) {
            // Queued also when the jobs failed at once, inside read().
            if (receiver && done)
                QMetaObject::invokeMethod(
                    receiver, [done, ok, value, error] { done(ok, ok && value.toBool(), error); },
                    Qt::QueuedConnection);
        });
    // A job that was not taken is also answered through the event loop, so done does not run
    // inside submit.
    if (!asked && receiver && done)
        QMetaObject::invokeMethod(
            receiver, [done] { done(false, false, QStringLiteral("Работа с базой маршрутов остановлена.")); },
            Qt::QueuedConnection);
}

// The unit covers queries made on this provider directly. Submitted jobs use another attachment
// and see its changes only after the commit.
bool IBPPDataProvider::beginWork()
{
    return ibppBeginWork(m_db, m_work, m_workFailed);
}

bool IBPPDataProvider::commitWork()
{
    return ibppCommitWork(m_work, m_workFailed);
}

void IBPPDataProvider::rollbackWork()
{
    ibppRollbackWork(m_work);
}

// Runs on the calling thread, which waits for the server; submit is the way that does not wait.
bool IBPPDataProvider::query(const QString &sql, bool modify, QList<ColumnNode *> &rows,
                             const QVariantList &parameters)
{
    return ibppQuery(m_db, m_work, m_workFailed, m_connected, sql, modify, rows, parameters);
}
