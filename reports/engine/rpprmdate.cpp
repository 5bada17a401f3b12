#include "reports/engine/rpprmdate.h"

RpPrmDate::RpPrmDate(QObject *parent) : RpParameter(parent) {}

QVariant RpPrmDate::value() const
{
    return m_date;
}

void RpPrmDate::setValue(const QVariant &value)
{
    setDate(value.toDate());
}

QString RpPrmDate::valueText() const
{
    return m_date.toString(m_format);
}
