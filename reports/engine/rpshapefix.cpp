/*
 * Draws a generated shape. generate leaves the passes to runPasses; the second pass copies the
 * colours, and paint reads the rest from the template, which must therefore live as long as the
 * shape is painted.
 */
#include "reports/engine/rpshapefix.h"

#include "reports/engine/reportdrawbox.h"
#include "reports/engine/rpshape.h"

#include <QPainter>

RpShapeFix::RpShapeFix(QObject *parent) : RpGraphicObjectFix(parent) {}

void RpShapeFix::setGraphicObject(RpGraphicObject *object)
{
    // An object of another class gives null: secondPass then fails and paint draws nothing.
    m_shape = qobject_cast<RpShape *>(object);
}

void RpShapeFix::setShapeColor(uint rgb)
{
    m_shapeColor = opaqueColor(rgb);
}

void RpShapeFix::setBackgroundColor(uint rgb)
{
    m_backgroundColor = opaqueColor(rgb);
}

bool RpShapeFix::generate(ICaclStorage *storage, bool onlyOnePass, ReportDrawBox *drawBox, QString &errorString)
{
    return runPasses(storage, onlyOnePass, drawBox, errorString);
}

bool RpShapeFix::firstPass(ICaclStorage *, bool, ReportDrawBox *, QString &)
{
    // A shape has no value to work out, so the first pass just succeeds.
    return true;
}

bool RpShapeFix::secondPass(ICaclStorage *, bool, ReportDrawBox *, QString &)
{
    if (!m_shape)
        return false;
    // Replaces colours given earlier through the setters.
    m_shapeColor = m_shape->shapeColor();
    m_backgroundColor = m_shape->backgroundColor();
    return true;
}

void RpShapeFix::paint(QPainter *painter, ReportDrawBox *drawBox)
{
    if (!m_shape)
        return;
    const int w = drawBox->toPixels(float(m_shape->lineWidth()));
    const QRectF r = beginPaint(painter, w);
    QPen pen = painter->pen();
    pen.setWidth(w);
    pen.setColor(m_shapeColor);
    painter->setPen(pen);
    const QBrush kept = painter->brush();
    const qreal x = r.x(), y = r.y(), width = r.width(), h = r.height();
    switch (m_shape->shapeStyle()) {
    case RpShape::horizontalLine:
        // Runs along the top edge of the area, whose height plays no part; the vertical line
        // likewise keeps to the left edge.
        painter->drawLine(QPointF(x, y), QPointF(x + width, y));
        break;
    case RpShape::verticalLine:
        painter->drawLine(QPointF(x, y), QPointF(x, y + h));
        break;
    case RpShape::rectangle:
        if (m_shape->autoFillBackground()) {
            QBrush brush = kept;
            brush.setColor(m_backgroundColor);
            brush.setStyle(Qt::SolidPattern);
            // Filled before the outline, which would otherwise be partly covered.
            painter->fillRect(r, brush);
        }
        // Four lines instead of drawRect, which would also fill the inside with the painter's
        // current brush even when autoFillBackground is off.
        painter->drawLine(QPointF(x, y), QPointF(x, y + h));
        painter->drawLine(QPointF(x + width, y), QPointF(x + width, y + h));
        painter->drawLine(QPointF(x, y), QPointF(x + width, y));
        painter->drawLine(QPointF(x, y + h), QPointF(x + width, y + h));
        break;
    case RpShape::circle:
        painter->setBrush(QBrush(m_backgroundColor, Qt::SolidPattern));
        painter->drawEllipse(r);
        break;
    }
    // The circle case sets the painter's brush; what is drawn next gets the former one back.
    painter->setBrush(kept);
}
