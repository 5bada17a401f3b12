/*
 * Shadows the list's non-virtual at() with a range-checked one that returns by value.
 */
#include "core/wempositionset.h"

QPoint WemPositionSet::at(int i) const
{
    if (i < 0 || i >= size())
        return QPoint(0, 0);
    return QList<QPoint>::at(i);
}
