/*
 * Paints the sensor symbol from two numbers, a style and a state, and runs the timer behind its
 * blinking. The setters only store and ask for a repaint; paintEvent() derives the colours and the
 * figure anew each time. The timer does no more than flip the phase that paintEvent() reads.
 */
#include "visual/vismdtawidget.h"

#include "core/wemtimer.h"

#include <QPainter>
#include <QPen>

namespace {
constexpr int BlinkMs = 500;
constexpr int StyleRectangle = 0;
constexpr int StyleEllipseRay = 2;
} // namespace

VisMdtaWidget::VisMdtaWidget(QWidget *parent)
    : QWidget(parent)
    , m_blinkTimer(new WemTimer(this))
{
    m_blinkTimer->setInterval(BlinkMs);
    connect(m_blinkTimer, &WemTimer::timeout, this, &VisMdtaWidget::blink);
    resize(10, 10);
}

void VisMdtaWidget::setStyle(int style)
{
    m_style = style;
    update();
}

void VisMdtaWidget::setState(int state)
{
    // Refreshes keep delivering the same state; leaving here spares a repaint for each of them.
    if (state == m_state)
        return;
    m_state = state;
    if (state == 3 || state == 4) {
        // A change between 3 and 4 finds the timer running and leaves it alone, so the rhythm is
        // not restarted.
        if (!m_blinkTimer->isActive())
            m_blinkTimer->start();
    } else {
        m_blinkTimer->stop();
    }
    update();
}

bool VisMdtaWidget::isBlinking() const
{
    return m_blinkTimer->isActive();
}

void VisMdtaWidget::blink()
{
    m_blinkPhase = !m_blinkPhase;
    update();
}

VisMdtaWidget::RayShape VisMdtaWidget::rayShape(const QSize &size)
{
    // For 40 x 40: r = 10, x0 = 25, q = 5, x1 = 35. The circle fills (0, 10) to 20 x 20, and the
    // rays run from x = 25 to 35, starting at y = 20, 15 and 25 and ending at 20, 0 and 39. The
    // integer divisions round down, so very small sizes let the parts shrink to nothing.
    const int w = size.width();
    const int h = size.height();
    const int r = (w / 2) / 2;
    const int a = w / 2;
    const int x0 = a + a / 4;
    const int q = (h / 2) / 4;
    const int x1 = w - q;
    RayShape shape;
    shape.circle = QRect(0, h / 2 - r, 2 * r, 2 * r);
    shape.rays[0] = QLine(x0, h / 2, x1, h / 2);
    shape.rays[1] = QLine(x0, h / 2 - q, x1, 0);
    shape.rays[2] = QLine(x0, h / 2 + q, x1, h - 1);
    return shape;
}

void VisMdtaWidget::paintEvent(QPaintEvent *)
{
    QColor fill = Qt::cyan;
    QColor outline = Qt::black;
    // States without a case, 0 and 2 among them, keep the cyan fill and the black outline.
    switch (m_state) {
    case 1:
        fill = Qt::yellow;
        break;
    case 3:
        fill = m_blinkPhase ? Qt::red : Qt::yellow;
        break;
    case 4:
        fill = Qt::yellow;
        outline = m_blinkPhase ? Qt::darkGray : Qt::black;
        break;
    case 5:
        fill = Qt::black;
        break;
    default:
        break;
    }

    QPainter painter(this);
    QPen pen(outline, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(QBrush(fill, Qt::SolidPattern));

    // The pen draws one pixel beyond the rectangle on the right and at the bottom; the 2 keeps
    // that edge inside the widget.
    const QRect box(QPoint(0, 0), QPoint(width() - 2, height() - 2));
    if (m_style == StyleRectangle) {
        painter.drawRect(box);
    } else if (m_style == StyleEllipseRay) {
        const RayShape shape = rayShape(size());
        painter.drawEllipse(shape.circle);
        pen.setWidth(2);
        painter.setPen(pen);
        for (const QLine &ray : shape.rays)
            painter.drawLine(ray);
    } else {
        painter.drawEllipse(box);
    }
}

void VisMdtaWidget::mouseReleaseEvent(QMouseEvent *)
{
    emit mouseRelease();
}

void VisMdtaWidget::mouseDoubleClickEvent(QMouseEvent *)
{
    emit mouseDoubleClick();
}
