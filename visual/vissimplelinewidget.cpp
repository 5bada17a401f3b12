/*
 * Keeps the option bits, centre coordinates and pen of a line figure and paints them with
 * QPainter. The setters end in update(), so Qt can merge several changes in a row into one
 * repaint. paintEvent prepares the pen, while the static drawFigure works from its arguments alone
 * and draws with whatever pen the painter already has.
 */
#include "visual/vissimplelinewidget.h"

#include <QPainter>
#include <QPalette>
#include <QPen>

VisSimpleLineWidget::VisSimpleLineWidget(QWidget *parent)
    : QWidget(parent)
{
    resize(20, 20);
}

QColor VisSimpleLineWidget::backgroundColor() const
{
    return palette().color(QPalette::Window);
}

void VisSimpleLineWidget::setOption(int option)
{
    m_option = option;
    update();
}

void VisSimpleLineWidget::setPenStyle(int style)
{
    // Styles 0 (Qt::NoPen) to 5 (Qt::DashDotDotLine) are kept; -1 or 6 becomes a solid line.
    m_style = (style < 0 || style > int(Qt::DashDotDotLine)) ? Qt::SolidLine : Qt::PenStyle(style);
    update();
}

void VisSimpleLineWidget::setCenterH(int centerH)
{
    m_centerH = centerH;
    update();
}

void VisSimpleLineWidget::setCenterV(int centerV)
{
    m_centerV = centerV;
    update();
}

void VisSimpleLineWidget::setLineWidth(int width)
{
    m_lineWidth = width;
    update();
}

void VisSimpleLineWidget::setLineColor(QColor color)
{
    m_lineColor = color;
    update();
}

void VisSimpleLineWidget::setBackgroundColor(const QColor &color)
{
    QPalette pal = palette();
    // In a child widget this brush shows only while autoFillBackground is on, because paintEvent
    // draws no background.
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(color));
    setPalette(pal);
    update();
}

void VisSimpleLineWidget::drawFigure(QPainter &painter, const QSize &size, int option, int centerH, int centerV)
{
    // Last pixel column and row: a 20 by 20 widget gives w = h = 19.
    const int w = size.width() - 1;
    const int h = size.height() - 1;
    const int cv = centerV;
    const int ch = centerH;
    if (option & PartLeft) {
        // With cv = 5 and h = 19 the left edge runs from 0 to 5 and the right one from 5 to 19, so
        // the centre line at y = 5 joins them into a step; cv = -5 swaps the halves.
        if (cv > 0)
            painter.drawLine(0, 0, 0, cv);
        else if (cv < 0)
            painter.drawLine(0, -cv, 0, h);
        else
            painter.drawLine(0, 0, 0, h);
    }
    if (option & PartRight) {
        if (cv > 0)
            painter.drawLine(w, cv, w, h);
        else if (cv < 0)
            painter.drawLine(w, 0, w, -cv);
        else
            painter.drawLine(w, 0, w, h);
    }
    if (option & PartTop) {
        if (ch > 0)
            painter.drawLine(0, 0, ch, 0);
        else if (ch < 0)
            painter.drawLine(-ch, 0, w, 0);
        else
            painter.drawLine(0, 0, w, 0);
    }
    if (option & PartBottom) {
        if (ch > 0)
            painter.drawLine(w, h, ch, h);
        else if (ch < 0)
            painter.drawLine(-ch, h, 0, h);
        else
            painter.drawLine(w, h, 0, h);
    }
    if (option & PartLeftToRight)
        painter.drawLine(0, 0, w, h);
    if (option & PartRightToLeft)
        painter.drawLine(0, h, w, 0);
    if (ch != 0)
        painter.drawLine(qAbs(ch), 0, qAbs(ch), h);
    if (cv != 0)
        painter.drawLine(0, qAbs(cv), w, qAbs(cv));
}

void VisSimpleLineWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // Square caps carry each line half a pen width past its end, so separately drawn edges fill
    // their corners when the pen is wide.
    painter.setPen(QPen(QBrush(m_lineColor), m_lineWidth, m_style, Qt::SquareCap, Qt::BevelJoin));
    drawFigure(painter, size(), m_option, m_centerH, m_centerV);
}
