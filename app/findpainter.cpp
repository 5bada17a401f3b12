/*
 * Blinks a box over a widget by a single-shot timer that each beat starts again, until update()
 * closes the box and the close deletes it.
 */
#include "app/findpainter.h"

#include "core/wemtimer.h"

#include <QPainter>

namespace {
const int beatMs = 200;
const int lastFlip = 10;
const int overlap = 4;
} // namespace

FindPainter::FindPainter(QWidget *parent)
    : QLabel(parent)
    , m_timer(new WemTimer(this))
{
    setStyleSheet(QStringLiteral(" background-color:rgba(255,127,80,0.5) "));
    m_timer->setSingleShot(true);
    connect(m_timer, &WemTimer::timeout, this, &FindPainter::update);
    m_timer->start(beatMs);
    setAttribute(Qt::WA_DeleteOnClose);
}

void FindPainter::placeAround(int x, int y, int width, int height)
{
    // A target of 100 by 20 at (10, 10) gets a box of 108 by 28 at (6, 6).
    resize(width + 2 * overlap, height + 2 * overlap);
    move(x - overlap, y - overlap);
}

void FindPainter::update()
{
    if (m_blinks > lastFlip) {
        close();
        return;
    }
    // isHidden: the target's window may be out of sight, and the blink still counts.
    setVisible(isHidden());
    m_timer->start(beatMs);
    ++m_blinks;
}

void FindPainter::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::red);
    // The one-pixel pen ends at column width() - 2, inside the widget.
    painter.drawRect(0, 0, width() - 2, height() - 2);
}
