/*
 * Accepts parameters of any subclass through the cast; null and other objects are refused.
 */
#include "reports/designer/rmoparameter.h"

#include "reports/engine/rpparameter.h"

RMOParameter::RMOParameter(QObject *parent) : RMOLeafAbstract(parent) {}

bool RMOParameter::takes(QObject *object) const
{
    return qobject_cast<RpParameter *>(object);
}
