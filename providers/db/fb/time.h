#pragma once

#include <QTime>

namespace IBPP {

// A TIME value of the database: a time of day to a ten-thousandth of a second.
class Time
{
public:
    Time() = default;
    // tenThousandths: 0 to 9999, the fraction of the second.
    Time(int hours, int minutes, int seconds, int tenThousandths = 0);

    // Milliseconds become tenths of them.
    static Time fromQTime(const QTime &time);
    // The fraction is cut to whole milliseconds.
    QTime toQTime() const;

    int hours() const;
    int minutes() const;
    int seconds() const;
    int tenThousandths() const;
    bool isValid() const;

    bool operator==(const Time &other) const;
    bool operator!=(const Time &other) const;

private:
    int h = 0;
    int m = 0;
    int s = 0;
    int frac = 0;
};

} // namespace IBPP
