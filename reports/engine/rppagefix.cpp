#include "reports/engine/rppagefix.h"

#include "reports/engine/rpgraphicobjectfix.h"

RpPageFix::RpPageFix(QObject *parent) : QObject(parent) {}

void RpPageFix::appendObject(RpGraphicObjectFix *object)
{
    object->setParent(this);
    m_objects.append(object);
}

bool RpPageFix::secondPass(ICaclStorage *storage, ReportDrawBox *drawBox, QString &errorString)
{
    for (RpGraphicObjectFix *object : qAsConst(m_objects)) {
        if (!object->secondPass(storage, true, drawBox, errorString))
            return false;
    }
    return true;
}

void RpPageFix::paint(QPainter *painter, ReportDrawBox *drawBox)
{
    for (RpGraphicObjectFix *object : qAsConst(m_objects))
        object->paint(painter, drawBox);
}
