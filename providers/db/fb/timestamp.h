#pragma once

#include "providers/db/fb/date.h"
#include "providers/db/fb/time.h"

#include <QDateTime>

namespace IBPP {

// A TIMESTAMP value of the database: a date and a time of day as the plant's clocks show
// them. The databases keep local time with no zone, so the Qt side is always local time.
class Timestamp
{
public:
    Timestamp() = default;
    Timestamp(const Date &date, const Time &time);

    static Timestamp fromQDateTime(const QDateTime &dateTime);
    // Local time; the fraction is cut to whole milliseconds.
    QDateTime toQDateTime() const;

    Date date() const;
    Time time() const;
    bool isValid() const;

    bool operator==(const Timestamp &other) const;
    bool operator!=(const Timestamp &other) const;

private:
    Date d;
    Time t;
};

} // namespace IBPP
