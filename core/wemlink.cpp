#include "core/wemlink.h"

#include "core/component.h"

WemLink::WemLink(Component *object)
    : m_object(object)
{
}

Component *WemLink::object() const
{
    // Only a Component is ever stored, and the guard is cleared before the QObject part
    // of it goes, so the static cast never sees anything else.
    return static_cast<Component *>(m_object.data());
}

QString WemLink::name() const
{
    return m_object ? m_object->objectName() : QString();
}
