/*
 * Fixes the shared pair row to floating-point points by its kind.
 */
#include "propedit/propedtpointf.h"

PropEdtPointF::PropEdtPointF(QMetaProperty property, PropEdt *parentItem)
    : PropEdtPair(PointF, property, parentItem)
{
}
