/*
 * Wraps a QDate as the layer's DATE value, with validity narrowed to the years 1 to 9999.
 */
#include "providers/db/fb/date.h"

namespace IBPP {

Date::Date(int year, int month, int day) : value(year, month, day)
{
}

Date Date::fromQDate(const QDate &date)
{
    Date d;
    d.value = date;
    return d;
}

QDate Date::toQDate() const
{
    return value;
}

int Date::year() const
{
    return value.year();
}

int Date::month() const
{
    return value.month();
}

int Date::day() const
{
    return value.day();
}

bool Date::isValid() const
{
    // QDate also accepts years before 1 and after 9999, so its own validity check is not enough;
    // Statement::set relies on this one before encoding.
    return value.isValid() && value.year() >= 1 && value.year() <= 9999;
}

bool Date::operator==(const Date &other) const
{
    return value == other.value;
}

bool Date::operator!=(const Date &other) const
{
    return !(*this == other);
}

} // namespace IBPP
