#include "reports/engine/rpdatasetsql.h"

#include "providers/db/fb/columnvalue.h"
#include "providers/db/fb/exception.h"
#include "reports/engine/rpdatastorage.h"
#include "reports/engine/rpdbibpp.h"

RpDataSetSql::RpDataSetSql(QObject *parent) : RpDataSet(parent) {}

RpDataSetSql::~RpDataSetSql()
{
    close();
}

QVariant RpDataSetSql::columnValue(const IBPP::Statement &statement, int column)
{
    bool isNull = false;
    const QVariant value =
        IBPP::columnValue(statement, column, &isNull, {IBPP::ColumnType::Blob, IBPP::ColumnType::Boolean});
    return isNull ? QVariant(0) : value;
}

void RpDataSetSql::first(RpDataStorage *storage, QString &errorString)
{
    m_eof = true;
    close();
    m_columns.clear();
    m_statement = IBPP::Statement();
    m_transaction = IBPP::Transaction();
    m_database = IBPP::Database();

    RpDbIBPP *reportDb = storage ? storage->database(m_databaseName) : nullptr;
    if (reportDb) {
        m_database = reportDb->handle();
        if (m_database.isNull()) {
            errorString = QStringLiteral("Ошибка подключения к базе данных.\n%1").arg(m_databaseName);
            return;
        }
    } else {
        try {
            m_database = RpDbIBPP::makeHandle(m_hostName, m_databaseName, m_userName, m_password);
            m_database.connect();
        } catch (const IBPP::Exception &e) {
            m_database = IBPP::Database();
            errorString = QStringLiteral("%1\n%2").arg(m_databaseName, e.message());
            return;
        }
    }
    if (m_database.connected()) {
        openQuery(storage, errorString);
        return;
    }
    errorString = QStringLiteral("Ошибка подключения к базе данных.\n%1").arg(m_databaseName);
}

bool RpDataSetSql::openQuery(RpDataStorage *storage, QString &errorString)
{
    try {
        m_transaction = IBPP::Transaction(m_database, IBPP::AccessMode::Read,
                                          IBPP::Isolation::ReadCommittedRecordVersion, IBPP::LockResolution::NoWait);
        m_statement = IBPP::Statement(m_database, m_transaction);
    } catch (const IBPP::Exception &e) {
        fail(e.message(), errorString);
        return false;
    }
    const RpBoundQuery query = storage ? storage->parse(m_query.join(QLatin1Char('\n')), errorString)
                                       : RpBoundQuery{m_query.join(QLatin1Char('\n')), {}};
    try {
        m_transaction.start();
        m_statement.prepare(query.sql);
        for (int i = 0; i < query.values.size(); ++i)
            m_statement.set(i + 1, query.values.at(i));
        m_statement.execute();
        m_eof = !m_statement.fetch();
    } catch (const IBPP::Exception &e) {
        fail(e.message(), errorString);
        return false;
    }
    return true;
}

void RpDataSetSql::fail(const QString &driverMessage, QString &errorString)
{
    m_transaction.rollback();
    m_eof = true;
    errorString = QStringLiteral("%1\nОшибка выполнения запроса.\n %2").arg(m_databaseName, driverMessage);
}

bool RpDataSetSql::next(QString &errorString)
{
    if (m_eof)
        return false;
    try {
        m_eof = !m_statement.fetch();
        if (m_eof)
            m_transaction.commit();
    } catch (const IBPP::Exception &e) {
        fail(e.message(), errorString);
        return false;
    }
    return true;
}

bool RpDataSetSql::eof(QString &)
{
    return m_eof;
}

QVariant RpDataSetSql::value(const QString &fieldName, QString &errorString)
{
    if (m_statement.isNull()) {
        fail(QStringLiteral("Нет результата запроса."), errorString);
        return QStringLiteral("");
    }
    // Every row asks for the same few names: each is looked up once per query.
    int column = m_columns.value(fieldName);
    if (column == 0) {
        try {
            column = m_statement.columnNum(fieldName);
        } catch (const IBPP::Exception &e) {
            // No value at all: an empty text would print, and the band would end quietly
            // at the cursor this closes.
            fail(QStringLiteral("Нет поля %1.\n%2").arg(fieldName, e.message()), errorString);
            return QVariant();
        }
        m_columns.insert(fieldName, column);
    }
    if (m_eof) {
        // No current row (the band reads a field after the last one): nothing to read.
        fail(QStringLiteral("Нет текущей строки (поле %1).").arg(fieldName), errorString);
        return QVariant();
    }
    try {
        return columnValue(m_statement, column);
    } catch (const IBPP::Exception &e) {
        fail(e.message(), errorString);
        return QVariant();
    }
}

void RpDataSetSql::close()
{
    if (m_transaction.isNull() || !m_transaction.started())
        return;
    try {
        m_transaction.commit();
    } catch (const IBPP::Exception &) {
        m_transaction.rollback();
    }
}

bool RpDataSetSql::isTransactionOpen() const
{
    return !m_transaction.isNull() && m_transaction.started();
}
