#pragma once

#include "reports/engine/rpdatastorage.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

namespace IBPP {
class Statement;
}

// The rows of a query on the thermometry database, read whole on a worker so that the
// report that shows them never waits on the server. Each column is kept as
// IBPP::columnValue converts it, but a blob or BOOLEAN without a value (a report shows
// neither) and a BIGINT that fits one as an int (whole numbers are 32-bit ints in a
// report; a larger one stays whole rather than failing it). The read stops at its bound
// (RpReadBound), as a report's SQL rows do (RpSqlRows): years of archive would otherwise
// take the station's memory before a page is made.
class TermoDataSet
{
public:
    // Reads every row the executed statement still has, calling progressed after each
    // fetch; may throw IBPP::Exception. Stops once the rows hold more than bound.bytes or
    // are more than bound.rows, and then keeps none of them (passed says which); so too
    // when the reading thread fails for itself, memory running out before the bound
    // (failure says why).
    static TermoDataSet fetchAll(IBPP::Statement &statement, const RpReadBound &bound = RpReadBound(),
                                 const std::function<void()> &progressed = std::function<void()>());

    int rowCount() const { return m_values.size(); }
    // What the rows hold in memory, by an estimate that errs high.
    qint64 heldBytes() const { return m_bytes; }
    // The part of the bound the read passed; none when it read every row.
    std::optional<RpReadBound::Passed> passed() const { return m_passed; }
    // What the read failed for on its thread (WorkerThreads::failureText: "не хватило
    // памяти"); empty when it did not.
    QString failure() const { return m_failure; }
    // The position of the column with that alias (as the select names it), else with that
    // name, case ignored; -1 when there is none.
    int column(const QString &name) const;
    // The column of the row: NULL gives an invalid variant (and *isNull true, when given);
    // a column the query lacks an empty text, with the reason appended to *errorText.
    QVariant value(int row, const QString &columnName, QString *errorText, bool *isNull = nullptr) const;

private:
    void dropRows();

    QStringList m_aliases;
    QStringList m_names;
    QVector<QVariantList> m_values;
    QVector<QVector<bool>> m_nulls;
    qint64 m_bytes = 0;
    std::optional<RpReadBound::Passed> m_passed;
    QString m_failure;
};
