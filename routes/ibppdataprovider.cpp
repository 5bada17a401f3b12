#include "routes/ibppdataprovider.h"

#include "providers/db/fb/columnvalue.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/stationdblogin.h"
#include "routes/columnnode.h"
#include "routes/routestrace.h"

namespace {

void ibppBindParameters(IBPP::Statement &statement, const QVariantList &parameters)
{
    for (int i = 0; i < parameters.size(); ++i) {
        const QVariant &value = parameters.at(i);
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
        case IBPP::ColumnType::Date:
        case IBPP::ColumnType::Timestamp:
            statement.get(c, node->ts);
            continue;
        case IBPP::ColumnType::Time: {
            IBPP::Time time;
            if (statement.get(c, time))
                node->ts = IBPP::Timestamp(IBPP::Date(), time);
            continue;
        }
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
    if (first)
        first->count = columns;
    return first;
}

} // namespace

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
}

IBPP::Database IBPPDataProvider::unattached() const
{
    return IBPP::Database(m_server, m_database, m_loginUser, m_loginPassword);
}

void IBPPDataProvider::adopt(const IBPP::Database &database)
{
    rollbackWork();
    disconnect();
    m_db = database;
    m_connected = !m_db.isNull() && m_db.connected();
}

IBPPDataProvider::~IBPPDataProvider()
{
    rollbackWork();
    disconnect();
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

bool IBPPDataProvider::beginWork()
{
    if (inWork())
        return false;
    try {
        IBPP::Transaction work(m_db, IBPP::AccessMode::Write, IBPP::Isolation::ReadCommittedRecordVersion,
                               IBPP::LockResolution::NoWait);
        work.start();
        m_work = work;
        m_workFailed = false;
        return true;
    } catch (const IBPP::Exception &e) {
        RoutesTrace::err(e.message());
        return false;
    }
}

bool IBPPDataProvider::commitWork()
{
    if (!inWork())
        return false;
    IBPP::Transaction work = m_work;
    m_work = IBPP::Transaction();
    if (m_workFailed) {
        work.rollback();
        return false;
    }
    try {
        work.commit();
        return true;
    } catch (const IBPP::Exception &e) {
        RoutesTrace::err(e.message());
        work.rollback();
        return false;
    }
}

void IBPPDataProvider::rollbackWork()
{
    if (!inWork())
        return;
    m_work.rollback();
    m_work = IBPP::Transaction();
}

bool IBPPDataProvider::query(const QString &sql, bool modify, QList<ColumnNode *> &rows,
                             const QVariantList &parameters)
{
    const bool own = !inWork();
    IBPP::Transaction transaction;
    try {
        transaction = own ? IBPP::Transaction(m_db, modify ? IBPP::AccessMode::Write : IBPP::AccessMode::Read,
                                              IBPP::Isolation::ReadCommittedRecordVersion,
                                              IBPP::LockResolution::NoWait)
                          : m_work;
        transaction.start();
        IBPP::Statement statement(m_db, transaction);
        statement.prepare(sql);
        ibppBindParameters(statement, parameters);
        statement.execute();
        if (!modify) {
            while (statement.fetch())
                rows.append(ibppReadRow(statement));
        }
        if (own)
            transaction.commit();
        return true;
    } catch (const IBPP::Exception &e) {
        RoutesTrace::err(e.message() + QStringLiteral(" :") + sql);
        // A lost attachment shows here, so that the owner connects anew.
        m_connected = m_connected && m_db.connected();
        if (own)
            transaction.rollback();
        else
            m_workFailed = true;
        return false;
    }
}
