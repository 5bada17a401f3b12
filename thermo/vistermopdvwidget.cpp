#include "thermo/vistermopdvwidget.h"

#include "thermo/termoformat.h"
#include "thermo/termovalue.h"

#include <QPainter>
#include <QPen>

VisTermoPdvWidget::VisTermoPdvWidget(QWidget *parent)
    : QWidget(parent)
    , m_values(6, TermoValue::NoSource)
{
    resize(20, 50);
}

void VisTermoPdvWidget::setSensorCount(int count)
{
    // Until a module answers there is nothing to show but "no source".
    m_values = QVector<float>(qBound(1, count, TermoValue::maxSensorCount), TermoValue::NoSource);
    update();
}

void VisTermoPdvWidget::setValue(int sensor, float value)
{
    if (sensor >= 0 && sensor < m_values.size())
        m_values[sensor] = value;
}

void VisTermoPdvWidget::paintEvent(QPaintEvent *)
{
    const int n = m_values.size();
    const int cellHeight = (height() - 1) / n;
    if (cellHeight < 1 || width() < 2)
        return;
    QPainter painter(this);
    const QPen outline(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    QFont font = painter.font();
    font.setPixelSize(qBound(6, cellHeight - 1, 11));
    painter.setFont(font);
    // Corners inside: the outline's right and bottom lines lie on the rectangle's last
    // column and row, so the cells fill rows 0 to n * cellHeight - 1 exactly.
    QRect cell(QPoint(0, 0), QPoint(width() - 2, cellHeight - 1));
    for (int i = 0; i < n; ++i) {
        QString text;
        QColor textColor;
        QColor backColor;
        formatTemperature(m_values.at(n - 1 - i), m_precision, text, textColor, backColor);
        painter.fillRect(cell, backColor);
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        painter.setPen(textColor);
        painter.drawText(cell, Qt::AlignCenter, text);
        cell.translate(0, cellHeight);
    }
}

void VisTermoPdvWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    emit mouseDoubleClick();
}

void VisTermoPdvWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    emit mouseRelease();
}
