/*
 * Turns mouse releases into a signal and accepts them, which keeps them from the parent widget.
 */
#include "visual/visroutelinewdg.h"

#include <QMouseEvent>

VisRouteLineWdg::VisRouteLineWdg(QWidget *parent)
    : VisSimpleLineWidget(parent)
{
}

void VisRouteLineWdg::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    emit mouseRelease();
}
