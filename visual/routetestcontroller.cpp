/*
 * Turns a user action into a call of startTests(), which the derived test implements.
 */
#include "visual/routetestcontroller.h"

RouteTestController::RouteTestController(QObject *parent)
    : UserActionController(parent)
{
}

bool RouteTestController::doAction(QObject *visual, UserActionParams params)
{
    Q_UNUSED(visual)
    Q_UNUSED(params)
    startTests();
    return true;
}
