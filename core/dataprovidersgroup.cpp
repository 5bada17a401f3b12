/*
 * A folder that accepts every non-null child itself; where it may stand, and whether a provider
 * may go into a given parent, depend on the parent's type in every mode.
 */
#include "core/dataprovidersgroup.h"

DataProvidersGroup::DataProvidersGroup(QObject *parent)
    : Component(parent)
{
}

DataProvidersGroup::~DataProvidersGroup()
{
    deleteChildren();
}

bool DataProvidersGroup::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return parent && (parent->inherits("WemProject") || qobject_cast<DataProvidersGroup *>(parent));
}

bool DataProvidersGroup::canAddChild(Component *child)
{
    return child != nullptr;
}

bool DataProvidersGroup::placesProvider(Component *provider, Component *parent, int mode)
{
    // A null parent fails the cast too, and so is refused.
    if (!qobject_cast<DataProvidersGroup *>(parent))
        return false;
    if (mode == 0)
        provider->setParent(parent);
    return true;
}
