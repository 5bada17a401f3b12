#pragma once

#include "providers/db/fb/statement.h"
#include "reports/engine/rpdataset.h"
#include "reports/engine/rpsqlrows.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class FbReads;

// The rows of a Firebird query. databaseName names a report database of the same
// report; when none has that name, the four connection properties are the data set's own
// connection. The query's bracketed names reach the server as bound values.
//
// The rows are read whole (RpSqlRows) and walked in memory; nothing of the database is
// held between the rows. A screen reads them ahead of the run off the GUI thread
// (readAhead); first reads them itself only for a run that is not read ahead (a tool, a
// test), and there on the calling thread. Either read stops at the run's bound
// (RpDataStorage::readBound) and fails with its refusal; one that runs out of memory
// before it fails with the refusal that says so (RpReadBound::notReadRefusal).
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

    // On the rows read ahead for this run; otherwise runs the query again here.
    void first(RpDataStorage *storage, QString &errorString) override;
    bool next(QString &errorString) override;
    bool eof(QString &errorString) override;
    QVariant value(const QString &fieldName, QString &errorString) override;
    // The run is over: its rows go.
    void close() override;
    qint64 heldBytes() const override { return m_rows.bytes; }
    // Binds the query now, with the values first would bind (the parameters, and the data
    // sets read before it on their first rows), and reads the rows on the worker of the
    // report database of that name, or on one of its own connection, which it keeps for
    // the next run. Stands on the first row once they are read.
    void readAhead(RpDataStorage *storage, QObject *context, ReadAnswer answer) override;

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

    // A column of the current row as reports see it: as IBPP::columnValue converts it,
    // but NULL is the integer 0, and a blob or BOOLEAN has no value (invalid). Throws
    // IBPP::Exception as the statement does.
    static QVariant columnValue(const IBPP::Statement &statement, int column);

private:
    void readHere(RpDataStorage *storage, QString &errorString);
    // Stands on the first of the rows; false with the query's failure, or the refusal of
    // the bound the read stopped at, in errorString.
    bool take(RpSqlRows rows, const RpReadBound &bound, QString &errorString);
    void forgetRows();
    void fail(const QString &driverMessage, QString &errorString);

    QString m_hostName;
    QString m_databaseName;
    QString m_userName;
    QString m_password;
    QStringList m_query;

    RpSqlRows m_rows;
    // A query ran and answered since the last first: its columns may be read.
    bool m_hasResult = false;
    // The rows were read ahead for the coming run.
    bool m_readAhead = false;
    int m_row = 0;
    bool m_eof = true;
    // Column numbers of the field names read since the query ran.
    QHash<QString, int> m_columns;
    // The worker of its own connection, and the settings it attached with.
    FbReads *m_ownReads = nullptr;
    QStringList m_ownSettings;
    // Counts the reads ahead: the answer of one that a later one replaced is not taken.
    quint64 m_readsAhead = 0;
};
