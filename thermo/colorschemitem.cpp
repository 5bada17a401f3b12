/*
 * Builds a colour scale step, either blank or with its values given.
 */
#include "thermo/colorschemitem.h"

// The bound is 0 and the colour invalid until the setters run.
ColorSchemItem::ColorSchemItem(QObject *parent)
    : QObject(parent)
{
}

ColorSchemItem::ColorSchemItem(float bound, const QColor &color, QObject *parent)
    : QObject(parent)
    , m_bound(bound)
    , m_color(color)
{
}
