#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace IBPP {
class Statement;
}

// The rows of a query on the thermometry database, read whole on a worker so that the
// report that shows them never waits on the server. Each column is kept as
// IBPP::columnValue converts it, but a blob or BOOLEAN without a value (a report shows
// neither) and a BIGINT that fits one as an int (whole numbers are 32-bit ints in a
// report; a larger one stays whole rather than failing it).
class TermoDataSet
{
public:
    // Reads every row the executed statement still has; may throw IBPP::Exception.
    static TermoDataSet fetchAll(IBPP::Statement &statement);

    int rowCount() const { return m_values.size(); }
    // The position of the column with that alias (as the select names it), else with that
    // name, case ignored; -1 when there is none.
    int column(const QString &name) const;
    // The column of the row: NULL gives an invalid variant (and *isNull true, when given);
    // a column the query lacks an empty text, with the reason appended to *errorText.
    QVariant value(int row, const QString &columnName, QString *errorText, bool *isNull = nullptr) const;

private:
    QStringList m_aliases;
    QStringList m_names;
    QVector<QVariantList> m_values;
    QVector<QVector<bool>> m_nulls;
};
