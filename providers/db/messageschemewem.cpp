/*
 * Turns the stored colour codes into QColor on each call, so a changed code shows at once.
 */
#include "providers/db/messageschemewem.h"

#include "core/wemfunctions.h"

MessageSchemeWem::MessageSchemeWem(QObject *parent)
    : QObject(parent)
{
}

QColor MessageSchemeWem::textColor() const
{
    return intToColor(m_textColor);
}

QColor MessageSchemeWem::backgroundColor() const
{
    return intToColor(m_backgroundColor);
}
