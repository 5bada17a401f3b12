/*
 * Keeps a time of day as four integers and converts it to and from QTime; construction checks
 * nothing, so isValid alone tells whether they form a real time.
 */
#include "providers/db/fb/time.h"

namespace IBPP {

Time::Time(int hours, int minutes, int seconds, int tenThousandths)
    : h(hours), m(minutes), s(seconds), frac(tenThousandths)
{
}

Time Time::fromQTime(const QTime &time)
{
    // The -1 fields fail isValid, so toQTime gives a null QTime back instead of midnight.
    if (!time.isValid())
        return Time(-1, -1, -1);
    return Time(time.hour(), time.minute(), time.second(), time.msec() * 10);
}

QTime Time::toQTime() const
{
    // A fraction of 1239 becomes 123 ms; the last digit is lost.
    return isValid() ? QTime(h, m, s, frac / 10) : QTime();
}

int Time::hours() const
{
    return h;
}

int Time::minutes() const
{
    return m;
}

int Time::seconds() const
{
    return s;
}

int Time::tenThousandths() const
{
    return frac;
}

bool Time::isValid() const
{
    return h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 60 && frac >= 0 && frac < 10000;
}

bool Time::operator==(const Time &other) const
{
    return h == other.h && m == other.m && s == other.s && frac == other.frac;
}

bool Time::operator!=(const Time &other) const
{
    return !(*this == other);
}

} // namespace IBPP
