#pragma once

#include "providers/db/fb/database.h"
#include "reports/engine/rpdatastorage.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

// The whole result of a report's query, read in one go so that a report walks its rows
// without the database: a worker reads them while the screen goes on, and nothing of
// the database is held once they are read. Values are as RpDataSetSql::columnValue
// converts them. A read stops at its bound (RpReadBound): a query of years of journal
// rows would otherwise take the station's memory before a page is made.
struct RpSqlRows
{
    // The columns as the server describes them: the alias the select gives, and the name.
    QStringList aliases;
    QStringList names;
    QVector<QVariantList> rows;
    // The driver's text when the query failed (the server answered, with an error): the
    // rows read before it are dropped.
    QString error;
    // What the reading thread failed for itself, not the server (WorkerThreads::failureText:
    // "не хватило памяти" for rows or a value larger than the memory it could have): the
    // rows read before it are dropped.
    QString failure;
    // Where the read stopped short of the last row: past the memory its rows may hold, or
    // past the rows it may read. The rows read are dropped then.
    enum class Cut { None, Bytes, Rows };
    Cut cut = Cut::None;
    // What the rows hold in memory, by an estimate that errs high.
    qint64 bytes = 0;

    // The column of that alias, else of that name, compared without regard to case, as
    // the driver finds a column; -1 when none.
    int column(const QString &name) const;

    // Runs the query on an attached database in a read-only transaction of its own
    // (read committed, no waiting on locks), fetches every row and commits; a failure
    // rolls back and ends in error, or in failure. Throws nothing. Runs on whatever
    // thread holds the database. progressed, when given, is called at every answer of the
    // server (the transaction started, the query prepared and run, each row fetched, the
    // commit).
    // Reading stops once the rows hold more than bound.bytes or are more than bound.rows.
    static RpSqlRows read(IBPP::Database &database, const RpBoundQuery &query, const RpReadBound &bound,
                          const std::function<void()> &progressed = std::function<void()>());
    // What a row holds in memory, by an estimate that errs high: its list, a block of each
    // value, and the value's text.
    static qint64 rowBytes(const QVariantList &row);
};
