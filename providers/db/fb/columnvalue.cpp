/*
 * Turns one column of the statement's current row into a QVariant whose type follows the column's
 * database type. columnValue asks for the NULL state first and the type next, so a NULL or
 * excluded column returns before its value is read. The two helpers do a typed read through
 * Statement::get and cut a time to its second.
 */
#include "providers/db/fb/columnvalue.h"

#include <algorithm>

namespace IBPP {

namespace {

template <typename T>
QVariant read(const Statement &statement, int column)
{
    // Statement::get leaves its target alone on NULL; columnValue has returned before that can
    // happen here.
    T value{};
    statement.get(column, value);
    return QVariant::fromValue(value);
}

QTime toWholeSecond(const Time &time)
{
    // The fraction is dropped, not rounded: 12:30:15.9999 gives 12:30:15.
    return QTime(time.hours(), time.minutes(), time.seconds());
}

} // namespace

QVariant columnValue(const Statement &statement, int column, bool *isNull, std::initializer_list<ColumnType> without)
{
    const bool null = statement.isNull(column);
    if (isNull)
        *isNull = null;
    if (null)
        return QVariant();
    const ColumnType type = statement.columnType(column);
    if (std::find(without.begin(), without.end(), type) != without.end())
        return QVariant();
    switch (type) {
    case ColumnType::Smallint:
    case ColumnType::Integer:
    case ColumnType::Largeint:
        // A negative scale means decimals: 12.34 kept as the integer 1234 with scale -2 must be
        // read as a double.
        if (statement.columnScale(column) < 0)
            return read<double>(statement, column);
        if (type == ColumnType::Largeint)
            return read<qlonglong>(statement, column);
        return read<int>(statement, column);
    case ColumnType::Float:
        return read<float>(statement, column);
    case ColumnType::Double:
        return read<double>(statement, column);
    case ColumnType::Boolean:
        return read<bool>(statement, column);
    case ColumnType::String:
        return read<QString>(statement, column);
    case ColumnType::Blob:
        if (statement.columnSubtype(column) == 1)
            return read<QString>(statement, column);
        break;
    case ColumnType::Date: {
        Date date;
        statement.get(column, date);
        return date.toQDate();
    }
    case ColumnType::Time: {
        Time time;
        statement.get(column, time);
        return toWholeSecond(time);
    }
    case ColumnType::Timestamp: {
        Timestamp stamp;
        statement.get(column, stamp);
        return QDateTime(stamp.date().toQDate(), toWholeSecond(stamp.time()), Qt::LocalTime);
    }
    case ColumnType::Array:
    case ColumnType::Unknown:
        break;
    }
    return QVariant();
}

} // namespace IBPP
