/*
 * Gives sub-units defaults to build on: a position fixed at the origin, a search by object name,
 * and a copy that carries the position through the virtual pos() and setPos().
 */
#include "visual/vissubunit.h"

#include <QWidget>

VisSubUnit::VisSubUnit(QObject *parent)
    : VisBase(parent)
{
}

QPoint VisSubUnit::pos()
{
    return QPoint(0, 0);
}

// Drops the value; a subclass that can move overrides this together with pos().
void VisSubUnit::setPos(QPoint)
{
}

QPoint VisSubUnit::widgetPos()
{
    QWidget *w = widget();
    return w ? w->pos() : QPoint(0, 0);
}

void VisSubUnit::moveWidget(QPoint pos)
{
    if (QWidget *w = widget())
        w->move(pos);
}

void VisSubUnit::matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result)
{
    if (flags.flag(VisualNameFlag))
        matchText(objectName(), pattern, result);
}

void VisSubUnit::copyContentTo(Component *target)
{
    VisBase::copyContentTo(target);
    if (auto *subUnit = qobject_cast<VisSubUnit *>(target))
        subUnit->setPos(pos());
}
