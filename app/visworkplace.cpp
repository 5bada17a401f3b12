#include "app/visworkplace.h"

#include "app/visworkplacegroup.h"

VisWorkPlace::VisWorkPlace(QObject *parent)
    : VisBase(parent)
{
}

VisWorkPlace::VisWorkPlace()
    : VisWorkPlace(nullptr)
{
}

bool VisWorkPlace::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisWorkPlaceGroup *>(parent) != nullptr;
}
