#include "reports/engine/rpmaindata.h"

#include "reports/engine/rpdatafooter.h"
#include "reports/engine/rpdataheader.h"
#include "reports/engine/rpgraphicobject.h"

RpMainData::RpMainData(QObject *parent) : RpBand(parent) {}

bool RpMainData::addChild(QObject *child)
{
    int taken = lsTakeSingle(this, child, m_dataHeader);
    if (taken < 0)
        taken = lsTakeSingle(this, child, m_dataFooter);
    if (taken >= 0)
        return taken == 1;
    return RpBand::addChild(child);
}

QObject *RpMainData::child(int index)
{
    return lsChildAt(index, m_dataHeader, graphicObjects(), m_dataFooter);
}

void RpMainData::removeDataHeader()
{
    delete m_dataHeader;
    m_dataHeader = nullptr;
}

void RpMainData::removeDataFooter()
{
    delete m_dataFooter;
    m_dataFooter = nullptr;
}
