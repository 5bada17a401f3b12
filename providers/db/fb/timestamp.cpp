/*
 * Pairs a Date with a Time and converts the pair to and from QDateTime, leaving range checks and
 * comparison to the two parts.
 */
#include "providers/db/fb/timestamp.h"

namespace IBPP {

Timestamp::Timestamp(const Date &date, const Time &time) : d(date), t(time)
{
}

Timestamp Timestamp::fromQDateTime(const QDateTime &dateTime)
{
    // The invalid time alone makes the whole value invalid, whatever the date part holds.
    if (!dateTime.isValid())
        return Timestamp(Date(), Time(-1, -1, -1));
    // Converted before splitting, since the day may change: 22:30 UTC is 01:30 of the next day at
    // UTC+3.
    const QDateTime local = dateTime.toLocalTime();
    return Timestamp(Date::fromQDate(local.date()), Time::fromQTime(local.time()));
}

QDateTime Timestamp::toQDateTime() const
{
    if (!isValid())
        return QDateTime();
    return QDateTime(d.toQDate(), t.toQTime(), Qt::LocalTime);
}

Date Timestamp::date() const
{
    return d;
}

Time Timestamp::time() const
{
    return t;
}

bool Timestamp::isValid() const
{
    return d.isValid() && t.isValid();
}

bool Timestamp::operator==(const Timestamp &other) const
{
    return d == other.d && t == other.t;
}

bool Timestamp::operator!=(const Timestamp &other) const
{
    return !(*this == other);
}

} // namespace IBPP
