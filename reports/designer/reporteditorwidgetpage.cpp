/*
 * Lays a template page out as a widget sized in pixels and paints its bands from top to bottom.
 * Setting a page, or a change in the child list of the page or a band, leads to rebuildBands,
 * which discards the band editors, walks the nodes again and ends in refreshPage. Painting works
 * out each band's place from the heights before it, so list order is page order. The draw box is
 * held as a plain pointer and must outlive its use here.
 */
#include "reports/designer/reporteditorwidgetpage.h"

#include "core/wemfunctions.h"
#include "reports/designer/reporteditorwidgetband.h"
#include "reports/designer/rmoband.h"
#include "reports/designer/rmopage.h"
#include "reports/engine/reportdrawbox.h"
#include "reports/engine/rppage.h"

#include <QPainter>

ReportEditorWidgetPage::ReportEditorWidgetPage(QWidget *parent) : QWidget(parent)
{
    resize(600, 400);
    setWindowColour(this, Qt::white);
    setAutoFillBackground(true);
}

ReportEditorWidgetPage::~ReportEditorWidgetPage()
{
    clearBands();
}

void ReportEditorWidgetPage::setPage(RMOPage *page, ReportDrawBox *drawBox)
{
    if (m_page)
        disconnect(m_page, nullptr, this, nullptr);
    m_page = page;
    m_drawBox = drawBox;
    if (page)
        connect(page, &RMOPage::childListChanged, this, &ReportEditorWidgetPage::rebuildBands);
    rebuildBands();
    if (page)
        show();
}

void ReportEditorWidgetPage::clearBands()
{
    qDeleteAll(m_bands);
    m_bands.clear();
}

void ReportEditorWidgetPage::rebuildBands()
{
    // Emptied before the page is checked, so that a page that is gone leaves no band editors
    // behind.
    clearBands();
    if (!m_page) {
        hide();
        return;
    }
    for (int i = 0; i < m_page->childCount(); ++i) {
        if (auto *band = qobject_cast<RMOBandAbstract *>(m_page->child(i)))
            addBand(band);
    }
    refreshPage();
}

void ReportEditorWidgetPage::addBand(RMOBandAbstract *band)
{
    // Headers go in before the band and footers after it, each with its own headers and footers:
    // data band D with header H and footer F gives H, D, F. A null child ends the loop.
    for (int n = 0; RMOBandAbstract *header = band->dataHeaderChild(n); ++n)
        addBand(header);
    if (auto *bandNode = qobject_cast<RMOBand *>(band)) {
        auto *editor = new ReportEditorWidgetBand;
        editor->setModelObject(bandNode);
        m_bands.append(editor);
        // The editor has already built its memos by now, so its first needRepaint goes unheard;
        // the update in refreshPage covers it.
        connect(editor, &ReportEditorWidgetBand::needRepaint, this, QOverload<>::of(&QWidget::update));
        // Band nodes outlive the editors made for them, so each rebuild meets the same nodes
        // again. Without the unique connection one change would trigger more and more rebuilds.
        connect(band, &ReportModelObject::childListChanged, this, &ReportEditorWidgetPage::rebuildBands,
                Qt::UniqueConnection);
    }
    for (int n = 0; RMOBandAbstract *footer = band->dataFooterChild(n); ++n)
        addBand(footer);
}

void ReportEditorWidgetPage::refreshPage()
{
    RpPage *page = m_page ? m_page->page() : nullptr;
    if (!page || !m_drawBox)
        return;
    resize(m_drawBox->toSize(page->width(), page->height()));
    for (ReportEditorWidgetBand *band : qAsConst(m_bands))
        band->refreshMemos();
    update();
}

void ReportEditorWidgetPage::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    RpPage *page = m_page ? m_page->page() : nullptr;
    if (!page || !m_drawBox)
        return;
    QPainter painter(this);
    QPen pen(Qt::darkGray);
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    const int left = m_drawBox->toPixels(float(page->marginLeft()));
    const int top = m_drawBox->toPixels(float(page->marginTop()));
    const int right = m_drawBox->toPixels(float(page->marginRight()));
    const int bottom = m_drawBox->toPixels(float(page->marginBottom()));
    // Edges on the pixels left + 0 and width - 1 - right: as far in from the right
    // border as from the left one.
    painter.drawRect(left, top, width() - 1 - right - left, height() - 1 - bottom - top);
    // If the first band takes 120 pixels and the gap 4, the second starts at top + 124.
    const int gap = m_drawBox->toPixels(1.0f);
    int y = 0;
    for (ReportEditorWidgetBand *band : qAsConst(m_bands)) {
        band->paint(&painter, m_drawBox, page, left, top + y);
        y += m_drawBox->toPixels(float(band->bandHeight())) + gap;
    }
}
