/*
 * Copies a query's remaining rows into memory and then serves them by row number and column name,
 * without the statement. Values and NULL marks sit in two parallel vectors with the same row and
 * column positions, so they are filled and dropped together. A read that passes its bound or fails
 * on its own thread returns a set without rows, so a caller has to look at passed() and failure()
 * to tell it from an empty result.
 */
#include "thermo/termodataset.h"

#include "core/workerthreads.h"
#include "providers/db/fb/columnvalue.h"
#include "providers/db/fb/statement.h"
#include "reports/engine/rpgraphicobjectfix.h"
#include "reports/engine/rpsqlrows.h"

#include <limits>

TermoDataSet TermoDataSet::fetchAll(IBPP::Statement &statement, const RpReadBound &bound,
                                   const std::function<void()> &progressed)
{
    // A row's marks of NULL are a vector of their own beside its values.
    const qint64 nullsBytes = RpGraphicObjectFix::heldStringBytes(QString()) + qint64(sizeof(QVector<bool>));
    TermoDataSet rows;
    try {
        const int columns = statement.columns();
        for (int c = 1; c <= columns; ++c) {
            rows.m_aliases << statement.columnAlias(c);
            rows.m_names << statement.columnName(c);
        }
        while (statement.fetch()) {
            if (progressed)
                progressed();
            QVariantList values;
            QVector<bool> nulls;
            values.reserve(columns);
            nulls.reserve(columns);
            for (int c = 1; c <= columns; ++c) {
                bool isNull = false;
                QVariant value =
                    IBPP::columnValue(statement, c, &isNull, {IBPP::ColumnType::Blob, IBPP::ColumnType::Boolean});
                // A BIGINT of 5 becomes the int 5, while 3000000000 is above 2147483647 and stays
                // a 64-bit number.
                if (value.userType() == QMetaType::LongLong) {
                    const qlonglong number = value.toLongLong();
                    if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
                        value = int(number);
                }
                values.append(value);
                nulls.append(isNull);
            }
            rows.m_bytes += RpSqlRows::rowBytes(values) + nullsBytes + nulls.size();
            rows.m_values.append(values);
            rows.m_nulls.append(nulls);
            // Counted as they come: the rest is never fetched, and what was is freed here, on
            // the reading thread.
            RpReadBound::Passed passed;
            // Tested after the row is added: with a bound of 1000 rows, the 1001st is read before
            // the loop stops.
            if (bound.isPassed(rows.m_values.size(), rows.m_bytes, &passed)) {
                rows.m_passed = passed;
                rows.dropRows();
                break;
            }
        }
    } catch (const IBPP::Exception &) {
        // Database errors must be caught ahead of the general handler, which would turn them into
        // a failure text instead of passing them to the caller.
        throw;
    } catch (...) {
        // The rows go first: the memory that ran out is back for the answer.
        rows.dropRows();
        rows.m_failure = WorkerThreads::failureText();
    }
    return rows;
}

void TermoDataSet::dropRows()
{
    m_values = QVector<QVariantList>();
    m_nulls = QVector<QVector<bool>>();
    m_bytes = 0;
}

int TermoDataSet::column(const QString &name) const
{
    // All aliases are tried before any name, so an alias on the third column wins over the same
    // name on the first.
    for (const QStringList *names : {&m_aliases, &m_names}) {
        for (int i = 0; i < names->size(); ++i) {
            if (name.compare(names->at(i), Qt::CaseInsensitive) == 0)
                return i;
        }
    }
    return -1;
}

QVariant TermoDataSet::value(int row, const QString &columnName, QString *errorText, bool *isNull) const
{
    if (isNull)
        *isNull = false;
    // The column is checked before the row, so a missing field is reported even when there are no
    // rows.
    const int at = column(columnName);
    if (at < 0) {
        if (errorText)
            *errorText += QStringLiteral("Ошибка получения данных.\nВ наборе данных нет поля \"%1\".").arg(columnName);
        return QString();
    }
    // A row out of range gives an invalid variant just as NULL does, but leaves *isNull false.
    if (row < 0 || row >= m_values.size())
        return QVariant();
    if (isNull)
        *isNull = m_nulls.at(row).at(at);
    return m_values.at(row).at(at);
}
