/*
 * Each setter stores its value and then runs applySizing(), which settles the widget's geometry
 * and asks for a repaint. Painting only reads what the setters left. Double clicks and releases
 * are turned into signals.
 */
#include "visual/visdynamicpicwdg.h"

#include <QMouseEvent>
#include <QPainter>

VisDynamicPicWdg::VisDynamicPicWdg(QWidget *parent)
    : QWidget(parent)
{
}

void VisDynamicPicWdg::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    applySizing();
}

void VisDynamicPicWdg::setZeroPoint(const QPoint &point)
{
    m_zeroPoint = point;
    applySizing();
}

void VisDynamicPicWdg::setStoredSize(const QSize &size)
{
    m_storedSize = size;
    applySizing();
}

void VisDynamicPicWdg::setAutoSize(bool on)
{
    m_autoSize = on;
    applySizing();
}

void VisDynamicPicWdg::applySizing()
{
    // A 200 x 100 pixmap with a pixel ratio of 2 fixes the widget at 100 x 50.
    if (m_autoSize) {
        // The picture's size in device-independent pixels.
        setFixedSize(m_picture.size() / m_picture.devicePixelRatio());
    } else {
        // setFixedSize() pins both limits, so they must be lifted first or resize() would be
        // clamped to the old picture's size.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(m_storedSize);
    }
    update();
}

void VisDynamicPicWdg::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(m_zeroPoint, m_picture);
}

void VisDynamicPicWdg::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    emit mouseDoubleClick();
}

void VisDynamicPicWdg::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    emit mouseRelease();
}
