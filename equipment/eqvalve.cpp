#include "equipment/eqvalve.h"

EqValve::EqValve(QObject *parent)
    : EquipmentSubUnit(parent)
{
    // Declaration order is the order of the problems check; the refresh has its own.
    declareSuffixTag(&m_sost, QStringLiteral("_Sost"), ReadTag);
    declareSuffixTag(&m_control, QStringLiteral("_Control"), ReadWriteTag);
    declareSuffixTag(&m_blok, QStringLiteral("_Blok"), ReadWriteTag);
}

void EqValve::setControlBlocked(int value)
{
    m_blok.queueWrite(value);
}

bool EqValve::isBlocked() const
{
    return m_blok.value != 0;
}

void EqValve::refreshState()
{
    if (!tagsReady())
        return;
    refreshTag(&m_sost);
    refreshTag(&m_blok);
    refreshTag(&m_control);
}
