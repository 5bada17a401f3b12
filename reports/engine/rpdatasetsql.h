#pragma once

#include "providers/db/fb/database.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "reports/engine/rpdataset.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// The rows of a Firebird query. databaseName names a report database of the same
// report; when none has that name, the four connection properties are the data set's own
// connection. The query's bracketed names reach the server as bound values.
class RpDataSetSql : public RpDataSet
{
    Q_OBJECT
    Q_PROPERTY(QString hostName READ hostName WRITE setHostName)
    Q_PROPERTY(QString databaseName READ databaseName WRITE setDatabaseName)
    Q_PROPERTY(QString userName READ userName WRITE setUserName)
    Q_PROPERTY(QString password READ password WRITE setPassword)
    Q_PROPERTY(QStringList query READ query WRITE setQuery)
public:
    Q_INVOKABLE explicit RpDataSetSql(QObject *parent = nullptr);
    ~RpDataSetSql() override;

    void first(RpDataStorage *storage, QString &errorString) override;
    // Commits when it reaches the end.
    bool next(QString &errorString) override;
    bool eof(QString &errorString) override;
    QVariant value(const QString &fieldName, QString &errorString) override;
    // Ends an open transaction: a run that stopped before the last row keeps no cursor.
    void close() override;

    QString hostName() const { return m_hostName; }
    void setHostName(const QString &hostName) { m_hostName = hostName; }
    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &databaseName) { m_databaseName = databaseName; }
    QString userName() const { return m_userName; }
    void setUserName(const QString &userName) { m_userName = userName; }
    QString password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }
    QStringList query() const { return m_query; }
    void setQuery(const QStringList &query) { m_query = query; }

    // Whether a transaction of this data set is open (tests watch the cursor's end).
    bool isTransactionOpen() const;

    // A column of the current row as reports see it: as IBPP::columnValue converts it,
    // but NULL is the integer 0, and a blob or BOOLEAN has no value (invalid). Throws
    // IBPP::Exception as the statement does.
    static QVariant columnValue(const IBPP::Statement &statement, int column);

private:
    bool openQuery(RpDataStorage *storage, QString &errorString);
    void fail(const QString &driverMessage, QString &errorString);

    QString m_hostName;
    QString m_databaseName;
    QString m_userName;
    QString m_password;
    QStringList m_query;

    IBPP::Database m_database;
    IBPP::Transaction m_transaction;
    IBPP::Statement m_statement;
    // Column numbers of the field names read since the query ran.
    QHash<QString, int> m_columns;
    bool m_eof = true;
};
