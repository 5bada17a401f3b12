/*
 * Shows one generated page on a white widget. setPage keeps the page and the draw box and asks for
 * a repaint; paintEvent lets the page draw itself, or leaves plain white when either is missing.
 */
#include "reports/engine/rppagewidget.h"

#include "reports/engine/rppagefix.h"

#include <QPainter>

RpPageWidget::RpPageWidget(QWidget *parent) : QWidget(parent)
{
    setFixedSize(600, 400);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::white));
    setPalette(palette);
}

void RpPageWidget::setPage(RpPageFix *page, ReportDrawBox *drawBox)
{
    m_page = page;
    m_drawBox = drawBox;
    // Without a page the last size stays, 600 by 400 at first.
    if (page)
        setFixedSize(page->width(), page->height());
    update();
}

void RpPageWidget::paintEvent(QPaintEvent *)
{
    if (!m_page || !m_drawBox)
        return;
    QPainter painter(this);
    painter.setPen(QColor(60, 110, 255, 255));
    m_page->paint(&painter, m_drawBox);
}
