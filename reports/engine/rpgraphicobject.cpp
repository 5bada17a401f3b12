/*
 * Gives printed objects their defaults: no children, nothing to prepare, and a change signal only
 * when position or size differs.
 */
#include "reports/engine/rpgraphicobject.h"

RpGraphicObject::RpGraphicObject(QObject *parent) : QObject(parent) {}

bool RpGraphicObject::addChild(QObject *)
{
    return false;
}

QObject *RpGraphicObject::child(int)
{
    return nullptr;
}

// Succeeds without writing errorString; RpMemo overrides it to parse its text.
bool RpGraphicObject::prepare(QObject *, ReportDrawBox *, QString *)
{
    return true;
}

void RpGraphicObject::setPos(const QPointF &pos)
{
    if (pos == m_pos)
        return;
    m_pos = pos;
    emit posChanged(pos);
}

void RpGraphicObject::setSize(const QSizeF &size)
{
    if (size == m_size)
        return;
    m_size = size;
    emit sizeChanged(size);
}
