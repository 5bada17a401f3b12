#include "reports/engine/rpprmtime.h"

RpPrmTime::RpPrmTime(QObject *parent) : RpParameter(parent) {}

QVariant RpPrmTime::value() const
{
    return m_time;
}

void RpPrmTime::setValue(const QVariant &value)
{
    setTime(value.toTime());
}

QString RpPrmTime::valueText() const
{
    return m_time.toString(m_format);
}
