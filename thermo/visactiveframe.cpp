/*
 * Paints itself with its palette's window brush and turns a mouse release into a signal that
 * carries the frame itself.
 */
#include "thermo/visactiveframe.h"

#include <QBrush>
#include <QMouseEvent>
#include <QPalette>

VisActiveFrame::VisActiveFrame(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    // Without this the brush that setColor stores would not be painted.
    setAutoFillBackground(true);
}

QColor VisActiveFrame::color() const
{
    return palette().brush(QPalette::Window).color();
}

void VisActiveFrame::setColor(const QColor &color)
{
    QPalette p = palette();
    p.setBrush(QPalette::All, QPalette::Window, QBrush(color, Qt::SolidPattern));
    setPalette(p);
}

void VisActiveFrame::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    emit MouseReleaseEvent(this);
}
