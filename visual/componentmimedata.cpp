/*
 * Holds one component reference and its copy flag; the constructor goes through set().
 */
#include "visual/componentmimedata.h"

#include "core/component.h"

const char *const ComponentMimeData::mimeType = "application/component";

ComponentMimeData::ComponentMimeData(Component *component, bool copy)
{
    set(component, copy);
}

Component *ComponentMimeData::component() const
{
    return m_component;
}

void ComponentMimeData::set(Component *component, bool copy)
{
    m_component = component;
    m_copy = copy;
    // Setting the same format again replaces its entry, so refilling adds none.
    setData(QString::fromLatin1(mimeType), QByteArray());
}
