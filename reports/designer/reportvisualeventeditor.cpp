/*
 * Filters the canvas's events through a two-state machine. In Normal mode eventDef turns a
 * left-button release into a change of the tree selection, or on Shift switches to RubberBand
 * mode; there rubberBandEvent follows the drag until the last button is up and then returns to
 * Normal. Both find their objects by comparing rectangles of the canvas's bands and memos, and
 * pass the nodes to the selection model. attach must come first, since it installs the filter.
 */
#include "reports/designer/reportvisualeventeditor.h"

#include "reports/designer/reporteditorwidgetband.h"
#include "reports/designer/reporteditorwidgetmemo.h"
#include "reports/designer/reporteditorwidgetpage.h"
#include "reports/designer/reporttreeselectionmodel.h"
#include "reports/designer/rmoband.h"
#include "reports/designer/rmomemo.h"
#include "reports/designer/rmopage.h"

#include <QMouseEvent>
#include <QRubberBand>

ReportVisualEventEditor::ReportVisualEventEditor(QObject *parent) : QObject(parent) {}

void ReportVisualEventEditor::attach(ReportEditorWidgetPage *canvas, ReportTreeSelectionModel *selectionModel)
{
    if (m_canvas)
        m_canvas->removeEventFilter(this);
    // The QPointer is already null if the canvas took the rubber band with it, and deleting null
    // does nothing.
    delete m_rubberBand;
    m_canvas = canvas;
    m_selectionModel = selectionModel;
    // A drag left unfinished on the former canvas is dropped.
    m_mode = Normal;
    if (!canvas)
        return;
    canvas->installEventFilter(this);
    m_rubberBand = new QRubberBand(QRubberBand::Rectangle, canvas);
    m_rubberBand->hide();
}

QRubberBand *ReportVisualEventEditor::rubberBand() const
{
    return m_rubberBand;
}

bool ReportVisualEventEditor::eventFilter(QObject *watched, QEvent *event)
{
    return m_mode == Normal ? eventDef(watched, event) : rubberBandEvent(watched, event);
}

bool ReportVisualEventEditor::eventDef(QObject *watched, QEvent *event)
{
    // Acts on the release, not the press; whatever is not a left-button release returns false and
    // goes on to the canvas.
    Q_UNUSED(watched)
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint point = mouse->localPos().toPoint();
    ReportModelObject *object = bandPosCheck(&point, nullptr);
    // The modifiers are compared for equality, so Ctrl+Shift matches neither test and selects like
    // a plain click.
    if (mouse->modifiers() == Qt::ShiftModifier) {
        // The band starts at the release of the Shift+click: the drag is a second press, but its
        // fixed corner stays at this point.
        m_mode = RubberBand;
        m_start = point;
        // The band of an earlier Shift+click keeps its rectangle while hidden; this one
        // covers nothing until the pointer is dragged.
        m_area = QRect();
        return true;
    }
    if (m_selectionModel) {
        const QItemSelectionModel::SelectionFlags flags =
            mouse->modifiers() == Qt::ControlModifier ? QItemSelectionModel::Toggle : QItemSelectionModel::ClearAndSelect;
        m_selectionModel->setCurrentObject(object, flags);
    }
    return true;
}

bool ReportVisualEventEditor::rubberBandEvent(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched)
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        break;
    // Paint, resize and other events still reach the canvas; the mouse events listed above are
    // consumed while the band is active.
    default:
        return false;
    }
    auto *mouse = static_cast<QMouseEvent *>(event);
    // On a release, buttons holds those still down, so the mode ends when the last one goes up.
    if (event->type() == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton) {
        m_mode = Normal;
        const QRect area = m_area;
        m_area = QRect();
        if (m_rubberBand)
            m_rubberBand->hide();
        // A release without a drag has a null area: it ends the mode and leaves the selection
        // alone, as does an area that holds nothing.
        const QList<ReportModelObject *> inside = area.isValid() ? objectsWithin(area) : QList<ReportModelObject *>();
        if (m_selectionModel && !inside.isEmpty()) {
            m_selectionModel->selectObjects(inside, QItemSelectionModel::ClearAndSelect);
            // NoUpdate moves the current row without touching the set selected just before.
            m_selectionModel->setCurrentObject(inside.first(), QItemSelectionModel::NoUpdate);
        }
        return true;
    }
    if (event->type() == QEvent::MouseMove && mouse->buttons() == Qt::LeftButton) {
        // Dragging up and left from 200, 150 to 50, 40 gives a width of 50 - 200 + 1 = -149;
        // without normalized the area would be invalid and the release would select nothing.
        m_area = QRect(m_start, mouse->localPos().toPoint()).normalized();
        if (m_rubberBand) {
            m_rubberBand->setGeometry(m_area);
            m_rubberBand->show();
        }
    }
    return true;
}

ReportModelObject *ReportVisualEventEditor::bandPosCheck(const QPoint *point, const QRect *rect) const
{
    if (!m_canvas)
        return nullptr;
    for (ReportEditorWidgetBand *band : m_canvas->bands()) {
        // Memos come before their band: a point inside a memo usually lies inside the band too,
        // and the band would otherwise hide it.
        for (ReportEditorWidgetMemo *memo : band->memos()) {
            const QRect memoRect = memo->rect();
            if (memoRect.isNull() || !memo->modelObject())
                continue;
            if ((point && memoRect.contains(*point)) || (rect && rect->contains(memoRect)))
                return memo->modelObject();
        }
        const QRect bandRect = band->rect();
        if (bandRect.isNull() || !band->modelObject())
            continue;
        if ((point && bandRect.contains(*point)) || (rect && rect->contains(bandRect))) {
            return band->modelObject();
        }
    }
    return m_canvas->pageObject();
}

QList<ReportModelObject *> ReportVisualEventEditor::objectsWithin(const QRect &rect) const
{
    QList<ReportModelObject *> inside;
    if (!m_canvas)
        return inside;
    for (ReportEditorWidgetBand *band : m_canvas->bands()) {
        for (ReportEditorWidgetMemo *memo : band->memos()) {
            // Partial overlap does not count: with an area 100 wide from 0, a memo at 90 of width
            // 20 ends at 109, beyond 99, and is left out.
            if (memo->modelObject() && !memo->rect().isNull() && rect.contains(memo->rect()))
                inside.append(memo->modelObject());
        }
        if (band->modelObject() && !band->rect().isNull() && rect.contains(band->rect()))
            inside.append(band->modelObject());
    }
    return inside;
}
