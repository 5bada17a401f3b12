#pragma once

#include "core/component.h"

class EqBase;

// The project check of a picture bound to a device, for check kinds 0 and 2: one row
// with the text (each picture class has its own) when the link gives no device of the
// expected class (null here) or the device reaches no data provider. The link is
// resolved by the caller on the spot, not taken from the last start: the editor checks
// projects that never ran.
QList<ComponentProblem> deviceProviderProblems(const Component *visual, const EqBase *device, int kind,
                                               const QString &text = QStringLiteral("не указан DataProvider"));
