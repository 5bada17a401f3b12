/*
 * Holds a time of day and writes it into query texts by its format. prepare refuses a format that
 * is too long with an error naming the parameter.
 */
#include "reports/engine/rpprmtime.h"

#include "core/filetext.h"
#include "reports/engine/reportdateformat.h"

RpPrmTime::RpPrmTime(QObject *parent) : RpParameter(parent) {}

QVariant RpPrmTime::value() const
{
    return m_time;
}

void RpPrmTime::setValue(const QVariant &value)
{
    // A value that is no time becomes an invalid QTime, whose text is empty.
    setTime(value.toTime());
}

QString RpPrmTime::valueText() const
{
    return m_time.toString(m_format);
}

bool RpPrmTime::prepare(RpDataStorage *, QString &errorString)
{
    if (m_format.size() <= maxReportDateFormatLength)
        return true;
    errorString =
        QStringLiteral("Параметр отчёта \"%1\": ").arg(filetext::cut(objectName())) + reportDateFormatTooLong();
    return false;
}
