/*
 * Keeps the template settings of a shape, from which RpShapeFix draws. The two colours are copied
 * in its second pass, while the style, line width and fill flag are read from here at each paint.
 */
#pragma once

#include "reports/engine/rpgraphicobject.h"

#include <QColor>

// A line, rectangle or circle of a band.
class RpShape : public RpGraphicObject
{
    Q_OBJECT
    Q_PROPERTY(QColor shapeColor READ shapeColor WRITE setShapeColor)
    Q_PROPERTY(bool autoFillBackground READ autoFillBackground WRITE setAutoFillBackground)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(Option shapeStyle READ shapeStyle WRITE setShapeStyle)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth)
public:
    // Names kept as template files store them.
    enum Option { horizontalLine = 0, verticalLine = 1, rectangle = 2, circle = 3 };
    // Registers the names with Qt's meta-object system, so that the shapeStyle property can be set
    // by a name such as "circle".
    Q_ENUM(Option)

    Q_INVOKABLE explicit RpShape(QObject *parent = nullptr);

    // Invalid until a colour is set.
    QColor shapeColor() const { return m_shapeColor; }
    void setShapeColor(const QColor &color) { m_shapeColor = color; }
    bool autoFillBackground() const { return m_autoFillBackground; }
    void setAutoFillBackground(bool fill) { m_autoFillBackground = fill; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    Option shapeStyle() const { return m_shapeStyle; }
    double lineWidth() const { return m_lineWidth; }

public slots:
    void setShapeStyle(Option style) { m_shapeStyle = style; }
    void setLineWidth(double width) { m_lineWidth = width; }

private:
    QColor m_shapeColor;
    // RpShapeFix looks at this for a rectangle; a circle is filled with the background colour
    // either way.
    bool m_autoFillBackground = true;
    QColor m_backgroundColor = Qt::white;
    Option m_shapeStyle = rectangle;
    // A template length, turned into pixels by ReportDrawBox::toPixels at painting.
    double m_lineWidth = 0.01;
};
