#pragma once

#include "visual/visrouteswitchctrl.h"

// Confirms the stop of a route: the right to start routes for "object~text", then the
// journal record "Выключение маршрута".
class VisStopRouteCtrl : public VisRouteSwitchCtrl
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit VisStopRouteCtrl(QObject *parent = nullptr);
};
