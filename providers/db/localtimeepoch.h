#pragma once

#include <QDate>
#include <QTime>

// Seconds since 1970-01-01 00:00 UTC of the local dates and times an archive keeps, for
// the tag history's points. The C library converts a local time reading the zone file
// again at every call, which for a week of one-second rows costs more than the rows;
// this converts each hour once and adds the rest. Zones change their offset on the hour.
class LocalTimeEpoch
{
public:
    double seconds(const QDate &date, const QTime &time);
    // The same for a local time given as milliseconds from 1970-01-01 00:00 local time,
    // as a statement can compute it: no date or time object per row.
    double secondsOfLocal(qint64 localMs);

private:
    qint64 m_hour = 0;
    qint64 m_offsetMs = 0;
    bool m_known = false;
};
