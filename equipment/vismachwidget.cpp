/*
 * Draws a bitmap at an offset and reports clicks as signals. Each setter stores its value and ends
 * in applySize, the one place that sets the geometry and repaints.
 */
#include "equipment/vismachwidget.h"

#include <QPainter>

VisMachWidget::VisMachWidget(QWidget *parent)
    : QWidget(parent)
{
    applySize();
}

void VisMachWidget::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    applySize();
}

void VisMachWidget::setZeroPoint(int x, int y)
{
    m_zeroPoint = QPoint(x, y);
    applySize();
}

void VisMachWidget::setSize(int width, int height)
{
    m_storedSize = QSize(width, height);
    applySize();
}

void VisMachWidget::setAutoSize(bool on)
{
    m_autoSize = on;
    applySize();
}

void VisMachWidget::applySize()
{
    if (m_autoSize) {
        // Without a bitmap this is 0 x 0.
        setFixedSize(m_pixmap.size());
    } else {
        // setFixedSize leaves minimum and maximum equal; unless both are opened first, resize()
        // would be clamped to the old bitmap size.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(m_storedSize);
    }
    repaint();
}

void VisMachWidget::paintEvent(QPaintEvent *)
{
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(m_zeroPoint, m_pixmap);
}

void VisMachWidget::mouseReleaseEvent(QMouseEvent *)
{
    emit mouseRelease();
}

void VisMachWidget::mouseDoubleClickEvent(QMouseEvent *)
{
    emit mouseDoubleClick();
}
