/*
 * Paints a short text at a quarter or half turn inside a widget sized to fit it. Setters that
 * change the text, font or angle measure again before repainting, because paintEvent takes its
 * geometry from the widget's size.
 */
#include "equipment/vismachlabelwidget.h"

#include "core/filetext.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
// Room around the text: the two frames and a little air.
constexpr int Margin = 10;
}

VisMachLabelWidget::VisMachLabelWidget(QWidget *parent)
    : QWidget(parent)
{
    QFont labelFont = QWidget::font();
    labelFont.setPixelSize(12);
    labelFont.setWeight(75);
    QWidget::setFont(labelFont);
    measureText();
}

void VisMachLabelWidget::setText(const QString &text)
{
    m_text = text;
    m_shown = filetext::caption(text);
    measureText();
    repaint();
}

void VisMachLabelWidget::setFont(const QFont &font)
{
    // QWidget::setFont is not virtual: a call through a QWidget pointer skips the measuring below.
    QWidget::setFont(font);
    measureText();
    repaint();
}

void VisMachLabelWidget::setTextColor(const QColor &color)
{
    m_textColor = color;
    repaint();
}

void VisMachLabelWidget::setAngle(double angle)
{
    m_angle = angle;
    measureText();
    repaint();
}

QColor VisMachLabelWidget::backgroundColor() const
{
    return palette().brush(QPalette::Window).color();
}

void VisMachLabelWidget::setBackgroundColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(color));
    setPalette(pal);
}

void VisMachLabelWidget::measureText()
{
    const QFontMetrics metrics(QWidget::font());
    m_textWidth = metrics.horizontalAdvance(m_shown);
    // Less than the full line height. An ascent of 12 and a descent of 3 give 9; with a width of
    // 40 the widget is 50 x 19, or 19 x 50 at 90 and 270.
    m_textHeight = metrics.ascent() - metrics.descent();
    if (m_angle == 90 || m_angle == 270)
        setFixedSize(m_textHeight + Margin, m_textWidth + Margin);
    else
        setFixedSize(m_textWidth + Margin, m_textHeight + Margin);
}

void VisMachLabelWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.save();
    int w = width();
    int h = height();
    // Moves the origin to the corner where the turned text begins: bottom left for 270, top right
    // for 90, bottom right for a half turn. After the swap w runs along the text, so the drawing
    // below is the same for each angle.
    if (m_angle == 270) {
        painter.translate(0, h - 1);
        std::swap(w, h);
    } else if (m_angle == 90) {
        // Uses h before the swap: 50 gives an offset of 0, 64 gives 1.
        painter.translate(w - 1, h / 32 - 1);
        std::swap(w, h);
    } else if (m_angle != 0) {
        painter.translate(w - 1, h - 1);
    }
    painter.rotate(m_angle);
    // Outlines by their outermost pixels: drawRect(x, y, dx, dy) covers x..x+dx.
    if (manualMark) {
        painter.setPen(Qt::cyan);
        painter.drawRect(0, 0, w - 2, h - 2);
    }
    if (blockedMark) {
        painter.setPen(Qt::yellow);
        painter.drawRect(2, 2, w - 6, h - 6);
    }
    painter.setPen(m_textColor);
    painter.drawText(5, h - 5, m_shown);
    painter.restore();
}

void VisMachLabelWidget::mouseReleaseEvent(QMouseEvent *)
{
    emit mouseRelease();
}
