#include "reports/engine/rpsqlrows.h"

#include "core/workerthreads.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "reports/engine/rpdatasetsql.h"
#include "reports/engine/rpgraphicobjectfix.h"

int RpSqlRows::column(const QString &name) const
{
    for (int i = 0; i < aliases.size(); ++i) {
        if (name.compare(aliases.at(i), Qt::CaseInsensitive) == 0)
            return i;
    }
    for (int i = 0; i < names.size(); ++i) {
        if (name.compare(names.at(i), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

qint64 RpSqlRows::rowBytes(const QVariantList &row)
{
    // The list keeps each value in a block of its own; the rows' vector holds the list.
    const qint64 block = RpGraphicObjectFix::heldStringBytes(QString());
    qint64 bytes = block + qint64(sizeof(QVariantList));
    for (const QVariant &value : row)
        bytes += qint64(sizeof(void *)) + block + RpGraphicObjectFix::heldValueBytes(value);
    return bytes;
}

RpSqlRows RpSqlRows::read(IBPP::Database &database, const RpBoundQuery &query, const RpReadBound &bound,
                          const std::function<void()> &progressed)
{
    const auto answeredSoFar = [&progressed] {
        if (progressed)
            progressed();
    };
    RpSqlRows result;
    IBPP::Transaction transaction;
    // Out here, so that a read that ran out of memory lets its rows go before the statement
    // is freed: the client library needs memory for that too, and fails in ways of its own
    // when it has none.
    IBPP::Statement statement;
    try {
        transaction = IBPP::Transaction(database, IBPP::AccessMode::Read, IBPP::Isolation::ReadCommittedRecordVersion,
                                        IBPP::LockResolution::NoWait);
        statement = IBPP::Statement(database, transaction);
        transaction.start();
        answeredSoFar();
        statement.prepare(query.sql);
        answeredSoFar();
        for (int i = 0; i < query.values.size(); ++i)
            statement.set(i + 1, query.values.at(i));
        statement.execute();
        answeredSoFar();
        const int columns = statement.columns();
        for (int column = 1; column <= columns; ++column) {
            result.aliases << statement.columnAlias(column);
            result.names << statement.columnName(column);
        }
        // A month of journal rows takes a loaded server long to fetch, but each fetch is
        // an answer: the read goes on while they keep coming.
        while (statement.fetch()) {
            answeredSoFar();
            QVariantList row;
            row.reserve(columns);
            for (int column = 1; column <= columns; ++column)
                row << RpDataSetSql::columnValue(statement, column);
            result.bytes += rowBytes(row);
            result.rows << row;
            // Counted as they come: the rest is never fetched.
            RpReadBound::Passed passed;
            if (bound.isPassed(result.rows.size(), result.bytes, &passed)) {
                result.cut = passed == RpReadBound::Passed::Bytes ? Cut::Bytes : Cut::Rows;
                // Freed here, on the reading thread, not on the screen's.
                result.rows = QVector<QVariantList>();
                result.bytes = 0;
                break;
            }
        }
        transaction.commit();
        answeredSoFar();
    } catch (const IBPP::Exception &e) {
        statement = IBPP::Statement();
        transaction.rollback();
        result.rows = QVector<QVariantList>();
        result.bytes = 0;
        result.error = e.message();
    } catch (...) {
        result = RpSqlRows();
        result.failure = WorkerThreads::failureText();
        statement = IBPP::Statement();
        transaction.rollback();
    }
    return result;
}
