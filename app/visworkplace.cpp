/*
 * Builds the work place, ties it to a work-place group as parent and copies its description.
 */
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

void VisWorkPlace::copyContentTo(Component *target)
{
    VisBase::copyContentTo(target);
    // A target of another class keeps what the base copied and gets none of the four fields.
    auto *place = qobject_cast<VisWorkPlace *>(target);
    if (!place)
        return;
    place->setPlaceName(m_placeName);
    place->setPlaceNameExt(m_placeNameExt);
    place->setMessageFilter(m_messageFilter);
    place->setHideComps(m_hideComps);
}
