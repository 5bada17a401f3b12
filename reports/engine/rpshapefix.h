/*
 * Declares the drawn counterpart of RpShape, which keeps a pointer to its template and its own
 * copy of the two colours. A template has to be set before the passes run, since secondPass fails
 * without one.
 */
#pragma once

#include "reports/engine/rpgraphicobjectfix.h"

#include <QColor>

class RpShape;

// A generated line, rectangle or circle, with the colours it copied from its template.
class RpShapeFix : public RpGraphicObjectFix
{
    Q_OBJECT
public:
    explicit RpShapeFix(QObject *parent = nullptr);

    RpShape *shape() const { return m_shape; }
    QColor shapeColor() const { return m_shapeColor; }
    QColor backgroundColor() const { return m_backgroundColor; }

    bool generate(ICaclStorage *storage, bool onlyOnePass, ReportDrawBox *drawBox, QString &errorString) override;
    bool firstPass(ICaclStorage *storage, bool useCache, ReportDrawBox *drawBox, QString &errorString) override;
    bool secondPass(ICaclStorage *storage, bool useCache, ReportDrawBox *drawBox, QString &errorString) override;

public slots:
    // Sets the same pointer as setGraphicObject, without the cast.
    void setShape(RpShape *shape) { m_shape = shape; }
    void setGraphicObject(RpGraphicObject *object) override;
    void setPos(const QPointF &pos) override { RpGraphicObjectFix::setPos(pos); }
    void setSize(const QSizeF &size) override { RpGraphicObjectFix::setSize(size); }
    void createDrawAreaRect(const QRectF &bandRect, const QRectF &objectRect) override
    {
        RpGraphicObjectFix::createDrawAreaRect(bandRect, objectRect);
    }
    void paint(QPainter *painter, ReportDrawBox *drawBox) override;
    // Holds until the second pass, which copies the template's colour over it.
    void setShapeColor(const QColor &color) { m_shapeColor = color; }
    // 0xRRGGBB; the top byte is ignored.
    void setShapeColor(uint rgb);
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    // Reads the number as setShapeColor(uint) does.
    void setBackgroundColor(uint rgb);

private:
    // Not deleted by this class; null until a template is set.
    RpShape *m_shape = nullptr;
    QColor m_shapeColor;
    QColor m_backgroundColor;
};
