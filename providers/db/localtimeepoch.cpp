/*
 * Turns local times into UTC seconds, keeping the offset of the last hour asked for, so successive
 * rows within one hour share a single zone lookup.
 */
#include "providers/db/localtimeepoch.h"

#include <QDateTime>

namespace {

constexpr qint64 localTimeEpochMsPerHour = 3600 * 1000;
constexpr qint64 localTimeEpochMsPerDay = 24 * localTimeEpochMsPerHour;

} // namespace

double LocalTimeEpoch::seconds(const QDate &date, const QTime &time)
{
    return secondsOfLocal(QDate(1970, 1, 1).daysTo(date) * localTimeEpochMsPerDay + time.msecsSinceStartOfDay());
}

double LocalTimeEpoch::secondsOfLocal(qint64 localMs)
{
    // Rounded down, also before 1970.
    qint64 hour = localMs / localTimeEpochMsPerHour;
    // Division truncates toward zero: -1 ms gives hour 0, remainder -1, hence hour -1.
    if (localMs % localTimeEpochMsPerHour < 0)
        --hour;
    if (!m_known || hour != m_hour) {
        m_known = true;
        m_hour = hour;
        const QDateTime wall = QDateTime::fromMSecsSinceEpoch(hour * localTimeEpochMsPerHour, Qt::UTC);
        // The same clock fields read as local time; at UTC+2 the offset is -7200000 ms.
        m_offsetMs = QDateTime(wall.date(), wall.time(), Qt::LocalTime).toMSecsSinceEpoch()
            - hour * localTimeEpochMsPerHour;
    }
    return double(localMs + m_offsetMs) / 1000.0;
}
