/*
 * Turns mouse releases and double clicks, whatever the button, into signals without arguments.
 */
#include "equipment/viszdvawidget.h"

VisZDVAWidget::VisZDVAWidget(QWidget *parent)
    : QLabel(parent)
{
}

void VisZDVAWidget::mouseReleaseEvent(QMouseEvent *)
{
    emit mouseRelease();
}

void VisZDVAWidget::mouseDoubleClickEvent(QMouseEvent *)
{
    emit mouseDoubleClick();
}
