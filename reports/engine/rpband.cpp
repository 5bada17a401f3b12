#include "reports/engine/rpband.h"

#include "reports/engine/rpmemo.h"
#include "reports/engine/rpshape.h"

RpBand::RpBand(QObject *parent) : QObject(parent) {}

bool RpBand::addChild(QObject *child)
{
    if (!qobject_cast<RpMemo *>(child) && !qobject_cast<RpShape *>(child))
        return false;
    auto *object = static_cast<RpGraphicObject *>(child);
    object->setParent(this);
    m_objects.append(object);
    return true;
}

QObject *RpBand::child(int index)
{
    return graphicObject(index);
}

RpGraphicObject *RpBand::graphicObject(int index) const
{
    return m_objects.value(index);
}

bool RpBand::removeGraphicObject(QObject *obj)
{
    return takeGraphicObject(obj) != nullptr;
}

RpGraphicObject *RpBand::takeGraphicObject(QObject *obj)
{
    for (int i = 0; i < m_objects.size(); ++i) {
        if (m_objects.at(i) == obj)
            return m_objects.takeAt(i);
    }
    return nullptr;
}
