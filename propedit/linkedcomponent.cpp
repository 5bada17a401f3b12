/*
 * Reads a component link out of a named QObject property, comparing exact type ids so that no
 * other value is converted into a link.
 */
#include "propedit/linkedcomponent.h"

#include "core/component.h"
#include "core/wemlink.h"

#include <QVariant>

Component *linkedComponent(const QObject *object, const char *linkProperty)
{
    if (!object)
        return nullptr;
    const QVariant value = object->property(linkProperty);
    if (!value.isValid() || value.userType() != qMetaTypeId<WemLink>())
        return nullptr;
    return value.value<WemLink>().object();
}
