/*
 * Runs a test's own SQL on a database handle, each call in a transaction of its own, and turns
 * result rows into text that is easy to compare. Writing calls reach the commit only after every
 * statement has run; reading goes through rows, on which one builds.
 */
#include "tests/support/fbrows.h"

#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"

void FbRows::run(const IBPP::Database &database, const QStringList &sql)
{
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    for (const QString &text : sql)
        statement.execute(text);
    transaction.commit();
}

void FbRows::run(const IBPP::Database &database, const QString &sql)
{
    run(database, QStringList{sql});
}

QStringList FbRows::rows(const IBPP::Database &database, const QString &sql)
{
    IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.execute(sql);
    QStringList result;
    while (statement.fetch()) {
        QStringList columns;
        // Columns are numbered from 1.
        for (int c = 1; c <= statement.columns(); ++c) {
            QString text;
            // Checked before the type, so that no value is fetched from a NULL column.
            if (statement.isNull(c)) {
                text = QStringLiteral("<null>");
            } else if (statement.columnType(c) == IBPP::ColumnType::Timestamp) {
                IBPP::Timestamp time;
                statement.get(c, time);
                text = time.toQDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
            } else if (statement.columnType(c) == IBPP::ColumnType::String) {
                statement.get(c, text);
            } else if (statement.columnScale(c) < 0 || statement.columnType(c) == IBPP::ColumnType::Double
                       || statement.columnType(c) == IBPP::ColumnType::Float) {
                // A negative scale marks a whole number stored with decimals, so it is read as a
                // double to keep them. The text has at most six significant digits and no trailing
                // zeros: 12.50 gives "12.5".
                double number = 0;
                statement.get(c, number);
                text = QString::number(number);
            } else {
                qint64 number = 0;
                statement.get(c, number);
                text = QString::number(number);
            }
            columns << text;
        }
        result << columns.join(QLatin1Char('|'));
    }
    transaction.commit();
    return result;
}

QString FbRows::one(const IBPP::Database &database, const QString &sql)
{
    const QStringList all = rows(database, sql);
    // A NULL in the first row gives "<null>", which tells it from no row at all.
    return all.isEmpty() ? QString() : all.first();
}
