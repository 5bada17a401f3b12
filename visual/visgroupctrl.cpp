/*
 * Accepts only UserActionController children and only a VisualProject as parent, whatever the
 * mode.
 */
#include "visual/visgroupctrl.h"

#include "app/visualproject.h"
#include "visual/useractioncontroller.h"

VisGroupCtrl::VisGroupCtrl(QObject *parent)
    : VisBase(parent)
{
}

VisGroupCtrl::~VisGroupCtrl()
{
    // Runs before the base destructor, while this is still a VisGroupCtrl.
    deleteChildren();
}

bool VisGroupCtrl::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisualProject *>(parent) != nullptr;
}

bool VisGroupCtrl::canAddChild(Component *child)
{
    return qobject_cast<UserActionController *>(child) != nullptr;
}
