/*
 * Draws a column of temperature cells from raw values in tenths of a degree. The owner writes the
 * values through valueData() and sets the age and error flag, then calls update(); paintEvent()
 * decides for each cell whether it is crossed out, unknown or a normal reading. Normal readings
 * get their fill from scaleColor() and their text from cellText(). Mouse releases and double
 * clicks are passed on as signals.
 */
#include "thermo/vistpdvwidget.h"

#include "thermo/colorschemitem.h"
#include "thermo/termoformat.h"
#include "thermo/termovalue.h"

#include <QPainter>
#include <QPen>

#include <array>
#include <cmath>

namespace {

// The bounds of the thermometry colour scale; the column's top step is white.
constexpr std::array<float, 21> visTPdvScaleBounds = {-50.0f, -40.0f, -30.0f, -20.0f, -15.0f, -10.0f, -5.0f,
                                                      0.0f,   5.0f,   10.0f,  15.0f,  20.0f,  25.0f,  30.0f,
                                                      35.0f,  40.0f,  45.0f,  50.0f,  60.0f,  70.0f,  120.0f};

} // namespace

VisTPdvWidget::VisTPdvWidget(QWidget *parent)
    : QWidget(parent)
    , m_values(6, 10000.0f)
{
    // The bounds are appended in ascending order, which scaleColor() needs because it stops at the
    // first match.
    for (std::size_t i = 0; i < visTPdvScaleBounds.size(); ++i) {
        const float bound = visTPdvScaleBounds[i];
        const bool top = i + 1 == visTPdvScaleBounds.size();
        // A bound takes its own step's colour (ties go to the lower step).
        m_scale.append(new ColorSchemItem(bound, top ? QColor(255, 255, 255) : termoScaleColor(bound), this));
    }
    resize(20, 50);
}

void VisTPdvWidget::setSensorCount(int count)
{
    // The filler 10000 is 1000 degrees after the division by ten, so paintEvent() crosses the
    // cells out until real values arrive.
    m_values = QVector<float>(qBound(1, count, TermoValue::maxSensorCount), 10000.0f);
    update();
}

QColor VisTPdvWidget::scaleColor(float t) const
{
    // For example, 12 passes the bound 10 and takes the colour of 15, while exactly 10 takes that
    // of 10.
    for (const ColorSchemItem *item : m_scale) {
        if (item->bound() >= t)
            return item->color();
    }
    return m_scale.last()->color();
}

QString VisTPdvWidget::cellText(float t, float precision)
{
    if (t <= -50.0f)
        return QStringLiteral("КЗ");
    if (t >= 120.0f)
        return QStringLiteral("ОБР");
    // A step of zero or less means whole degrees, and leaving here also avoids dividing by zero
    // below.
    if (precision <= 0.0f)
        return QString::asprintf("%3.0f", double(t));
    // Toward zero; the nudge keeps 21.7 / 0.05 (433.99999 in floats) at 434.
    const double x = double(t) / double(precision);
    const double q = std::trunc(x + (x < 0 ? -1e-4 : 1e-4));
    // With a step of 0.5, 21.7 gives 43 steps and shows 21.5; -21.7 gives -43 steps and shows
    // -21.5.
    const double shown = q * double(precision);
    if (precision >= 1.0f)
        return QString::asprintf("%3.0f", shown);
    if (precision < 0.1f)
        return QString::asprintf("%5.2f", shown);
    return QString::asprintf("%4.1f", shown);
}

void VisTPdvWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPen pen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    QFont font = painter.font();
    const int n = m_values.size();
    const int h = height();
    const int w = width();
    // The font follows the cell height within 6 to 11 pixels: at height 50 with 6 sensors it is 48
    // / 6 - 1 = 7.
    font.setPixelSize(qBound(6, (h - 2) / n - 1, 11));
    painter.setFont(font);
    for (int k = 0; k < n; ++k) {
        // Both edges come from k rather than from a rounded cell height, so neighbours meet
        // without gaps: 5 cells in 48 pixels have edges at 0, 9, 19, 28, 38 and 48.
        const int top = int((qint64(h - 2) * k) / n);
        const int bottom = int((qint64(h - 2) * (k + 1)) / n);
        // The outline reaches one pixel past the rectangle's size, so w - 1 keeps the right border
        // inside the widget and each lower border falls on the next cell's top.
        const QRect cell(0, top, w - 1, bottom - top);
        const float t = m_values.at(n - 1 - k) / 10.0f;
        QColor fill;
        QString text;
        bool crossed = false;
        QColor textColor(Qt::black);
        // The order of the tests matters: an out-of-range value comes before the error flag, and
        // the flag before a stale age.
        if (t > 999.0f || t < -999.0f) {
            fill = m_errorFlag != 0 ? QColor(Qt::red) : QColor(Qt::yellow);
            crossed = true;
        } else if (m_errorFlag != 0) {
            fill = QColor(Qt::red);
            crossed = true;
        } else if (m_age > m_freshTime || m_age < 0) {
            fill = QColor(Qt::white);
            text = QStringLiteral(" ? ");
        } else {
            fill = scaleColor(t);
            if (t < -15.0f)
                textColor = QColor(Qt::white);
            text = cellText(t, m_precision);
        }
        // The previous cell may have left the pen in its text colour.
        painter.setPen(pen);
        painter.setBrush(fill);
        painter.drawRect(cell);
        if (crossed) {
            painter.drawLine(cell.topLeft(), cell.bottomRight() + QPoint(1, 1));
            painter.drawLine(cell.bottomLeft() + QPoint(0, 1), cell.topRight() + QPoint(1, 0));
        } else {
            painter.setPen(textColor);
            painter.drawText(cell, Qt::AlignCenter, text);
        }
    }
    painter.setPen(pen);
    painter.drawLine(0, h - 1, w - 1, h - 1);
}

void VisTPdvWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    emit mouseDoubleClick();
}

void VisTPdvWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    emit mouseRelease();
}
