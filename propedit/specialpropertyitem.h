#pragma once

#include <QMetaProperty>

class PropEdt;
class QObject;

// The row of a property that its name (and, for a picture, the object's class) marks
// for an editor of its own, asked before the row by type; null when none claims it.
// The report designer asks it too.
PropEdt *createSpecialPropertyItem(QObject *object, const QMetaProperty &property);
