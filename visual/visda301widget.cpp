/*
 * Paints two stacked number boxes with their units and turns mouse releases and double clicks into
 * signals. The setters store what they are given and repaint; paintEvent then formats the numbers
 * and takes the layout from boxRect, which measures the current font on each call, so no geometry
 * is cached.
 */
#include "visual/visda301widget.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
// The widest number a box is made for.
const QString da301SizingText = QStringLiteral("0000000.0");
// Between the two boxes, and between a box and its unit.
constexpr int da301Gap = 2;
const QString da301DampnessUnit = QStringLiteral("%");
const QString da301FlowUnit = QStringLiteral("л/ч");
} // namespace

VisDA301Widget::VisDA301Widget(QWidget *parent)
    : QWidget(parent)
{
    resize(m_storedSize);
}

void VisDA301Widget::setSize(int width, int height)
{
    m_storedSize = QSize(width, height);
    // Lifts an earlier maximum first, since resize() would be clamped to it.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(m_storedSize);
    repaint();
}

void VisDA301Widget::setValues(int requiredDampness, int waterFlow, int alarm)
{
    m_requiredDampness = requiredDampness;
    m_waterFlow = waterFlow;
    m_alarm = alarm;
    // Paints a visible widget before returning, even when the values are unchanged.
    repaint();
}

QRect VisDA301Widget::boxRect(int box) const
{
    const QFontMetrics metrics(font());
    const QRect text = metrics.boundingRect(da301SizingText);
    // The units stay readable beside the boxes: a display too narrow for the widest
    // number narrows the boxes, whose numbers are shorter in practice.
    const int unitWidth = qMax(metrics.horizontalAdvance(da301DampnessUnit), metrics.horizontalAdvance(da301FlowUnit));
    // With a 100 px sizing text and a 20 px unit, a width of 80 gives 80 - 2 - 20 = 58, a width of
    // 200 gives 100; the lower bound keeps the box at least 1 px wide.
    const int boxWidth = qBound(1, width() - da301Gap - unitWidth, text.width());
    const int top = box == 0 ? 0 : text.height() + da301Gap;
    return QRect(0, top, boxWidth, text.height());
}

QString VisDA301Widget::dampnessText() const
{
    // Tenths to percent: 155 gives "15.5".
    return QString::number(m_requiredDampness / 10.0, 'f', 1);
}

QString VisDA301Widget::waterFlowText() const
{
    return QString::number(m_waterFlow);
}

void VisDA301Widget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setFont(font());
    painter.setBrush(m_alarm != 0 ? QColor(Qt::red) : QColor(QStringLiteral("#eeeeee")));

    const QRect dampness = boxRect(0);
    const QRect flow = boxRect(1);
    painter.drawRect(dampness);
    painter.drawText(dampness, Qt::AlignCenter, dampnessText());
    painter.drawRect(flow);
    painter.drawText(flow, Qt::AlignCenter, waterFlowText());

    // The units stand outside the filled boxes, so they take a white pen instead of the black one.
    painter.setPen(Qt::white);
    const int unitX = dampness.width() + da301Gap;
    painter.drawText(dampness.translated(unitX, 0), Qt::AlignLeft | Qt::AlignVCenter, da301DampnessUnit);
    painter.drawText(flow.translated(unitX, 0), Qt::AlignLeft | Qt::AlignVCenter, da301FlowUnit);
}

void VisDA301Widget::mouseReleaseEvent(QMouseEvent *)
{
    emit mouseRelease();
}

void VisDA301Widget::mouseDoubleClickEvent(QMouseEvent *)
{
    // Qt delivers a release before and after this event, so listeners also get mouseRelease twice.
    emit mouseDoubleClick();
}
