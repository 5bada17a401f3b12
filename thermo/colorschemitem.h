#pragma once

#include <QColor>
#include <QObject>

// One step of a colour scale: temperatures up to the bound (degrees) take the colour.
class ColorSchemItem : public QObject
{
    Q_OBJECT
public:
    explicit ColorSchemItem(QObject *parent = nullptr);
    ColorSchemItem(float bound, const QColor &color, QObject *parent = nullptr);

    float bound() const { return m_bound; }
    void setBound(float bound) { m_bound = bound; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }

private:
    float m_bound = 0.0f;
    QColor m_color;
};
