/*
 * Binds a template's memo or shape to a fixed drawing object of the matching kind and paints it
 * inside its band. Setting the node decides which of the two fixed objects exists, one at most;
 * refresh copies text and colours into it. Position and size are read from the template at each
 * paint, so a move shows at the next paint without a refresh.
 */
#include "reports/designer/reporteditorwidgetmemo.h"

#include "reports/designer/rmomemo.h"
#include "reports/engine/reportdrawbox.h"
#include "reports/engine/rpmemo.h"
#include "reports/engine/rpmemofix.h"
#include "reports/engine/rpshape.h"
#include "reports/engine/rpshapefix.h"

#include <QPainter>

ReportEditorWidgetMemo::ReportEditorWidgetMemo(QObject *parent) : QObject(parent) {}

void ReportEditorWidgetMemo::setModelObject(RMOMemo *memo)
{
    m_memo = memo;
    // Both are dropped and nulled before the choice below, which creates one or neither; a
    // leftover pointer would be picked up by paint.
    delete m_memoFix;
    delete m_shapeFix;
    m_memoFix = nullptr;
    m_shapeFix = nullptr;
    QObject *object = memo ? memo->reportObject() : nullptr;
    if (auto *rpMemo = qobject_cast<RpMemo *>(object)) {
        m_memoFix = new RpMemoFix(this);
        m_memoFix->setGraphicObject(rpMemo);
    } else if (auto *shape = qobject_cast<RpShape *>(object)) {
        m_shapeFix = new RpShapeFix(this);
        m_shapeFix->setGraphicObject(shape);
    }
    refresh();
}

void ReportEditorWidgetMemo::refresh()
{
    QObject *object = m_memo ? m_memo->reportObject() : nullptr;
    // The object's kind and the fixed object are both checked, as the node may have gone since it
    // was set.
    if (auto *memo = qobject_cast<RpMemo *>(object); memo && m_memoFix) {
        m_memoFix->setTextColor(memo->textColor());
        m_memoFix->setBackgroundColor(memo->backgroundColor());
        m_memoFix->setText(memo->data());
    } else if (auto *shape = qobject_cast<RpShape *>(object); shape && m_shapeFix) {
        m_shapeFix->setShapeColor(shape->shapeColor());
        m_shapeFix->setBackgroundColor(shape->backgroundColor());
    }
}

void ReportEditorWidgetMemo::paint(QPainter *painter, ReportDrawBox *drawBox, int bandX, int bandY)
{
    auto *object = qobject_cast<RpGraphicObject *>(m_memo ? m_memo->reportObject() : nullptr);
    RpGraphicObjectFix *fix = m_memoFix ? static_cast<RpGraphicObjectFix *>(m_memoFix) : m_shapeFix;
    if (!object || !drawBox || !fix)
        return;
    // The object's position counts from the band's corner: a pixel offset of (30, 8) in a band at
    // (40, 100) lands on (70, 108).
    const QPoint at = drawBox->toPoint(object->pos().x(), object->pos().y());
    fix->setPos(QPointF(bandX + at.x(), bandY + at.y()));
    fix->setSize(QSizeF(drawBox->toSize(object->size().width(), object->size().height())));
    m_rect = QRect(fix->pos().toPoint(), fix->size().toSize());
    fix->createDrawAreaRect(QRectF(m_rect), QRectF(m_rect));
    // The fixed object leaves its clip on the painter: what the canvas draws next must
    // not be cut to it.
    painter->save();
    fix->paint(painter, drawBox);
    painter->restore();
}
