/*
 * Holds an integer for a report. setValue goes through setVal, so both emit valChanged only for a
 * new number.
 */
#include "reports/engine/rpprmint.h"

RpPrmInt::RpPrmInt(QObject *parent) : RpParameter(parent) {}

QVariant RpPrmInt::value() const
{
    return m_val;
}

void RpPrmInt::setValue(const QVariant &value)
{
    setVal(value.toInt());
}

QString RpPrmInt::valueText() const
{
    return QString::number(m_val);
}

void RpPrmInt::setVal(int val)
{
    if (m_val == val)
        return;
    m_val = val;
    emit valChanged(val);
}
