/*
 * Accepts only RouteTestController children and only a VisualProject as parent, whatever the mode.
 */
#include "visual/visgrouptest.h"

#include "app/visualproject.h"
#include "visual/routetestcontroller.h"

VisGroupTest::VisGroupTest(QObject *parent)
    : VisBase(parent)
{
}

VisGroupTest::~VisGroupTest()
{
    // Runs before the base destructor, while this is still a VisGroupTest.
    deleteChildren();
}

bool VisGroupTest::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisualProject *>(parent) != nullptr;
}

bool VisGroupTest::canAddChild(Component *child)
{
    return qobject_cast<RouteTestController *>(child) != nullptr;
}
