/*
 * Draws one band of a report template on the designer's canvas and holds one drawing object for
 * each memo row of the band's node. Setting a node, or a change in its child list, rebuilds these
 * objects, which then take their content afresh before needRepaint asks the canvas to redraw.
 * Painting reads the band's height and name and the page margins anew each time, then hands the
 * band's corner to the memos, which place themselves from it.
 */
#include "reports/designer/reporteditorwidgetband.h"

#include "core/filetext.h"
#include "reports/designer/reporteditorwidgetmemo.h"
#include "reports/designer/rmoband.h"
#include "reports/designer/rmomemo.h"
#include "reports/engine/reportdrawbox.h"
#include "reports/engine/rpband.h"
#include "reports/engine/rppage.h"

#include <QPainter>

ReportEditorWidgetBand::ReportEditorWidgetBand(QObject *parent) : QObject(parent) {}

ReportEditorWidgetBand::~ReportEditorWidgetBand()
{
    // The memo editors are created without a QObject parent, so this list owns them.
    qDeleteAll(m_memos);
}

void ReportEditorWidgetBand::setModelObject(RMOBand *band)
{
    // The old node must be let go first, or changes in its rows would go on rebuilding the memos
    // of the new one.
    if (m_band)
        disconnect(m_band, nullptr, this, nullptr);
    m_band = band;
    if (band)
        connect(band, &ReportModelObject::childListChanged, this, &ReportEditorWidgetBand::rebuildMemos);
    rebuildMemos();
}

void ReportEditorWidgetBand::rebuildMemos()
{
    if (!m_band)
        return;
    qDeleteAll(m_memos);
    m_memos.clear();
    for (int i = 0; i < m_band->childCount(); ++i) {
        if (auto *memo = qobject_cast<RMOMemo *>(m_band->child(i))) {
            auto *editor = new ReportEditorWidgetMemo;
            editor->setModelObject(memo);
            m_memos.append(editor);
        }
    }
    refreshMemos();
    emit needRepaint();
}

void ReportEditorWidgetBand::refreshMemos()
{
    for (ReportEditorWidgetMemo *memo : qAsConst(m_memos))
        memo->refresh();
}

double ReportEditorWidgetBand::bandHeight() const
{
    RpBand *band = m_band ? m_band->band() : nullptr;
    return band ? band->height() : 0.0;
}

void ReportEditorWidgetBand::paint(QPainter *painter, ReportDrawBox *drawBox, RpPage *page, int x, int y)
{
    RpBand *band = m_band ? m_band->band() : nullptr;
    if (!band || !drawBox || !page)
        return;
    QPen pen(Qt::gray);
    pen.setStyle(Qt::DashLine);
    painter->setPen(pen);
    // The frame spans the page between its margins: a page 210 wide with margins of 20 and 10
    // gives 180 report units, which the draw box turns into pixels.
    const QSize size =
        drawBox->toSize(page->width() - page->marginLeft() - page->marginRight(), band->height());
    m_rect = QRect(QPoint(x, y), size);
    painter->drawRect(m_rect);

    const QString caption = QStringLiteral(" %1 (%2)").arg(filetext::cut(band->objectName()),
                                                            QString::fromLatin1(band->metaObject()->className()));
    QFont font = painter->font();
    font.setPointSize(12);
    font.setFamily(QStringLiteral("Courier New"));
    font.setWeight(QFont::Normal);
    painter->setFont(font);
    // The caption stands on the band's top edge: with a text height of 15 and y = 100 its
    // rectangle starts at 85.
    const QFontMetrics metrics(font);
    // The advance, not the ink's bounding box: that one leaves the closing bracket out.
    QRect captionRect(QPoint(x, y - metrics.height()), QSize(metrics.horizontalAdvance(caption), metrics.height()));
    // A pen of width 1 gives 0, so only a thicker pen makes the caption box grow.
    const int grow = qMax(0, pen.width() - 1);
    captionRect.adjust(0, 0, grow, grow);
    painter->fillRect(captionRect, Qt::lightGray);
    pen.setStyle(Qt::DotLine);
    painter->setPen(pen);
    painter->drawRect(captionRect);
    pen.setColor(Qt::black);
    painter->setPen(pen);
    painter->drawText(captionRect, 0, caption);

    for (ReportEditorWidgetMemo *memo : qAsConst(m_memos))
        memo->paint(painter, drawBox, x, y);
}
