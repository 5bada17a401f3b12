/*
 * Holds a date and writes it into query texts by its format. prepare refuses a format that is too
 * long with an error naming the parameter.
 */
#include "reports/engine/rpprmdate.h"

#include "core/filetext.h"
#include "reports/engine/reportdateformat.h"

RpPrmDate::RpPrmDate(QObject *parent) : RpParameter(parent) {}

QVariant RpPrmDate::value() const
{
    return m_date;
}

void RpPrmDate::setValue(const QVariant &value)
{
    // A value that is no date becomes an invalid QDate, whose text is empty.
    setDate(value.toDate());
}

QString RpPrmDate::valueText() const
{
    return m_date.toString(m_format);
}

bool RpPrmDate::prepare(RpDataStorage *, QString &errorString)
{
    if (m_format.size() <= maxReportDateFormatLength)
        return true;
    errorString =
        QStringLiteral("Параметр отчёта \"%1\": ").arg(filetext::cut(objectName())) + reportDateFormatTooLong();
    return false;
}
