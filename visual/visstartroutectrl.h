#pragma once

#include "visual/visrouteswitchctrl.h"

// Confirms the start of a route: the right to start routes for "object~text", then the
// journal record "Включение маршрута".
class VisStartRouteCtrl : public VisRouteSwitchCtrl
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit VisStartRouteCtrl(QObject *parent = nullptr);
};
