#include "reports/engine/rpmaindata.h"

#include "reports/engine/rpdatafooter.h"
#include "reports/engine/rpdataheader.h"
#include "reports/engine/rpgraphicobject.h"

RpMainData::RpMainData(QObject *parent) : RpBand(parent) {}

bool RpMainData::addChild(QObject *child)
{
    if (auto *header = qobject_cast<RpDataHeader *>(child)) {
        if (m_dataHeader)
            return false;
        header->setParent(this);
        m_dataHeader = header;
        return true;
    }
    if (auto *footer = qobject_cast<RpDataFooter *>(child)) {
        if (m_dataFooter)
            return false;
        footer->setParent(this);
        m_dataFooter = footer;
        return true;
    }
    return RpBand::addChild(child);
}

QObject *RpMainData::child(int index)
{
    if (index < 0)
        return nullptr;
    if (m_dataHeader) {
        if (index == 0)
            return m_dataHeader;
        --index;
    }
    if (index < graphicObjectCount())
        return graphicObject(index);
    index -= graphicObjectCount();
    if (m_dataFooter && index == 0)
        return m_dataFooter;
    return nullptr;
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
