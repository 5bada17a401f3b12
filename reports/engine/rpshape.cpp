/*
 * Creates a shape template with the defaults its header gives.
 */
#include "reports/engine/rpshape.h"

RpShape::RpShape(QObject *parent) : RpGraphicObject(parent) {}
