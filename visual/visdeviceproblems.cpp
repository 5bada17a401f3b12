/*
 * Builds the project-check row for a picture: at most one, and none for kind 1 even when the
 * device is null.
 */
#include "visual/visdeviceproblems.h"

#include "equipment/eqbase.h"

QList<ComponentProblem> deviceProviderProblems(const Component *visual, const EqBase *device, int kind,
                                               const QString &text)
{
    if (kind != 0 && kind != 2)
        return {};
    if (device && device->effectiveDataProvider())
        return {};
    return {{visual->fullName(), QString(), text, QString()}};
}
