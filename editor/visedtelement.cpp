#include "editor/visedtelement.h"

#include <QPainter>
#include <QPalette>

namespace {

// Corner handles are 6 pixels square and stand 3 pixels out of the target's corner.
const int handleSize = 6;
// Below this width or height only the bottom-right handle shows: four would cover the target.
const int smallTarget = 12;

} // namespace

VisEdtElement::VisEdtElement(QWidget *parent)
    : QWidget(parent)
{
    resize(0, 0);
    QPalette p = palette();
    p.setColor(QPalette::All, QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(false);
}

void VisEdtElement::placeAround(QWidget *target)
{
    if (!target)
        return;
    m_target = target;
    QWidget *parent = target->parentWidget();
    // A target without a parent widget has no page to draw on; the element would become
    // a stray window of its own.
    if (!parent) {
        hide();
        return;
    }
    const QRect g = target->geometry();
    // Placed around this very geometry already: the queued re-placement after a move
    // that the editor has re-placed at once costs nothing.
    if (parentWidget() == parent && g == m_placedFor && m_placedKind == m_kind && m_placedTarget == target)
        return;
    // Following its target through a move or resize, the element keeps its place in the
    // stack; it is restacked when placed first, or around another target or page.
    const bool restack = parentWidget() != parent || m_placedKind != m_kind || m_placedTarget != target;
    if (parentWidget() != parent)
        setParent(parent);
    m_placedFor = g;
    m_placedKind = m_kind;
    m_placedTarget = target;
    const int x = g.x();
    const int y = g.y();
    const int w = g.width();
    const int h = g.height();
    const bool corners = w > smallTarget && h > smallTarget;
    bool shown = true;
    switch (m_kind) {
    case TopLeft:
        setGeometry(x - 3, y - 3, handleSize, handleSize);
        setCursor(Qt::SizeFDiagCursor);
        shown = corners;
        break;
    case TopRight:
        setGeometry(x + w - 4, y - 3, handleSize, handleSize);
        setCursor(Qt::SizeBDiagCursor);
        shown = corners;
        break;
    case BottomLeft:
        setGeometry(x - 3, y + h - 4, handleSize, handleSize);
        setCursor(Qt::SizeBDiagCursor);
        shown = corners;
        break;
    case BottomRight:
        setGeometry(x + w - 4, y + h - 4, handleSize, handleSize);
        setCursor(Qt::SizeFDiagCursor);
        break;
    case RightEdge:
        setGeometry(x + w - 1, y, 1, h);
        if (restack)
            lower();
        break;
    case LeftEdge:
        setGeometry(x, y, 1, h);
        if (restack)
            lower();
        break;
    case TopEdge:
        setGeometry(x, y, w, 1);
        if (restack)
            lower();
        break;
    case BottomEdge:
        setGeometry(x, y + h - 1, w, 1);
        if (restack)
            lower();
        break;
    case Frame:
        setGeometry(x - 2, y - 2, w + 4, h + 4);
        if (restack)
            stackUnder(target);
        break;
    default:
        shown = false;
        break;
    }
    setVisible(shown);
}

void VisEdtElement::beginDrag(int x, int y)
{
    if (!m_target)
        return;
    m_press = QPoint(x, y);
    m_startPos = m_target->pos();
    m_startSize = m_target->size();
    m_dragging = true;
}

void VisEdtElement::endDrag()
{
    m_dragging = false;
}

void VisEdtElement::dragTo(int dx, int dy)
{
    if (!m_dragging || !m_target)
        return;
    const int sx = m_startPos.x();
    const int sy = m_startPos.y();
    const int right = sx + m_startSize.width() - 1;
    const int bottom = sy + m_startSize.height() - 1;
    switch (m_kind) {
    case TopLeft:
        m_target->setGeometry(QRect(QPoint(qMin(sx + dx, right), qMin(sy + dy, bottom)), QPoint(right, bottom)));
        break;
    case TopRight:
        m_target->setGeometry(QRect(QPoint(sx, qMin(sy + dy, bottom)), QPoint(qMax(right + dx, sx), bottom)));
        break;
    case BottomLeft:
        m_target->setGeometry(QRect(QPoint(qMin(sx + dx, right), sy), QPoint(right, qMax(bottom + dy, sy))));
        break;
    case BottomRight:
        m_target->resize(qMax(m_startSize.width() + dx, 1), qMax(m_startSize.height() + dy, 1));
        break;
    default:
        break;
    }
    m_target->updateGeometry();
    emit changed();
}

void VisEdtElement::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPen pen(Qt::black, 3.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
}
