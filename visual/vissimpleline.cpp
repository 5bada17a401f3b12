/*
 * Passes the centre coordinate through to the figure widget, decides which parents may hold the
 * line, and adds the figure to what the base class copies.
 */
#include "visual/vissimpleline.h"

#include "visual/viscontainer.h"

VisSimpleLine::VisSimpleLine(QObject *parent)
    : VisLineBase(new VisSimpleLineWidget, parent)
{
}

int VisSimpleLine::centerH() const
{
    return figureWidget() ? figureWidget()->centerH() : 0;
}

void VisSimpleLine::setCenterH(int newCenterH)
{
    if (figureWidget())
        figureWidget()->setCenterH(newCenterH);
}

bool VisSimpleLine::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    auto *container = qobject_cast<VisContainer *>(parent);
    // A null parent or one that is no container fails the cast and is refused.
    return container && !container->isStructural();
}

void VisSimpleLine::copyContentTo(Component *target)
{
    VisLineBase::copyContentTo(target);
    if (auto *copy = qobject_cast<VisSimpleLine *>(target))
        copyFigureTo(copy);
}
