/*
 * Fixes the shared pair row to whole-number points by its kind.
 */
#include "propedit/propedtpoint.h"

PropEdtPoint::PropEdtPoint(QMetaProperty property, PropEdt *parentItem)
    : PropEdtPair(Point, property, parentItem)
{
}
