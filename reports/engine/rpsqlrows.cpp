#include "reports/engine/rpsqlrows.h"

#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "reports/engine/rpdatasetsql.h"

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

RpSqlRows RpSqlRows::read(IBPP::Database &database, const RpBoundQuery &query, const std::function<void()> &progressed)
{
    const auto answeredSoFar = [&progressed] {
        if (progressed)
            progressed();
    };
    RpSqlRows result;
    IBPP::Transaction transaction;
    try {
        transaction = IBPP::Transaction(database, IBPP::AccessMode::Read, IBPP::Isolation::ReadCommittedRecordVersion,
                                        IBPP::LockResolution::NoWait);
        IBPP::Statement statement(database, transaction);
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
            result.rows << row;
        }
        transaction.commit();
        answeredSoFar();
    } catch (const IBPP::Exception &e) {
        transaction.rollback();
        result.rows.clear();
        result.error = e.message();
    }
    return result;
}
