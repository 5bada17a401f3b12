/*
 * Hands out a property's pending-write mark once, resetting it on reading.
 */
#include "templateproperty.h"

TemplateProperty::TemplateProperty(QObject *parent)
    : QObject(parent)
{
}

bool TemplateProperty::takeChanged()
{
    const bool changed = m_changed;
    m_changed = false;
    return changed;
}
