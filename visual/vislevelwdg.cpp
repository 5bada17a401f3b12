/*
 * Paints a vertical bar: an optional background rectangle, then the level rectangle over its lower
 * part, both outlined with the frame pen. Setters store a value and request a repaint.
 */
#include "visual/vislevelwdg.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

VisLevelWdg::VisLevelWdg(QWidget *parent)
    : QWidget(parent)
{
    resize(20, 50);
    setAutoFillBackground(false);
}

void VisLevelWdg::setBackgroundOn(bool on)
{
    m_backgroundOn = on;
    update();
}

int VisLevelWdg::fillHeight(int height, int percent)
{
    // A height of 50 at 50 % gives 49 * 50 / 100 = 24, so the fill starts at y = 49 - 24 = 25.
    // Multiplying before dividing keeps the integer result from falling to 0.
    return (height - 1) * qBound(0, percent, 100) / 100;
}

void VisLevelWdg::setPercent(int percent)
{
    if (percent == m_percent)
        return;
    // Stored unclamped: 150 reads back as 150 but is drawn as 100.
    m_percent = percent;
    update();
}

void VisLevelWdg::setBgColor(QColor color)
{
    m_bgColor = color;
    update();
}

void VisLevelWdg::setLevelColor(QColor color)
{
    m_levelColor = color;
    update();
}

void VisLevelWdg::setFrameColor(QColor color)
{
    m_frameColor = color;
    update();
}

void VisLevelWdg::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setPen(QPen(QBrush(m_frameColor), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    if (m_backgroundOn) {
        painter.setBrush(m_bgColor);
        // The one-pixel outline reaches one pixel past the rectangle, so ending at w - 2 puts it
        // on the last column, w - 1.
        painter.drawRect(QRect(QPoint(0, 0), QPoint(w - 2, h - 2)));
    }
    // At 0 % the rectangle has no height: its top lies below its bottom.
    const int fill = fillHeight(h, m_percent);
    painter.setBrush(m_levelColor);
    painter.drawRect(QRect(QPoint(0, (h - 1) - fill), QPoint(w - 2, h - 2)));
}

void VisLevelWdg::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseRelease();
    event->accept();
}
